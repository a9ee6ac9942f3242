#include "core/SampleLimit.h"
#include "core/StateSerializer.h"
#include "core/XmlChunk.h"
#include "core/EngineStateSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** A noise-sample record of n frames whose sample values repeat every 768 floats: its text
    then repeats every 4096 characters, well within zlib's window, so the preset file
    compresses quickly. */
juce::MemoryBlock longNoiseSample (int64_t frames)
{
    juce::MemoryBlock record ((size_t) noiseSampleRecordBytes (frames));
    auto* floats = static_cast<float*> (record.getData());
    floats[0] = 44100.0f;
    floats[1] = (float) frames;
    for (int64_t i = 0; i < 2 * frames; ++i)
        floats[2 + i] = (float) (i % 768) / 768.0f - 0.5f;
    return record;
}

DataBlock& noiseSampleBlock (Processor& engine)
{
    return *engine.getDataBlock (Block::noiseSample);
}

/** Every continuous parameter at a third of its range, whose value text is about as long as
    a stored number gets; every controller mapped. */
void fillEverythingElse (Processor& engine)
{
    for (int i = 0; i < engine.getNumParameters(); ++i)
    {
        auto* p = engine.getParameter (i);
        p->setValue (p->denormalise (1.0f / 3.0f));
    }
    MidiMap::Slots slots;
    for (int c = 0; c < MidiMap::numControllers; ++c)
        slots[(size_t) c] = engine.getNumParameters() - 1 - c;
    engine.getMidiMap().setSlots (slots);
}

} // namespace

/*  The longest noise sample the state takes, with everything else as large as it gets, goes
    through the host chunk and a preset file into a new instance unchanged. */
TEST (LargestState, LoadsAgainFromTheHostChunkAndAPresetFile)
{
    TuningGuard tuning;
    const TempFolder temp;
    const auto& folder = temp.get();

    juce::MemoryBlock chunk;
    const auto preset = folder.getChildFile ("largest.zarvo");
    std::unique_ptr<EngineStateCopy> saved;
    {
        EngineInstance source;
        fillEverythingElse (source.engine);
        const auto record = longNoiseSample (maxSampleFrames);
        ASSERT_TRUE (noiseSampleBlock (source.engine).replaceData (record.getData(), record.getSize()));
        saved = std::make_unique<EngineStateCopy> (source.engine);

        source.wrapper.getStateInformation (chunk);
        ASSERT_TRUE (source.engine.savePresetFile (preset));
    }

    // The sample's text takes 4/3 of its 67,108,872 bytes; the rest of the state is small.
    const auto sampleText = (size_t) (noiseSampleRecordBytes (maxSampleFrames) * 8 + 5) / 6;
    std::cout << "largest host chunk: " << chunk.getSize() << " bytes, of which "
              << chunk.getSize() - sampleText << " beside the sample's text; cap " << XmlChunk::maxBytes << "\n";
    EXPECT_LE (chunk.getSize(), XmlChunk::maxBytes);
    EXPECT_LT (chunk.getSize() - sampleText, (size_t) 1 << 20);

    for (const bool fromPreset : { false, true })
    {
        EngineInstance target;
        if (fromPreset)
            ASSERT_TRUE (target.engine.loadPresetFile (preset));
        else
            target.wrapper.setStateInformation (chunk.getData(), (int) chunk.getSize());

        EXPECT_EQ (noiseSampleBlock (target.engine).getData().getSize(), (size_t) noiseSampleRecordBytes (maxSampleFrames));
        EngineStateCopy loaded (target.engine);
        if (fromPreset) // a preset leaves the MIDI map alone
            loaded.midiSlots = saved->midiSlots;
        EXPECT_TRUE (loaded == *saved) << (fromPreset ? "preset" : "host chunk");
    }
}

TEST (LargestState, BlockCheckTakesTheLongestSampleAndRefusesOneFrameMore)
{
    EngineInstance instance;
    const auto& block = noiseSampleBlock (instance.engine);
    for (const int64_t frames : { maxSampleFrames, maxSampleFrames + 1 })
    {
        const auto record = longNoiseSample (frames);
        EXPECT_EQ (StateSerializer::isAcceptableBlockData (block, record.getData(), record.getSize()),
                   frames <= maxSampleFrames) << frames;
    }
}
