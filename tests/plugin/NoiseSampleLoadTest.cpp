// Noise-sample records that no file of ours can hold, arriving through the host's state and
// through preset files: the record is refused (with the name of its file) and the sound
// stays finite. And the name of the sample's file, which names the sample that plays.

#include "core/BlockFileRef.h"
#include "core/BlockIds.h"
#include "core/ChunkFile.h"
#include "core/DataBlock.h"
#include "core/ParameterIds.h"
#include "core/StateSerializer.h"
#include "core/XmlChunk.h"
#include "support/PluginFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

using namespace zarvo;

namespace
{
/** A record of frames frames at rate whose values alternate between +value and -value. */
juce::MemoryBlock extremeRecord (int frames, float rate, float value)
{
    // The record is two header floats, the rate and then the frame count, followed by 2 * frames
    // value floats. For example, 64 frames give 130 floats, or 520 bytes.
    std::vector<float> floats ((size_t) (2 * frames + 2));
    floats[0] = rate;
    floats[1] = (float) frames;
    // The values alternate in sign by index from 2 on: even indices hold +value and odd ones
    // -value. With two frames, the floats after the header are +v, -v, +v, -v.
    for (size_t i = 2; i < floats.size(); ++i)
        floats[i] = (i % 2 == 0) ? value : -value;
    // The floats' bytes are copied in the host's byte order, so this is the raw layout the noise
    // block stores.
    return juce::MemoryBlock (floats.data(), floats.size() * sizeof (float));
}

// One row of the parameterised suite: name becomes each test's suffix through the lambda given to
// the instantiation.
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
    // The chord runs at 44.1 kHz in blocks of 256 samples, so 40 blocks last 10240 samples, a
    // little under a quarter of a second.
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 256;

    // The pointer is dereferenced without a check, so every instance must have a noise-sample
    // block.
    DataBlock& noiseBlock (Processor& which) { return *which.getDataBlock (Block::noiseSample); }

    /** A second plug-in whose state holds the record, with the noise oscillator on. */
    juce::MemoryBlock stateHolding (const juce::MemoryBlock& record)
    {
        // A separate instance writes the record, so it reaches the engine under test only through
        // the serialised state and never through its own block.
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        auto* sourceEngine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine());
        sourceEngine->getParameter (Param::noiseOscPower)->setValue (1.0f);
        // replaceData writes the block straight away, past the loaders, so the extreme record does
        // end up in the saved state.
        noiseBlock (*sourceEngine).replaceData (record.getData(), record.getSize());
        juce::MemoryBlock state;
        source->getStateInformation (state);
        // The source is destroyed and the message queue is pumped before the state is handed back,
        // so nothing the source left behind runs during the checks.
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
            // A new MidiBuffer each block means the note-ons go out in block 0 only; no note-off
            // follows, so the chord is held for every block.
            juce::MidiBuffer midi;
            if (b == 0)
                for (int key : { 48, 60, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            // Only the very first sample of each channel of block 0 is checked here.
            if (b == 0 && firstFinite != nullptr)
                *firstFinite = std::isfinite (buffer.getSample (0, 0)) && std::isfinite (buffer.getSample (1, 0));
            // finite only ever goes from true to false, but rendering continues through every
            // block either way.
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
    // The instance is prepared before the load, so the refused record meets an engine that is
    // already set up for playback.
    plugin->prepareToPlay (rate, blockSize);
    const auto state = stateHolding (extremeRecord (c.frames, c.rate, c.value));
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    test::dispatchPendingMessages();

    // A refused record leaves the block at its default data: neither the record nor what the block
    // held before.
    EXPECT_EQ (noiseBlock (*engine).getData(), noiseBlock (*engine).getDefaultData());
    // The noise switch set in the source arrives, which shows that only the record was refused and
    // not the whole state.
    EXPECT_EQ (engine->getParameter (Param::noiseOscPower)->getValue (false, false), 1.0f); // the rest loaded
    EXPECT_TRUE (playChord (40));
}

TEST_P (NoiseSampleLoad, PresetFileIsRefusedAndPlaysFinite)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    const auto file = folder["extreme.zarvo"];
    {
        // The scope ends the source instance before the engine under test loads the file.
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        auto* sourceEngine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine());
        sourceEngine->getParameter (Param::noiseOscPower)->setValue (1.0f);
        const auto record = extremeRecord (c.frames, c.rate, c.value);
        noiseBlock (*sourceEngine).replaceData (record.getData(), record.getSize());
        ASSERT_TRUE (sourceEngine->savePresetFile (file));
    }
    test::dispatchPendingMessages();

    plugin->prepareToPlay (rate, blockSize);
    // The result is not checked: the test asks only that the record is refused and the sound stays
    // finite.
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
    // juce's triggerAsyncUpdate queues a callback for the message thread, and the dispatch below
    // delivers it, so the record takes effect without going through any loader.
    noiseBlock (*engine).triggerAsyncUpdate();
    test::dispatchPendingMessages();
    EXPECT_TRUE (playChord (20));

    juce::MemoryBlock clean;
    {
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine())
            ->getParameter (Param::noiseOscPower)->setValue (1.0f);
        // The clean state has the noise oscillator on with the default noise block, so loading it
        // replaces the extreme record.
        source->getStateInformation (clean);
    }
    test::dispatchPendingMessages();
    plugin->setStateInformation (clean.getData(), (int) clean.getSize());
    test::dispatchPendingMessages();

    bool firstFinite = false;
    // firstFinite shows that nothing left over from the extreme record reaches the first sample
    // after the clean load.
    EXPECT_TRUE (playChord (20, &firstFinite));
    EXPECT_TRUE (firstFinite);
}

// Each row's name becomes the test suffix, for example
// HostStateIsRefusedAndPlaysFinite/AlternatingLargestFloats.
INSTANTIATE_TEST_SUITE_P (Records, NoiseSampleLoad, ::testing::ValuesIn (extremeCases),
                          [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
/** The record B's sound brings, and what its entries in the stored XML look like. */
enum class RecordB { playable, refused, rateZero, noFramesInEightBytes, threeBytes, empty };
// intact keeps the entry as written, withoutFullStop strips every '.' from its data attribute, and
// missing removes the entry.
enum class Entry { intact, withoutFullStop, missing };
// hostState goes through setStateInformation, presetFile through loadPresetFile, and groupPreset
// through a StateSerializer limited to the noise oscillator's group.
enum class Loader { hostState, presetFile, groupPreset };
// whiteNoise means the noise block holds its default data.
enum class Plays { sampleA, recordB, whiteNoise };

struct SampleNameCase
{
    const char* name;
    RecordB record;
    Entry sampleEntry, nameEntry;
    Plays plays;            // what the noise block holds after the load
    const char* shownName;  // the file the name block references after the load
};

// gtest uses these overloads, so failure messages show the case's name and the loader's number.
void PrintTo (const SampleNameCase& c, std::ostream* os) { *os << c.name; }
void PrintTo (Loader loader, std::ostream* os) { *os << (int) loader; }

// Ten cases are each run with all three loaders. A refused record or a missing entry falls back to
// white noise with no name. Accepted records without a usable name keep B's bytes but show no
// name. An entry without its full stop keeps A and its name.
const SampleNameCase sampleNameCases[] = {
    { "ItsOwnSample", RecordB::playable, Entry::intact, Entry::intact, Plays::recordB, "b.wav" },
    { "ARefusedSample", RecordB::refused, Entry::intact, Entry::intact, Plays::whiteNoise, "" },
    { "ASampleAtRateZero", RecordB::rateZero, Entry::intact, Entry::intact, Plays::recordB, "" },
    { "NoFramesInEightBytes", RecordB::noFramesInEightBytes, Entry::intact, Entry::intact, Plays::recordB, "" },
    { "AThreeByteRecord", RecordB::threeBytes, Entry::intact, Entry::intact, Plays::recordB, "" },
    { "AnEmptyRecord", RecordB::empty, Entry::intact, Entry::intact, Plays::recordB, "" },
    { "ANameWithoutItsFullStop", RecordB::playable, Entry::intact, Entry::withoutFullStop, Plays::sampleA, "a.wav" },
    { "ASampleWithoutItsFullStop", RecordB::playable, Entry::withoutFullStop, Entry::intact, Plays::sampleA, "a.wav" },
    { "NoNameEntry", RecordB::playable, Entry::intact, Entry::missing, Plays::whiteNoise, "" },
    { "NoSampleEntry", RecordB::playable, Entry::missing, Entry::intact, Plays::whiteNoise, "" },
};

// Each call builds a new block with the same bytes, so the test calls it again to form the
// expected data.
juce::MemoryBlock recordOf (RecordB kind)
{
    switch (kind)
    {
        case RecordB::playable:             return extremeRecord (32, 48000.0f, 0.25f);
        case RecordB::refused:              return extremeRecord (32, 48000.0f, 17.0f); // far beyond any stored sound
        case RecordB::rateZero:             return extremeRecord (32, 0.0f, 0.25f);
        // With zero frames only the two header floats remain, eight bytes in all.
        case RecordB::noFramesInEightBytes: return extremeRecord (0, 48000.0f, 0.25f);
        case RecordB::threeBytes:           return juce::MemoryBlock ("\x44\xac\x47", 3);
        // This case falls out of the switch to the empty block returned below.
        case RecordB::empty:                break;
    }
    return {};
}

/** The plug-in holds sample A from "a.wav"; a state, preset or group preset B brings its
    own record from "b.wav". The name must name what plays: B's sample, or A's when the load
    keeps A, or none while white noise plays. */
class NoiseSampleName : public test::PluginFixture,
                        public ::testing::WithParamInterface<std::tuple<SampleNameCase, Loader>>
{
protected:
    // The same group path is used for writing B and for loading it as a group preset; the two must
    // match.
    static constexpr const char* noiseGroup = "Oscillator/Noise OSC";

    DataBlock& block (Processor& which, Block::Type type) { return *which.getDataBlock (type); }

    void holdSample (Processor& which, const juce::MemoryBlock& record, const juce::String& fileName)
    {
        which.getParameter (Param::noiseOscPower)->setValue (1.0f);
        // If replaceData returns false, ASSERT_TRUE returns from this void helper only, not from
        // the calling test.
        ASSERT_TRUE (block (which, Block::noiseSample).replaceData (record.getData(), record.getSize()));
        writeFileRefToBlock (fileName, block (which, Block::noiseSampleFile));
    }

    juce::String referencedName()
    {
        // The name block is read relative to "/samples", so after holdSample the relative path is
        // the bare file name, such as "a.wav".
        BlockFileRef reference (juce::File ("/samples"));
        reference.readFromBlock (block (*engine, Block::noiseSampleFile));
        return reference.getRelativePath();
    }

    /** Sound B as the loader stores it, with its noise entries shaped as the case says. */
    std::unique_ptr<juce::XmlElement> storedSoundB (const SampleNameCase& c, Loader loader)
    {
        std::unique_ptr<juce::AudioProcessor> source (createPluginFilter());
        auto* sourceEngine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper*> (source.get())->getEngine());
        holdSample (*sourceEngine, recordOf (c.record), "b.wav");
        // This volume of 0.25 is a marker: the test checks for it afterwards to show that B's
        // parameters arrived.
        sourceEngine->getParameter (Param::noiseOscVolume)->setValue (0.25f);

        auto element = std::make_unique<juce::XmlElement> ("plugin");
        // The group name is given only for groupPreset, and the second argument is true only for
        // the host-state form.
        StateSerializer (*sourceEngine, loader == Loader::groupPreset ? noiseGroup : "").writeXml (element.get(), loader == Loader::hostState);
        auto* blocks = element->getChildByName ("blocks");
        // Each of the two noise entries is found under "blocks" by its block's uuid text and then
        // reshaped as the case says.
        for (const auto& [type, shape] : { std::pair (Block::noiseSample, c.sampleEntry), std::pair (Block::noiseSampleFile, c.nameEntry) })
        {
            auto* entry = blocks->getChildByAttribute ("id", block (*sourceEngine, type).getUuidText());
            if (shape == Entry::withoutFullStop)
                entry->setAttribute ("data", entry->getStringAttribute ("data").removeCharacters ("."));
            else if (shape == Entry::missing)
                blocks->removeChildElement (entry, true);
        }
        // The source is destroyed before the element is returned; the element is owned separately,
        // so it outlives the source.
        source.reset();
        test::dispatchPendingMessages();
        return element;
    }

    void load (const juce::XmlElement& soundB, Loader loader)
    {
        test::TempFolder folder;
        const auto file = folder["b.zarvo"];
        switch (loader)
        {
            case Loader::hostState:
            {
                juce::MemoryBlock state;
                // XmlChunk::write turns the XML into the byte chunk that setStateInformation
                // reads.
                XmlChunk::write (soundB, state);
                plugin->setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            case Loader::presetFile:
                // A failed save returns from load through ASSERT_TRUE, and the test then fails on
                // its own checks.
                ASSERT_TRUE (ChunkFile::saveCompressed (file, soundB));
                EXPECT_TRUE (engine->loadPresetFile (file));
                break;
            case Loader::groupPreset:
                ASSERT_TRUE (ChunkFile::saveCompressed (file, soundB));
                EXPECT_TRUE (StateSerializer (*engine, noiseGroup).loadFromFile (file, false));
                break;
        }
        // The queue is pumped after each loader, so any updates the load queued are applied before
        // the test checks.
        test::dispatchPendingMessages();
    }
};

TEST_P (NoiseSampleName, NamesTheSampleThatPlays)
{
    const auto& [c, loader] = GetParam();
    // A, 64 frames at 44.1 kHz with value 0.5, differs from B's playable record, 32 frames at 48
    // kHz with 0.25, so the bytes show which one plays.
    const auto sampleA = extremeRecord (64, 44100.0f, 0.5f);
    holdSample (*engine, sampleA, "a.wav");
    ASSERT_EQ (referencedName(), "a.wav");

    load (*storedSoundB (c, loader), loader);

    // B's volume must arrive in every case, even where its record is refused or its entries are
    // damaged.
    EXPECT_EQ (engine->getParameter (Param::noiseOscVolume)->getValue (false, false), 0.25f); // B's parameters came
    const auto& noise = block (*engine, Block::noiseSample);
    const juce::MemoryBlock expected = c.plays == Plays::sampleA ? sampleA
                                     : c.plays == Plays::recordB ? recordOf (c.record)
                                                                 : noise.getDefaultData();
    // Compared by size first: the framework's comparison of two empty blocks reads no bytes
    // but passes null to the compare.
    ASSERT_EQ (noise.getData().getSize(), expected.getSize());
    // Bytes are compared only when there are some, as the size check above explains.
    if (expected.getSize() > 0)
    {
        EXPECT_EQ (noise.getData(), expected);
    }
    EXPECT_EQ (referencedName(), juce::String (c.shownName));
    // When no name is expected, the name block must also equal its default data, and not merely
    // read back as empty.
    if (*c.shownName == 0)
    {
        EXPECT_EQ (block (*engine, Block::noiseSampleFile).getData(), block (*engine, Block::noiseSampleFile).getDefaultData());
    }
}

// The name reads, for example, "PresetFileWithNoNameEntry"; loaderNames is indexed by the enum's
// value, so its order must follow Loader's.
std::string sampleNameCaseName (const ::testing::TestParamInfo<std::tuple<SampleNameCase, Loader>>& info)
{
    static const char* const loaderNames[] = { "HostState", "PresetFile", "GroupPreset" };
    return std::string (loaderNames[(int) std::get<1> (info.param)]) + "With" + std::get<0> (info.param).name;
}

// The Combine yields 10 cases times 3 loaders, which is 30 tests.
INSTANTIATE_TEST_SUITE_P (LoadedOverA, NoiseSampleName,
                          ::testing::Combine (::testing::ValuesIn (sampleNameCases),
                                              ::testing::Values (Loader::hostState, Loader::presetFile, Loader::groupPreset)),
                          sampleNameCaseName);
