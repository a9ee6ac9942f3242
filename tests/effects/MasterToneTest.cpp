// The master tone stage: its response against the designs of its seven filters, worked out
// here from the textbook formulas, the linear cross-fade of its switches and recovery from
// samples that are not finite.

#include "dsp/MathConstants.h"
#include "dsp/SubBlockSize.h"
#include "effects/CMasterTone.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{

using Complex = std::complex<double>;

/** One section's response: (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2). */
Complex section (double b0, double b1, double b2, double a0, double a1, double a2, double hertz, double rate)
{
    const Complex z1 = std::polar (1.0, -2.0 * kPi * hertz / rate);
    return (b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1);
}

/** A peak of gain dB and bandwidth in octaves at f0. */
Complex peak (double f0, double octaves, double gainDb, double hertz, double rate)
{
    const double w = 2.0 * kPi * f0 / rate, sn = std::sin (w), cs = std::cos (w);
    const double A = std::pow (10.0, gainDb / 40.0);
    const double alpha = std::sinh (std::log (2.0) / 2.0 * octaves * w / sn) * sn;
    return section (1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A, hertz, rate);
}

/** The low cut: two high-pass sections at 45 Hz, resonance amount 0.35, order 2. */
Complex lowCut (double hertz, double rate)
{
    const double w = 2.0 * kPi * 45.0 / rate, sn = std::sin (w), cs = std::cos (w);
    const double gamma = sn * (1.0 - 0.94 * 0.35 * 0.88);
    const auto s = section ((1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + gamma, -2 * cs, 1 - gamma, hertz, rate);
    return s * s;
}

Complex colour (double hertz, double rate)
{
    return peak (54.9, 2.14, 6.54, hertz, rate) * peak (4250, 1.15, -0.31, hertz, rate) * peak (12000, 3.2, 8.51, hertz, rate);
}

Complex boost (double hertz, double rate)
{
    return peak (54.9, 2.14, 7.54, hertz, rate) * peak (4250, 1.15, -8.31, hertz, rate) * peak (12000, 3.2, 10.0, hertz, rate);
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }

/** The stage's gain at a frequency, from its steady response to a sine: least squares fit
    of sine and cosine over the last second of two. */
double measuredGainDb (CMasterTone& stage, double hertz, double rate)
{
    const int n = (int) rate;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = 0; i < 2 * n; i += 32)
    {
        stage.prepareBlock (32);
        for (int j = i; j < i + 32; ++j)
        {
            const double phase = 2.0 * kPi * hertz * j / rate;
            float left = (float) (0.25 * std::sin (phase)), right = left;
            stage.process (left, right);
            if (j < n)
                continue;
            const double s = std::sin (phase), c = std::cos (phase);
            ss += s * s;  cc += c * c;  sc += s * c;
            ys += left * s;  yc += left * c;
        }
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return decibels (std::hypot (a, b) / 0.25);
}

/** A fixed, repeatable noise signal. */
std::vector<float> noise (int n) { return test::repeatableNoise (n, 0.5f, 987654u); }
} // namespace

TEST (MasterTone, ResponseIsTheColourTimesTheSwitchedFilters)
{
    struct Case
    {
        bool boostOn, lowCutOn;
        double hertz;
    };
    const Case cases[] = {
        { false, false, 30.0 }, { false, false, 54.9 }, { false, false, 1000.0 }, { false, false, 4250.0 },
        { false, false, 12000.0 }, { false, false, 18000.0 },
        { true, false, 54.9 }, { true, false, 4250.0 }, { true, false, 12000.0 },
        { false, true, 20.0 }, { false, true, 45.0 }, { false, true, 200.0 },
        { true, true, 45.0 }, { true, true, 8000.0 },
    };
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            CMasterTone stage;
            stage.setSampleRate ((float) rate);
            stage.setTargets (c.boostOn ? 1.0f : 0.0f, c.lowCutOn ? 1.0f : 0.0f);

            auto expected = colour (c.hertz, rate);
            if (c.lowCutOn)
                expected *= lowCut (c.hertz, rate);
            if (c.boostOn)
                expected *= boost (c.hertz, rate);
            // Float coefficients: the deep stop band of the low cut drifts a little more.
            const double expectedDb = decibels (std::abs (expected));
            EXPECT_NEAR (measuredGainDb (stage, c.hertz, rate), expectedDb, 0.02 + 0.005 * std::abs (expectedDb))
                << c.hertz << " Hz at " << rate << ", boost " << c.boostOn << ", low cut " << c.lowCutOn;
        }
    }
}

TEST (MasterTone, ColourAloneLiftsLowsAndHighsAndTheBoostAddsItsBank)
{
    // Broad bells overlap a little, so the sums are near the nominal gains, not on them.
    CMasterTone colourOnly, boosted;
    for (auto* stage : { &colourOnly, &boosted })
        stage->setSampleRate (44100.0f);
    boosted.setTargets (1.0f, 0.0f);

    EXPECT_NEAR (measuredGainDb (colourOnly, 54.9, 44100.0), 6.54, 0.3);
    EXPECT_NEAR (measuredGainDb (colourOnly, 12000.0, 44100.0), 8.51, 0.3);
    EXPECT_NEAR (measuredGainDb (boosted, 54.9, 44100.0) - measuredGainDb (colourOnly, 54.9, 44100.0), 7.54, 0.3);
}

/*  The low cut toggled on, off and on again against a model of the stage built here: the
    colour alone (the same stage with both switches off), a high-pass that runs only while its
    weight is above 0, and weights that move linearly over each 32-sample sub-block. */
TEST (MasterTone, SwitchCrossFadesLinearlyOverOneSubBlockAndFrozenFilterResumes)
{
    constexpr int n = kSubBlockSize;
    CMasterTone stage, colourOnly;
    for (auto* s : { &stage, &colourOnly })
        s->setSampleRate (44100.0f);

    CBiquad highPass;
    highPass.setup (kBiquadHighPass, 2, 45.0f, 0.35f, 0.0f, 44100.0f);

    const float switchPerBlock[] = { 0, 1, 1, 0, 0, 1, 1 };
    const auto input = noise (n * (int) std::size (switchPerBlock));
    float weight = 0.0f;
    for (size_t block = 0; block < std::size (switchPerBlock); ++block)
    {
        const float target = switchPerBlock[block];
        const float start = weight;
        stage.setTargets (0.0f, target);
        stage.prepareBlock (n);
        colourOnly.prepareBlock (n);
        for (int i = 0; i < n; ++i)
        {
            const size_t at = block * n + (size_t) i;
            float left = input[at], right = -input[at];
            float x = left, xr = right;
            stage.process (left, right);
            colourOnly.process (x, xr);

            weight = start + (target - start) * (float) (i + 1) / (float) n;
            float expected = x, expectedRight = xr;
            if (weight > 0.0f)
            {
                float y = x, yr = xr;
                highPass.process (y, yr);
                expected = weight * y + (1.0f - weight) * x;
                expectedRight = weight * yr + (1.0f - weight) * xr;
            }
            ASSERT_NEAR (left, expected, 1e-6f) << "block " << block << ", sample " << i;
            ASSERT_NEAR (right, expectedRight, 1e-6f) << "block " << block << ", sample " << i;
        }
    }

    // A panic clears the filters but leaves the switches where they are: no new fade.
    stage.reset();
    EXPECT_EQ (stage.getLowCutWeight(), 1.0f);
    EXPECT_EQ (stage.getBoostWeight(), 0.0f);
}

TEST (MasterTone, BlockPathGivesTheSamePairsAsTheSamplePath)
{
    CMasterTone byBlock, bySample;
    for (auto* s : { &byBlock, &bySample })
        s->setSampleRate (44100.0f);

    // Both switches fading in and out at different times, then held on, off and half way
    // (every filter in use in one chain), in sub-blocks of 32 and shorter.
    const float boostPerBlock[] = { 1, 0, 0, 1, 1, 0.5f, 0, 1, 1, 1, 1, 0, 0, 0.5f, 0.5f, 0, 0 };
    const float lowCutPerBlock[] = { 0, 0, 1, 1, 0, 1, 0.25f, 1, 1, 1, 0, 0, 1, 1, 0.25f, 0.25f, 0 };
    const int lengths[] = { 32, 32, 17, 32, 1, 32, 32, 5, 32, 32, 3, 32, 32, 32, 9, 32, 32 };
    static_assert (std::size (boostPerBlock) == std::size (lengths) && std::size (lowCutPerBlock) == std::size (lengths));
    const auto input = noise (32 * (int) std::size (lengths));
    for (size_t block = 0; block < std::size (lengths); ++block)
    {
        const int n = lengths[block];
        std::vector<float> left (input.begin() + 32 * (long) block, input.begin() + 32 * (long) block + n);
        std::vector<float> right (left.rbegin(), left.rend());
        auto sampleLeft = left, sampleRight = right;

        for (auto* s : { &byBlock, &bySample })
        {
            s->setTargets (boostPerBlock[block], lowCutPerBlock[block]);
            s->prepareBlock (n);
        }
        byBlock.process (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
            bySample.process (sampleLeft[(size_t) i], sampleRight[(size_t) i]);

        ASSERT_EQ (left, sampleLeft) << "block " << block;
        ASSERT_EQ (right, sampleRight) << "block " << block;
    }
}

TEST (MasterTone, FirstSubBlockTakesTheSwitchesAtOnce)
{
    CMasterTone stage, colourOnly;
    for (auto* s : { &stage, &colourOnly })
        s->setSampleRate (48000.0f);
    stage.setTargets (1.0f, 1.0f);
    stage.prepareBlock (32);
    colourOnly.prepareBlock (32);
    EXPECT_EQ (stage.getBoostWeight(), 1.0f);
    EXPECT_EQ (stage.getLowCutWeight(), 1.0f);

    CBiquad highPass, boost1, boost2, boost3;
    highPass.setup (kBiquadHighPass, 2, 45.0f, 0.35f, 0.0f, 48000.0f);
    boost1.setup (kBiquadPeak, 0, 54.9f, 2.14f, 7.54f, 48000.0f);
    boost2.setup (kBiquadPeak, 0, 4250.0f, 1.15f, -8.31f, 48000.0f);
    boost3.setup (kBiquadPeak, 0, 12000.0f, 3.2f, 10.0f, 48000.0f);

    const auto input = noise (32);
    for (int i = 0; i < 32; ++i)
    {
        float left = input[(size_t) i], right = left;
        float x = left, xr = right;
        stage.process (left, right);
        colourOnly.process (x, xr);
        for (auto* filter : { &highPass, &boost1, &boost2, &boost3 })
            filter->process (x, xr);
        ASSERT_NEAR (left, x, 1e-6f) << i;
    }
}

TEST (MasterTone, BadSampleIsForgottenWithinItsSubBlockAtEveryRate)
{
    for (const float rate : { 22050.0f, 32000.0f, 44100.0f, 96000.0f })
    {
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f })
        {
            CMasterTone stage;
            stage.setSampleRate (rate);
            stage.setTargets (1.0f, 1.0f);
            const auto input = noise (32 * 4);
            std::vector<float> left (input.begin(), input.end()), right (input.begin(), input.end());
            for (auto& v : left)
                v *= 40.0f; // loud
            left[40] = bad;
            right[41] = -bad;

            for (int block = 0; block < 4; ++block)
            {
                stage.prepareBlock (32);
                stage.process (left.data() + 32 * block, right.data() + 32 * block, 32);
            }
            for (size_t i = 64; i < left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << rate << " Hz, " << bad << ", sample " << i;
                ASSERT_LT (std::abs (left[i]), 1000.0f);
            }
        }
    }
}

// The engine leaves the stage out for silence while it is settled, and remembers that its
// filters were found silent: anything processed since, by either path, must make it look
// again, or a ringing filter would be cut off.
TEST (MasterTone, SettledOnlyWhileEveryFilterIsSilent)
{
    CMasterTone tone;
    tone.setSampleRate (44100.0f);
    tone.setTargets (1.0f, 1.0f);
    tone.prepareBlock (32);
    std::vector<float> left (32, 0.0f), right (32, 0.0f);
    tone.process (left.data(), right.data(), 32);
    tone.prepareBlock (32);
    ASSERT_TRUE (tone.isSettled());

    left[0] = 1.0f;
    tone.process (left.data(), right.data(), 32);
    tone.prepareBlock (32);
    EXPECT_FALSE (tone.isSettled());

    tone.reset();
    tone.prepareBlock (32);
    ASSERT_TRUE (tone.isSettled());
    float l = 0.0f, r = 0.5f;
    tone.process (l, r);
    EXPECT_FALSE (tone.isSettled());

    tone.reset();
    ASSERT_TRUE (tone.isSettled());
    tone.setSampleRate (48000.0f);
    EXPECT_TRUE (tone.isSettled()); // a new design keeps the states, all zero
}
