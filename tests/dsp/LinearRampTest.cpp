#include "dsp/LinearRamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace zarvo
{
namespace
{

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

TEST (LinearRamp, StepsAreTheDistanceOverTheLengthForEveryLength)
{
    // A whole sub-block (32 steps) takes its step without a division: it must still be the
    // quotient bit for bit, from the smallest distances to the largest, as for any other length.
    const float distances[] = { 1.0f, -0.3f, 1.0e-3f, 7.25f, 1.0e-38f, -1.0e-40f, 3.0e38f, -3.4e38f,
                                std::numeric_limits<float>::denorm_min(), 0.0f };
    for (int length : { 1, 7, 31, 32, 33, 512 })
    {
        for (const float distance : distances)
        {
            LinearRamp ramp;
            ramp.setTarget (0.0f, length);
            ramp.setTarget (distance, length);
            volatile float numerator = distance, denominator = (float) length;
            EXPECT_TRUE (sameBits (ramp.step, numerator / denominator))
                << "distance " << distance << " over " << length << " steps: " << ramp.step;
        }
    }
}

TEST (LinearRamp, ArrivesAtItsTargetWithoutOvershootingIt)
{
    for (int length : { 1, 5, 32, 100 })
    {
        LinearRamp ramp;
        ramp.setTarget (0.2f, length);       // the first target is taken at once
        EXPECT_EQ (ramp.next(), 0.2f);
        ramp.setTarget (0.9f, length);
        float last = 0.2f;
        for (int i = 0; i < length; ++i)
        {
            const float v = ramp.next();
            EXPECT_GE (v, last);
            EXPECT_LE (v, 0.9f);
            last = v;
        }
        EXPECT_NEAR (last, 0.9f, 1e-6f) << length << " steps";
        for (int i = 0; i < 10; ++i)
            EXPECT_LE (ramp.next(), 0.9f);
    }
}

TEST (LinearRamp, AimedAgainWhereItStandsItStaysSettledAtTheSameValue)
{
    // Glides aimed at the same target block after block, as the voices aim them, that land
    // on it (one step, or a sub-block's steps that the clamp ends on it): once a ramp stands
    // on its target it steps by 0 and gives that value for good; aimed elsewhere, it moves.
    for (int length : { 1, 32 })
    {
        LinearRamp ramp;
        ramp.setTarget (0.1f, length);
        float arrived = 0.0f;
        for (int block = 0; block < 4; ++block)
        {
            ramp.setTarget (0.7f, length);
            for (int i = 0; i < length; ++i)
                arrived = ramp.next();
        }
        ASSERT_EQ (arrived, 0.7f) << length << " steps";

        for (int block = 0; block < 3; ++block)
        {
            ramp.setTarget (0.7f, length);
            EXPECT_TRUE (ramp.isSettled()) << length << " steps";
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (ramp.next(), 0.7f);
        }

        ramp.setTarget (0.3f, length);
        EXPECT_FALSE (ramp.isSettled());
        EXPECT_LT (ramp.next(), 0.7f);
    }
}

} // namespace
} // namespace zarvo
