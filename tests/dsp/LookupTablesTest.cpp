/*
 * Checks the shape and edge behaviour of shared lookup tables and of a triangle LFO that reads one
 * of them. Calling a table with a position from 0 to 1 looks it up, by truncation or by
 * interpolation depending on the table, while indexing reads one entry directly. For the curves,
 * positions past either end read the end entries, and NaN reads 0. The LFO's increment is the
 * frequency over the sample rate.
 */
#include "dsp/LookupTables.h"
#include "dsp/MathConstants.h"
#include "dsp/TriangleLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarvo;

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (LookupTables, LogCurveProbesAndEnds)
{
    struct Probe { float x; double expected; };
    // Probe check for 0.5: log10(1 + 315.23 * 0.5) / 2.5 = log10(158.6) / 2.5 ≈ 0.880, by the same
    // formula that is checked at entry i below.
    const Probe probes[] = { { 0.001f, 0.0476 }, { 0.01f, 0.247 }, { 0.1f, 0.605 }, { 0.5f, 0.880 } };
    for (const auto& p : probes)
        EXPECT_NEAR (kLogCurve (p.x), p.expected, 0.001) << p.x;

    EXPECT_EQ (kLogCurve (0.0f), 0.0f);
    EXPECT_EQ (kLogCurve (1.0f), 1.0f);
    EXPECT_EQ (LogCurve::size, 100003);

    // Looked up by truncation, not interpolated: a position between two entries reads the lower.
    const int i = 31234;
    // Position (i + 0.9) / 100002 scales back to i + 0.9 across the 100003 entries, so truncation
    // lands on entry i.
    const float between = ((float) i + 0.9f) / 100002.0f;
    EXPECT_EQ (kLogCurve (between), kLogCurve[i]);
    EXPECT_NEAR (kLogCurve[i], std::log10 (1.0 + (std::pow (10.0, 2.5) - 1.0) * i / 100002.0) / 2.5, 1e-6);

    // Outside 0..1 the ends are read, never past them.
    EXPECT_EQ (kLogCurve (3.0f), 1.0f);
    EXPECT_EQ (kLogCurve (-0.5f), 0.0f);
    EXPECT_EQ (kLogCurve (notANumber), 0.0f);
}

TEST (LookupTables, ExpCurveUndoesTheLogCurve)
{
    // A bar drawn to height y stores kExpCurve (y); shown through kLogCurve it reaches y again.
    for (float y : { 0.05f, 0.25f, 0.5f, 0.8f, 0.99f })
        EXPECT_NEAR (kLogCurve (kExpCurve (y)), y, 1e-3) << y;

    const double top = std::pow (10.0, 2.5) - 1.0;
    // At y = 0.5 the inverse is (10^1.25 - 1) / (10^2.5 - 1), about 16.78 / 315.23 ≈ 0.0532.
    EXPECT_NEAR (kExpCurve (0.5f), (std::pow (10.0, 1.25) - 1.0) / top, 1e-6);
    EXPECT_EQ (ExpCurve::size, 100003);
    EXPECT_EQ (kExpCurve (0.0f), 0.0f);
    EXPECT_EQ (kExpCurve (1.0f), 1.0f);
    EXPECT_EQ (kExpCurve (2.0f), 1.0f);
    EXPECT_EQ (kExpCurve (notANumber), 0.0f);
}

TEST (LookupTables, PowerCurveProbesAndEnds)
{
    EXPECT_EQ (kPowerCurve (0.0f), 0.0f);
    EXPECT_EQ (kPowerCurve (1.0f), 1.0f);
    EXPECT_NEAR (kPowerCurve (0.5f), 0.05, 0.0005);
    EXPECT_NEAR (kPowerCurve (0.75f), 0.237, 0.001);
    EXPECT_NEAR (kPowerCurve (0.001f), 0.01 * 0.001, 2e-6);
    // Entries at index 100000 and at 100003 must both hold 1.
    EXPECT_EQ (kPowerCurve[100000], 1.0f);
    EXPECT_EQ (kPowerCurve[100003], 1.0f);
    EXPECT_EQ (kPowerCurve (7.0f), 1.0f);
    EXPECT_EQ (kPowerCurve (notANumber), 0.0f);
}

TEST (LookupTables, SineTableInterpolatesOneCycle)
{
    for (float t : { 0.0f, 0.1f, 0.25f, 0.3333f, 0.5f, 0.75f, 0.9f, 0.9995f, 1.0f })
        EXPECT_NEAR (kSineTable (t), std::sin (2.0 * kPi * t), 1e-5) << t;

    EXPECT_EQ (kSineTable[1024], 0.0f);
    EXPECT_NEAR (kSineTable (2.0f), 0.0f, 1e-6);
    EXPECT_EQ (kSineTable (notANumber), 0.0f);
}

TEST (LookupTables, TriangleTableShape)
{
    struct Probe { int index; float value; };
    // One period spans 4096 entries: it rises to +1 at 1024, falls through 0 at 2048 to -1 at
    // 3072, and returns to 0 at 4096, with 512 and 2560 halfway along the slopes.
    const Probe probes[] = { { 0, 0.0f }, { 512, 0.5f }, { 1024, 1.0f }, { 2048, 0.0f },
                             { 2560, -0.5f }, { 3072, -1.0f }, { 4096, 0.0f } };
    for (const auto& p : probes)
        EXPECT_EQ (kTriangleTable[p.index], p.value) << p.index;
}

TEST (LookupTables, FadeCurveRisesOverItsFirst48StepsThenHolds)
{
    EXPECT_EQ (kFadeCurve (0.0f), 0.0f);
    EXPECT_EQ (kFadeCurve[1], 0.005264f);
    EXPECT_EQ (kFadeCurve[24], 0.501859f);
    EXPECT_EQ (kFadeCurve[47], 0.998534f);
    EXPECT_EQ (kFadeCurve[48], 1.0f);
    EXPECT_EQ (kFadeCurve[4096], 1.0f);

    // Interpolated by position x * 4095: halfway between entries 1 and 2.
    EXPECT_NEAR (kFadeCurve (1.5f / 4095.0f), (0.005264f + 0.009112f) / 2.0f, 1e-6f);
    // Position 48 / 4095 scales to entry 48, the first entry that holds 1.
    EXPECT_EQ (kFadeCurve (48.0f / 4095.0f), 1.0f);
    EXPECT_EQ (kFadeCurve (0.5f), 1.0f);
    EXPECT_EQ (kFadeCurve (1.0f), 1.0f);
    EXPECT_EQ (kFadeCurve (std::nanf ("")), 0.0f);

    // Entries 0 to 48 must rise strictly, so the fade never stalls or dips before it holds at 1.
    for (int i = 1; i < 49; ++i)
        EXPECT_GT (kFadeCurve[i], kFadeCurve[i - 1]) << i;
}

TEST (TriangleLfo, ReadsOneCycleOver4095TableSteps)
{
    TriangleLfo lfo;
    lfo.setRate (1000.0f, 7.0f);
    // 7 / 1000 = 0.007 of a cycle per sample.
    EXPECT_FLOAT_EQ (lfo.getIncrement(), 0.007f);

    // Expected from the phase in double: a triangle of period 4096 read at 4095 * phase.
    auto triangle = [] (double position) {
        const double x = position / 1024.0;
        // The reference triangle works in units of 1024 entries: x rises to 1, falls to -1 at x =
        // 3, then climbs back, so position 2048 gives 0 and 3072 gives -1.
        return x <= 1.0 ? x : (x <= 3.0 ? 2.0 - x : x - 4.0);
    };

    double phase = 0.0;
    for (int i = 0; i < 400; ++i)
    {
        // Each step the double-precision phase advances by 0.007 and wraps, which gives the table
        // position 4095 * phase that the LFO should read.
        EXPECT_NEAR (lfo.next(), triangle (4095.0 * phase), 2e-4) << i;
        phase += 0.007;
        phase -= std::floor (phase);
    }
}

TEST (TriangleLfo, BadRatesStayInsideTheTable)
{
    TriangleLfo lfo;
    // A zero sample rate, or a NaN frequency, must give a zero increment rather than an infinite
    // or NaN one.
    lfo.setRate (0.0f, 5.0f);
    EXPECT_EQ (lfo.getIncrement(), 0.0f);
    lfo.setRate (44100.0f, notANumber);
    EXPECT_EQ (lfo.getIncrement(), 0.0f);

    lfo.setRate (100.0f, -3.0f);                    // a negative rate runs backwards
    for (int i = 0; i < 1000; ++i)
    {
        const float v = lfo.next();
        ASSERT_TRUE (v >= -1.0f && v <= 1.0f);
        // With an increment of -0.03, the phase must wrap from below 0 back into 0..1, and the
        // output must stay within the table's -1..1.
        ASSERT_TRUE (lfo.getPhase() >= 0.0f && lfo.getPhase() <= 1.0f);
    }
}
