// Noise-sample records that no file of ours can hold, arriving through the host's state and
// through preset files: the record is refused (with the name of its file) and the sound
// stays finite.

#include "core/BlockFileRef.h"
#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "core/ParameterIds.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zarvo;

namespace
{
/** A record of frames frames at rate whose values alternate between +value and -value. */
juce::MemoryBlock extremeRecord (int frames, float rate, float value)
{
    std::vector<float> floats ((size_t) (2 * frames + 2));
    floats[0] = rate;
    floats[1] = (float) frames;
    for (size_t i = 2; i < floats.size(); ++i)
        floats[i] = (i % 2 == 0) ? value : -value;
    return juce::MemoryBlock (floats.data(), floats.size() * sizeof (float));
}

struct ExtremeCase
{
    const char* name;
    int frames;
    float rate;
    float value;
};

const ExtremeCase extremeCases[] = {
    { "AlternatingLargestFloats", 64, 44100.0f, 3.4e38f },
    { "TwoFramesAtTheLargestRate", 2, 3.4e38f, 0.5f },
    { "TwoFramesAtTheLargestRateAndValues", 2, 3.4e38f, 3.4e38f },
    { "ValuesFarBeyondAnyStoredSound", 64, 44100.0f, 1.0e9f },
    { "ValuesAtTheEarlierLoadersCap", 64, 44100.0f, 65536.0f }, // played at +87 dBFS and more
    { "ValuesJustBeyondAPeakOfOne", 64, 44100.0f, 1.01f },
};
} // namespace

class NoiseSampleLoad : public test::PluginFixture,
                        public ::testing::WithParamInterface<ExtremeCase>
{
protected:
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 256;

    DataBlock& noiseBlock (Processor& which) { return *which.getDataBlock (Block::noiseSample); }

    /** A second plug-in whose state holds the record, with the noise oscillator on. */
    juce::MemoryBlock stateHolding (const juce::MemoryBlock& record)
    {
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        auto* sourceEngine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine());
        sourceEngine->getParameter (Param::noiseOscPower)->setValue (1.0f);
        noiseBlock (*sourceEngine).replaceData (record.getData(), record.getSize());
        juce::MemoryBlock state;
        source->getStateInformation (state);
        source.reset();
        test::dispatchPendingMessages();
        return state;
    }

    /** Plays a chord for a while; true when every sample is finite. firstFinite tells whether
        the very first sample was. */
    bool playChord (int blocks, bool* firstFinite = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        bool finite = true;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (int key : { 48, 60, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            if (b == 0 && firstFinite != nullptr)
                *firstFinite = std::isfinite (buffer.getSample (0, 0)) && std::isfinite (buffer.getSample (1, 0));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));
        }
        return finite;
    }
};

TEST_P (NoiseSampleLoad, HostStateIsRefusedAndPlaysFinite)
{
    const auto& c = GetParam();
    plugin->prepareToPlay (rate, blockSize);
    const auto state = stateHolding (extremeRecord (c.frames, c.rate, c.value));
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    test::dispatchPendingMessages();

    EXPECT_EQ (noiseBlock (*engine).getData(), noiseBlock (*engine).getDefaultData());
    EXPECT_EQ (engine->getParameter (Param::noiseOscPower)->getValue (false, false), 1.0f); // the rest loaded
    EXPECT_TRUE (playChord (40));
}

TEST_P (NoiseSampleLoad, PresetFileIsRefusedAndPlaysFinite)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    const auto file = folder["extreme.zarvo"];
    {
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        auto* sourceEngine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine());
        sourceEngine->getParameter (Param::noiseOscPower)->setValue (1.0f);
        const auto record = extremeRecord (c.frames, c.rate, c.value);
        noiseBlock (*sourceEngine).replaceData (record.getData(), record.getSize());
        ASSERT_TRUE (sourceEngine->savePresetFile (file));
    }
    test::dispatchPendingMessages();

    plugin->prepareToPlay (rate, blockSize);
    engine->loadPresetFile (file);
    test::dispatchPendingMessages();

    EXPECT_EQ (noiseBlock (*engine).getData(), noiseBlock (*engine).getDefaultData());
    EXPECT_TRUE (playChord (40));
}

TEST_P (NoiseSampleLoad, PlaysFiniteEvenWhenTheBlockHoldsIt)
{
    // Written into the block directly, past every loader: the oscillator itself stays finite,
    // and a clean state loaded afterwards plays finite from its first sample.
    const auto& c = GetParam();
    plugin->prepareToPlay (rate, blockSize);
    engine->getParameter (Param::noiseOscPower)->setValue (1.0f);
    const auto record = extremeRecord (c.frames, c.rate, c.value);
    noiseBlock (*engine).replaceData (record.getData(), record.getSize());
    noiseBlock (*engine).triggerAsyncUpdate();
    test::dispatchPendingMessages();
    EXPECT_TRUE (playChord (20));

    juce::MemoryBlock clean;
    {
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine())
            ->getParameter (Param::noiseOscPower)->setValue (1.0f);
        source->getStateInformation (clean);
    }
    test::dispatchPendingMessages();
    plugin->setStateInformation (clean.getData(), (int) clean.getSize());
    test::dispatchPendingMessages();

    bool firstFinite = false;
    EXPECT_TRUE (playChord (20, &firstFinite));
    EXPECT_TRUE (firstFinite);
}

INSTANTIATE_TEST_SUITE_P (Records, NoiseSampleLoad, ::testing::ValuesIn (extremeCases),
                          [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
struct SampleNameCase
{
    const char* name;
    bool throughPresetFile; // else through the host's state
    bool refused;           // B's sample holds a value of 17, far beyond any stored sound
};

/** The plug-in holds sample A from "a.wav"; a state or preset B brings its own sample from
    "b.wav". The file name must name what plays: B's own, or none once B's sample is refused. */
class NoiseSampleName : public test::PluginFixture, public ::testing::WithParamInterface<SampleNameCase>
{
protected:
    DataBlock& block (Processor& which, Block::Type type) { return *which.getDataBlock (type); }

    void holdSample (Processor& which, const juce::MemoryBlock& record, const juce::String& fileName)
    {
        which.getParameter (Param::noiseOscPower)->setValue (1.0f);
        ASSERT_TRUE (block (which, Block::noiseSample).replaceData (record.getData(), record.getSize()));
        writeFileRefToBlock (fileName, block (which, Block::noiseSampleFile));
    }

    juce::String referencedName()
    {
        BlockFileRef reference (juce::File ("/samples"));
        reference.readFromBlock (block (*engine, Block::noiseSampleFile));
        return reference.getRelativePath();
    }
};

TEST_P (NoiseSampleName, NamesTheSampleThatPlays)
{
    const auto& c = GetParam();
    const auto sampleA = extremeRecord (64, 44100.0f, 0.5f);
    const auto sampleB = extremeRecord (32, 48000.0f, c.refused ? 17.0f : 0.25f);
    holdSample (*engine, sampleA, "a.wav");
    ASSERT_EQ (referencedName(), "a.wav");

    test::TempFolder folder;
    const auto file = folder["b.zarvo"];
    juce::MemoryBlock state;
    {
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        auto* sourceEngine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine());
        holdSample (*sourceEngine, sampleB, "b.wav");
        sourceEngine->getParameter (Param::noiseOscVolume)->setValue (0.25f);
        if (c.throughPresetFile)
            ASSERT_TRUE (sourceEngine->savePresetFile (file));
        else
            source->getStateInformation (state);
    }
    test::dispatchPendingMessages();

    if (c.throughPresetFile)
        EXPECT_TRUE (engine->loadPresetFile (file));
    else
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    test::dispatchPendingMessages();

    EXPECT_EQ (engine->getParameter (Param::noiseOscVolume)->getValue (false, false), 0.25f); // B's parameters came
    EXPECT_EQ (block (*engine, Block::noiseSample).getData(),
               c.refused ? block (*engine, Block::noiseSample).getDefaultData() : sampleB);
    EXPECT_EQ (referencedName(), juce::String (c.refused ? "" : "b.wav"));
    if (c.refused)
    {
        EXPECT_EQ (block (*engine, Block::noiseSampleFile).getData(), block (*engine, Block::noiseSampleFile).getDefaultData());
    }
}

INSTANTIATE_TEST_SUITE_P (
    LoadedOverA, NoiseSampleName,
    ::testing::Values (SampleNameCase { "HostStateWithItsSample", false, false },
                       SampleNameCase { "HostStateWithARefusedSample", false, true },
                       SampleNameCase { "PresetWithItsSample", true, false },
                       SampleNameCase { "PresetWithARefusedSample", true, true }),
    [] (const auto& row) { return std::string (row.param.name); });
