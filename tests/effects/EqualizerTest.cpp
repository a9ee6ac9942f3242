// The equaliser: flat at its default gains, its four bands' responses at the points where
// their gains are exact, the dry/wet mix and its recovery from bad samples.

#include "effects/CEqualizer.h"
#include "EffectSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
/** An equaliser switched on at full mix with every gain at 50 % (0 dB). */
struct FlatEqualizer
{
    explicit FlatEqualizer (float rate)
    {
        eq.setSampleRate (rate);
        eq.on = true;
        eq.mix = 1.0f;
        eq.bassFreq = 1.0f;
        eq.midFreq = 0.5f;
        eq.highFreq = 0.0f;
    }

    /** Gain at a frequency, in dB (one sample per call: the design is the same for any length). */
    double responseDb (double hertz, double rate)
    {
        return test::toDb (test::measureGain ([this] (float& left, float& right) { eq.process (&left, &right, 1); },
                                              hertz, rate));
    }

    CEqualizer eq;
};
} // namespace

TEST (EqualizerTest, DefaultGainsPassTheInput)
{
    for (const float rate : { 44100.0f, 96000.0f })
    {
        FlatEqualizer flat (rate);
        const auto input = test::repeatableNoise (32 * 200);
        auto left = input, right = input;
        for (auto& v : right)
            v = -0.5f * v;
        for (size_t start = 0; start < input.size(); start += 32)
            flat.eq.process (left.data() + start, right.data() + start, 32);
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_NEAR (left[i], input[i], 1e-6) << rate << " Hz, sample " << i;
            ASSERT_NEAR (right[i], -0.5f * input[i], 1e-6) << rate << " Hz, sample " << i;
        }
    }
}

TEST (EqualizerTest, BandsReachTheirGainsWhereTheDesignsAreExact)
{
    // Gains: the shelves +-16 dB at their far ends (DC, the top), 0 dB at the other end; the
    // mid band +-20 dB, wholly on 830 Hz at Mid Freq 0 and wholly on the upper peak,
    // then at 2000 + 400 = 2400 Hz, at Mid Freq 1.
    struct Case
    {
        const char* what;
        float bassGain, midFreq, midGain, highGain, mix;
        double hertz;      // < 0: the top of the band, rate / 2
        double expectedDb;
    };
    const double mixedBass = test::toDb (0.5 + 0.5 * std::pow (10.0, 16.0 / 20.0));
    const Case cases[] = {
        { "bass boost at DC", 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0, 16.0 },
        { "bass cut at DC", 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0, -16.0 },
        { "bass boost at the top", 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, -1.0, 0.0 },
        { "mid boost on 830 Hz", 0.5f, 0.0f, 1.0f, 0.5f, 1.0f, 830.0, 20.0 },
        { "mid cut on 830 Hz", 0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 830.0, -20.0 },
        { "mid boost on 2400 Hz", 0.5f, 1.0f, 1.0f, 0.5f, 1.0f, 2400.0, 20.0 },
        { "mid cut on 2400 Hz", 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 2400.0, -20.0 },
        { "treble boost at the top", 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, -1.0, 16.0 },
        { "treble cut at the top", 0.5f, 0.5f, 0.5f, 0.0f, 1.0f, -1.0, -16.0 },
        { "treble boost at DC", 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0, 0.0 },
        { "half mix of the bass boost", 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0, mixedBass },
    };
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            FlatEqualizer flat ((float) rate);
            flat.eq.bassGain = c.bassGain;
            flat.eq.midFreq = c.midFreq;
            flat.eq.midGain = c.midGain;
            flat.eq.highGain = c.highGain;
            flat.eq.mix = c.mix;
            const double hertz = c.hertz < 0.0 ? rate / 2.0 : c.hertz;
            EXPECT_NEAR (flat.responseDb (hertz, rate), c.expectedDb, 0.05) << c.what << " at " << rate << " Hz";
        }
}

TEST (EqualizerTest, UnpreparedItRunsAtTheDefaultRate)
{
    FlatEqualizer prepared (44100.0f);
    CEqualizer unprepared;
    unprepared.on = true;
    unprepared.mix = 1.0f;
    unprepared.bassGain = prepared.eq.bassGain = 1.0f;
    unprepared.highGain = prepared.eq.highGain = 0.2f;
    unprepared.bassFreq = prepared.eq.bassFreq;
    unprepared.midFreq = prepared.eq.midFreq;

    auto a = test::repeatableNoise (64), b = a, c = a, d = a;
    prepared.eq.process (a.data(), b.data(), 64);
    unprepared.process (c.data(), d.data(), 64);
    EXPECT_EQ (a, c);
}

TEST (EqualizerTest, BadSampleIsForgottenWithinItsSubBlock)
{
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        FlatEqualizer boosted (44100.0f);
        boosted.eq.bassGain = 1.0f;
        boosted.eq.midGain = 0.0f;
        boosted.eq.highGain = 1.0f;
        const auto input = test::repeatableNoise (32 * 4);
        auto left = input, right = input;
        left[32 + 5] = bad;
        for (size_t start = 0; start < input.size(); start += 32)
            boosted.eq.process (left.data() + start, right.data() + start, 32);
        for (size_t i = 64; i < input.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << bad << ", sample " << i;
    }
}

TEST (EqualizerTest, OffLeavesTheSignalUntouched)
{
    FlatEqualizer eq (44100.0f);
    eq.eq.bassGain = 1.0f;
    eq.eq.on = false;
    const auto input = test::repeatableNoise (32);
    auto left = input, right = input;
    eq.eq.process (left.data(), right.data(), 32);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}
