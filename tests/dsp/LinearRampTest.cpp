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

TEST (LinearRamp, FillAndSkipGiveTheValuesOfNextBitForBit)
{
    // fill and skip take their own ways to the same values: each case is a ramp, then fills
    // (and skips) of these lengths one after another, held against a copy stepped by next().
    struct Case
    {
        const char* name;
        float start, target;
        int glideLength;
        float setValue; // NaN: the value the glide left; else a value set directly afterwards
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "rising, arrives at the fill's end", 0.2f, 0.9f, 32, none },
        { "falling, arrives at the fill's end", 0.9f, -0.4f, 32, none },
        { "arrives within the first fill", 0.1f, 0.7f, 5, none },
        { "falling, arrives within the first fill", 0.7f, 0.1f, 3, none },
        { "arrives after several fills", -1.0f, 3.0f, 100, none },
        { "steps too small to move the sums", 1.0e6f, 1.0e6f + 1.0f, 1000, none },
        { "rounding steps across zero", -1.0e-3f, 1.0e-3f, 7, none },
        { "set below its bounds while rising", 0.5f, 0.9f, 4, 0.0f },
        { "set above its bounds while rising", 0.5f, 0.9f, 40, 2.0f },
        { "set above its bounds while falling", 0.9f, 0.5f, 4, 1.5f },
        { "set below its bounds while falling", 0.9f, 0.5f, 40, -1.0f },
    };
    for (const auto& c : cases)
    {
        LinearRamp ramp;
        ramp.setTarget (c.start, 1);
        ramp.setTarget (c.target, c.glideLength);
        if (! (c.setValue != c.setValue))
            ramp.value = c.setValue;
        LinearRamp stepped = ramp, skipped = ramp;
        int done = 0;
        for (int length : { 7, 1, 32, 13, 32, 32 })
        {
            float filled[32];
            ramp.fill (filled, length);
            skipped.skip (length);
            for (int i = 0; i < length; ++i, ++done)
                ASSERT_TRUE (sameBits (filled[i], stepped.next())) << c.name << ", value " << done << ": " << filled[i];
            ASSERT_TRUE (sameBits (ramp.value, stepped.value)) << c.name << " after " << done << " values";
            ASSERT_TRUE (sameBits (skipped.value, stepped.value)) << c.name << ", skipped " << done << " values";
        }
    }
}

TEST (LinearRamp, FillAndSkipCarryAValueThatIsNotANumberAsNextDoes)
{
    // Not a number in the value, the step or the target stays not a number, in fill and skip
    // as in next().
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value, step, min, max;
    };
    for (const auto& c : { Case { nan, 0.1f, 0.0f, 1.0f }, Case { 0.5f, nan, 0.0f, 1.0f }, Case { 0.5f, 0.1f, 0.0f, nan },
                           Case { 0.5f, inf, 0.0f, 1.0f }, Case { -inf, inf, -inf, inf } })
    {
        LinearRamp ramp;
        ramp.first = false;
        ramp.value = c.value;
        ramp.step = c.step;
        ramp.min = c.min;
        ramp.max = c.max;
        LinearRamp stepped = ramp, skipped = ramp;
        float filled[9];
        ramp.fill (filled, 9);
        skipped.skip (9);
        for (int i = 0; i < 9; ++i)
            ASSERT_TRUE (sameBits (filled[i], stepped.next())) << c.value << ' ' << c.step << ' ' << c.max << ", value " << i;
        ASSERT_TRUE (sameBits (skipped.value, stepped.value)) << c.value << ' ' << c.step << ' ' << c.max;
    }
}

} // namespace
} // namespace zarvo
