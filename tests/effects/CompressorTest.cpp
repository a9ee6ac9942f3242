// The compressor: its steady gains on DC, the headroom of the 0 dB threshold, the meter's
// decay, the mix, and its recovery from bad samples and settings.

#include "effects/CCompressor.h"
#include "EffectSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
/** A compressor on at full mix, fastest attack, 0 dB output. */
CCompressor makeCompressor (float rate, float threshold, float ratio)
{
    CCompressor c;
    c.setSampleRate (rate);
    c.on = true;
    c.mix = 1.0f;
    c.threshold = threshold;
    c.ratio = ratio;
    c.attackMs = 0.5f;
    c.releaseMs = 50.0f;
    c.outputDb = 0.0f;
    return c;
}

/** numBlocks sub-blocks of 32 samples of a constant level; returns the last output sample. */
float runConstant (CCompressor& c, float level, int numBlocks)
{
    float left[32], right[32];
    for (int b = 0; b < numBlocks; ++b)
    {
        std::fill_n (left, 32, level);
        std::fill_n (right, 32, -level);
        c.process (left, right, 32);
    }
    return left[31];
}
} // namespace

TEST (CompressorTest, SteadyDcAtFullThresholdAndRatio)
{
    // Threshold 1 is -30 dB; ratio 1 gives a slope of -0.8; the detector sees a third of
    // the input. Above the threshold the gain is (x / 3 / T)^-0.8, the make-up 10^1.35.
    const double T = std::pow (10.0, -1.5);
    const double makeUp = std::pow (10.0, 1.35);
    for (const double x : { 0.03, 0.3, 1.0, 3.0, 10.0 })
    {
        const double gain = x / 3.0 > T ? std::pow (x / 3.0 / T, -0.8) : 1.0;
        auto c = makeCompressor (44100.0f, 1.0f, 1.0f);
        const float out = runConstant (c, (float) x, 1400); // about a second
        EXPECT_NEAR (out, x * gain * makeUp, 1e-4 * x * makeUp) << "input " << x;
        EXPECT_NEAR (c.getMeter(), 1.0 - gain, 1e-4) << "input " << x;
    }
}

TEST (CompressorTest, ZeroDbThresholdNeverCompressesPeaksBelowThree)
{
    for (const float ratio : { 0.0f, 1.0f })
    {
        auto c = makeCompressor (48000.0f, 0.0f, ratio);
        auto input = test::repeatableNoise (32 * 100, 2.99f);
        input[100] = 2.999f;
        auto left = input, right = input;
        for (auto& v : right)
            v = -v;
        for (size_t start = 0; start < input.size(); start += 32)
            c.process (left.data() + start, right.data() + start, 32);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (left[i], input[i], 1e-6f * 3.0f) << "ratio " << ratio << ", sample " << i;
        EXPECT_EQ (c.getMeter(), 0.0f);
    }
}

TEST (CompressorTest, MeterDecaysOnEveryCallWhileOff)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        auto c = makeCompressor (rate, 1.0f, 1.0f);
        runConstant (c, 1.0f, 100);
        const float start = c.getMeter();
        ASSERT_GT (start, 0.5f);

        // 64 dB a second at 32-sample sub-blocks: 10^(-64 / rate) per call, whatever its
        // length, and the signal passes untouched.
        c.on = false;
        const double perCall = std::pow (10.0, -64.0 / rate);
        float left[32] = { 2.0f }, right[32] = {};
        double expected = start;
        for (int call = 1; call <= 50; ++call)
        {
            c.process (left, right, call % 2 == 0 ? 32 : 1);
            expected *= perCall;
            ASSERT_NEAR (c.getMeter(), expected, 1e-5 * expected) << rate << " Hz, call " << call;
        }
        EXPECT_EQ (left[0], 2.0f);

        c.reset();
        EXPECT_EQ (c.getMeter(), 0.0f);
    }
    EXPECT_NEAR (std::pow (10.0, -64.0 / 44100.0), 0.9967, 1e-4);
}

TEST (CompressorTest, MixZeroGivesTheInput)
{
    auto c = makeCompressor (44100.0f, 1.0f, 1.0f);
    c.outputDb = 16.0f;
    c.mix = 0.0f;
    const auto input = test::repeatableNoise (32 * 20, 2.0f);
    auto left = input, right = input;
    for (size_t start = 0; start < input.size(); start += 32)
        c.process (left.data() + start, right.data() + start, 32);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
    EXPECT_GT (c.getMeter(), 0.5f); // it did compress, unheard
}

TEST (CompressorTest, BadSamplesAndSettingsLeaveTheStateFinite)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto c = makeCompressor (44100.0f, 1.0f, 1.0f);
        runConstant (c, 0.3f, 10);
        float left[32], right[32];
        std::fill_n (left, 32, 0.3f);
        std::fill_n (right, 32, 0.3f);
        left[3] = bad;
        right[9] = -bad;
        c.process (left, right, 32);
        // The next sub-block is finite and the steady gain comes back.
        const float next = runConstant (c, 0.3f, 1);
        EXPECT_TRUE (std::isfinite (next)) << bad;
        EXPECT_TRUE (std::isfinite (c.getMeter())) << bad;
        const double T = std::pow (10.0, -1.5);
        EXPECT_NEAR (runConstant (c, 0.3f, 1400), 0.3 * std::pow (0.1 / T, -0.8) * std::pow (10.0, 1.35), 1e-3) << bad;
    }

    // Settings that are not numbers, and an unprepared compressor.
    CCompressor c;
    c.on = true;
    c.mix = std::numeric_limits<float>::quiet_NaN();
    c.threshold = std::numeric_limits<float>::infinity();
    c.attackMs = std::numeric_limits<float>::quiet_NaN();
    c.releaseMs = -1.0f;
    c.outputDb = std::numeric_limits<float>::infinity();
    c.setTempo (std::numeric_limits<float>::quiet_NaN());
    c.setPosition (-std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isfinite (runConstant (c, 2.0f, 20)));
    EXPECT_TRUE (std::isfinite (c.getMeter()));
}
