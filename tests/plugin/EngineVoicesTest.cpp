#include "core/JuceProcessorWrapper.h"
#include "core/ModSourceNames.h"
#include "dsp/SubBlockSize.h"
#include "engine/VoiceAllocator.h"
#include "plugin/Processor.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace zarvo;

/** A whole plug-in as a host creates it, playing its voices. */
class EngineVoicesTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        test::dispatchPendingMessages();
    }

    void setPlain (int index, float value) { engine->getParameter (index)->setValue (value); }

    /** One sub-block as the wrapper runs it; true when every sample is finite. */
    bool subBlock (int n = kSubBlockSize)
    {
        engine->updateBlock (n);
        engine->render (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                return false;
        return true;
    }

    float peak (int n = 32) const
    {
        float p = 0.0f;
        for (int i = 0; i < n; ++i)
            p = std::max ({ p, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
        return p;
    }

    CVoiceManager& voices() { return engine->getVoiceManager(); }

    /** Audio-thread work counted for allocations on this thread. */
    template <typename Work>
    void countAllocations (std::size_t& total, Work&& work)
    {
        test::AllocationCounter allocations;
        work();
        total += allocations.count();
    }

    std::vector<float> left = std::vector<float> (32), right = std::vector<float> (32);
};

TEST_F (EngineVoicesTest, NotesSoundAndTheCountFollowsThem)
{
    engine->setSampleRate (44100.0f);
    for (const int key : { 60, 64, 67 })
        engine->noteOn (key, 0.8f);
    EXPECT_EQ (engine->getLiveVoiceCount(), 3);

    float loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        ASSERT_TRUE (subBlock());
        loudest = std::max (loudest, peak());
    }
    EXPECT_GT (loudest, 0.01f);

    // A panic kills them all: gone from the list after the 10 ms fade, and the voices'
    // sum silent.
    engine->reset();
    EXPECT_EQ (engine->getLiveVoiceCount(), 0);
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE (subBlock());
    EXPECT_TRUE (voices().getPool().getActive().empty());
    voices().render (left.data(), right.data(), 32);
    EXPECT_EQ (peak(), 0.0f);
}

TEST_F (EngineVoicesTest, NoteBeforeAnySampleRatePlaysAtTheDefaultRate)
{
    ASSERT_EQ (engine->getSampleRate(), 0.0f);
    engine->noteOn (69, 1.0f);
    for (int block = 0; block < 10; ++block)
        ASSERT_TRUE (subBlock());
    EXPECT_GT (peak(), 0.0f);
    EXPECT_EQ (voices().getPool().getActive().front()->getSampleRate(), 44100.0f);
}

TEST_F (EngineVoicesTest, NoAllocationAcrossNoteOnAndOffUpTo272Voices)
{
    engine->setSampleRate (44100.0f);
    engine->setPolyphonyStealing (false);
    setPlain (Param::maxVoices, 16.0f);
    ASSERT_EQ (voices().getPool().getNumBuilt(), 272) << "all built with the rate";
    ASSERT_TRUE (subBlock());

    test::AllocationCounter allocations;
    for (int i = 0; i < 300; ++i)
    {
        engine->noteOn (i % 128, 1.0f);
        if (i % 3 == 0)
            engine->noteOff ((i + 64) % 128, 0.0f);
        engine->aftertouch (i % 128, 0.5f);
    }
    EXPECT_EQ (voices().getPool().getNumOffered(), 272);
    EXPECT_EQ (voices().getPool().getActive().size(), 272u) << "the notes beyond 272 were dropped";
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE (subBlock());
    for (int key = 0; key < 128; ++key)
        engine->noteOff (key, 0.0f);
    engine->allNotesOff();
    for (int block = 0; block < 20; ++block)
        ASSERT_TRUE (subBlock());
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_TRUE (voices().getPool().getActive().empty());
}

TEST_F (EngineVoicesTest, EveryKeyOfAChordBeyondTheFirst64VoicesGetsAVoiceOfItsOwn)
{
    ASSERT_EQ (voices().getPool().getNumBuilt(), 64);
    engine->setSampleRate (48000.0f);
    setPlain (Param::maxVoices, 16.0f);
    ASSERT_TRUE (subBlock());

    // 100 keys at once, with no message loop running: the voices built with the rate are
    // all there.
    std::size_t allocations = 0;
    for (int key = 0; key < 100; ++key)
        countAllocations (allocations, [&] { engine->noteOn (key + 10, 1.0f); });

    const auto& active = voices().getPool().getActive();
    ASSERT_EQ (active.size(), 100u) << "every key of the chord has a voice of its own";
    EXPECT_EQ (active.back()->key, 109);
    EXPECT_EQ (engine->getLiveVoiceCount(), 16) << "Max Voices holds";
    // Voices built later have the filters' rate too.
    EXPECT_EQ (active.back()->getFilter (0).getSampleRate(), 48000.0f);

    float loudest = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        countAllocations (allocations, [&] { ASSERT_TRUE (subBlock()); });
        loudest = std::max (loudest, peak());
    }
    EXPECT_GT (loudest, 0.01f);
    EXPECT_EQ (voices().getPool().getActive().size(), 16u) << "the stolen voices faded out";
    for (const auto* voice : voices().getPool().getActive())
        EXPECT_GE (voice->key, 94);
    EXPECT_EQ (allocations, 0u);
}

TEST_F (EngineVoicesTest, WithNoRateSetANoteFindingNoVoiceFreeStealsOneFadingOut)
{
    // Never prepared: the engine plays at the default rate on its first 64 voices.
    setPlain (Param::maxVoices, 16.0f);
    ASSERT_TRUE (subBlock());

    std::size_t allocations = 0;
    for (int key = 0; key < 70; ++key)
        countAllocations (allocations, [&] { engine->noteOn (key + 20, 1.0f); });
    EXPECT_EQ (voices().getPool().getNumBuilt(), 64);
    ASSERT_EQ (voices().getPool().getActive().size(), 64u);
    EXPECT_EQ (voices().getPool().getActive().back()->key, 89) << "the last key took over a killed voice";
    EXPECT_EQ (engine->getLiveVoiceCount(), 16);
    for (int block = 0; block < 20; ++block)
        countAllocations (allocations, [&] { ASSERT_TRUE (subBlock()); });
    EXPECT_GT (peak(), 0.0f);
    EXPECT_EQ (allocations, 0u);
}

/** What a dense stream sounds like through the plug-in's block path, in a fresh instance
    prepared at 48 kHz for 512-sample blocks. From 0.1 s on a new key comes every 8 samples
    for 0.4 s, each held 20 ms, with "Max Voices" 16: every note steals the oldest live voice,
    whose 10 ms fade goes on beside the others, so some 76 voices sound at once.

    The blocks run on an audio thread of their own, one every 3 ms; with pumpMessages this
    thread runs the message loop meanwhile, as a host's message thread does. (A new thread
    starts the random numbers afresh, so two renders in one process can be compared.) */
struct DenseRender
{
    std::vector<float> samples;     // both channels, interleaved
    int mostVoicesInUse = 0;        // at a block's end
    std::size_t allocations = 0;    // in the block calls
};

static DenseRender renderDenseStream (bool pumpMessages)
{
    constexpr int rate = 48000, blockSize = 512, length = rate * 6 / 10;
    constexpr int streamStart = rate / 10, streamEnd = rate / 2, spacing = 8, held = rate / 50;

    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine());
    engine->getParameter (Param::maxVoices)->setValue (16.0f);
    plugin->prepareToPlay (rate, blockSize);
    test::dispatchPendingMessages();

    DenseRender result;
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        for (int start = 0; start < length; start += blockSize)
        {
            midi.clear();
            for (int at = streamStart; at < streamEnd; at += spacing)
            {
                const int key = 24 + (at / spacing) % 80;
                if (at >= start && at < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), at - start);
                if (at + held >= start && at + held < start + blockSize)
                    midi.addEvent (juce::MidiMessage::noteOff (1, key), at + held - start);
            }
            buffer.clear();
            {
                test::AllocationCounter allocations;
                plugin->processBlock (buffer, midi);
                result.allocations += allocations.count();
            }
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    result.samples.push_back (buffer.getSample (ch, i));
            result.mostVoicesInUse = std::max (result.mostVoicesInUse, (int) engine->getVoiceManager().getPool().getActive().size());
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
        done = true;
    });
    while (pumpMessages && ! done)
    {
        test::dispatchPendingMessages();
        juce::Thread::sleep (1);
    }
    audio.join();

    plugin.reset();
    test::dispatchPendingMessages();
    return result;
}

TEST_F (EngineVoicesTest, ADenseStreamSoundsTheSameWhetherOrNotTheMessageLoopRuns)
{
    const auto alone = renderDenseStream (false);
    const auto pumped = renderDenseStream (true);

    // Every stolen voice fades out beside the notes after it: more than the first 64
    // voices sound at once, none taken over in its fade.
    EXPECT_GT (alone.mostVoicesInUse, 64);
    EXPECT_EQ (pumped.mostVoicesInUse, alone.mostVoicesInUse);
    EXPECT_EQ (alone.allocations, 0u);

    ASSERT_EQ (alone.samples.size(), pumped.samples.size());
    std::size_t firstDifference = alone.samples.size();
    for (std::size_t i = 0; i < alone.samples.size() && firstDifference == alone.samples.size(); ++i)
        if (alone.samples[i] != pumped.samples[i])
            firstDifference = i;
    EXPECT_EQ (firstDifference, alone.samples.size()) << "first differing frame " << firstDifference / 2;
}

TEST_F (EngineVoicesTest, PlayModeChangeSilencesTheVoicesWithinOneSubBlock)
{
    engine->setSampleRate (44100.0f);
    engine->noteOn (60, 1.0f);
    engine->noteOn (64, 1.0f);
    ASSERT_TRUE (subBlock());
    setPlain (Param::polyMode, (float) PolyMode::mono);
    ASSERT_TRUE (subBlock());
    EXPECT_EQ (engine->getLiveVoiceCount(), 0);
    for (int block = 0; block < 15; ++block) // 10 ms of fade
        ASSERT_TRUE (subBlock());
    EXPECT_TRUE (voices().getPool().getActive().empty());
}

// With no voice and no held key the manager leaves the play mode alone between notes: a
// mode set while idle still rules the very next note, and lifting the pedal then plays
// nothing.
TEST_F (EngineVoicesTest, PlayModeSetWhileIdleRulesTheNextNote)
{
    engine->setSampleRate (44100.0f);
    for (int block = 0; block < 10; ++block)
        ASSERT_TRUE (subBlock());
    setPlain (Param::polyMode, (float) PolyMode::mono);
    engine->handleController (64, 1.0f);
    for (int block = 0; block < 10; ++block)
        ASSERT_TRUE (subBlock());
    engine->handleController (64, 0.0f);
    ASSERT_TRUE (subBlock());
    EXPECT_EQ (engine->getLiveVoiceCount(), 0);

    engine->noteOn (60, 1.0f);
    engine->noteOn (64, 1.0f);
    ASSERT_TRUE (subBlock());
    EXPECT_EQ (engine->getLiveVoiceCount(), 1);
    EXPECT_GT (peak(), 0.0f);
}

TEST_F (EngineVoicesTest, VibratoIsTheTriangleScaledByItsAmountSource)
{
    engine->setSampleRate (44100.0f);
    setPlain (Param::vibratoRate, 100.0f); // 50.01 Hz: the triangle moves a lot per sub-block
    engine->noteOn (60, 1.0f);

    float largest = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        ASSERT_TRUE (subBlock());
        largest = std::max (largest, std::abs (voices().getPool().getActive().front()->vibrato));
    }
    EXPECT_GT (largest, 0.95f) << "amount source 'none' passes the whole triangle";

    // The mod wheel is at 0: no vibrato at all.
    setPlain (Param::vibratoAmountCtrl, (float) ModSource::modWheel);
    for (int block = 0; block < 20; ++block)
    {
        ASSERT_TRUE (subBlock());
        EXPECT_EQ (voices().getPool().getActive().front()->vibrato, 0.0f);
    }
}

struct HostileCase
{
    double rate;
    int blockSize;
};

class EngineVoicesHostileInput : public EngineVoicesTest, public testing::WithParamInterface<HostileCase> {};

TEST_P (EngineVoicesHostileInput, StaysFiniteWithoutAllocating)
{
    const auto [rate, blockSize] = GetParam();
    plugin->prepareToPlay (rate, blockSize);
    setPlain (Param::limiter, 0.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const int numBlocks = std::max (4, (int) (0.15 * rate) / blockSize);

    test::AllocationCounter allocations;
    for (int block = 0; block < numBlocks; ++block)
    {
        // Play mode and voice limit automated every block.
        setPlain (Param::polyMode, (float) (block % 3));
        setPlain (Param::maxVoices, (float) (2 + (block * 5) % 15));

        midi.clear();
        for (int i = 0; i < 200; ++i)
        {
            const int at = (i * 7) % blockSize;
            const int key = (block * 31 + i * 13) % 128;
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (1 + i % 127)), at);
            if (i % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, (key + 50) % 128), at);     // mostly never pressed
            if (i % 9 == 0)
                midi.addEvent (juce::MidiMessage::aftertouchChange (1, (key + 3) % 128, 100), at);
        }
        for (int at = 0; at < blockSize; at += 32) // the pedal toggled every sub-block
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, ((at / 32 + block) % 2) * 127), at);

        buffer.clear();
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " sample " << i;
    }
    EXPECT_EQ (allocations.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, EngineVoicesHostileInput, testing::Values (
    HostileCase { 22050.0, 1 }, HostileCase { 32000.0, 37 }, HostileCase { 44100.0, 512 },
    HostileCase { 48000.0, 8192 }, HostileCase { 96000.0, 256 }, HostileCase { 192000.0, 4096 }));

TEST_F (EngineVoicesTest, OnlyTheFirstVoiceAfterSilenceRestartsTheGlitchUnderEnv)
{
    engine->setSampleRate (44100.0f);
    setPlain (Param::glitchPower, 1.0f);
    setPlain (Param::glitchSync, 1.0f); // "Env"
    auto runAWhile = [this]
    {
        for (int block = 0; block < 20; ++block)
            ASSERT_TRUE (subBlock());
        ASSERT_GT (engine->getGlitch().getRecordPosition(), 0);
    };

    runAWhile();
    engine->noteOn (60, 1.0f);
    EXPECT_EQ (engine->getGlitch().getRecordPosition(), 0) << "first voice after silence";

    runAWhile();
    engine->noteOff (60, 0.0f); // releasing: still live
    engine->noteOn (64, 1.0f);
    EXPECT_GT (engine->getGlitch().getRecordPosition(), 0) << "a voice was still live";

    engine->allNotesOff();
    runAWhile();
    engine->noteOn (67, 1.0f);
    EXPECT_EQ (engine->getGlitch().getRecordPosition(), 0) << "after a kill the next voice is the first again";
}

TEST_F (EngineVoicesTest, WavetableEditsReachTheVoicesAndBadContentIsIgnored)
{
    engine->setSampleRate (44100.0f);
    auto* block = engine->getDataBlock (Block::osc1Wavetable);
    const juce::MemoryBlock original = block->getData();
    auto voicesPeak = [this]
    {
        float p = 0.0f;
        for (int b = 0; b < 100; ++b) // past the oscillator's first rebuild and fade
        {
            engine->updateBlock (32);
            voices().render (left.data(), right.data(), 32);
            p = std::max (p, peak());
        }
        return p;
    };

    // An all-zero table (same size) silences oscillator 1, the only one on by default.
    juce::MemoryBlock silent (original.getSize(), true);
    ASSERT_TRUE (block->replaceData (silent.getData(), silent.getSize()));
    engine->noteOn (60, 1.0f);
    EXPECT_EQ (voicesPeak(), 0.0f);

    // Content of the wrong size is not taken up: still silent.
    const juce::MemoryBlock wrongSize (original.getData(), original.getSize() / 2);
    block->getData() = wrongSize;
    block->publishSharedCopy();
    EXPECT_EQ (voicesPeak(), 0.0f);

    // The original table sounds again in the voice already playing.
    block->getData() = original;
    block->publishSharedCopy();
    EXPECT_GT (voicesPeak(), 0.01f);
}
