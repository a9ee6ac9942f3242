// The built VST3 bundle at the edges of what a host may announce: sample rates from the
// lowest to the highest it supports and beyond, and tempos far beyond any song's.

#include "HostedProcessCallFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zarvo
{
namespace
{

using namespace Steinberg;
using namespace zarvo::vst3test;

/** Every effect on (and the glitch, and both reverbs in turn), with notes held. */
class HostedEffectsTest : public HostedProcessCallTest
{
protected:
    /** Switches the glitch and every effect on, the reverb in the given mode. */
    void queueEveryEffectOn (double reverbMode)
    {
        for (auto* parameter : host.getPlugin().getParameters())
        {
            const auto name = parameter->getName (1024);
            if (name.endsWith (" Power") && name != "Arp Power")
                queueParameter (name, 1.0);
        }
        queueParameter ("Reverb Mode", reverbMode);
        queueParameter ("Reverb Mix", 1.0);
        queueParameter ("Glitch Mix", 1.0);
    }

    /** Plays numBlocks blocks, a chord pressed in the first; returns the outputs' peak (NaN
        once a sample is not finite) and counts the notes sent back. */
    float playChord (int numBlocks)
    {
        float peak = 0.0f;
        notesSent = 0;
        for (int b = 0; b < numBlocks; ++b)
        {
            inputEvents.clear();
            outputEvents.clear();
            if (b == 0)
            {
                for (const int16 key : { 36, 48, 55, 64, 72, 84 })
                {
                    Vst::Event on {};
                    on.type = Vst::Event::kNoteOnEvent;
                    on.sampleOffset = 3;
                    on.noteOn.pitch = key;
                    on.noteOn.velocity = 1.0f;
                    on.noteOn.noteId = -1;
                    inputEvents.addEvent (on);
                }
            }
            fillOutputs (0.25f);
            context.projectTimeSamples = (int64) b * block;
            if (processor->process (data) != kResultOk)
                return std::nanf ("");
            parameterChanges.clear();
            for (const auto& e : outputEvents.events)
                notesSent += e.type == Vst::Event::kNoteOnEvent ? 1 : 0;
            const float blockPeak = outputPeak (block);
            if (! std::isfinite (blockPeak))
                return blockPeak;
            peak = std::max (peak, blockPeak);
        }
        return peak;
    }

    int notesSent = 0;
};

//==============================================================================
struct RateCase
{
    const char* name;
    double rate;
    double reverbMode; // 0 "Plate" (the spring reverb), 1 "Space"
};

class HostedSupportedRateTest : public HostedEffectsTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P (HostedSupportedRateTest, EveryEffectPlaysFiniteSound)
{
    const auto& c = GetParam();
    prepareAgain (c.rate, block);
    queueEveryEffectOn (c.reverbMode);
    const float peak = playChord ((int) (c.rate / block * 0.25)); // a quarter of a second
    ASSERT_TRUE (std::isfinite (peak));
    EXPECT_GT (peak, 0.001f);
    EXPECT_EQ (notesSent, 6);
}

INSTANTIATE_TEST_SUITE_P (
    LowestAndHighest, HostedSupportedRateTest,
    ::testing::Values (RateCase { "Lowest8kHzPlate", 8000.0, 0.0 },
                       RateCase { "Lowest8kHzSpace", 8000.0, 1.0 },
                       RateCase { "Highest768kHzPlate", 768000.0, 0.0 },
                       RateCase { "Highest768kHzSpace", 768000.0, 1.0 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
class HostedUnsupportedRateTest : public HostedEffectsTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P (HostedUnsupportedRateTest, IsSilentAndPlaysAgainAtASupportedRate)
{
    const auto& c = GetParam();
    prepareAgain (c.rate, block);
    queueEveryEffectOn (c.reverbMode);
    // The note is not taken in (nothing is sent back) and nothing sounds: every sample is 0.
    EXPECT_EQ (playChord (50), 0.0f);
    EXPECT_EQ (notesSent, 0);

    // Prepared at a supported rate again, it plays, its effects still on.
    prepareAgain (rate, block);
    const float peak = playChord ((int) (rate / block * 0.25));
    ASSERT_TRUE (std::isfinite (peak));
    EXPECT_GT (peak, 0.001f);
    EXPECT_EQ (notesSent, 6);
}

INSTANTIATE_TEST_SUITE_P (
    OutsideTheRange, HostedUnsupportedRateTest,
    ::testing::Values (RateCase { "JustBelow8kHz", 7999.0, 0.0 },
                       RateCase { "JustAbove768kHz", 768001.0, 0.0 },
                       RateCase { "SpringReverbOverflows195Hz", 195.0, 0.0 },
                       RateCase { "GlitchNotFinite100Hz", 100.0, 1.0 },
                       RateCase { "OneHertz", 1.0, 0.0 },
                       RateCase { "PrepareCrashes1328kHz", 1.328e6, 0.0 },
                       RateCase { "ReverbSizesOverflow1536kHz", 1.536e6, 1.0 },
                       RateCase { "Zero", 0.0, 0.0 },
                       RateCase { "Negative", -48000.0, 0.0 },
                       RateCase { "NotANumber", std::numeric_limits<double>::quiet_NaN(), 0.0 },
                       RateCase { "Infinite", std::numeric_limits<double>::infinity(), 1.0 },
                       RateCase { "Largest", std::numeric_limits<double>::max(), 0.0 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
/** The arpeggiator in "Poly" mode at its fastest note value, 32 keys held. */
class HostedArpTempoTest : public HostedProcessCallTest
{
protected:
    /** The most note messages the arpeggio sends in one block while the host's tempo is bpm,
        and (through total) how many it sends in all. */
    int busiestBlock (double bpm, int& total)
    {
        queueParameter ("Arp Power", 1.0);
        queueParameter ("Arp Mode", 5.0 / 6.0); // "Poly" of "Up" .. "Mono"
        queueParameter ("Arp Speed", 0.0);      // 1/32
        context.tempo = bpm;

        int busiest = 0;
        total = 0;
        for (int b = 0; b < 200; ++b)
        {
            inputEvents.clear();
            outputEvents.clear();
            if (b == 1)
            {
                for (int16 key = 40; key < 72; ++key)
                {
                    Vst::Event on {};
                    on.type = Vst::Event::kNoteOnEvent;
                    on.noteOn.pitch = key;
                    on.noteOn.velocity = 0.8f;
                    on.noteOn.noteId = -1;
                    inputEvents.addEvent (on);
                }
            }
            context.projectTimeSamples = (int64) b * block;
            EXPECT_EQ (processor->process (data), kResultOk);
            parameterChanges.clear();
            if (b > 1)
            {
                busiest = std::max (busiest, (int) outputEvents.events.size());
                total += (int) outputEvents.events.size();
            }
        }
        return busiest;
    }
};

TEST_F (HostedArpTempoTest, TempoFarBeyondAnySongPlaysAtTheFastestMusicalOne)
{
    // A step of 1/32 lasts 0.03125 × 240 / 999 s at 999 bpm: 360 samples at 48 kHz, so no
    // 100-sample block holds more than one step's end and the next one's start (32 note offs
    // and 32 note ons); a tempo beyond every host's range plays no faster.
    for (const double bpm : { 10000.0, 1e30, (double) std::numeric_limits<float>::max(), 1e300 })
    {
        SCOPED_TRACE (bpm);
        int total = 0;
        EXPECT_LE (busiestBlock (bpm, total), 64);
        EXPECT_GT (total, 0); // the arpeggio plays
    }
}

} // namespace
} // namespace zarvo
