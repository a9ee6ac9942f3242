// Random host automation at low and high sample rates: no filter design may run away, with
// silence in (nothing may excite itself) or with a held chord.

#include "core/HostParameterAdapter.h"
#include "core/ParameterIds.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{
struct AutomationRun
{
    double rate;
    int blockSize;
    double seconds;
};

struct Outcome
{
    float peak = 0.0f;
    bool finite = true;
};
} // namespace

class RandomAutomation : public test::PluginFixture,
                         public ::testing::WithParamInterface<AutomationRun>
{
protected:
    /** Renders with the automated parameters set at random, and a few of them moved to new
        random values before every host block; the limiter stays off. Without a chord every
        parameter is automated; with one, the filters', effects' and glitch's (random voice
        settings would mostly silence the chord) but for the boosts heldValue leaves out. */
    Outcome render (const AutomationRun& run, unsigned seed, bool holdChord)
    {
        plugin->prepareToPlay (run.rate, run.blockSize);

        std::vector<juce::AudioProcessorParameter*> automated;
        for (auto* p : plugin->getParameters())
        {
            auto* adapter = dynamic_cast<HostParameterAdapter*> (p);
            if (adapter == nullptr)
                continue;
            const auto held = heldValue (adapter->getParameter(), holdChord);
            if (held)
                adapter->setValue (*held);
            else if (! holdChord || isFilterOrEffect (adapter->getParameter().getGroup()))
                automated.push_back (p);
        }

        std::mt19937 random (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (auto* p : automated)
            p->setValue (unit (random));

        juce::AudioBuffer<float> buffer (2, run.blockSize);
        juce::MidiBuffer midi;
        Outcome outcome;
        const auto total = (int64_t) (run.seconds * run.rate);
        for (int64_t done = 0; done < total; done += run.blockSize)
        {
            for (int k = 0; k < changesPerBlock; ++k)
                automated[random() % automated.size()]->setValue (unit (random));

            midi.clear();
            if (holdChord && done == 0)
                for (int key : { 48, 55, 60, 64, 67 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);

            buffer.clear();
            plugin->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < run.blockSize; ++i)
                {
                    const float x = buffer.getSample (c, i);
                    outcome.finite = outcome.finite && std::isfinite (x);
                    outcome.peak = std::max (outcome.peak, std::abs (x));
                }
        }
        return outcome;
    }

    /** The same render on an instance of its own, made on a fresh thread: the voices' random
        detune follows the thread's random state, so each seed gives the same sound whatever
        ran before. */
    Outcome renderFresh (const AutomationRun& run, unsigned seed, bool holdChord)
    {
        plugin.reset();
        test::dispatchPendingMessages();
        Outcome outcome;
        std::thread renderer ([&] {
            SetUp();
            outcome = render (run, seed, holdChord);
        });
        renderer.join();
        return outcome;
    }

    static bool isFilterOrEffect (const juce::String& group)
    {
        return group.startsWith ("Filter") || group.startsWith ("Effects") || group.startsWith ("Glitch")
               || group.startsWith ("Harmonic Filter");
    }

    /** The value a parameter is held at instead of being automated: the limiter stays off,
        and under a chord the boosts whose own gain passes +24 dBFS at any rate are left out
        (the equaliser's bass shelf and low mid peak add up to +34 dB at 830 Hz, the
        compressor lifts onsets by up to +43 dB): what is tested is that no filter rings up. */
    std::optional<float> heldValue (const BaseParameter& parameter, bool holdChord) const
    {
        if (&parameter == engine->getParameter (Param::limiter))
            return 0.0f;
        if (! holdChord)
            return std::nullopt;
        if (&parameter == engine->getParameter (Param::compressorPower))
            return 0.0f;
        for (auto gain : { Param::eqBassGain, Param::eqMidGain, Param::eqHighGain })
            if (&parameter == engine->getParameter (gain))
                return 0.5f; // 0 dB
        return std::nullopt;
    }

    // Enough moves per block that unstable settings and fast changes both come up.
    int changesPerBlock = 40;
};

TEST_P (RandomAutomation, SilenceStaysSilent)
{
    const auto outcome = render (GetParam(), 3, false);
    EXPECT_TRUE (outcome.finite);
    EXPECT_LT (outcome.peak, 0.001f); // -60 dBFS
}

// The lowest rate in single-sample blocks (a design per sample), the others in blocks that
// keep the run short; 192 kHz for a third of the minute, which its render cost makes long.
INSTANTIATE_TEST_SUITE_P (Rates, RandomAutomation,
                          ::testing::Values (AutomationRun { 8000.0, 1, 60.0 }, AutomationRun { 8000.0, 32, 60.0 },
                                             AutomationRun { 11025.0, 32, 60.0 }, AutomationRun { 16000.0, 32, 60.0 },
                                             AutomationRun { 22050.0, 32, 60.0 }, AutomationRun { 44100.0, 64, 60.0 },
                                             AutomationRun { 192000.0, 512, 20.0 }),
                          [] (const auto& row) {
                              return std::to_string ((int) row.param.rate) + "Hz_" + std::to_string (row.param.blockSize);
                          });


// A held chord while the filters', effects' and glitch's settings move fast: nothing rings up
// past +24 dBFS at any rate, over a minute of audio in three runs of twenty seconds.
using HeldChordAutomation = RandomAutomation;

TEST_P (HeldChordAutomation, StaysBelowPlus24dBFS)
{
    for (unsigned seed : { 1u, 2u, 3u })
    {
        const auto outcome = renderFresh (GetParam(), seed, true);
        EXPECT_TRUE (outcome.finite) << "seed " << seed;
        EXPECT_LT (outcome.peak, 15.85f) << "seed " << seed; // +24 dBFS
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, HeldChordAutomation,
                          ::testing::Values (AutomationRun { 8000.0, 32, 20.0 }, AutomationRun { 11025.0, 32, 20.0 },
                                             AutomationRun { 16000.0, 32, 20.0 }, AutomationRun { 22050.0, 32, 20.0 },
                                             AutomationRun { 44100.0, 64, 20.0 }, AutomationRun { 192000.0, 512, 20.0 }),
                          [] (const auto& row) {
                              return std::to_string ((int) row.param.rate) + "Hz_" + std::to_string (row.param.blockSize);
                          });
