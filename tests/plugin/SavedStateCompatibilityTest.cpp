// A host chunk and a preset file saved by release 1.0.1 (every parameter and block random, a
// few controllers mapped): they must keep loading exactly as they were saved.

#include "../core/EngineStateSupport.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace
{
juce::MemoryBlock readFixture (const char* name)
{
    juce::MemoryBlock data;
    const auto file = juce::File (ZARVO_TEST_FIXTURES).getChildFile (name);
    EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
    return data;
}
} // namespace

TEST (SavedStateCompatibility, HostChunkLoadsAndSavesByteForByte)
{
    const auto saved = readFixture ("state-1.0.1.chunk");
    ASSERT_GT (saved.getSize(), 100000u);

    test::EngineInstance instance;
    const test::EngineStateCopy defaults (instance.engine);
    instance.wrapper.setStateInformation (saved.getData(), (int) saved.getSize());
    test::dispatchPendingMessages();
    EXPECT_FALSE (test::EngineStateCopy (instance.engine) == defaults);

    juce::MemoryBlock again;
    instance.wrapper.getStateInformation (again);
    EXPECT_TRUE (again == saved) << "the chunk saved after loading differs from the one loaded";
}

TEST (SavedStateCompatibility, PresetFileLoadsTheSameSoundAsTheChunk)
{
    const auto saved = readFixture ("state-1.0.1.chunk");

    test::EngineInstance fromChunk;
    fromChunk.wrapper.setStateInformation (saved.getData(), (int) saved.getSize());
    test::dispatchPendingMessages();

    test::EngineInstance fromPreset;
    ASSERT_TRUE (fromPreset.engine.loadPresetFile (juce::File (ZARVO_TEST_FIXTURES).getChildFile ("sound-1.0.1.zarvo")));
    test::dispatchPendingMessages();

    // Presets carry no MIDI map: compare the sound only.
    auto chunkState = test::EngineStateCopy (fromChunk.engine);
    auto presetState = test::EngineStateCopy (fromPreset.engine);
    chunkState.midiSlots.clear();
    presetState.midiSlots.clear();
    test::expectSameState (chunkState, presetState);
}
