/*
 * Tests free functions that shape and edit harmonic arrays: fixed spectrum shapes, clamping, peak
 * normalisation, a fractional wrapping shift, smoothing, sharpening, a three-tap filter and cubic
 * resampling. Each test fills a small float array, runs one operation, and compares the result
 * with values worked out by hand.
 */
#include "engine/HarmonicTableOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zarvo;

TEST (HarmonicTableOperations, SpectrumShapes)
{
    // The -1 fill marks entries a shape leaves alone, so every odd index (an even harmonic) must
    // still hold it afterwards.
    std::vector<float> values (127, -1.0f);
    fillSquareSpectrum (values.data(), 127);
    int written = 0;
    for (int i = 0; i < 127; ++i)
    {
        if (i % 2 == 0)
        {
            ++written;
            EXPECT_FLOAT_EQ (values[(size_t) i], 1.0f / (float) (i + 1));
        }
        else
        {
            EXPECT_EQ (values[(size_t) i], -1.0f);
        }
    }
    // 127 entries give indices 0, 2, ..., 126, which are 64 odd harmonics.
    EXPECT_EQ (written, 64);

    fillTriangleSpectrum (values.data(), 127);
    // Index 2 is harmonic 3, weighted 1/9, so 1 over n squared; index 1 keeping -1 shows the
    // triangle also skips even harmonics.
    EXPECT_FLOAT_EQ (values[2], 1.0f / 9.0f);
    EXPECT_EQ (values[1], -1.0f);

    fillSawSpectrum (values.data(), 127);
    // The saw writes every harmonic at 1/n, so index 1 (harmonic 2) is 0.5.
    EXPECT_FLOAT_EQ (values[1], 0.5f);
    EXPECT_FLOAT_EQ (values[126], 1.0f / 127.0f);
}

TEST (HarmonicTableOperations, ClampAndNormalize)
{
    std::vector<float> values { -2.0f, 0.5f, 3.0f };
    clampValues (values.data(), 3, 0.0f, 1.0f);
    EXPECT_EQ (values, (std::vector<float> { 0.0f, 0.5f, 1.0f }));

    std::vector<float> mixed { -4.0f, 2.0f, 1e-11f, 0.0f };
    // The peak magnitude 4 sets the scale, giving -1 and 0.5; 1e-11 scales to 2.5e-12 yet is
    // expected as exactly 0.
    normalizePeak (mixed.data(), 4);
    EXPECT_EQ (mixed, (std::vector<float> { -1.0f, 0.5f, 0.0f, 0.0f }));

    std::vector<float> zeros (5, 0.0f);
    normalizePeak (zeros.data(), 5);
    EXPECT_EQ (zeros, std::vector<float> (5, 0.0f));

    std::vector<float> broken { std::numeric_limits<float>::quiet_NaN(), 0.5f,
                                std::numeric_limits<float>::infinity() };
    // NaN and infinity come out as 0 and do not count toward the peak, so 0.5 becomes 1.
    normalizePeak (broken.data(), 3);
    EXPECT_EQ (broken, (std::vector<float> { 0.0f, 1.0f, 0.0f }));
}

TEST (HarmonicTableOperations, ShiftWrapsAndKeepsTheLastValue)
{
    std::vector<float> values { 1, 2, 3, 4, 5 };
    shiftValues (values.data(), 5, 1.0f);
    // Value 0 reads one place before the start, which the wrap maps to index count - 2.
    EXPECT_EQ (values, (std::vector<float> { 4, 1, 2, 3, 5 }));

    std::vector<float> half { 0, 2, 4, 6, 8 };
    // A shift of -0.5 gives each entry the mean of itself and the next: (0 + 2) / 2 = 1, while the
    // last entry keeps 8.
    shiftValues (half.data(), 5, -0.5f);
    EXPECT_EQ (half, (std::vector<float> { 1, 3, 5, 7, 8 }));

    // Shifts far beyond the array stay inside it.
    std::vector<float> far { 1, 2, 3, 4, 5 };
    shiftValues (far.data(), 5, 123.7f);
    shiftValues (far.data(), 5, -98765.25f);
    shiftValues (far.data(), 5, std::numeric_limits<float>::quiet_NaN());
    for (float v : far)
        EXPECT_TRUE (std::isfinite (v));
}

TEST (HarmonicTableOperations, SmoothAndSharpenASingleHarmonic)
{
    std::vector<float> smooth (30, 0.0f);
    smooth[10] = 1.0f;
    smoothSpectrum (smooth.data(), 30);
    EXPECT_NEAR (smooth[9], 0.1864f, 1e-4f);
    EXPECT_NEAR (smooth[10], 0.6214f, 1e-4f);
    EXPECT_NEAR (smooth[11], 0.1864f, 1e-4f);
    EXPECT_NEAR (smooth[8], 0.0f, 1e-6f);
    EXPECT_NEAR (smooth[12], 0.0f, 1e-6f);

    std::vector<float> sharp (30, 0.0f);
    sharp[10] = 1.0f;
    // Only the spike and the entries above it change: index 12 goes negative, and index 9 stays 0.
    sharpenSpectrum (sharp.data(), 30);
    EXPECT_NEAR (sharp[10], 0.8084f, 1e-4f);
    EXPECT_NEAR (sharp[11], 0.4111f, 1e-4f);
    EXPECT_NEAR (sharp[12], -0.3973f, 1e-4f);
    EXPECT_NEAR (sharp[9], 0.0f, 1e-6f);
}

TEST (HarmonicTableOperations, ThreeTapFilterUsesOnlyThePreviousInput)
{
    std::vector<float> values { 1, 2, 3 };
    applyThreeTapFilter (1.0f, 10.0f, 100.0f, values.data(), 3, 2.0f);
    // values[n - 1] = gain * (b * x[n] + (c + d) * x[n - 1]), x[3] = 0
    EXPECT_EQ (values, (std::vector<float> { 2 * (2 + 110 * 1), 2 * (3 + 110 * 2), 2 * (0 + 110 * 3) }));
}

TEST (HarmonicTableOperations, ResampleCubic)
{
    // Same size: every point falls on a source value.
    const std::vector<float> src { 0.5f, -1.0f, 2.0f, 0.25f };
    std::vector<float> same (4);
    resampleCubic (same.data(), 4, src.data(), 4);
    EXPECT_EQ (same, src);

    // Midpoints by hand: t = 0.5 gives (-x0 + 9 x1 + 9 x2 - x3) / 16 with outside neighbours 0.
    std::vector<float> doubled (7);
    // Seven outputs from four inputs put every odd output halfway between two source points.
    resampleCubic (doubled.data(), 7, src.data(), 4);
    EXPECT_FLOAT_EQ (doubled[1], (-0.0f + 9 * 0.5f + 9 * -1.0f - 2.0f) / 16.0f);
    EXPECT_FLOAT_EQ (doubled[3], (-0.5f + 9 * -1.0f + 9 * 2.0f - 0.25f) / 16.0f);
    EXPECT_FLOAT_EQ (doubled[5], (1.0f + 9 * 2.0f + 9 * 0.25f - 0.0f) / 16.0f);
    EXPECT_FLOAT_EQ (doubled[6], 0.25f);

    // Shrinking reads exact source points where the ratio is whole.
    std::vector<float> halved (2);
    // Two outputs from four inputs map to source positions 0 and 3, the two ends.
    resampleCubic (halved.data(), 2, src.data(), 4);
    EXPECT_EQ (halved, (std::vector<float> { 0.5f, 0.25f }));
}
