#include "dsp/COversampler.h"
#include "dsp/MathConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{


/** A sine of the given amplitude through upsample and downsample in blocks of blockSize,
    returning the settled peak of each channel (left at full, right at half amplitude). */
std::pair<double, double> roundTripPeaks (COversampler& oversampler, double hertz, int blockSize)
{
    constexpr int length = 16384;
    std::vector<float> left (length), right (length);
    for (int i = 0; i < length; ++i)
    {
        left[(size_t) i] = (float) std::sin (2.0 * kPi * hertz * i / 44100.0);
        right[(size_t) i] = 0.5f * left[(size_t) i];
    }

    for (int start = 0; start < length; start += blockSize)
    {
        oversampler.upsample (&left[(size_t) start], &right[(size_t) start], blockSize);
        oversampler.downsample (&left[(size_t) start], &right[(size_t) start], blockSize);
    }

    double peakLeft = 0.0, peakRight = 0.0;
    for (int i = length / 4; i < length; ++i)
    {
        peakLeft = std::max (peakLeft, (double) std::abs (left[(size_t) i]));
        peakRight = std::max (peakRight, (double) std::abs (right[(size_t) i]));
    }
    return { peakLeft, peakRight };
}

double decibels (double gain) { return 20.0 * std::log10 (gain); }

class OversamplerRoundTrip : public testing::TestWithParam<int> {};

TEST_P (OversamplerRoundTrip, IsFlatWithinATenthOfADecibelTo18kHz)
{
    for (double hertz : { 40.0, 1000.0, 6000.0, 12000.0, 16000.0, 18000.0 })
    {
        SCOPED_TRACE (hertz);
        COversampler oversampler (GetParam());
        const auto [left, right] = roundTripPeaks (oversampler, hertz, COversampler::minimumBlockSize);
        EXPECT_NEAR (decibels (left), 0.0, 0.1);
        EXPECT_NEAR (decibels (right / 0.5), 0.0, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P (Factors, OversamplerRoundTrip, testing::Values (2, 4));

TEST (Oversampler, RaisesTheRateByTheFactorRoundedToAPowerOfTwo)
{
    for (auto [asked, expected] : { std::pair { 2, 2 }, { 3, 2 }, { 4, 4 }, { 7, 4 }, { 1, 1 }, { 0, 1 }, { -4, 1 } })
    {
        COversampler oversampler (asked);
        EXPECT_EQ (oversampler.getFactor(), expected) << asked;
    }

    // A tone at the raised rate keeps its shape: a 1 kHz sine doubled holds the same sine at
    // 88.2 kHz (after the filters' delay), so its zero crossings come twice as far apart.
    COversampler oversampler (2);
    std::vector<float> tone (32), silence (32, 0.0f);
    int crossings = 0;
    float previous = 0.0f;
    for (int block = 0; block < 64; ++block)
    {
        for (int i = 0; i < 32; ++i)
            tone[(size_t) i] = (float) std::sin (2.0 * kPi * 1000.0 * (block * 32 + i) / 44100.0);
        oversampler.upsample (tone.data(), silence.data(), 32);
        for (int i = 0; i < 64; ++i)
        {
            const float x = oversampler.raisedLeft()[i];
            if (block >= 32 && (x >= 0.0f) != (previous >= 0.0f))
                ++crossings;
            previous = x;
            EXPECT_EQ (oversampler.raisedRight()[i], 0.0f);
        }
        oversampler.downsample (tone.data(), silence.data(), 32);
    }
    // 32 blocks of 32 samples at 1 kHz: about 46 crossings (2 per cycle).
    EXPECT_NEAR (crossings, 2.0 * 1000.0 * 1024.0 / 44100.0, 2.0);
}

TEST (Oversampler, TakesBlocksOf32BeforeAnySizeIsAnnouncedAndNoMoreThanItsSize)
{
    COversampler fresh;
    EXPECT_EQ (fresh.getMaxBlockSize(), COversampler::minimumBlockSize);

    COversampler small;
    small.setMaxBlockSize (0);
    EXPECT_EQ (small.getMaxBlockSize(), COversampler::minimumBlockSize);
    small.setMaxBlockSize (16);
    EXPECT_EQ (small.getMaxBlockSize(), COversampler::minimumBlockSize);

    // A longer block than the buffers hold is cut to their size (the sanitizer build sees any
    // write beyond them).
    std::vector<float> left (100, 0.25f), right (100, -0.25f);
    small.upsample (left.data(), right.data(), 100);
    small.downsample (left.data(), right.data(), 100);
    for (size_t i = 32; i < left.size(); ++i)
        EXPECT_EQ (left[i], 0.25f);

    COversampler large;
    large.setMaxBlockSize (4096);
    EXPECT_EQ (large.getMaxBlockSize(), 4096);
}

} // namespace
} // namespace zarvo
