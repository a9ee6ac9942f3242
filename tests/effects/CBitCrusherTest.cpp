#include "effects/CBitCrusher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
float crushLeft (CBitCrusher& crusher, float x, float bitAmount, float holdAmount)
{
    float l = x, r = -x;
    crusher.process (&l, &r, bitAmount, holdAmount);
    return l;
}
} // namespace

struct QuantiseCase
{
    float bitAmount, input, expected;
};

class CBitCrusherQuantise : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P (CBitCrusherQuantise, RoundsOntoTheLevelGrid)
{
    const auto& c = GetParam();
    CBitCrusher crusher;
    float l = c.input, r = -c.input;
    crusher.process (&l, &r, c.bitAmount, 0.0f);
    EXPECT_FLOAT_EQ (l, c.expected) << "bit amount " << c.bitAmount << ", input " << c.input;
}

// Bit amount 1 leaves 2 levels per unit (step 0.5); bit amount 0.5 leaves
// 0.5^6 * 4094 + 2 = 65.96875 levels.
INSTANTIATE_TEST_SUITE_P (Levels, CBitCrusherQuantise, ::testing::Values (
    QuantiseCase { 1.0f, 0.1f, 0.5f },              // below one step: snaps up to it
    QuantiseCase { 1.0f, 0.2f, 0.5f },
    QuantiseCase { 1.0f, 0.3f, 0.5f },
    QuantiseCase { 1.0f, 0.8f, 1.0f },
    QuantiseCase { 1.0f, 0.75f, 1.0f },             // 1.5 rounds half away from zero
    QuantiseCase { 1.0f, -0.2f, 0.0f },
    QuantiseCase { 1.0f, -0.3f, -0.5f },
    QuantiseCase { 1.0f, -0.75f, -1.0f },
    QuantiseCase { 1.0f, 0.000005f, 0.0f },         // below the snap floor
    QuantiseCase { 1.0f, 2.3f, 2.5f },              // the grid goes on above 1
    QuantiseCase { 0.5f, 0.3f, 20.0f / 65.96875f },
    QuantiseCase { 0.5f, -0.3f, -20.0f / 65.96875f },
    QuantiseCase { 0.5f, 0.01f, 1.0f / 65.96875f },
    QuantiseCase { 5.0f, 0.8f, 1.0f },              // amounts above 1 act as 1
    QuantiseCase { 1.0e-9f, 0.3f, 1229.0f / 4096.0f }));   // 4096 levels near 0

TEST (CBitCrusher, BothAmountsZeroLeaveEveryBitPatternAlone)
{
    const float specials[] { 0.3f, -0.0f, 1.0e-40f, -1.0e30f, 0.000005f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() };
    CBitCrusher crusher;

    for (float x : specials)
    {
        float l = x, r = -x;
        crusher.process (&l, &r, 0.0f, 0.0f);
        const float minusX = -x;
        EXPECT_EQ (std::memcmp (&l, &x, sizeof x), 0) << x;
        EXPECT_EQ (std::memcmp (&r, &minusX, sizeof x), 0) << x;
    }

    // Amounts that are not numbers count as 0 too.
    float l = 0.123f, r = 0.456f;
    crusher.process (&l, &r, std::nanf (""), std::nanf (""));
    EXPECT_EQ (l, 0.123f);
    EXPECT_EQ (r, 0.456f);
}

struct HoldCase
{
    float holdAmount;
    int period;
};

class CBitCrusherHold : public ::testing::TestWithParam<HoldCase> {};

// From a hold amount of 48/4095 on the output is the held pair alone: with a rising input
// the output shows exactly when a capture happened and what it took.
TEST_P (CBitCrusherHold, CapturesOncePerPeriod)
{
    const auto& c = GetParam();
    CBitCrusher crusher;

    for (int pass = 0; pass < 2; ++pass)
    {
        float held = 0.0f;
        for (int n = 0; n < 4 * c.period + 3; ++n)
        {
            const float x = (float) (n + 1) * 0.001f;
            if (n % c.period == c.period - 1)
                held = x;
            ASSERT_EQ (crushLeft (crusher, x, 0.0f, c.holdAmount), held)
                << "hold " << c.holdAmount << ", sample " << n << ", pass " << pass;
        }
        // A reset clears the held pair and restarts the count.
        crusher.reset();
    }
}

// h^2 * 256 samples are counted before each capture: every floor (h^2 * 256) + 1 samples,
// and every 2 while h^2 * 256 is below 1.
INSTANTIATE_TEST_SUITE_P (Periods, CBitCrusherHold, ::testing::Values (
    HoldCase { 1.0f, 257 },
    HoldCase { 0.5f, 65 },
    HoldCase { 0.3f, 24 },         // 23.04
    HoldCase { 0.2f, 11 },         // 10.24
    HoldCase { 0.0625f, 2 },       // exactly 1
    HoldCase { 0.05f, 2 },         // 0.64
    HoldCase { 3.0f, 257 }));      // limited to 1

TEST (CBitCrusher, SmallHoldAmountsBlendTheHeldPairByTheFadeCurve)
{
    // Position 0.005 * 4095 = 20.475 lies between the fade entries 0.37293 and 0.404523.
    const double weight = 0.37293 + 0.475 * (0.404523 - 0.37293);
    CBitCrusher crusher;
    double held = 0.0;

    for (int n = 0; n < 20; ++n)
    {
        const float x = (float) (n + 1) * 0.01f;
        if (n % 2 == 1)
            held = x;
        EXPECT_NEAR (crushLeft (crusher, x, 0.0f, 0.005f), (1.0 - weight) * x + weight * held, 2e-5) << n;
    }
}

TEST (CBitCrusher, QuantisesBeforeItHolds)
{
    CBitCrusher crusher;
    // Every 2 samples at hold 0.05 (weight 1); the capture takes the quantised value.
    EXPECT_EQ (crushLeft (crusher, 0.3f, 1.0f, 0.05f), 0.0f);
    EXPECT_EQ (crushLeft (crusher, 0.8f, 1.0f, 0.05f), 1.0f);
    EXPECT_EQ (crushLeft (crusher, 0.3f, 1.0f, 0.05f), 1.0f);
    EXPECT_EQ (crushLeft (crusher, -0.3f, 1.0f, 0.05f), -0.5f);
}

TEST (CBitCrusher, ABadSampleIsNotHeld)
{
    // Every 2 samples at hold 0.05: the second sample of each pair is captured.
    for (float bad : { std::numeric_limits<float>::infinity(), std::nanf ("") })
    {
        CBitCrusher crusher;
        crushLeft (crusher, 0.5f, 0.3f, 0.05f);
        crushLeft (crusher, bad, 0.3f, 0.05f);
        for (int n = 0; n < 4; ++n)
            EXPECT_TRUE (std::isfinite (crushLeft (crusher, 0.25f, 0.3f, 0.05f))) << bad << " " << n;
    }
}
