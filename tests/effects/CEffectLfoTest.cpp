#include "effects/CEffectLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
constexpr int wholeNoteIndex = 21;          // the note value 1/1
constexpr float inf = std::numeric_limits<float>::infinity();

double fractionOf (double x)
{
    return x - std::floor (x);
}

// Phases compared around the circle: 0.999999 is next to 0.
double phaseDistance (double a, double b)
{
    const double d = fractionOf (a - b);
    return std::min (d, 1.0 - d);
}

void runSamples (CEffectLfo& lfo, int n)
{
    for (int i = 0; i < n; ++i)
        lfo.advance();
}
} // namespace

// Synced to 1/1 at 120 BPM a cycle lasts two seconds (88200 samples at 44.1 kHz): at the
// start of every sub-block in which the host position P moved, the phase is frac (P / 88200),
// whether the song plays on, jumps back to a loop start or sits in a negative pre-roll.
TEST (CEffectLfo, SyncedPhaseFollowsTheSongPositionAtEachSubBlock)
{
    CEffectLfo lfo;
    lfo.restart();

    std::vector<double> starts;
    for (double p = -5000.0; p < 2000.0; p += 32.0)         // pre-roll into the song
        starts.push_back (p);
    for (double p = 1'000'000.0; p < 1'003'200.0; p += 32.0) // a jump forward, playing on
        starts.push_back (p);
    starts.push_back (176400.0 + 17.0);                      // a loop back
    starts.push_back (-1.0);

    for (double p : starts)
    {
        lfo.setPosition ((float) p);
        lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
        const double expected = fractionOf (p / 88200.0);
        ASSERT_LT (phaseDistance (lfo.getPhase(), expected), 2e-6) << p;
        ASSERT_GE (lfo.getPhase(), 0.0f) << p;
        ASSERT_LT (lfo.getPhase(), 1.0f) << p;
        runSamples (lfo, 32);
    }
}

// While the position stands still (transport stopped) and while Sync is off, the phase
// runs on freely; switching Sync on realigns it at the next call with a new position.
TEST (CEffectLfo, RunsFreelyWithoutANewPositionOrWithoutSync)
{
    CEffectLfo lfo;
    lfo.setPosition (44100.0f);
    lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    EXPECT_NEAR (lfo.getPhase(), 0.5, 1e-6);
    runSamples (lfo, 32);

    lfo.setPosition (44100.0f);                      // the same position again
    lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    EXPECT_NEAR (lfo.getPhase(), 0.5 + 32.0 / 88200.0, 1e-6);

    lfo.restart();
    lfo.setPosition (22050.0f);
    lfo.beginCall (false, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    EXPECT_EQ (lfo.getPhase(), 0.0f);

    lfo.setPosition (22050.0f + 1.0f);
    lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    EXPECT_NEAR (lfo.getPhase(), 22051.0 / 88200.0, 1e-6);
}

// The host's position is handed on again before every sub-block: a jump still realigns the
// phase at the next synced call, and a jump made while Sync is off at the first call after
// it is switched on.
TEST (CEffectLfo, APositionSentAgainKeepsItsRealignment)
{
    CEffectLfo lfo;
    lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    runSamples (lfo, 1000);

    lfo.setPosition (30000.0f);
    lfo.setPosition (30000.0f);
    lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    EXPECT_NEAR (lfo.getPhase(), 30000.0 / 88200.0, 1e-6);

    lfo.setPosition (66150.0f);
    lfo.beginCall (false, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    lfo.setPosition (66150.0f);
    lfo.beginCall (true, wholeNoteIndex, 1000.0f, 120.0f, 44100.0f);
    EXPECT_NEAR (lfo.getPhase(), 0.75, 1e-6);
}

struct PeriodCase
{
    bool sync;
    int speedIndex;
    float speedMs;
    float tempo;
    float rate;
    double periodSamples;
};

class CEffectLfoPeriod : public ::testing::TestWithParam<PeriodCase> {};

// One cycle takes the milliseconds while free, the note value at the tempo while synced, and a
// second for an index past the last note value; a tempo that is no positive number counts as
// 120 BPM. After half the period the phase stands at 0.5, after the whole at 0.
TEST_P (CEffectLfoPeriod, OneCycleLastsThePeriod)
{
    const auto c = GetParam();
    CEffectLfo lfo;
    lfo.beginCall (c.sync, c.speedIndex, c.speedMs, c.tempo, c.rate);
    // The float phase gathers rounding over a long period: a thousandth of a cycle at most.
    const int half = (int) (c.periodSamples / 2.0);
    runSamples (lfo, half);
    EXPECT_NEAR (lfo.getPhase(), half / c.periodSamples, 1e-3);
    const int whole = (int) c.periodSamples;
    runSamples (lfo, whole - half);
    EXPECT_LT (phaseDistance (lfo.getPhase(), whole / c.periodSamples), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (Rates, CEffectLfoPeriod, testing::Values (
    PeriodCase { false, wholeNoteIndex, 500.0f, 120.0f, 48000.0f, 24000 },
    PeriodCase { false, 0, 25.0f, 120.0f, 44100.0f, 1102.5 },
    PeriodCase { true, 9, 0.0f, 150.0f, 48000.0f, 4800 },            // 1/16 at 150 BPM: 0.1 s
    PeriodCase { true, 30, 500.0f, 120.0f, 44100.0f, 44100 },        // past 16/1: one second
    PeriodCase { true, wholeNoteIndex, 0.0f, 0.0f, 44100.0f, 88200 },
    PeriodCase { true, wholeNoteIndex, 0.0f, -90.0f, 44100.0f, 88200 },
    PeriodCase { true, wholeNoteIndex, 0.0f, std::nanf (""), 44100.0f, 88200 }));

// Whatever the host reports, the phase stays a finite number in 0..1; a position whose
// product with the step is not finite leaves the phase where it was.
TEST (CEffectLfo, BadTemposPositionsAndRatesLeaveAFinitePhase)
{
    const float tempos[] = { 0.0f, -120.0f, std::nanf (""), inf, 1e-30f, 1e30f, 120.0f };
    const float positions[] = { std::nanf (""), inf, -inf, -1e6f, 16777216.0f * 3.0f, 1e30f, -1e30f };
    const float speeds[] = { 0.0f, -5.0f, std::nanf (""), inf, 1e-30f };
    const float rates[] = { 44100.0f, 0.0f, std::nanf (""), -1.0f };

    CEffectLfo lfo;
    for (float tempo : tempos)
        for (float position : positions)
            for (int speedIndex : { -7, 21, 31, 1000 })
                for (float speedMs : speeds)
                    for (float rate : rates)
                        for (bool sync : { true, false })
                        {
                            lfo.setPosition (position);
                            lfo.beginCall (sync, speedIndex, speedMs, tempo, rate);
                            runSamples (lfo, 3);
                            ASSERT_TRUE (std::isfinite (lfo.getIncrement()));
                            ASSERT_GE (lfo.getPhase(), 0.0f);
                            ASSERT_LT (lfo.getPhase(), 1.0f);
                        }

    lfo.restart();
    lfo.beginCall (false, 0, 1000.0f, 120.0f, 44100.0f);
    runSamples (lfo, 4410);
    const float before = lfo.getPhase();
    for (float position : { inf, -inf, std::nanf ("") })
    {
        lfo.setPosition (position);
        lfo.beginCall (true, wholeNoteIndex, 0.0f, 120.0f, 44100.0f);
        EXPECT_EQ (lfo.getPhase(), before) << position;
    }
}

// The LFO's value is a raised sine; the stereo offset is half a cycle at full width and
// 0.025 cycles at half width.
TEST (CEffectLfo, ValuesAndStereoOffset)
{
    EXPECT_NEAR (CEffectLfo::valueAt (0.0f), 0.5f, 1e-6);
    EXPECT_NEAR (CEffectLfo::valueAt (0.25f), 1.0f, 1e-4);
    EXPECT_NEAR (CEffectLfo::valueAt (0.5f), 0.5f, 1e-3);
    EXPECT_NEAR (CEffectLfo::valueAt (0.75f), 0.0f, 1e-4);

    EXPECT_EQ (CEffectLfo::stereoOffset (0.0f), 0.0f);
    EXPECT_NEAR (CEffectLfo::stereoOffset (0.5f), 0.025f, 1e-5);
    EXPECT_EQ (CEffectLfo::stereoOffset (1.0f), 0.5f);
}

// Calls its effect leaves out move the phase on only when it is next needed: through runs of
// them at rates that change, positions that realign a synced LFO and a restart, the phase
// must be the one of an LFO that advanced through every sample, to the last bit.
TEST (CEffectLfo, LeftOutCallsEndWhereAdvancingThroughThemWould)
{
    CEffectLfo advancing, skipping;
    uint32_t seed = 5;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    bool sync = false;
    int speedIndex = 12;
    float speedMs = 250.0f, tempo = 120.0f, position = 0.0f;
    for (int call = 0; call < 20000; ++call)
    {
        if (call % 97 == 0)
        {
            sync = next() % 2 == 0;
            speedIndex = (int) (next() % 30);
            speedMs = 0.5f + (float) (next() % 40000) * 0.25f;
        }
        if (call % 211 == 0)
            tempo = 40.0f + (float) (next() % 2000) * 0.1f;
        if (call % 53 == 0)
        {
            position += (float) (next() % 100000);
            for (auto* lfo : { &advancing, &skipping })
                lfo->setPosition (position);
        }
        if (call % 5003 == 0)
            for (auto* lfo : { &advancing, &skipping })
                lfo->restart();

        const int n = call % 9 == 0 ? 1 + (int) (next() % 5000) : 32;
        advancing.beginCall (sync, speedIndex, speedMs, tempo, 44100.0f);
        runSamples (advancing, n);
        if (call % 17 == 0)
        {
            // Now and then a call that runs: it takes the phase the skipped calls left.
            skipping.beginCall (sync, speedIndex, speedMs, tempo, 44100.0f);
            runSamples (skipping, n);
        }
        else
        {
            skipping.skipCall (sync, speedIndex, speedMs, tempo, 44100.0f, n);
        }
        // Looked at only now and then: a look makes the phase catch up.
        if (call % 17 == 0 || call % 1000 == 999)
            ASSERT_EQ (skipping.getPhase(), advancing.getPhase()) << "call " << call;
    }
}
