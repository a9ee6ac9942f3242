#include "core/BlockIds.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "engine/CVoice.h"
#include "plugin/Processor.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/PlayingTransport.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace zarvo;

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** The whole plug-in played through its host interface. */
class ModulationTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        test::dispatchPendingMessages();
        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (rate, blockSize);
    }

    void TearDown() override
    {
        plugin->releaseResources();
        PluginFixture::TearDown();
    }

    void setPlain (int index, float value) { engine->getParameter (index)->setValue (value); }

    /** One host block; the left channel is appended to out when given. */
    void process (juce::MidiBuffer& midi, std::vector<float>* out = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
        if (out != nullptr)
            out->insert (out->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    test::PlayingTransport playHead;
};

/** Upward zero crossings per window: a measure of the pitch over time. */
std::vector<int> crossingsPerWindow (const std::vector<float>& x, size_t window)
{
    std::vector<int> counts;
    for (size_t start = 0; start + window <= x.size(); start += window)
    {
        int n = 0;
        for (size_t i = start + 1; i < start + window; ++i)
            n += x[i - 1] <= 0.0f && x[i] > 0.0f ? 1 : 0;
        counts.push_back (n);
    }
    return counts;
}
} // namespace

TEST_F (ModulationTest, MonoSyncRealignsToTheHostPositionAfterAJump)
{
    const int quarter = 15;   // "1/4": half a second at 120 bpm
    setPlain (Param::lfo1Sync, 1.0f);
    setPlain (Param::lfo1Speed, (float) quarter);
    setPlain (Param::lfo1Trigger, 2.0f);   // Mono Sync
    engine->getModMatrix().addModulation (Param::flt1Resonance, ModSource::lfo1);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const double period = 0.5 * rate;

    // Playing on from 0, then the host jumps (a loop, a click in the timeline) and on again.
    for (const juce::int64 start : { (juce::int64) 0, (juce::int64) 30000, (juce::int64) 123456, (juce::int64) 7 })
    {
        for (int b = 0; b < 3; ++b)
        {
            playHead.timeInSamples = start + b * blockSize;
            process (midi);
            const double end = (double) (playHead.timeInSamples + blockSize);
            const double expected = end / period - std::floor (end / period);
            EXPECT_NEAR (engine->getDisplayValue (CVoice::lfo1PhaseSlot), expected, 1e-3)
                << "from " << start << ", block " << b;
        }
    }
}

TEST_F (ModulationTest, APresetWithAnLfoOnTheOscillatorPitchWobbles)
{
    // Written the way the matrix page adds a modulation, then saved as a preset.
    const auto file = juce::File::createTempFile (".zarvo");
    {
        setPlain (Param::lfo1Sync, 0.0f);
        setPlain (Param::lfo1SpeedMs, 1000.0f);
        engine->getModMatrix().addModulation (Param::osc1Pitch, ModSource::lfo1);
        setPlain (Param::modMtx01Depth, 3.0f);   // about three semitones each way
        ASSERT_TRUE (engine->savePresetFile (file));
    }

    const auto renderNote = [this] (bool slotOn)
    {
        engine->getParameter (Param::modMtx01Power)->setValue (slotOn ? 1.0f : 0.0f);
        std::vector<float> left;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
        for (int b = 0; b < (int) (2.0 * rate) / blockSize; ++b)
        {
            playHead.timeInSamples += blockSize;
            process (midi, &left);
        }
        midi.addEvent (juce::MidiMessage::noteOff (1, 57), 0);
        for (int b = 0; b < 100; ++b)
            process (midi);
        return left;
    };

    engine->loadInitialState();
    ASSERT_TRUE (engine->loadPresetFile (file));
    file.deleteFile();
    ASSERT_EQ (engine->getParameter (Param::modMtx01Source)->getValue (false, false), (float) ModSource::lfo1);

    for (const bool slotOn : { true, false })
    {
        SCOPED_TRACE (slotOn);
        const auto left = renderNote (slotOn);
        EXPECT_EQ (engine->getModMatrix().findSlotByTarget (Param::osc1Pitch) != nullptr, slotOn);
        // Skip the attack; windows of 100 ms against an LFO cycle of one second.
        const std::vector<float> held (left.begin() + 4410, left.end());
        const auto counts = crossingsPerWindow (held, 4410);
        const auto [lo, hi] = std::minmax_element (counts.begin(), counts.end());
        ASSERT_GT (*lo, 10);
        const float spread = (float) (*hi - *lo) / (float) *lo;
        // Three semitones each way: the fastest window about 40 % above the slowest; without
        // the slot the pitch stands (a crossing or two of jitter).
        if (slotOn)
            EXPECT_GT (spread, 0.25f);
        else
            EXPECT_LT (spread, 0.1f);
    }
}

/*  The editor reads modulated values, source values and the matrix's sums on the message
    thread while the audio thread rebuilds the targets and the voices write their sources,
    and a preset load rewrites the slots' target and curve blocks meanwhile. Every read is a
    usable number; under ThreadSanitizer (tools/tsan.sh) no data race shows. */
TEST_F (ModulationTest, TheEditorReadsModulationWhileTheAudioThreadRebuildsIt)
{
    auto& matrix = engine->getModMatrix();
    matrix.addModulation (Param::osc1Pitch, ModSource::lfo1);
    matrix.addModulation (Param::flt1Cutoff, ModSource::mseg1);
    matrix.addModulation (Param::flt1Cutoff, ModSource::velocity);
    const auto presetWithSlots = juce::File::createTempFile (".zarvo");
    ASSERT_TRUE (engine->savePresetFile (presetWithSlots));

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        for (int b = 0; ! stop.load(); ++b)
        {
            if (b % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 90), 0);
            if (b % 40 == 30)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            playHead.timeInSamples += blockSize;
            process (midi);
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        for (int index : { (int) Param::osc1Pitch, (int) Param::flt1Cutoff })
        {
            const float n = engine->getParameter (index)->getNormalisedValue (false, true);
            ASSERT_TRUE (n >= 0.0f && n <= 1.0f);
            if (const auto* target = engine->findModulationTarget (index); target != nullptr)
            {
                ASSERT_TRUE (std::isfinite (target->sum()));
            }
        }
        for (int s = 0; s < ModMatrix::numSources; ++s)
            ASSERT_TRUE (std::isfinite (matrix.getValue (s)));
        ModSlotIterator slots (*engine, matrix, Param::flt1Cutoff);
        while (slots.next() >= 0) {}
        if (i % 60 == 0)
            engine->loadPresetFile (presetWithSlots);
        test::dispatchPendingMessages();
    }
    stop.store (true);
    audio.join();
    presetWithSlots.deleteFile();
}

/*  Every slot powered and aimed where it does most harm: the play mode, the arpeggiator
    switch, the matrix's own settings and one parameter that takes all the rest, with every
    modulator running, through host blocks of 1 to 8192 samples: the output stays finite and
    nothing allocates. */
TEST_F (ModulationTest, HostileSlotsThroughAnyHostBlockStayFiniteWithoutAllocating)
{
    const int32_t aims[] = { Param::polyMode, Param::arpPower, Param::modMtxPower, Param::modMtx01Source,
                             Param::modMtx05Depth, Param::modMtx06Power, Param::modMtx07Control };
    for (int slot = 0; slot < ModMatrix::numSlots; ++slot)
    {
        setPlain (Param::modMtx01Source + slot, (float) (1 + slot % 21));
        setPlain (Param::modMtx01Control + slot, (float) ((slot * 5) % 22));
        setPlain (Param::modMtx01Depth + slot, slot % 2 == 0 ? 100.0f : -100.0f);
        const auto& uuid = engine->getParameter (slot < 7 ? aims[slot] : (int32_t) Param::osc1Pitch)->getUuid();
        engine->getDataBlock (Block::modMtx01Target + slot)->replaceData (uuid.data(), uuid.size());
    }
    setPlain (Param::mseg2Mode, 1.0f);
    setPlain (Param::lfo1Trigger, 2.0f);

    for (const int size : { 1, 7, 100, 8192 })
    {
        SCOPED_TRACE (size);
        plugin->prepareToPlay (rate, size);
        juce::AudioBuffer<float> buffer (2, size);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        const int numBlocks = std::max (3, 8192 / size);

        const test::AllocationCounter allocations;
        for (int b = 0; b < numBlocks; ++b)
        {
            if (b % 50 == 0)
                for (int key = 40; key < 48; ++key)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key + (b / 50) % 5, (juce::uint8) 100), 0);
            playHead.timeInSamples = (juce::int64) (b % 7 == 0 ? 0 : b * size);
            buffer.clear();
            plugin->processBlock (buffer, midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << b << " sample " << i;
        }
        EXPECT_EQ (allocations.count(), 0u);
    }
}
