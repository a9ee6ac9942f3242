/*
 * Tests the stereo tempo-synced delay through a fixture that prepares it at a given rate and tempo
 * with the echo path wide open, then feeds whole vectors through process in sub-block calls. The
 * tests check echo times against note lengths, the limit of the line's length, bounded full
 * feedback, width and mix, how a reset treats the tail and the glide, bad tempos and samples, and
 * that processing at each host rate allocates nothing. Most tests call settle first, so the
 * gliding delay times reach their targets and the lines start empty.
 */
#include "effects/CDelay.h"

#include "EffectSignals.h"
#include "dsp/SubBlockSize.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{
// Note-length indexes as these tests use them: at 120 BPM and 44.1 kHz, index 15 gives 22050
// samples and 17 gives 33075, as the echo tests check.
constexpr int kIndexQuarter = 15;        // 1/4
constexpr int kIndexDottedQuarter = 17;  // 1/4D
constexpr int kIndexFourBars = 27;       // 4/1

/** A delay at 44.1 kHz with the echo path wide open: mix 1, width 1, no feedback, the
    low-pass at its top and the high-pass at its bottom. */
struct DelayFixture
{
    CDelay delay;

    explicit DelayFixture (float bpm = 120.0f, float rate = 44100.0f)
    {
        delay.setSampleRate (rate);
        delay.setTempo (bpm);
        delay.on = true;
        delay.mix = 1.0f;
        delay.width = 1.0f;
        delay.lowPass = 1.0f;
        delay.highPass = 0.0f;
        delay.leftIndex = kIndexQuarter;
        delay.rightIndex = kIndexQuarter;
    }

    void run (std::vector<float>& left, std::vector<float>& right)
    {
        // Each call is at most kSubBlockSize long, and the last one takes whatever remains, so the
        // delay never sees a call longer than a sub-block.
        for (size_t start = 0; start < left.size(); start += kSubBlockSize)
        {
            const int n = (int) std::min ((size_t) kSubBlockSize, left.size() - start);
            delay.process (&left[start], &right[start], n);
        }
    }

    void runSilence (int samples)
    {
        std::vector<float> l ((size_t) samples), r ((size_t) samples);
        run (l, r);
    }

    /** Lets the delay times settle, then clears what the lines hold. */
    void settle (int samples = 4 * 44100)
    {
        // The silence lets the times glide to their targets; the reset then empties the lines, so
        // only new input is heard while the times stay where they glided, as DelayReset checks.
        runSilence (samples);
        delay.reset();
    }
};

size_t loudestIndex (const std::vector<float>& x)
{
    // Compares magnitudes, so a negative echo counts too; on a tie std::max_element keeps the
    // earliest index.
    return (size_t) (std::max_element (x.begin(), x.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                     - x.begin());
}

TEST (DelayEcho, ImpulseEchoesArriveAtTheSyncedTimeAfterTheGlide)
{
    // 120 BPM: a quarter note lasts 0.5 s, a dotted quarter 0.75 s.
    DelayFixture f;
    f.delay.leftIndex = kIndexQuarter;
    f.delay.rightIndex = kIndexDottedQuarter;
    f.settle();

    // At 44.1 kHz a quarter at 120 BPM is 0.5 s = 22050 samples, and a dotted quarter 0.75 s =
    // 33075.
    const double expectedLeft = 0.5 * 44100.0, expectedRight = 0.75 * 44100.0;
    EXPECT_NEAR (f.delay.getLeftDelaySamples(), expectedLeft, 0.01);
    EXPECT_NEAR (f.delay.getRightDelaySamples(), expectedRight, 0.01);

    std::vector<float> left (40000), right (40000);
    left[0] = right[0] = 1.0f;
    f.run (left, right);

    EXPECT_NEAR ((double) loudestIndex (left), expectedLeft, 1.0);
    EXPECT_NEAR ((double) loudestIndex (right), expectedRight, 1.0);
    // The echo carries most of the impulse (the filters are wide open).
    EXPECT_GT (std::abs (left[loudestIndex (left)]), 0.5f);
    EXPECT_GT (std::abs (right[loudestIndex (right)]), 0.5f);
}

TEST (DelayEcho, FourBarsAtFortyBpmIsLimitedToTenSecondsLessOneSample)
{
    // 4/1 at 40 BPM would be 24 s; the line holds 10 s.
    DelayFixture f (40.0f);
    f.delay.leftIndex = f.delay.rightIndex = kIndexFourBars;
    f.settle (44100);

    // Ten seconds at 44.1 kHz; the echo is expected one sample short of it, at 440999.
    const int lineSize = 441000;
    std::vector<float> left (lineSize + 100), right (lineSize + 100);
    left[0] = right[0] = 1.0f;
    f.run (left, right);

    EXPECT_NEAR ((double) loudestIndex (left), lineSize - 1.0, 1.0);
    EXPECT_GT (std::abs (left[loudestIndex (left)]), 0.5f);
    // The check starts after the impulse and stops three samples before the expected echo, which
    // may land one sample to either side.
    for (size_t i = 1; i < lineSize - 3; ++i)
        ASSERT_EQ (left[i], 0.0f) << "early echo at " << i;
}

TEST (DelayEcho, FullFeedbackStaysBoundedAndKeepsRinging)
{
    DelayFixture f;
    // A 1/32 note at 120 BPM is 62.5 ms, about 2756 samples, so ten seconds hold many trips round
    // the loop.
    f.delay.leftIndex = f.delay.rightIndex = 6;  // 1/32: 62.5 ms
    f.delay.feedback = 1.0f;

    auto left = test::repeatableNoise (44100, 8.0f);
    auto right = test::repeatableNoise (44100, 8.0f, 999);
    // One second of noise, then nine of silence: any output in the last second comes only from the
    // feedback loop.
    left.resize (10 * 44100);
    right.resize (10 * 44100);
    f.run (left, right);

    float peak = 0.0f, lastSecondPeak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        if (i >= left.size() - 44100)
            lastSecondPeak = std::max (lastSecondPeak, std::abs (left[i]));
    }
    // The loop is clamped to +-0.999 at 1/20 of the output scale.
    EXPECT_LE (peak, 20.0f * 0.999f + 1e-4f);
    // Above 1 in the last second: the loop still rings nine seconds after the input stopped.
    EXPECT_GT (lastSecondPeak, 1.0f);
}

TEST (DelayMix, WidthZeroGivesEqualOutputsAndMixZeroPassesTheInput)
{
    const auto inLeft = test::repeatableNoise (20000, 0.7f);
    const auto inRight = test::repeatableNoise (20000, 0.7f, 4242);

    {
        DelayFixture f;
        f.delay.leftIndex = 9;
        f.delay.rightIndex = 12;
        // Width 0 makes both outputs equal, even with different left and right times and different
        // inputs.
        f.delay.width = 0.0f;
        f.delay.feedback = 0.5f;
        auto left = inLeft, right = inRight;
        f.run (left, right);
        EXPECT_EQ (left, right);
        EXPECT_GT (std::abs (left[loudestIndex (left)]), 0.01f);
    }
    {
        DelayFixture f;
        // With mix 0 the output equals the input within rounding, even while feedback 0.8 fills
        // the line.
        f.delay.mix = 0.0f;
        f.delay.feedback = 0.8f;
        auto left = inLeft, right = inRight;
        f.run (left, right);
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_NEAR (left[i], inLeft[i], 1e-6f * std::abs (inLeft[i]) + 1e-9f);
            ASSERT_NEAR (right[i], inRight[i], 1e-6f * std::abs (inRight[i]) + 1e-9f);
        }
    }
}

TEST (DelayReset, ClearsTheTailAndKeepsTheDelayTimes)
{
    DelayFixture f;
    f.delay.feedback = 0.9f;
    f.settle();
    const double timeBefore = f.delay.getLeftDelaySamples();

    std::vector<float> left (1000), right (1000);
    left[0] = right[0] = 1.0f;
    f.run (left, right);
    // The reset comes before the 22050-sample echo could come out, so any later output would be a
    // leftover tail.
    f.delay.reset();
    EXPECT_EQ (f.delay.getLeftDelaySamples(), timeBefore);

    // Three seconds of silence after the reset must give exact zeros.
    std::vector<float> l2 (3 * 44100), r2 (3 * 44100);
    f.run (l2, r2);
    for (size_t i = 0; i < l2.size(); ++i)
        ASSERT_TRUE (l2[i] == 0.0f && r2[i] == 0.0f) << "tail left at " << i;

    // The times went on gliding at their target, so a new impulse echoes on time at once.
    std::vector<float> l3 (23000), r3 (23000);
    l3[0] = r3[0] = 1.0f;
    f.run (l3, r3);
    // 22050 is the quarter at 120 BPM.
    EXPECT_NEAR ((double) loudestIndex (l3), 22050.0, 1.0);
}

// Built or reset, the delay holds nothing to bend: its times start at their targets in the
// first call, so the first echoes come on time. In between they glide.
TEST (DelayReset, TimesStartAtTheirTargetsAfterAResetAndGlideOtherwise)
{
    DelayFixture f;
    f.delay.rightIndex = kIndexDottedQuarter;
    // The first call after construction jumps straight to the targets, 22050 and 33075, with no
    // glide.
    f.runSilence (kSubBlockSize);
    EXPECT_EQ (f.delay.getLeftDelaySamples(), 22050.0);
    EXPECT_EQ (f.delay.getRightDelaySamples(), 33075.0);

    // A new left target glides instead: after one sub-block the time is still within 100 samples
    // of the old 22050.
    f.delay.leftIndex = kIndexDottedQuarter;
    f.runSilence (kSubBlockSize);
    EXPECT_LT (f.delay.getLeftDelaySamples(), 22050.0 + 100.0);

    // After the reset the next call jumps again, so the echo lands at 33075 at once.
    f.delay.reset();
    std::vector<float> left (34000), right (34000);
    left[0] = right[0] = 1.0f;
    f.run (left, right);
    EXPECT_EQ (f.delay.getLeftDelaySamples(), 33075.0);
    EXPECT_NEAR ((double) loudestIndex (left), 33075.0, 1.0);
}

TEST (DelayBadInput, TempoThatGivesNoUsableTimeLeavesTheTimesAsTheyAre)
{
    for (float bpm : { 0.0f, -120.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        DelayFixture f;
        f.settle (44100);
        const double left = f.delay.getLeftDelaySamples();
        // Zero, negative and NaN tempos must leave the time as it was; an infinite tempo gives a
        // target of 0 samples, which the time glides toward.
        f.delay.setTempo (bpm);
        std::vector<float> l (4410, 0.5f), r (4410, -0.5f);
        f.run (l, r);
        f.delay.reset();
        if (std::isinf (bpm))
            EXPECT_LT (f.delay.getLeftDelaySamples(), left) << bpm;  // a target of 0 samples is usable
        else
            EXPECT_EQ (f.delay.getLeftDelaySamples(), left) << bpm;
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i])) << bpm;
    }
}

TEST (DelayBadInput, NonFiniteSamplesAreForgottenWithinTheSubBlock)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        DelayFixture f;
        f.delay.leftIndex = f.delay.rightIndex = 6;
        f.delay.feedback = 0.8f;
        f.delay.lowPass = 0.6f;
        f.delay.highPass = 0.4f;
        auto left = test::repeatableNoise (44100, 0.5f);
        auto right = left;
        // The bad values sit one sample apart on the two channels; output must be finite only from
        // sample 5032 on, which leaves the samples right after them free.
        left[5000] = right[5001] = bad;
        f.run (left, right);
        for (size_t i = 5032; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << bad << " at " << i;
        // At least one of two late samples is nonzero, so the echoes go on after the bad values.
        EXPECT_GT (std::abs (left.back()) + std::abs (left[left.size() - 100]), 0.0f);
    }
}

TEST (DelayRates, EveryHostRateGivesFiniteEchoesWithoutAllocating)
{
    for (float rate : { 22050.0f, 32000.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        // Each rate runs one second of noise at full feedback, and the counter requires that
        // processing allocates nothing.
        DelayFixture f (120.0f, rate);
        f.delay.feedback = 1.0f;
        auto left = test::repeatableNoise ((int) rate, 1.0f);
        auto right = test::repeatableNoise ((int) rate, 1.0f, 77);
        {
            const test::AllocationCounter counter;
            f.run (left, right);
            EXPECT_EQ (counter.count(), 0u) << rate;
        }
        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << rate;
    }
}

TEST (DelayLifecycle, UsableBeforeTheFirstRateAsBuiltForFortyFourKilohertz)
{
    CDelay delay;
    delay.setTempo (120.0f);
    delay.on = true;
    delay.mix = 1.0f;
    delay.width = 1.0f;
    delay.lowPass = 1.0f;
    delay.leftIndex = delay.rightIndex = kIndexQuarter;
    // No setSampleRate call: 5600 sub-blocks of silence let the time glide to 22050, a quarter at
    // 120 BPM at 44.1 kHz.
    std::vector<float> l (kSubBlockSize * 5600), r (kSubBlockSize * 5600);
    for (size_t s = 0; s < l.size(); s += kSubBlockSize)
        delay.process (&l[s], &r[s], kSubBlockSize);
    EXPECT_NEAR (delay.getLeftDelaySamples(), 22050.0, 0.01);

    // Off: the signal passes untouched.
    delay.on = false;
    // While off, a block of 0.25 must come back unchanged.
    std::vector<float> x (kSubBlockSize, 0.25f), y = x;
    delay.process (x.data(), y.data(), kSubBlockSize);
    EXPECT_EQ (x, std::vector<float> (kSubBlockSize, 0.25f));
}

} // namespace
} // namespace zarvo
