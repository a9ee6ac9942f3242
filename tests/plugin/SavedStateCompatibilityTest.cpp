// A host chunk and a preset file saved by release 1.0.1 (every parameter and block random, a
// few controllers mapped): they must keep loading exactly as they were saved, all but a noise
// sample louder than any Zarvo imports, which is refused with the name of its file.

#include "../core/EngineStateSupport.h"
#include "core/BlockIds.h"
#include "core/XmlChunk.h"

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

juce::XmlElement* blockEntry (juce::XmlElement& state, const juce::String& id)
{
    auto* blocks = state.getChildByName ("blocks");
    return blocks != nullptr ? blocks->getChildByAttribute ("id", id) : nullptr;
}

/** The chunk with the given blocks' entries as a new instance writes them. */
juce::MemoryBlock withDefaultBlocks (const juce::MemoryBlock& chunk, const juce::StringArray& blockIds)
{
    test::EngineInstance fresh;
    juce::MemoryBlock defaults;
    fresh.wrapper.getStateInformation (defaults);
    const auto defaultState = XmlChunk::read (defaults.getData(), defaults.getSize());
    const auto state = XmlChunk::read (chunk.getData(), chunk.getSize());
    for (const auto& id : blockIds)
    {
        auto* entry = blockEntry (*state, id);
        const auto* defaultEntry = blockEntry (*defaultState, id);
        EXPECT_NE (entry, nullptr);
        EXPECT_NE (defaultEntry, nullptr);
        if (entry != nullptr && defaultEntry != nullptr)
            for (const auto* name : { "size", "data" })
                entry->setAttribute (name, defaultEntry->getStringAttribute (name));
    }
    juce::MemoryBlock result;
    XmlChunk::write (*state, result);
    return result;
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

    // Its noise sample holds random values up to 17, far louder than any sample Zarvo
    // imports: that record is refused, and its block takes its default, and so does the
    // reference to its file, which would name a sample that does not play.
    auto* noise = instance.engine.getDataBlock (Block::noiseSample);
    auto* noiseFile = instance.engine.getDataBlock (Block::noiseSampleFile);
    EXPECT_EQ (noise->getData(), noise->getDefaultData());
    EXPECT_EQ (noiseFile->getData(), noiseFile->getDefaultData());

    juce::MemoryBlock again;
    instance.wrapper.getStateInformation (again);
    const auto expected = withDefaultBlocks (saved, { noise->getUuidText(), noiseFile->getUuidText() });
    EXPECT_FALSE (expected == withDefaultBlocks (saved, { noise->getUuidText() })) << "the chunk names a file";
    EXPECT_TRUE (again == expected) << "the chunk saved after loading differs from the one loaded";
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
