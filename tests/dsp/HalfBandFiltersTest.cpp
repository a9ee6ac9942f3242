/*
 * Tests a two-times half-band interpolator and decimator, and a stereo decimator, by feeding them
 * generated sines and edge-case samples. The interpolator's block call takes an input count, while
 * the decimator's takes an output count, so a round trip of N samples goes N to 2N and back to N.
 * Per-sample calls give two outputs from one input, or one output from two. The checks cover
 * passband flatness, rejection above the halved Nyquist, in-place use, non-finite input, bit
 * equality of the stereo form with two mono decimators, and reset.
 */
#include "dsp/HalfBandFilters.h"
#include "dsp/MathConstants.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{


// Converts an amplitude ratio to decibels, so a peak of 1 gives 0 and a peak of about 0.0316 gives
// -30.
double decibels (double gain) { return 20.0 * std::log10 (gain); }

/** The steady-state amplitude of a signal after its first quarter (filters settled). */
double settledPeak (const std::vector<float>& signal)
{
    // Starting a quarter in skips the filters' start-up transient: for 16384 samples the search
    // covers indices 4096 to 16383.
    double peak = 0.0;
    for (size_t i = signal.size() / 4; i < signal.size(); ++i)
        peak = std::max (peak, (double) std::abs (signal[i]));
    return peak;
}

using test::sine;

std::vector<float> roundTrip (const std::vector<float>& in)
{
    CHalfBandInterpolator up;
    CHalfBandDecimator down;
    std::vector<float> doubled (in.size() * 2);
    up.process (in.data(), doubled.data(), (int) in.size());
    std::vector<float> out (in.size());
    // The count is the decimator's output count, so it consumes all 2N interpolated samples.
    down.process (doubled.data(), out.data(), (int) in.size());
    return out;
}

TEST (HalfBandFilters, UpAndDownAgainIsFlatThroughTheAudibleBand)
{
    for (double frequency : { 50.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0 })
    {
        SCOPED_TRACE (frequency);
        // At 44.1 kHz even 18 kHz lies below the 22.05 kHz Nyquist, so the settled peak must stay
        // within 0.1 dB of 0 dB, which is a peak near 1.
        const auto out = roundTrip (sine (frequency, 44100.0, 16384));
        EXPECT_NEAR (decibels (settledPeak (out)), 0.0, 0.1);
    }
}

TEST (HalfBandFilters, DecimatorRemovesWhatWouldFoldBelowTheNewNyquist)
{
    // At twice 44.1 kHz, tones above 22.05 kHz would fold back into the audible band.
    std::vector<float> out (16384);
    for (double frequency : { 28000.0, 30000.0, 35000.0, 40000.0 })
    {
        SCOPED_TRACE (frequency);
        const auto in = sine (frequency, 88200.0, 32768);
        CHalfBandDecimator down;
        down.process (in.data(), out.data(), (int) out.size());
        EXPECT_LT (decibels (settledPeak (out)), -30.0);
    }

    // A 5 kHz tone at the same rate passes.
    const auto low = sine (5000.0, 88200.0, 32768);
    CHalfBandDecimator other;
    other.process (low.data(), out.data(), (int) out.size());
    EXPECT_NEAR (decibels (settledPeak (out)), 0.0, 0.1);
}

TEST (HalfBandFilters, DecimatorWorksInPlace)
{
    const auto in = sine (3000.0, 88200.0, 256);
    std::vector<float> separate (128), inPlace = in;
    CHalfBandDecimator a, b;
    a.process (in.data(), separate.data(), 128);
    // Reading and writing one vector must give exactly the separate-buffer output, so no output
    // may land on input that is still to be read.
    b.process (inPlace.data(), inPlace.data(), 128);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (separate[(size_t) i], inPlace[(size_t) i]);
}

TEST (HalfBandFilters, NonFiniteSamplesActAsSilence)
{
    // A bad sample is taken as 0: the filters go on exactly as if silence had come in.
    const float bad[] { std::numeric_limits<float>::infinity(), std::nanf (""), -std::numeric_limits<float>::infinity() };
    for (float value : bad)
    {
        CHalfBandInterpolator up, upReference;
        CHalfBandDecimator down, downReference;
        float pair[2], referencePair[2];
        // Both filters of each pair get the same first sample, so their histories match before the
        // bad value arrives.
        up.process (0.5f, pair);
        upReference.process (0.5f, referencePair);
        down.process (0.25f, 0.5f);
        downReference.process (0.25f, 0.5f);

        up.process (value, pair);
        upReference.process (0.0f, referencePair);
        EXPECT_EQ (pair[0], referencePair[0]);
        EXPECT_EQ (pair[1], referencePair[1]);
        EXPECT_EQ (down.process (value, value), downReference.process (0.0f, 0.0f));

        // Later outputs are held against the references to show that the bad sample left no trace
        // in the history.
        for (int i = 1; i < 8; ++i)
        {
            const float x = 0.1f * (float) i;
            up.process (x, pair);
            upReference.process (x, referencePair);
            EXPECT_EQ (pair[0], referencePair[0]);
            EXPECT_EQ (down.process (x, -x), downReference.process (x, -x));
        }
    }
}

TEST (HalfBandFilters, StereoDecimatorMatchesTwoDecimatorsBitForBit)
{
    // Loud, quiet, huge (overflowing inside the chains) and non-finite samples on either side,
    // with the right side taking over the left's history halfway.
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] { inf, -inf, std::nanf (""), 3.0e38f, -3.0e38f, 1.0e-40f, -0.0f };
    CStereoHalfBandDecimator stereo;
    CHalfBandDecimator left, right;
    // A fixed-seed linear congruential generator makes the run repeatable; its top 24 bits,
    // divided by 2^23 and lowered by 1, give values in [-1, 1).
    unsigned seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / 8388608.0f - 1.0f;
    };

    for (int i = 0; i < 4000; ++i)
    {
        SCOPED_TRACE (i);
        float in[4];
        for (float& x : in)
            x = next();
        // On iterations 5, 102, 199 and so on, one of the four inputs, chosen by i % 4, is
        // replaced by the next special value in turn.
        if (i % 97 == 5)
            in[(size_t) i % 4] = specials[(size_t) (i / 97) % std::size (specials)];

        if (i == 2000)
        {
            stereo.copyLeftToRight();
            right = left;
        }

        float l = 0.0f, r = 0.0f;
        stereo.process (in[0], in[1], in[2], in[3], l, r);
        const float expectedLeft = left.process (in[0], in[1]);
        const float expectedRight = right.process (in[2], in[3]);
        // memcmp compares bit patterns, so NaN outputs and the sign of zero must agree too, which
        // EXPECT_EQ on floats would not check.
        EXPECT_EQ (std::memcmp (&l, &expectedLeft, sizeof (float)), 0) << l << " vs " << expectedLeft;
        EXPECT_EQ (std::memcmp (&r, &expectedRight, sizeof (float)), 0) << r << " vs " << expectedRight;
    }

    // After reset, each side of the stereo decimator must act like a freshly reset mono decimator,
    // checked one side at a time with the same mono filter.
    stereo.reset();
    left.reset();
    float l = 0.0f, r = 0.0f;
    stereo.process (0.5f, -0.25f, 0.125f, 1.0f, l, r);
    EXPECT_EQ (l, left.process (0.5f, -0.25f));
    left.reset();
    EXPECT_EQ (r, left.process (0.125f, 1.0f));
}

TEST (HalfBandFilters, ResetClearsTheHistory)
{
    CHalfBandInterpolator up;
    float pair[2];
    up.process (1.0f, pair);
    up.reset();
    // With zero input after reset, any nonzero output could only come from the earlier 1.0 still
    // held in the history.
    up.process (0.0f, pair);
    EXPECT_EQ (pair[0], 0.0f);
    EXPECT_EQ (pair[1], 0.0f);
}

} // namespace
} // namespace zarvo
