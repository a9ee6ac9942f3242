/*
 * Checks the table-read wave functions against exact curves and against NaN, infinite and very
 * large inputs. It also checks that the fuzz stage leaves its input bit-identical at wet 0 and
 * keeps it within 0.25 at full wet. The triangle helper is the reference the fast triangle is
 * measured against.
 */
#include "dsp/MathConstants.h"
#include "effects/CFuzzStage.h"
#include "effects/WaveShapers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace zarvo
{
namespace
{


/** The ideal triangle of period 1: 0, 1 at 1/4, 0 at 1/2, -1 at 3/4. */
double triangle (double x)
{
    // f is the fraction of a period in [0, 1), negative x included: x = -0.1 gives f = 0.9, so 4 *
    // 0.9 - 4 = -0.4.
    const double f = x - std::floor (x);
    if (f < 0.25)
        return 4.0 * f;
    if (f < 0.75)
        return 2.0 - 4.0 * f;
    return 4.0 * f - 4.0;
}

TEST (FastWaves, FollowTheirCurvesOverSeveralCyclesBothWays)
{
    // Six periods in steps of 0.001, the negative half included, so both functions wrap many
    // times; the float cast belongs to what is measured.
    for (double x = -3.0; x <= 3.0; x += 0.001)
    {
        ASSERT_NEAR (fastSin ((float) x), std::sin (kTwoPi * x), 2e-5) << x;
        // The table is read over 4095 of its 4096 steps per cycle: about 1/1000 off at most.
        ASSERT_NEAR (fastTriangle ((float) x), triangle (x), 1.5e-3) << x;
    }
}

TEST (FastWaves, AnyInputReadsInsideTheTables)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { std::numeric_limits<float>::quiet_NaN(), inf, -inf })
    {
        // Non-finite input must read exactly 0, not merely a bounded value.
        EXPECT_EQ (fastSin (x), 0.0f) << x;
        EXPECT_EQ (fastTriangle (x), 0.0f) << x;
    }
    for (float x : { 1e30f, -1e30f, 1.0f, -1.0f, std::nextafter (1.0f, 2.0f), -std::nextafter (1.0f, 2.0f),
                     1e-45f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() })
    {
        EXPECT_LE (std::abs (fastSin (x)), 1.0f) << x;
        EXPECT_LE (std::abs (fastTriangle (x)), 1.0f) << x;
    }
}

TEST (FuzzStage, WetZeroPassesTheInputAndFullWetStaysWithinTheClip)
{
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> loud (-4.0f, 4.0f);
    CFuzzStage dryStage, wetStage;
    for (int i = 0; i < 4000; ++i)
    {
        const float x = loud (generator);
        float left = x, right = -x;
        dryStage.process (left, right, 87.9f, 0.0f);
        // Exact equality: at wet 0 the stage must not touch the samples at all.
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, -x);

        left = x;
        right = -x;
        wetStage.process (left, right, 87.9f, 1.0f);
        // Input up to 4 in magnitude on either channel still comes out within 0.25.
        ASSERT_LE (std::abs (left), 0.25f);
        ASSERT_LE (std::abs (right), 0.25f);
    }
}

} // namespace
} // namespace zarvo
