#include "dsp/MathConstants.h"
#include "dsp/SubBlockSize.h"
#include "engine/CLfo.h"
#include "engine/LfoShapeTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
constexpr float rate = 44100.0f;

// An LFO started as a voice starts one: shape, polarity, rate, note value, restart.
CLfo startedLfo (int shape, bool bipolar, int syncIndex = CLfo::freeIndex, float bpm = 120.0f, int trigger = CLfo::poly)
{
    CLfo lfo;
    lfo.setShape (shape);
    lfo.setBipolar (bipolar);
    lfo.setTrigger (trigger);
    lfo.setSampleRate (rate);
    lfo.setTempo (bpm);
    lfo.setSync (syncIndex);
    lfo.retrigger();
    return lfo;
}

// The value a freshly started LFO reads at a table entry (the read position is phase * 4095).
float valueAtEntry (int shape, int entry, bool bipolar = true)
{
    CLfo lfo = startedLfo (shape, bipolar);
    return lfo.process (1.0f, (float) entry / 4095.0f);
}

// Samples between the phase's wraps, averaged over `wraps` periods.
double measuredPeriod (CLfo& lfo, float freeRate, int wraps)
{
    std::vector<int> wrapAt;
    float previous = lfo.getPhase();
    for (int i = 0; (int) wrapAt.size() <= wraps && i < 10000000; ++i)
    {
        lfo.process (freeRate, 0.0f);
        if (lfo.getPhase() < previous)
            wrapAt.push_back (i);
        previous = lfo.getPhase();
    }
    return (double) (wrapAt.back() - wrapAt.front()) / (double) (wrapAt.size() - 1);
}
} // namespace

struct ShapeProbe
{
    const char* name;
    int shape;
    int entry;
    bool bipolar;
    float expected;
};

class LfoShapeProbe : public ::testing::TestWithParam<ShapeProbe>
{
};

// The telling values of each shape, read through the LFO at exact table entries.
TEST_P (LfoShapeProbe, ReadsTheShapeAtThePhase)
{
    const auto& c = GetParam();
    EXPECT_NEAR (valueAtEntry (c.shape, c.entry, c.bipolar), c.expected, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    Lfo, LfoShapeProbe,
    ::testing::Values (
        ShapeProbe { "SquareAt0", CLfo::square, 0, true, 0.0279f },
        ShapeProbe { "SquareAt64", CLfo::square, 64, true, 0.657f },
        ShapeProbe { "SquareAt128", CLfo::square, 128, true, 0.8838f },
        ShapeProbe { "SquareAt256", CLfo::square, 256, true, 0.9867f },
        ShapeProbe { "SquareAt512", CLfo::square, 512, true, 0.9998f },
        ShapeProbe { "SquareAt1024", CLfo::square, 1024, true, 1.0f },
        ShapeProbe { "SquareAt1984", CLfo::square, 1984, true, 0.633f },
        ShapeProbe { "SquareAt2048", CLfo::square, 2048, true, -0.0279f },
        ShapeProbe { "SquareAt2112", CLfo::square, 2112, true, -0.657f },
        // "Fade Dn" plays t |t| of the fade table, "Fade Up" its negative.
        ShapeProbe { "FadeDnAt0", CLfo::fadeDown, 0, true, -1.0f },
        ShapeProbe { "FadeDnAt128", CLfo::fadeDown, 128, true, -0.8675f * 0.8675f },
        ShapeProbe { "FadeDnAt256", CLfo::fadeDown, 256, true, -0.3826f * 0.3826f },
        ShapeProbe { "FadeDnAt384", CLfo::fadeDown, 384, true, 0.2712f * 0.2712f },
        ShapeProbe { "FadeDnAt512", CLfo::fadeDown, 512, true, 0.8067f * 0.8067f },
        ShapeProbe { "FadeDnAtPeak670", CLfo::fadeDown, 670, true, 1.0f },
        ShapeProbe { "FadeDnAt1024", CLfo::fadeDown, 1024, true, 0.9505f * 0.9505f },
        ShapeProbe { "FadeDnAt2048", CLfo::fadeDown, 2048, true, 0.7481f * 0.7481f },
        ShapeProbe { "FadeDnAt3072", CLfo::fadeDown, 3072, true, 0.4127f * 0.4127f },
        ShapeProbe { "FadeDnAt3584", CLfo::fadeDown, 3584, true, 0.0727f * 0.0727f },
        ShapeProbe { "FadeDnAt3712", CLfo::fadeDown, 3712, true, -0.224f * 0.224f },
        ShapeProbe { "FadeDnAt3840", CLfo::fadeDown, 3840, true, -0.6001f * 0.6001f },
        ShapeProbe { "FadeDnAt3968", CLfo::fadeDown, 3968, true, -0.8868f * 0.8868f },
        ShapeProbe { "FadeUpAtPeak670", CLfo::fadeUp, 670, true, -1.0f },
        ShapeProbe { "FadeUpAt2048", CLfo::fadeUp, 2048, true, -0.7481f * 0.7481f },
        // The saw's jump passes through 0 over two entries at the period boundary.
        ShapeProbe { "SawDnAt4094", CLfo::sawDown, 4094, true, 1.0f - 4094.0f / 2048.0f },
        ShapeProbe { "SawDnAt4095", CLfo::sawDown, 4095, true, -0.49982604f },
        ShapeProbe { "SawDnAt0", CLfo::sawDown, 0, true, 0.0f },
        ShapeProbe { "SawDnAt1", CLfo::sawDown, 1, true, 0.49982604f },
        ShapeProbe { "SawDnAt2", CLfo::sawDown, 2, true, 1.0f - 2.0f / 2048.0f },
        ShapeProbe { "SawDnAtHalf", CLfo::sawDown, 2048, true, 0.0f },
        ShapeProbe { "SawUpAt1", CLfo::sawUp, 1, true, -0.49982604f },
        ShapeProbe { "SawUpAt1000", CLfo::sawUp, 1000, true, 1000.0f / 2048.0f - 1.0f },
        // Unipolar output maps -1..1 to 0..1: the sine is 0.5 at phase 0 and 1 at a quarter.
        ShapeProbe { "UnipolarSineAt0", CLfo::sine, 0, false, 0.5f },
        ShapeProbe { "UnipolarSineAtQuarter", CLfo::sine, 1024, false, 1.0f },
        ShapeProbe { "UnipolarSineAtThreeQuarters", CLfo::sine, 3072, false, 0.0f },
        ShapeProbe { "BipolarSineAtQuarter", CLfo::sine, 1024, true, 1.0f },
        ShapeProbe { "BipolarTriangleAtThreeQuarters", CLfo::triangle, 3072, true, -1.0f },
        ShapeProbe { "UnipolarTriangleAt0", CLfo::triangle, 0, false, 0.5f }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Each half of the square is the negative of the other (odd harmonics only), and no shape
// table leaves -1..1, so the clamp never has to cut a shape.
TEST (LfoShapeTables, SquareHalvesMirrorAndEveryTableStaysWithinOne)
{
    for (int i = 0; i <= 2048; ++i)
        ASSERT_NEAR (kLfoSquareTable[i + 2048], -kLfoSquareTable[i], 1.0e-6f) << "entry " << i;

    for (int i = 0; i < 4097; ++i)
    {
        for (float v : { kLfoSineTable[i], kLfoSawTable[i], kLfoSquareTable[i], kLfoFadeTable[i] })
            ASSERT_LE (std::abs (v), 1.0f + 1.0e-6f) << "entry " << i;
    }
    EXPECT_EQ (kLfoSineTable[4096], kLfoSineTable[0]);
    EXPECT_EQ (kLfoFadeTable[4096], kLfoFadeTable[0]);
    EXPECT_EQ (kLfoSquareTable[4096], kLfoSquareTable[0]);
}

struct PeriodCase
{
    const char* name;
    int syncIndex;
    float bpm;
    float freeMs;       // used while free
    int shape;
    double seconds;     // between phase wraps
};

class LfoPeriod : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P (LfoPeriod, WrapsOncePerPeriod)
{
    const auto& c = GetParam();
    CLfo lfo = startedLfo (c.shape, true, c.syncIndex, c.bpm);
    const float freeRate = 1000.0f / c.freeMs;
    EXPECT_NEAR (measuredPeriod (lfo, freeRate, 4), c.seconds * rate, 2.0);
}

INSTANTIATE_TEST_SUITE_P (
    Lfo, LfoPeriod,
    ::testing::Values (
        PeriodCase { "Free250msIsFourHertz", CLfo::freeIndex, 120.0f, 250.0f, CLfo::sine, 0.25 },
        // The random shapes draw a new value every half period.
        PeriodCase { "Free250msRandomStepWrapsTwiceAsOften", CLfo::freeIndex, 120.0f, 250.0f, CLfo::randomStep, 0.125 },
        PeriodCase { "Free250msRandomSlideWrapsTwiceAsOften", CLfo::freeIndex, 120.0f, 250.0f, CLfo::randomSlide, 0.125 },
        PeriodCase { "QuarterAt120IsHalfASecond", 15, 120.0f, 1000.0f, CLfo::triangle, 0.5 },
        PeriodCase { "QuarterTripletAt120IsAThird", 13, 120.0f, 1000.0f, CLfo::triangle, 1.0 / 3.0 },
        PeriodCase { "WholeNoteAt90", 21, 90.0f, 1000.0f, CLfo::sine, 240.0 / 90.0 },
        // Synced, the free rate is ignored.
        PeriodCase { "SyncedIgnoresTheFreeRate", 15, 120.0f, 25.0f, CLfo::sine, 0.5 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// "Rnd Step" at 250 ms holds each value for half the period: eight values a second, each
// held for 5512.5 samples.
TEST (Lfo, RandomStepChangesValueEveryHalfPeriod)
{
    CLfo lfo = startedLfo (CLfo::randomStep, true);
    std::vector<int> changes;
    float previous = lfo.process (4.0f, 0.0f);
    for (int i = 1; i < 44000; ++i)
    {
        const float v = lfo.process (4.0f, 0.0f);
        ASSERT_GE (v, -1.0f);
        ASSERT_LE (v, 1.0f);
        if (v != previous)
            changes.push_back (i);
        previous = v;
    }
    ASSERT_EQ (changes.size(), 7u);   // the first value plus seven new ones within a second
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_NEAR (changes[k] - changes[k - 1], 5512.5, 1.0);
}

// "Rnd Slide" glides from the previous random value to the current one, so it carries on
// without a jump where a new value is drawn.
TEST (Lfo, RandomSlideGlidesWithoutJumps)
{
    CLfo lfo = startedLfo (CLfo::randomSlide, true);
    float previous = lfo.process (4.0f, 0.0f);
    float lowest = previous, highest = previous;
    for (int i = 1; i < 4 * (int) rate; ++i)
    {
        const float v = lfo.process (4.0f, 0.0f);
        // At most a full swing (2) over a half period of 5512.5 samples.
        ASSERT_LE (std::abs (v - previous), 2.0f / 5512.0f + 1.0e-5f) << "sample " << i;
        previous = v;
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
    }
    EXPECT_GT (highest - lowest, 0.5f);
}

// The phase offset moves only where the shape is read: the phase that the display and the
// "Mono" sharing carry stays the un-offset one.
TEST (Lfo, PhaseOffsetMovesTheReadPositionOnly)
{
    CLfo plain = startedLfo (CLfo::sine, true);
    CLfo offset = startedLfo (CLfo::sine, true);
    for (int i = 0; i < 1000; ++i)
    {
        plain.process (1.0f, 0.0f);
        offset.process (1.0f, 0.25f);
    }
    EXPECT_FLOAT_EQ (offset.getPhase(), plain.getPhase());

    // One cycle is read over 4095 of the table's 4096 entries.
    auto sineRead = [] (double p) { return (float) std::sin (kTwoPi * p * 4095.0 / 4096.0); };
    const float p = plain.getPhase();
    EXPECT_NEAR (offset.process (1.0f, 0.25f), sineRead (p + 0.25), 1.0e-5f);
    // An offset that takes the read position past 1 wraps it.
    EXPECT_NEAR (plain.process (1.0f, 0.99f), sineRead (p + 0.99 - 1.0), 1.0e-5f);
}

// An LFO that is off outputs 0 but keeps its phase moving.
TEST (Lfo, OffOutputsZeroWhileThePhaseRuns)
{
    CLfo lfo = startedLfo (CLfo::sine, true);
    lfo.setOn (false);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (lfo.process (1.0f, 0.1f), 0.0f);
    EXPECT_NEAR (lfo.getPhase(), 100.0f / rate, 1.0e-6f);
}

// Poly: every note start restarts the LFO, at 0 or (with "Rnd Phase") at a random phase.
TEST (LfoTrigger, PolyRestartsAtEachNote)
{
    CLfo lfo = startedLfo (CLfo::triangle, true);
    for (int i = 0; i < 5000; ++i)
        lfo.process (1.0f, 0.0f);
    ASSERT_GT (lfo.getPhase(), 0.1f);
    lfo.retrigger();
    EXPECT_EQ (lfo.getPhase(), 0.0f);

    lfo.setRandomPhase (true);
    std::vector<float> starts;
    for (int n = 0; n < 8; ++n)
    {
        lfo.retrigger();
        starts.push_back (lfo.getPhase());
        EXPECT_GE (starts.back(), 0.0f);
        EXPECT_LE (starts.back(), 1.0f);
    }
    EXPECT_NE (starts.front(), starts.back());
}

// Mono: a voice that takes the shared phase every sub-block runs in step with the voice that
// wrote it, whenever it started.
TEST (LfoTrigger, MonoFollowsTheSharedPhase)
{
    CLfo first = startedLfo (CLfo::sine, true, CLfo::freeIndex, 120.0f, CLfo::mono);
    for (int i = 0; i < 3000; ++i)
        first.process (2.0f, 0.0f);

    CLfo second = startedLfo (CLfo::sine, true, CLfo::freeIndex, 120.0f, CLfo::mono);
    for (int block = 0; block < 10; ++block)
    {
        float shared = first.getPhase();
        second.setPhase (shared);
        for (int i = 0; i < kSubBlockSize; ++i)
            ASSERT_FLOAT_EQ (second.process (2.0f, 0.0f), first.process (2.0f, 0.0f));
    }

    // The shared value is wrapped into 0..1; one that is not a number reads as 0.
    second.setPhase (1.25f);
    EXPECT_FLOAT_EQ (second.getPhase(), 0.25f);
    second.setPhase (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (second.getPhase(), 0.0f);
}

// Mono Sync, as the host wrapper drives it: the position is sent once per host block and
// again, unchanged, before every sub-block. After a jump the first sample realigns the phase
// to the host position; the repeated value must neither prevent that nor realign again, so
// with the host stopped the LFO runs on from its last alignment.
TEST (LfoTrigger, MonoSyncRealignsOnceAfterAPositionJump)
{
    const int quarter = 15;   // "1/4" at 120 bpm: 22050 samples a period
    CLfo lfo = startedLfo (CLfo::triangle, true, quarter, 120.0f, CLfo::monoSync);
    const double period = 22050.0;

    auto hostBlock = [&lfo] (float position, int subBlocks) {
        lfo.setSongPosition (position);
        for (int b = 0; b < subBlocks; ++b)
        {
            lfo.setSongPosition (position);
            for (int i = 0; i < kSubBlockSize; ++i)
                lfo.process (1.0f, 0.0f);
        }
    };

    hostBlock (0.0f, 4);   // the note start's mark aligns to position 0
    EXPECT_NEAR (lfo.getPhase(), 128.0 / period, 1.0e-5);

    // The host jumps to 1.25 periods: a quarter period into the cycle.
    hostBlock ((float) (1.25 * period), 4);
    EXPECT_NEAR (lfo.getPhase(), 0.25 + 128.0 / period, 1.0e-5);

    // Stopped: the same position again and again; the LFO runs on.
    hostBlock ((float) (1.25 * period), 4);
    hostBlock ((float) (1.25 * period), 4);
    EXPECT_NEAR (lfo.getPhase(), 0.25 + 384.0 / period, 1.0e-5);

    // A jump while free (unsynced) or in Poly does not realign.
    for (int trigger : { (int) CLfo::poly, (int) CLfo::mono })
    {
        CLfo other = startedLfo (CLfo::triangle, true, quarter, 120.0f, trigger);
        other.setSongPosition ((float) (0.5 * period));
        other.process (1.0f, 0.0f);
        EXPECT_NEAR (other.getPhase(), 1.0 / period, 1.0e-6) << "trigger " << trigger;
    }
    CLfo freeLfo = startedLfo (CLfo::triangle, true, CLfo::freeIndex, 120.0f, CLfo::monoSync);
    freeLfo.setSongPosition ((float) (0.5 * period));
    freeLfo.process (1.0f, 0.0f);
    EXPECT_NEAR (freeLfo.getPhase(), 1.0 / rate, 1.0e-6);
}

// Legato: the new voice's LFO carries on exactly where the old one was.
TEST (Lfo, CopyStateCarriesOnWhereTheOtherWas)
{
    CLfo old = startedLfo (CLfo::sine, true, 15, 140.0f);
    for (int i = 0; i < 7000; ++i)
        old.process (1.0f, 0.0f);

    CLfo next = startedLfo (CLfo::sine, true, 15, 120.0f);
    next.copyState (old);
    EXPECT_EQ (next.getOutput(), old.getOutput());
    EXPECT_EQ (next.getBpm(), 140.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ (next.process (1.0f, 0.0f), old.process (1.0f, 0.0f));
}

// A tempo that is not a positive number counts as 120 bpm, a sample rate of 0 keeps the last
// usable one, and nothing the voice or host passes makes the phase or output leave their
// ranges.
TEST (Lfo, BadTempoRateAndInputsStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CLfo reference = startedLfo (CLfo::sine, true, 15, 120.0f);

    for (float bpm : { nan, inf, -inf, 0.0f, -60.0f })
    {
        CLfo lfo = startedLfo (CLfo::sine, true, 15, bpm);
        EXPECT_EQ (lfo.getIncrement(), reference.getIncrement()) << "bpm " << bpm;
        EXPECT_EQ (lfo.getBpm(), 120.0f);
        lfo.setSampleRate (0.0f);
        lfo.setSampleRate (nan);
        EXPECT_EQ (lfo.getIncrement(), reference.getIncrement());
    }

    for (int shape = 0; shape < CLfo::numShapes; ++shape)
    {
        CLfo lfo = startedLfo (shape, shape % 2 == 0, shape % 3 == 0 ? 15 : CLfo::freeIndex, 1.0e30f, CLfo::monoSync);
        int i = 0;
        for (float freeRate : { nan, inf, -inf, 1.0e30f, -3.0f, 4.0f })
            for (float offset : { nan, -inf, 1.0e20f, -0.75f, 0.3f })
                for (float position : { nan, inf, 1.0e30f, -1.0e9f, 12345.0f })
                {
                    lfo.setSongPosition (position);
                    const float v = lfo.process (freeRate, offset);
                    ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << "shape " << shape << " sample " << i;
                    ASSERT_TRUE (lfo.getPhase() >= 0.0f && lfo.getPhase() <= 1.0f) << "shape " << shape << " sample " << i;
                    ++i;
                }
    }
}
