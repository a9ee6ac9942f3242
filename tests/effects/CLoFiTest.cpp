#include "effects/CLoFi.h"

#include "EffectSignals.h"
#include "dsp/SubBlockSize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
// Runs the effect over both channels in sub-blocks of the given length.
void runInBlocks (CLoFi& effect, std::vector<float>& left, std::vector<float>& right, int blockSize = kSubBlockSize)
{
    for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, left.size() - start);
        effect.process (left.data() + start, right.data() + start, n);
    }
}

// An effect with its settings at the parameters' defaults, switched on.
CLoFi defaultLoFi()
{
    CLoFi effect;
    effect.setSampleRate (44100.0f);
    effect.on = true;
    effect.mix = 1.0f;
    effect.sampleRateAmount = 0.3f;
    effect.bitDepthAmount = 0.0f;
    effect.tone = 0.5f;
    return effect;
}
} // namespace

TEST (CLoFi, StartsOffAndPassesTheSignalUntouched)
{
    CLoFi effect;
    EXPECT_EQ (effect.getOrder(), 0);
    effect.setSampleRate (44100.0f);
    effect.mix = 1.0f;
    effect.bitDepthAmount = 1.0f;
    effect.sampleRateAmount = 1.0f;
    effect.tone = 0.0f;

    auto left = repeatableNoise (1000);
    auto right = repeatableNoise (1000, 1.0f, 99);
    const auto dryLeft = left, dryRight = right;
    runInBlocks (effect, left, right);
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
}

// At the defaults (Sample Rate 30 %, full resolution, flat tone, full mix) the effect holds
// every 24th sample: 0.3^2 * 256 = 23.04 samples are counted before each capture.
TEST (CLoFi, DefaultsHoldEvery24thSample)
{
    CLoFi effect = defaultLoFi();
    std::vector<float> left (200), right (200);
    for (size_t n = 0; n < left.size(); ++n)
    {
        left[n] = (float) (n + 1) * 0.001f;
        right[n] = -left[n];
    }
    const auto dry = left;
    runInBlocks (effect, left, right);

    float held = 0.0f;
    for (size_t n = 0; n < left.size(); ++n)
    {
        if (n % 24 == 23)
            held = dry[n];
        ASSERT_NEAR (left[n], held, 1e-5) << n;
        ASSERT_NEAR (right[n], -held, 1e-5) << n;
    }

    // A reset clears the held pair and restarts the count.
    effect.reset();
    std::vector<float> l2 (dry), r2 (dry);
    runInBlocks (effect, l2, r2);
    EXPECT_NEAR (l2[22], 0.0f, 1e-5);
    EXPECT_NEAR (l2[23], dry[23], 1e-5);
}

TEST (CLoFi, MixBlendsTheCrushedSignalWithTheDryOne)
{
    CLoFi effect = defaultLoFi();
    effect.sampleRateAmount = 0.0f;
    effect.bitDepthAmount = 1.0f;                  // step 0.5
    effect.mix = 0.25f;

    const std::vector<float> dry { 0.8f, -0.3f, 0.3f, 0.6f };
    const std::vector<float> crushed { 1.0f, -0.5f, 0.5f, 0.5f };
    std::vector<float> left (dry), right (dry);
    runInBlocks (effect, left, right, 4);
    for (size_t n = 0; n < crushed.size(); ++n)
        EXPECT_NEAR (left[n], 0.75f * dry[n] + 0.25f * crushed[n], 1e-5) << n;

    // The next sub-block glides from 0.25 to mix 0 and ends dry.
    effect.mix = 0.0f;
    std::vector<float> l2 (32, 0.3f), r2 (32, 0.3f);
    runInBlocks (effect, l2, r2);
    EXPECT_NEAR (l2[15], 0.3f + (0.25f - 0.25f * 16.0f / 32.0f) * (0.5f - 0.3f), 1e-5);
    EXPECT_EQ (l2[31], 0.3f);
}

TEST (CLoFi, ToneStageFollowsTheEffectsRate)
{
    // The response at 1073 Hz depends on the rate the filters were designed for.
    for (float rate : { 22050.0f, 96000.0f })
    {
        CLoFi effect = defaultLoFi();
        effect.setSampleRate (rate);
        effect.sampleRateAmount = 0.0f;
        effect.tone = 0.0f;
        CLoFiTone stage;
        stage.setSampleRate (rate);

        const double viaEffect = measureGain ([&] (float& a, float& b) { effect.process (&a, &b, 1); }, 1073.0, rate);
        const double viaStage = measureGain ([&] (float& a, float& b) { stage.setTone (0.0f, 1); stage.process (&a, &b); }, 1073.0, rate);
        EXPECT_NEAR (toDb (viaEffect), toDb (viaStage), 0.01) << rate;
    }
}

class CLoFiAtRate : public ::testing::TestWithParam<float> {};

// A loud signal through the harshest settings, with tempo and position that are not
// numbers, then a NaN and an infinity: every sub-block after the bad one is finite.
TEST_P (CLoFiAtRate, StaysFiniteAndForgetsBadSamples)
{
    for (float tone : { 0.0f, 1.0f })
    {
        CLoFi effect;
        effect.setSampleRate (GetParam());
        effect.setTempo (std::nanf (""));
        effect.setPosition (std::numeric_limits<float>::infinity());
        effect.on = true;
        effect.mix = 1.0f;
        effect.sampleRateAmount = 1.0f;
        effect.bitDepthAmount = 1.0f;
        effect.tone = tone;

        auto left = repeatableNoise (32 * 200, 8.0f);
        auto right = repeatableNoise (32 * 200, 8.0f, 7);
        left[32 * 50 + 3] = std::nanf ("");
        right[32 * 100 + 31] = std::numeric_limits<float>::infinity();
        left[32 * 150] = -std::numeric_limits<float>::infinity();
        runInBlocks (effect, left, right);

        for (int block : { 51, 101, 151, 199 })
            for (int i = 0; i < 32; ++i)
                ASSERT_TRUE (std::isfinite (left[(size_t) (32 * block + i)]) && std::isfinite (right[(size_t) (32 * block + i)]))
                    << "tone " << tone << ", block " << block << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, CLoFiAtRate, ::testing::Values (22050.0f, 32000.0f, 44100.0f, 96000.0f, 192000.0f));
