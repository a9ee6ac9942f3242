#include "dsp/MathConstants.h"
#include "dsp/SubBlockSize.h"
#include "effects/CDistortion.h"
#include "effects/DistortionTone.h"

#include "support/AllocationCounter.h"
#include "support/ScopedReferenceTuning.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace zarvo
{
namespace
{
struct Settings
{
    DistortionMode mode = DistortionMode::hard;
    float drive = 0.0f;
    float fuzz = 0.0f;
    float tone = 0.0f;      // flat: the tone stage only restores the input trim
    float mix = 1.0f;
    float postHighPass = 20.0f;
    float postLowPass = 135.0f;
};

void configure (CDistortion& d, const Settings& s, float rate = 44100.0f)
{
    d.setSampleRate (rate);
    d.on = true;
    d.mode = (int) s.mode;
    d.drive = s.drive;
    d.fuzz = s.fuzz;
    d.tone = s.tone;
    d.mix = s.mix;
    d.postHighPass = s.postHighPass;
    d.postLowPass = s.postLowPass;
}

/** Runs the same signal on both channels in calls of blockSize; returns the left channel
    (and checks the right one matches it). */
std::vector<float> run (CDistortion& d, std::vector<float> signal, int blockSize = kSubBlockSize)
{
    std::vector<float> right = signal;
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, signal.size() - start);
        d.process (&signal[start], &right[start], n);
    }
    EXPECT_EQ (signal, right);
    return signal;
}

using test::sine;

/** RMS over the second half, where every filter has settled. */
double settledRms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (size_t i = x.size() / 2; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (x.size() - x.size() / 2));
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }

// --- The memoryless curves, seen at DC -------------------------------------------------

struct DcCase
{
    DistortionMode mode;
    float drive;
    float input;
    double expected;
};

class DistortionAtDc : public testing::TestWithParam<DcCase> {};

TEST_P (DistortionAtDc, SettlesOnTheCurveOfItsMode)
{
    const auto& c = GetParam();
    CDistortion d;
    configure (d, { c.mode, c.drive });
    const auto out = run (d, std::vector<float> (8192, c.input));
    EXPECT_NEAR (out.back(), c.expected, 1e-4 * std::max (1.0, std::abs (c.expected)));
}

// The input is trimmed by 1/8 and the flat tone stage gives the 8 back; the pre-gain is
// 2^(6 drive) (1 at drive 0, 64 at drive 1) for every mode but "Tube".
std::vector<DcCase> dcCases()
{
    const auto rational = [] (double u) { u = std::clamp (u, -3.0, 3.0); return u * (u * u + 27) / (9 * u * u + 27); };
    return {
        // "Hard" blocks whatever offset its curve leaves: nothing settles away from 0.
        { DistortionMode::hard, 0.0f, 0.5f, 0.0 },
        { DistortionMode::hard, 1.0f, 0.5f, 0.0 },
        { DistortionMode::hard, 1.0f, -0.5f, 0.0 },
        // "Hyper": 0.2 rational (5 g x).
        { DistortionMode::hyper, 0.0f, 0.5f, 8.0 * 0.2 * rational (5.0 * 0.0625) },
        { DistortionMode::hyper, 1.0f, -0.5f, -8.0 * 0.2 },
        // "Sine": 0.5 sin (2 pi 1.25 g x); at drive 1 the argument 1.25 * 64 * 0.065 = 5.2 cycles
        // wraps to 0.2 (and -5.2 to 0.8, not to -0.2 mirrored).
        { DistortionMode::sine, 0.0f, 0.5f, 4.0 * std::sin (2.0 * kPi * 1.25 * 0.0625) },
        { DistortionMode::sine, 0.0f, -0.5f, -4.0 * std::sin (2.0 * kPi * 1.25 * 0.0625) },
        { DistortionMode::sine, 1.0f, 0.52f, 4.0 * std::sin (2.0 * kPi * 0.2) },
        { DistortionMode::sine, 1.0f, -0.52f, 4.0 * std::sin (2.0 * kPi * 0.8) },
        // "Tri": the triangle table (1 at a quarter cycle) read at 4095 steps per cycle.
        { DistortionMode::triangle, 0.0f, 0.5f, 4.0 * (1.25 * 0.0625 * 4095.0 / 1024.0) },
        { DistortionMode::triangle, 1.0f, 0.52f, 4.0 * (0.2 * 4095.0 / 1024.0) },
        { DistortionMode::triangle, 1.0f, -0.52f, 4.0 * (0.8 * 4095.0 / 1024.0 - 4.0) },
    };
}

INSTANTIATE_TEST_SUITE_P (Curves, DistortionAtDc, testing::ValuesIn (dcCases()));

// "Hard" keeps g x within 0..0.9999 (after the trim of 1/8 that the tone stage gives back):
// a 441 Hz tone of 0.5 becomes its positive half-waves, 0.5 from trough to peak at drive 0,
// and a pulse of 8 x 0.9999 at drive 1. Their offset is blocked: the mean of the output
// stays below 1 % of its RMS.
TEST (Distortion, HardKeepsThePositiveHalfWavesWithoutTheirOffset)
{
    for (const auto& [drive, peakToPeak] : { std::pair { 0.0f, 0.5 }, std::pair { 1.0f, 8.0 * 0.9999 } })
    {
        CDistortion d;
        configure (d, { DistortionMode::hard, drive });
        const auto out = run (d, sine (441.0, 44100.0, 88200, 0.5));

        // The second second: 441 whole periods.
        double mean = 0.0, squares = 0.0;
        float lowest = out[44100], highest = out[44100];
        for (size_t i = 44100; i < out.size(); ++i)
        {
            mean += out[i];
            squares += (double) out[i] * out[i];
            lowest = std::min (lowest, out[i]);
            highest = std::max (highest, out[i]);
        }
        mean /= 44100.0;
        const double rms = std::sqrt (squares / 44100.0);
        // The blocker lets the tops sag a little between the edges, and the edges ring.
        EXPECT_GE (highest - lowest, 0.99 * peakToPeak) << drive;
        EXPECT_LE (highest - lowest, 1.25 * peakToPeak) << drive;
        EXPECT_LT (std::abs (mean) / rms, 0.01) << "drive " << drive << ": mean " << mean << ", rms " << rms;
    }
}

// --- Pre-gain and level compensation of every mode --------------------------------------

struct GainCase
{
    DistortionMode mode;
    float drive;
};

/** The small-signal gain each mode's drive gives, up to a constant of the mode: the pre-gain
    g, times the level compensation and output gain h where the mode has them. */
double smallSignalGain (DistortionMode mode, double drive)
{
    switch (mode)
    {
        case DistortionMode::tube:
        {
            const double g = std::pow (2.0, 1.1 * (1.0 - 2.0 * drive) + 16.0 * drive - 1.0);
            return g * std::max (0.02, 0.06 / g) * (1.0 + drive);
        }
        case DistortionMode::soft:
        {
            const double g = std::pow (2.0, (1.0 - 2.0 * drive) + 8.0 * drive - 1.0);
            return g * std::max (0.2, 0.6 / g) * (1.0 + 3.0 * drive);
        }
        case DistortionMode::hyper:
        case DistortionMode::hard:
        case DistortionMode::sine:
        case DistortionMode::triangle:
            break;
    }
    return std::pow (2.0, (1.0 - 2.0 * drive) + 8.0 * drive - 1.0);
}

class DistortionPreGain : public testing::TestWithParam<GainCase> {};

TEST_P (DistortionPreGain, ScalesAQuietToneAsItsModeSays)
{
    // Quiet enough that every curve is still a straight line at drive 1.
    const auto& c = GetParam();
    const auto tone = sine (1000.0, 44100.0, 16384, 1e-7);

    CDistortion atZero, driven;
    configure (atZero, { c.mode, 0.0f });
    configure (driven, { c.mode, c.drive });
    const double ratio = settledRms (run (driven, tone)) / settledRms (run (atZero, tone));

    EXPECT_NEAR (ratio / (smallSignalGain (c.mode, c.drive) / smallSignalGain (c.mode, 0.0)), 1.0, 0.005);
}

std::vector<GainCase> gainCases()
{
    std::vector<GainCase> cases;
    for (int mode = 0; mode < kNumDistortionModes; ++mode)
        for (float drive : { 0.25f, 0.5f, 1.0f })
            cases.push_back ({ (DistortionMode) mode, drive });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Modes, DistortionPreGain, testing::ValuesIn (gainCases()));

// --- Post filters ---------------------------------------------------------------------------

TEST (Distortion, PostFiltersAreOutOfThePathAtTheirDefaultsAndInItWhenMoved)
{
    // DC would be blocked by any high-pass: at the default 20 it passes untouched ("Hyper"
    // at drive 0: 8 x 0.2 x rational (5 x 0.5 / 8)).
    CDistortion defaults, highPassed;
    configure (defaults, { DistortionMode::hyper });
    configure (highPassed, { DistortionMode::hyper, 0.0f, 0.0f, 0.0f, 1.0f, 60.0f });
    const double u = 5.0 * 0.0625;
    EXPECT_NEAR (run (defaults, std::vector<float> (8192, 0.5f)).back(), 1.6 * u * (u * u + 27) / (9 * u * u + 27), 1e-5);
    EXPECT_NEAR (run (highPassed, std::vector<float> (8192, 0.5f)).back(), 0.0f, 1e-3);

    // "Hyper" at drive 0 is linear for a quiet tone: at 16 kHz only the oversampler's round
    // trip (flat within 0.1 dB) lies between input and output, unless the low-pass is moved.
    const auto high = sine (16000.0, 44100.0, 16384, 1e-3);
    CDistortion open, lowPassed;
    configure (open, { DistortionMode::hyper });
    configure (lowPassed, { DistortionMode::hyper, 0.0f, 0.0f, 0.0f, 1.0f, 20.0f, 80.0f });
    EXPECT_NEAR (decibels (settledRms (run (open, high)) / settledRms (high)), 0.0, 0.1);
    EXPECT_LT (decibels (settledRms (run (lowPassed, high)) / settledRms (high)), -30.0);
}

// --- Tone -----------------------------------------------------------------------------------

TEST (Distortion, PostFiltersFollowTheReferenceTuning)
{
    // The post filters' cutoffs are notes: after the tuning moved, a distortion that has run
    // sounds, once reset, as one that starts at the new tuning.
    Settings s;
    s.postHighPass = 70.0f;
    s.postLowPass = 90.0f;
    const auto input = sine (1000.0, 44100.0, 2048, 0.5);

    test::ScopedReferenceTuning tuning (440.0f);
    CDistortion played;
    configure (played, s);
    const auto at440 = run (played, input);

    tuning.set (460.0f);
    CDistortion fresh;
    configure (fresh, s);
    const auto expected = run (fresh, input);
    ASSERT_NE (expected, at440) << "the filters hear the tuning";
    played.reset();
    EXPECT_EQ (run (played, input), expected);
}

TEST (DistortionToneStage, IsExactlyEightfoldAtZeroAndScalesDcBy8Over1PlusT)
{
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    DistortionTone flat;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = uniform (generator);
        float left = x, right = 0.5f * x;
        flat.process (left, right, 0.0f);
        ASSERT_EQ (left, 8.0f * x);
        ASSERT_EQ (right, 4.0f * x);
    }

    // Every band is a band-pass, so at DC only the output scaling is left.
    for (float t : { 0.5f, 1.0f })
    {
        DistortionTone stage;
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < 200000; ++i)
        {
            left = right = 0.25f;
            stage.process (left, right, t);
        }
        EXPECT_NEAR (left, 0.25 * 8.0 / (1.0 + t), 1e-4) << t;
    }
}

// --- Bad input ------------------------------------------------------------------------------

class DistortionAtRate : public testing::TestWithParam<std::tuple<float, int>> {};

TEST_P (DistortionAtRate, StaysFiniteWhenLoudAndForgetsABadSampleWithinItsSubBlock)
{
    const auto [rate, mode] = GetParam();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    // The post filters at their defaults (weight 0) and at the far ends of their ranges.
    for (auto [highPass, lowPass] : { std::pair { 20.0f, 135.0f }, { 135.0f, 20.0f }, { 60.0f, 134.0f } })
    {
        SCOPED_TRACE (testing::Message() << "post " << highPass << " / " << lowPass);
        CDistortion d;
        d.setBlockSize (kSubBlockSize);
        configure (d, { (DistortionMode) mode, 1.0f, 1.0f, 1.0f, 1.0f, highPass, lowPass }, rate);

        std::mt19937 generator (11);
        std::uniform_real_distribution<float> loud (-30.0f, 30.0f);
        std::vector<float> left (kSubBlockSize), right (kSubBlockSize);

        for (int block = 0; block < 200; ++block)
        {
            for (int i = 0; i < kSubBlockSize; ++i)
                left[(size_t) i] = right[(size_t) i] = loud (generator);
            if (block == 100)
            {
                left[3] = nan;
                right[3] = inf;
                left[20] = -inf;
            }

            d.process (left.data(), right.data(), kSubBlockSize);

            if (block == 100)
                continue;
            for (int i = 0; i < kSubBlockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]))
                    << "block " << block << " sample " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndModes, DistortionAtRate,
                          testing::Combine (testing::Values (22050.0f, 32000.0f, 44100.0f, 96000.0f),
                                            testing::Range (0, kNumDistortionModes)));

class DistortionBlockSize : public testing::TestWithParam<int> {};

TEST_P (DistortionBlockSize, AnyCallLengthGivesTheSameSoundWithoutAllocating)
{
    // Settings that stay put, so call lengths cannot change the ramps: the output must not
    // depend on how the signal is cut, whatever block size was announced (or none at all).
    const Settings settings { DistortionMode::soft, 0.7f, 0.6f, 0.3f, 0.8f, 40.0f, 110.0f };
    std::vector<float> signal = test::uniformNoise (20000, 17);

    CDistortion reference;
    configure (reference, settings);
    const auto expected = run (reference, signal, kSubBlockSize);

    const int announced = GetParam();
    for (int callLength : { 1, 7, 32, 4096, 10000 })
    {
        SCOPED_TRACE (callLength);
        CDistortion d;
        if (announced >= 0)
            d.setBlockSize (announced);
        configure (d, settings);

        std::vector<float> left = signal, right = signal;
        {
            const test::AllocationCounter counter;
            for (size_t start = 0; start < left.size(); start += (size_t) callLength)
            {
                const int n = (int) std::min ((size_t) callLength, left.size() - start);
                d.process (&left[start], &right[start], n);
            }
            EXPECT_EQ (counter.count(), 0u);
        }
        EXPECT_EQ (left, expected);
        EXPECT_EQ (right, expected);
    }
}

// -1: no size announced before processing.
INSTANTIATE_TEST_SUITE_P (Announced, DistortionBlockSize, testing::Values (-1, 0, 1, 16, 4096));

TEST (Distortion, StaysOutOfTheSignalWhileOffAndResetForgetsTheTail)
{
    CDistortion d;
    configure (d, { DistortionMode::tube, 0.8f, 0.5f, 0.5f, 1.0f, 50.0f, 100.0f });
    d.on = false;
    const auto tone = sine (200.0, 44100.0, 4096, 0.8);
    EXPECT_EQ (run (d, tone), tone);

    d.on = true;
    run (d, tone);
    const std::vector<float> silence (64, 0.0f);

    CDistortion ringing = d;
    double tail = 0.0;
    for (float x : run (ringing, silence))
        tail = std::max (tail, (double) std::abs (x));
    EXPECT_GT (tail, 1e-6);

    d.reset();
    for (float x : run (d, silence))
        EXPECT_LT (std::abs (x), 1e-20f);
}

} // namespace
} // namespace zarvo
