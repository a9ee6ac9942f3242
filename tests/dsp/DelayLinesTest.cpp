/*
 * Tests the Hermite-interpolated and allpass-interpolated delay lines by feeding noise, impulses
 * or a sine one call at a time. Outputs are compared with the input history that past reads back.
 * Whole delays must return exact earlier inputs. Fractional delays must follow the Catmull-Rom
 * curve for the plain line, or shift a low tone by the delay for the allpass line. Further tests
 * pin down delays out of range or not numbers, non-finite inputs stored as silence, and clear.
 */
#include "dsp/CAllpassDelayLine.h"
#include "dsp/CDelayLine.h"
#include "dsp/MathConstants.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A fixed seed makes every run see the same noise, so separate lines given the same call can be
// compared exactly.
std::vector<float> noise (int length, unsigned seed = 7) { return test::uniformNoise (length, seed); }

// Each call stores one input and reads at the given delay. A delay of 0 returns that same call's
// input, as the whole-delay case for 0 shows.
template <typename Line>
std::vector<float> run (Line& line, const std::vector<float>& in, float delay)
{
    std::vector<float> out;
    for (float x : in)
        out.push_back (line.process (x, delay));
    return out;
}

/** The input of `age` calls ago, 0 before the first call. */
float past (const std::vector<float>& in, int now, int age)
{
    // An age of 0 means this call's input. A negative index stands for calls before the first,
    // which read as silence.
    const int i = now - age;
    return i >= 0 ? in[(size_t) i] : 0.0f;
}

/** Catmull-Rom interpolation between p1 (t = 0) and p2 (t = 1), with neighbours p0 and p3. */
double catmullRom (double p0, double p1, double p2, double p3, double t)
{
    // At t = 0.5 the weights on p0..p3 come to −1/16, 9/16, 9/16, −1/16. The impulse test expects
    // exactly these.
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t * t
                  + (3.0 * (p1 - p2) + p3 - p0) * t * t * t);
}

class DelayLineAtWholeDelays : public testing::TestWithParam<float> {};

TEST_P (DelayLineAtWholeDelays, ReturnsTheInputOfThatManyCallsAgoExactly)
{
    const float delay = GetParam();
    CDelayLine line;
    line.setSize (16);
    const auto in = noise (100);
    const auto out = run (line, in, delay);

    // With size 16, the whole delays 0 to 15 each return the input of that many calls before, bit
    // for bit.
    for (int k = 0; k < (int) in.size(); ++k)
        ASSERT_EQ (out[(size_t) k], past (in, k, (int) delay)) << "call " << k;
}

INSTANTIATE_TEST_SUITE_P (Delays, DelayLineAtWholeDelays, testing::Values (0.0f, 1.0f, 2.0f, 5.0f, 15.0f));

TEST (DelayLine, DelaysOfTheSizeOrMoreActAsTheLongestDelay)
{
    const auto in = noise (80);
    CDelayLine reference;
    reference.setSize (16);
    const auto expected = run (reference, in, 15.0f);

    // Delays of 16 or more, including 15.5, +1e30 and infinity, give exactly the output of delay
    // 15, the longest a 16-slot line holds.
    for (float delay : { 16.0f, 15.5f, 100.0f, 1e30f, inf })
    {
        SCOPED_TRACE (delay);
        CDelayLine line;
        line.setSize (16);
        EXPECT_EQ (run (line, in, delay), expected);
    }
}

TEST (DelayLine, DelaysThatAreNotNumbersOrNegativeActAsNoDelay)
{
    const auto in = noise (40);
    for (float delay : { nan, -1.0f, -1e30f, -inf })
    {
        SCOPED_TRACE (delay);
        CDelayLine line;
        line.setSize (16);
        // NaN and negative delays act as delay 0, so the output equals the input.
        EXPECT_EQ (run (line, in, delay), in);
    }
}

TEST (DelayLine, ImpulseAtTwoAndAHalfSamplesFollowsTheHermiteCurve)
{
    std::vector<float> impulse (8, 0.0f);
    impulse[0] = 1.0f;
    CDelayLine line;
    line.setSize (16);
    const auto out = run (line, impulse, 2.5f);

    // Halfway between the samples two and three calls old: -1/16, 9/16, 9/16, -1/16.
    const std::vector<float> expected { 0.0f, -0.0625f, 0.5625f, 0.5625f, -0.0625f, 0.0f, 0.0f, 0.0f };
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (out[k], expected[k], 1e-7) << "call " << k;
}

TEST (DelayLine, FractionalDelaysOfNoiseFollowTheHermiteCurve)
{
    const auto in = noise (200);
    for (float delay : { 2.5f, 3.25f, 7.75f, 14.5f })
    {
        SCOPED_TRACE (delay);
        CDelayLine line;
        line.setSize (16);
        const auto out = run (line, in, delay);
        // For delay 3.25 the neighbours are the inputs 2, 3, 4 and 5 calls old, with t = 0.25.
        const int n = (int) delay;
        const double t = delay - (float) n;

        for (int k = 0; k < (int) in.size(); ++k)
        {
            const double expected = catmullRom (past (in, k, n - 1), past (in, k, n), past (in, k, n + 1),
                                                past (in, k, n + 2), t);
            ASSERT_NEAR (out[(size_t) k], expected, 1e-5) << "call " << k;
        }
    }
}

TEST (DelayLine, NonFiniteInputsAreStoredAsSilence)
{
    CDelayLine line;
    line.setSize (16);
    const std::vector<float> in { 0.5f, nan, inf, -inf, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    const auto out = run (line, in, 3.0f);
    // With delay 3, call k returns input k−3. The NaN and infinities at inputs 1 to 3 come back as
    // 0, and the surrounding 0.5 and 0.25 are unchanged.
    EXPECT_EQ (out[3], 0.5f);
    EXPECT_EQ (out[4], 0.0f);
    EXPECT_EQ (out[5], 0.0f);
    EXPECT_EQ (out[6], 0.0f);
    EXPECT_EQ (out[7], 0.25f);

    // Interpolated reads over the bad samples stay finite too.
    CDelayLine fractional;
    fractional.setSize (16);
    for (float x : run (fractional, in, 2.5f))
        EXPECT_TRUE (std::isfinite (x));
}

TEST (DelayLine, ClearSilencesWhatWasStored)
{
    CDelayLine line;
    line.setSize (16);
    run (line, noise (20), 0.0f);
    // After clear, reads at whole, fractional and longest delays all give zero.
    line.clear();
    for (float delay : { 1.0f, 4.5f, 15.0f })
        EXPECT_EQ (line.process (0.0f, delay), 0.0f);
}

TEST (AllpassDelayLine, DelayOfTwoReturnsTheInputOfTwoCallsAgoExactly)
{
    CAllpassDelayLine line;
    line.setSize (16);
    const auto in = noise (100);
    const auto out = run (line, in, 2.0f);
    for (int k = 0; k < (int) in.size(); ++k)
        ASSERT_EQ (out[(size_t) k], past (in, k, 2)) << "call " << k;
}

TEST (AllpassDelayLine, FractionalDelaysShiftALowToneByTheDelay)
{
    // A 200 Hz tone changes slowly enough that the allpass's phase error stays within 2e-3. The
    // first 200 calls are skipped while the filter settles.
    const double w = kTwoPi * 200.0 / 44100.0;
    for (float delay : { 1.75f, 2.5f, 5.3f, 40.9f })
    {
        SCOPED_TRACE (delay);
        CAllpassDelayLine line;
        line.setSize (64);
        for (int k = 0; k < 2000; ++k)
        {
            const float y = line.process ((float) std::sin (w * k), delay);
            if (k > 200)
            {
                ASSERT_NEAR (y, std::sin (w * (k - delay)), 2e-3) << "call " << k;
            }
        }
    }
}

TEST (AllpassDelayLine, AnyDelayStaysInsideTheBufferAndFinite)
{
    const auto in = noise (300);
    // These delays span NaN, negative, zero, fractional, exactly the size and beyond. Every output
    // must stay finite.
    for (float delay : { nan, -5.0f, -inf, 0.0f, 0.5f, 1.0f, 15.99f, 16.0f, 17.0f, 1e30f, inf })
    {
        SCOPED_TRACE (delay);
        CAllpassDelayLine line;
        line.setSize (16);
        for (float y : run (line, in, delay))
            ASSERT_TRUE (std::isfinite (y));
    }

    // Beyond the buffer the line holds the longest delay it has.
    CAllpassDelayLine longest, beyond;
    longest.setSize (16);
    beyond.setSize (16);
    // Unlike the plain line, where 16 acts as 15, a 16-slot allpass line treats a huge delay
    // exactly as a delay of 16.
    EXPECT_EQ (run (beyond, in, 1e30f), run (longest, in, 16.0f));
}

TEST (AllpassDelayLine, NonFiniteInputsAreStoredAsSilenceAndClearForgetsTheTail)
{
    CAllpassDelayLine line;
    line.setSize (16);
    const std::vector<float> in { 0.5f, nan, inf, -inf, 0.25f, 0.0f, 0.0f, 0.0f };
    const auto out = run (line, in, 2.0f);
    // With delay 2, call k returns input k−2. The non-finite inputs come back as zeros and the
    // finite ones unchanged.
    EXPECT_EQ (out[2], 0.5f);
    EXPECT_EQ (out[3], 0.0f);
    EXPECT_EQ (out[4], 0.0f);
    EXPECT_EQ (out[5], 0.0f);
    EXPECT_EQ (out[6], 0.25f);

    run (line, noise (20), 3.3f);
    // Clear also forgets the allpass interpolator's state. Twenty zero-input calls at 3.3 must all
    // give exactly zero.
    line.clear();
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ (line.process (0.0f, 3.3f), 0.0f);
}

} // namespace
} // namespace zarvo
