#include "dsp/SubBlockSize.h"
#include "engine/CMseg.h"
#include "engine/MsegBlocks.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
// At 1024 Hz with one step per second the position moves by exactly 1/1024 per sample, so a
// sample index lands exactly on a fraction of a step.
constexpr float exactRate = 1024.0f;
constexpr float oneSecond = 1000.0f;

struct CurveSettings
{
    float rate = exactRate;
    float speedMs = oneSecond;
    float tension = -0.5f;   // the default knob position
    float smooth = 0.0f;
    float shuffle = 0.0f;
    float jumpHoldMs = 9.0f;
    int trigger = 0;
    bool sync = false;
    int syncIndex = 9;
    float bpm = 120.0f;
};

// A curve modulator set up and started as a voice does it.
CMseg startedCurve (const MsegPoints& points, const CurveSettings& s = {})
{
    CMseg mseg;
    mseg.setSampleRate (s.rate);
    mseg.setTempo (s.bpm);
    mseg.reset();
    mseg.setPoints (points);
    mseg.setTrigger (s.trigger);
    mseg.setSync (s.sync);
    mseg.setSyncIndex (s.syncIndex);
    mseg.setSpeedMs (s.speedMs);
    mseg.setSmooth (s.smooth);
    mseg.setShuffle (s.shuffle);
    mseg.setTension (s.tension);
    mseg.setJumpHoldMs (s.jumpHoldMs);
    mseg.update();
    return mseg;
}

// numSamples of output, updated every sub-block as the voice does.
std::vector<float> run (CMseg& mseg, int numSamples)
{
    std::vector<float> out;
    for (int i = 0; i < numSamples; ++i)
    {
        if (i > 0 && i % kSubBlockSize == 0)
            mseg.update();
        out.push_back (mseg.process());
    }
    return out;
}

MsegPoints pointsAt (std::initializer_list<MsegPoint> used)
{
    MsegPoints points {};
    size_t i = 0;
    for (const auto& p : used)
        points[i++] = p;
    return points;
}
} // namespace

// The default curve jumps to 1 at the loop start (a segment of length 0), holds it for 9 ms
// and falls to 0 over one step, bent by the default tension (h = -0.5); then it repeats.
TEST (Mseg, DefaultCurveFallsBentOverOneStepAndRepeats)
{
    CMseg mseg = startedCurve (defaultMsegPoints());
    EXPECT_EQ (mseg.getEndTime(), 1.0f);
    const auto out = run (mseg, 2 * 1024 + 1);

    EXPECT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out[256], 0.547619f, 1.0e-5f);
    EXPECT_NEAR (out[512], 0.2875f, 1.0e-5f);
    EXPECT_NEAR (out[768], 0.118557f, 1.0e-5f);
    EXPECT_EQ (out[1024], 1.0f);
    EXPECT_NEAR (out[1024 + 256], 0.547619f, 1.0e-5f);
    EXPECT_EQ (out[2048], 1.0f);
    for (int i = 10; i < 1024; ++i)
        ASSERT_LT (out[(size_t) i], out[(size_t) i - 1]) << "sample " << i;
}

// The voice's tension knob: -1 at its minimum, -0.5 at the default, +0.5 at its maximum.
// With no bend at all the fall is a straight line; a positive bend starts it slowly.
TEST (Mseg, TensionBendsTheSegment)
{
    EXPECT_FLOAT_EQ (CMseg::tensionFromKnob (0.0f), -1.0f);
    EXPECT_FLOAT_EQ (CMseg::tensionFromKnob (0.5f), -0.5f);
    EXPECT_FLOAT_EQ (CMseg::tensionFromKnob (1.0f), 0.5f);
    EXPECT_FLOAT_EQ (CMseg::tensionFromKnob (0.25f), -0.75f);

    CurveSettings straight;
    straight.tension = 0.0f;
    CMseg line = startedCurve (defaultMsegPoints(), straight);
    const auto lineOut = run (line, 1024);
    EXPECT_NEAR (lineOut[256], 0.75f, 1.0e-5f);
    EXPECT_NEAR (lineOut[512], 0.5f, 1.0e-5f);

    // The point's own curve adds to the tension: +1 starts the fall slowly, -1 quickly.
    for (float curve : { 1.0f, -1.0f })
    {
        CMseg bent = startedCurve (pointsAt ({ { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, curve } }), straight);
        const auto out = run (bent, 1024);
        if (curve > 0.0f)
            EXPECT_GT (out[256], 0.9f);
        else
            EXPECT_LT (out[256], 0.25f);
    }
}

// Each segment holds its start level for 9 ms: 396.9 samples at 44.1 kHz.
TEST (Mseg, JumpHoldKeepsTheStartLevelFor9Ms)
{
    CurveSettings s;
    s.rate = 44100.0f;
    CMseg mseg = startedCurve (defaultMsegPoints(), s);
    const auto out = run (mseg, 500);
    for (int i = 0; i <= 396; ++i)
        ASSERT_EQ (out[(size_t) i], 1.0f) << "sample " << i;
    EXPECT_LT (out[397], 1.0f);

    s.jumpHoldMs = 0.0f;
    CMseg noHold = startedCurve (defaultMsegPoints(), s);
    const auto direct = run (noHold, 2);
    EXPECT_LT (direct[1], 1.0f);
}

struct ShuffleCase
{
    const char* name;
    std::vector<float> times;
    float shuffle;
    int index;
    float expected;
};

class MsegShuffledTime : public ::testing::TestWithParam<ShuffleCase>
{
};

// Where a point plays with shuffle: points at odd whole steps move later, bounded by the next
// later point and the loop's end; the first and last points never move.
TEST_P (MsegShuffledTime, MovesOddStepPoints)
{
    const auto& c = GetParam();
    MsegPoints points {};
    for (size_t i = 0; i < c.times.size(); ++i)
        points[i] = { c.times[i], 0.5f, 0.0f };

    CurveSettings s;
    s.shuffle = c.shuffle;
    CMseg mseg = startedCurve (points, s);
    EXPECT_FLOAT_EQ (mseg.shuffledTime (c.index), c.expected);
    // The editor draws with the same rule.
    EXPECT_FLOAT_EQ (CMseg::shuffledTime (c.times.data(), (int) c.times.size(), c.times.back(), c.index, c.shuffle), c.expected);
}

INSTANTIATE_TEST_SUITE_P (
    Mseg, MsegShuffledTime,
    ::testing::Values (
        ShuffleCase { "HalfMovesStepOneToOneAndAHalf", { 0, 1, 2 }, 0.5f, 1, 1.5f },
        ShuffleCase { "FullStopsAtTheNextPoint", { 0, 1, 2 }, 1.0f, 1, 2.0f },
        ShuffleCase { "EvenStepStays", { 0, 1, 2, 3 }, 0.5f, 2, 2.0f },
        ShuffleCase { "ThreeAndAHalf", { 0, 3, 5 }, 0.5f, 1, 3.5f },
        ShuffleCase { "CloserNextPointBounds", { 0, 3, 3.2f, 5 }, 0.5f, 1, 3.2f },
        ShuffleCase { "EqualTimesLookPastEachOther", { 0, 1, 1, 1.2f, 2 }, 0.5f, 1, 1.2f },
        ShuffleCase { "FractionsOfOddStepsMoveToo", { 0, 1.25f, 4 }, 0.5f, 1, 1.75f },
        ShuffleCase { "NoShuffleNoMove", { 0, 1, 2 }, 0.0f, 1, 1.0f },
        ShuffleCase { "LastPointStays", { 0, 1, 3 }, 0.5f, 2, 3.0f },
        ShuffleCase { "FirstPointStays", { 1, 2, 3 }, 0.5f, 0, 1.0f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Played with shuffle 50 %, the peak of a rise to time 1 arrives at 1.5 steps: the rise is
// stretched over 1.5 steps and the fall squeezed into the half step left.
TEST (Mseg, ShuffledPointPlaysLate)
{
    CurveSettings s;
    s.tension = 0.0f;
    s.shuffle = 0.5f;
    CMseg mseg = startedCurve (pointsAt ({ { 0, 0, 0 }, { 1, 1, 0 }, { 2, 0, 0 } }), s);
    const auto out = run (mseg, 2048);
    EXPECT_NEAR (out[1024], 1.0f / 1.5f, 1.0e-5f);
    EXPECT_EQ (out[1536], 1.0f);
    EXPECT_NEAR (out[1792], 0.5f, 1.0e-3f);
}

// Smoothing with a time constant of 30 smooth^2 ms: 7.5 ms at smooth 0.5, a coefficient of
// 0.0030189 per sample at 44.1 kHz; the first sample after the jump to 1 moves that far.
TEST (Mseg, SmoothingFollowsTheTimeConstant)
{
    CurveSettings s;
    s.rate = 44100.0f;
    s.smooth = 0.5f;
    CMseg mseg = startedCurve (defaultMsegPoints(), s);
    EXPECT_NEAR (mseg.getSmoothingCoefficient(), 0.0030189f, 1.0e-7f);
    EXPECT_NEAR (mseg.process(), 0.0030189f, 1.0e-7f);
}

// Mono Sync: a synced curve realigns to the host position (a "1/16" step is 5512.5 samples at
// 120 bpm and 44.1 kHz) at the first update after the position changed; the same position
// sent again leaves it running.
TEST (MsegTrigger, MonoSyncRealignsToTheHostPosition)
{
    CurveSettings s;
    s.rate = 44100.0f;
    s.sync = true;
    s.syncIndex = 9;
    s.trigger = 2;
    CMseg mseg = startedCurve (defaultMsegPoints(), s);
    run (mseg, 1000);

    const float position = 2.25f * 5512.5f;
    mseg.setSongPosition (position);
    mseg.setSongPosition (position);
    mseg.update();
    EXPECT_NEAR (mseg.getPosition(), 0.25f, 1.0e-5f);
    EXPECT_NEAR (mseg.process(), 0.547619f, 1.0e-4f);

    run (mseg, 63);
    mseg.setSongPosition (position);
    mseg.update();
    EXPECT_NEAR (mseg.getPosition(), 0.25f + 64.0f / 5512.5f, 1.0e-5f);

    // A loop without length (every point at time 0) stands at 0.
    CMseg flat = startedCurve (pointsAt ({ { 0, 0, 0 }, { 0, 0.7f, 0 } }), s);
    flat.setSongPosition (12345.0f);
    flat.update();
    EXPECT_EQ (flat.getPosition(), 0.0f);
    EXPECT_NEAR (flat.process(), 0.7f, 1.0e-6f);
}

// Mono: the voice hands over the shared position every sub-block. A position before the
// current segment (the shared curve restarted) is followed at once.
TEST (MsegTrigger, MonoFollowsTheSharedPosition)
{
    CurveSettings s;
    s.tension = 0.0f;
    s.trigger = 1;
    CMseg mseg = startedCurve (pointsAt ({ { 0, 0, 0 }, { 0.5f, 1, 0 }, { 1, 0, 0 } }), s);
    run (mseg, 820);   // into the falling segment

    mseg.setPosition (0.25f);
    mseg.update();
    EXPECT_NEAR (mseg.process(), 0.5f, 1.0e-5f);
    EXPECT_NEAR (mseg.getPosition(), 0.25f + 1.0f / 1024.0f, 1.0e-6f);
}

// Legato: the new voice's curve carries on where the old one was.
TEST (Mseg, CopyStateCarriesOn)
{
    CurveSettings s;
    s.smooth = 0.3f;
    CMseg old = startedCurve (defaultMsegPoints(), s);
    run (old, 300);

    CMseg next = startedCurve (defaultMsegPoints(), s);
    next.copyState (old);
    next.update();
    old.update();
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ (next.process(), old.process());
}

// The curve block layout: 64 records of {time, level, curve}, little-endian floats.
TEST (MsegBlocks, PointsAndStepsRoundTripInBlockLayout)
{
    const MsegPoints points = pointsAt ({ { 0, 0.25f, 0 }, { 1.5f, 1, -0.5f }, { 16, 0, 1 } });
    uint8_t bytes[msegBlockLayout::pointBlockSize];
    writeMsegPoints (points, bytes);
    // Record 1's time, 1.5, at byte 12.
    EXPECT_EQ (bytes[12], 0x00);
    EXPECT_EQ (bytes[14], 0xC0);
    EXPECT_EQ (bytes[15], 0x3F);
    // Record 3 onwards is unused: time -1.
    EXPECT_EQ (bytes[36 + 3], 0xBF);

    MsegPoints back = defaultMsegPoints();
    ASSERT_TRUE (readMsegPoints (bytes, sizeof (bytes), back));
    EXPECT_EQ (back[1].time, 1.5f);
    EXPECT_EQ (back[1].curve, -0.5f);
    EXPECT_EQ (back[2].time, 16.0f);
    EXPECT_EQ (back[3].time, -1.0f);

    // Content of another size is no curve block: the points stay.
    EXPECT_FALSE (readMsegPoints (bytes, sizeof (bytes) - 1, back));
    EXPECT_EQ (back[1].time, 1.5f);

    StepRow steps = defaultStepRow();
    EXPECT_EQ (steps[15].end, 16.0f);
    EXPECT_EQ (steps[15].level, 1.0f);
    steps[3] = { 4.5f, 0.25f };
    uint8_t stepBytes[msegBlockLayout::stepBlockSize];
    writeStepRow (steps, stepBytes);
    StepRow stepsBack {};
    ASSERT_TRUE (readStepRow (stepBytes, sizeof (stepBytes), stepsBack));
    EXPECT_EQ (stepsBack[3].end, 4.5f);
    EXPECT_EQ (stepsBack[3].level, 0.25f);
    EXPECT_FALSE (readStepRow (stepBytes, 4, stepsBack));
}

struct HostileCurve
{
    const char* name;
    MsegPoints points;
};

MsegPoints hostile (std::initializer_list<MsegPoint> used) { return pointsAt (used); }

MsegPoints allAt (float time, float level)
{
    MsegPoints points {};
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = { time, level * (float) (i % 2), 0.0f };
    return points;
}

MsegPoints allUsed()
{
    MsegPoints points {};
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = { (float) i * 0.25f, (float) (i % 3) * 0.5f, 0.3f };
    return points;
}

class MsegHostileBlock : public ::testing::TestWithParam<HostileCurve>
{
};

// Whatever a state or preset puts into the curve blocks, and whatever the controls, tempo and
// host position are, the position and the output stay finite and in range (the Mono modes
// share the position through the display, and the editor draws it), and nothing allocates.
TEST_P (MsegHostileBlock, PositionAndOutputStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Drive
    {
        float rate, bpm, speedMs;
        bool sync;
        int syncIndex;
        float shuffle, smooth, tension;
    };
    const Drive drives[] {
        { 44100.0f, 120.0f, 25.0f, false, 9, 1.0f, 0.0f, -1.0f },
        { 44100.0f, 999.0f, 25.0f, true, 0, 0.5f, 0.2f, 1.0f },
        { 0.0f, nan, 0.0f, false, 9, nan, nan, nan },
        { nan, -5.0f, nan, true, 30, 2.0f, -1.0f, 5.0f },
        { 192000.0f, inf, -10.0f, false, -4, 0.7f, 1.0f, 0.0f },
        { 8000.0f, 1.0e30f, 1.0e-30f, true, 99, 0.3f, 0.5f, -0.5f },
    };

    for (const auto& d : drives)
        for (int trigger : { 0, 1, 2 })
        {
            CMseg mseg;
            mseg.setSampleRate (d.rate);
            mseg.setTempo (d.bpm);
            mseg.reset();
            mseg.setTrigger (trigger);
            mseg.setSync (d.sync);
            mseg.setSyncIndex (d.syncIndex);
            mseg.setSpeedMs (d.speedMs);
            mseg.setShuffle (d.shuffle);
            mseg.setSmooth (d.smooth);
            mseg.setTension (d.tension);
            mseg.setJumpHoldMs (9.0f);

            const test::AllocationCounter counter;
            const float positions[] { 0.0f, nan, 1.0e30f, -1.0e9f, 777.0f, inf };
            for (int block = 0; block < 200; ++block)
            {
                mseg.setPoints (GetParam().points);
                mseg.setSongPosition (positions[block % 6]);
                if (trigger == 1)
                    mseg.setPosition (block % 7 == 0 ? nan : (float) block * 0.37f);
                mseg.update();
                for (int i = 0; i < kSubBlockSize; ++i)
                {
                    const float v = mseg.process();
                    ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "value " << v << " block " << block;
                    const float p = mseg.getPosition();
                    ASSERT_TRUE (std::isfinite (p) && p >= -1.0f && p <= CMseg::maxTime + 1.0f)
                        << "position " << p << " block " << block;
                }
            }
            EXPECT_EQ (counter.count(), 0u);
        }
}

INSTANTIATE_TEST_SUITE_P (
    Mseg, MsegHostileBlock,
    ::testing::Values (
        HostileCurve { "NotANumberTimes", hostile ({ { 0, 0, 0 }, { std::numeric_limits<float>::quiet_NaN(), 1, 0 }, { 1, 0, 0 } }) },
        HostileCurve { "NotANumberLevelsAndCurves", hostile ({ { 0, std::numeric_limits<float>::quiet_NaN(), 0 }, { 0.5f, 1, std::numeric_limits<float>::quiet_NaN() }, { 1, std::numeric_limits<float>::infinity(), 0 } }) },
        HostileCurve { "EqualTimes", hostile ({ { 0, 0, 0 }, { 0.5f, 1, 0 }, { 0.5f, 0, 0 }, { 0.5f, 1, 0 }, { 1, 0, 0 } }) },
        HostileCurve { "DescendingTimes", hostile ({ { 3, 0, 0 }, { 5, 1, 0 }, { 1, 0.5f, 0 }, { 0.25f, 1, 0 } }) },
        HostileCurve { "HugeTimes", hostile ({ { 0, 0, 0 }, { 1.0e30f, 1, 0 }, { std::numeric_limits<float>::infinity(), 0, 0 } }) },
        HostileCurve { "TinySegments", hostile ({ { 0, 0, 0 }, { 1.0e-7f, 1, 1 }, { 2.0e-7f, 0, -1 }, { 3.0e-7f, 1, 0 } }) },
        HostileCurve { "HugeLevels", hostile ({ { 0, 1.0e30f, 0 }, { 1, -1.0e30f, 50 } }) },
        HostileCurve { "SixtyFourAtZero", allAt (0.0f, 1.0f) },
        HostileCurve { "SixtyFourAtSixteen", allAt (16.0f, 1.0f) },
        HostileCurve { "AllSixtyFourUsed", allUsed() },
        HostileCurve { "OnePoint", hostile ({ { 0.5f, 0.5f, 0 } }) },
        HostileCurve { "NoPoints", MsegPoints {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
