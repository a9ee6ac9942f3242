/*
 * Tests the biquad cascade's designs by evaluating the magnitude of its stored coefficients at a
 * probe frequency and comparing it with textbook gains. It also requires every processing path
 * (per sample, per block, interleaved, and an interleaved pair) to give bit-identical samples when
 * fed the same pieces. Further tests cover when redesigning keeps or clears the states, and
 * out-of-range or non-finite designs that must stay finite and bounded. A few cases check the
 * state-variable stage's outputs.
 */
#include "dsp/CBiquad.h"
#include "dsp/CSvfStage.h"
#include "dsp/MathConstants.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
constexpr float rate = 44100.0f;

// Magnitude of the whole cascade at a frequency, from the stored coefficients.
double magnitudeAt (const CBiquad& filter, double hertz)
{
    // Evaluates H at z^-1 = e^(-jw). For example, 1000 Hz gives w = 2π·1000/44100 ≈ 0.1425 rad.
    // The leading denominator term is 1/invA0, so a0 is recovered from its stored reciprocal. The
    // single section's magnitude is raised to the number of sections because the cascade repeats
    // one set of coefficients.
    const auto c = filter.getCoefficients();
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * hertz / rate);
    const std::complex<double> num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z1 * z1;
    const std::complex<double> den = 1.0 / (double) c.invA0 + (double) c.a1 * z1 + (double) c.a2 * z1 * z1;
    return std::pow (std::abs (num / den), filter.getNumSections());
}

using test::repeatableNoise;
} // namespace

struct ResponseCase
{
    const char* name;
    int type, order;
    float frequency, q, gainDb;
    double probeHz, expected;
};

class CBiquadResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P (CBiquadResponse, MatchesTheTextbookGain)
{
    const auto& c = GetParam();
    CBiquad filter;
    filter.setup (c.type, c.order, c.frequency, c.q, c.gainDb, rate);
    // The tolerance is 0.5% of the expected gain, but never below 1e-4, so cases expecting zero
    // still pass within 1e-4. Example: gainOf(12) ≈ 3.981 gives a tolerance of about 0.0199.
    EXPECT_NEAR (magnitudeAt (filter, c.probeHz), c.expected, std::max (1e-4, c.expected * 0.005)) << c.name;
}

// Converts decibels to linear gain: 12 dB gives 10^0.6 ≈ 3.981, and -9 dB gives ≈ 0.355.
static double gainOf (double db) { return std::pow (10.0, db / 20.0); }

// Order 0 of a low- or high-pass is first order, so its cutoff sits at √0.5. A q of 0 behaves as Q
// 0.5, giving 0.5 at the cutoff per section: order 2 has two sections, so 0.5² = 0.25. Orders 2
// and 3 give 2 and 4 sections, hence the squared and fourth-power expected gains.
INSTANTIATE_TEST_SUITE_P (Designs, CBiquadResponse, ::testing::Values (
    ResponseCase { "peak centre", kBiquadPeak, 0, 1000.0f, 1.0f, 12.0f, 1000.0, gainOf (12.0) },
    ResponseCase { "peak cut", kBiquadPeak, 0, 3000.0f, 0.5f, -9.0f, 3000.0, gainOf (-9.0) },
    ResponseCase { "peak far away", kBiquadPeak, 0, 1000.0f, 1.0f, 12.0f, 0.0, 1.0 },
    ResponseCase { "low shelf dc", kBiquadLowShelf, 0, 300.0f, 1.0f, 6.0f, 0.0, gainOf (6.0) },
    ResponseCase { "low shelf top", kBiquadLowShelf, 0, 300.0f, 1.0f, 6.0f, 22050.0, 1.0 },
    ResponseCase { "high shelf dc", kBiquadHighShelf, 0, 5000.0f, 1.0f, -8.0f, 0.0, 1.0 },
    ResponseCase { "high shelf top", kBiquadHighShelf, 0, 5000.0f, 1.0f, -8.0f, 22050.0, gainOf (-8.0) },
    ResponseCase { "low-pass dc", kBiquadLowPass, 1, 2000.0f, 0.0f, 0.0f, 0.0, 1.0 },
    ResponseCase { "low-pass top", kBiquadLowPass, 1, 2000.0f, 0.0f, 0.0f, 22050.0, 0.0 },
    ResponseCase { "low-pass q 0 is Q 0.5", kBiquadLowPass, 1, 2000.0f, 0.0f, 0.0f, 2000.0, 0.5 },
    ResponseCase { "low-pass resonance", kBiquadLowPass, 1, 2000.0f, 1.0f, 0.0f, 2000.0, 1.0 / (2.0 * (1.0 - 0.94 * 0.98)) },
    ResponseCase { "low-pass 2 sections", kBiquadLowPass, 2, 2000.0f, 1.0f, 0.0f, 2000.0, std::pow (1.0 / (2.0 * (1.0 - 0.94 * 0.88)), 2) },
    ResponseCase { "low-pass 4 sections", kBiquadLowPass, 3, 2000.0f, 1.0f, 0.0f, 2000.0, std::pow (1.0 / (2.0 * (1.0 - 0.94 * 0.75)), 4) },
    ResponseCase { "high-pass dc", kBiquadHighPass, 1, 500.0f, 0.3f, 0.0f, 0.0, 0.0 },
    ResponseCase { "high-pass top", kBiquadHighPass, 1, 500.0f, 0.3f, 0.0f, 22050.0, 1.0 },
    ResponseCase { "high-pass q 0 is Q 0.5", kBiquadHighPass, 2, 500.0f, 0.0f, 0.0f, 500.0, 0.25 },
    ResponseCase { "first-order low-pass", kBiquadLowPass, 0, 1000.0f, 0.7f, 5.0f, 1000.0, std::sqrt (0.5) },
    ResponseCase { "first-order low-pass dc", kBiquadLowPass, 0, 1000.0f, 0.7f, 5.0f, 0.0, 1.0 },
    ResponseCase { "first-order high-pass", kBiquadHighPass, 0, 1000.0f, 0.0f, 0.0f, 1000.0, std::sqrt (0.5) },
    ResponseCase { "first-order high-pass top", kBiquadHighPass, 0, 1000.0f, 0.0f, 0.0f, 22050.0, 1.0 },
    ResponseCase { "notch centre", kBiquadNotch, 0, 1000.0f, 1.0f, 0.0f, 1000.0, 0.0 },
    ResponseCase { "notch dc", kBiquadNotch, 0, 1000.0f, 1.0f, 0.0f, 0.0, 1.0 },
    ResponseCase { "notch top", kBiquadNotch, 0, 1000.0f, 1.0f, 0.0f, 22050.0, 1.0 }));

// At 0 dB the numerator must equal the denominator: b0 matches a0 (compared through invA0) and b1
// equals a1. Any input then passes within 1e-5, which is checked on both channels with opposite
// signs.
TEST (CBiquad, PeakAtZeroDecibelsPassesTheSignalUnchanged)
{
    CBiquad filter;
    filter.setup (kBiquadPeak, 0, 1500.0f, 2.0f, 0.0f, rate);
    const auto c = filter.getCoefficients();
    EXPECT_EQ (c.b0 * c.invA0, 1.0f / c.invA0 * c.invA0);
    EXPECT_EQ (c.b1, c.a1);

    for (float x : repeatableNoise (2000))
    {
        float l = x, r = -x;
        filter.process (l, r);
        ASSERT_NEAR (l, x, 1e-5f);
        ASSERT_NEAR (r, -x, 1e-5f);
    }
}

// The expected output comes from a double-precision reference chain, not from closed-form gains,
// so the whole time response is compared.
TEST (CBiquad, SecondOrderHighPassIsTwoIdenticalHalfQSections)
{
    CBiquad filter;
    filter.setup (kBiquadHighPass, 2, 800.0f, 0.0f, 0.0f, rate);
    EXPECT_EQ (filter.getNumSections(), 2);

    // The textbook high-pass at Q 0.5, in double precision, run twice.
    const double w = 2.0 * kPi * 800.0 / rate, alpha = std::sin (w) / (2.0 * 0.5), cs = std::cos (w);
    // With Q = 0.5, alpha = sin(w)/(2·0.5) = sin(w). At 800 Hz, w ≈ 0.114 rad.
    const double b[3] = { (1 + cs) / 2, -(1 + cs), (1 + cs) / 2 };
    const double a[3] = { 1 + alpha, -2 * cs, 1 - alpha };
    // Each row holds one section's state: x[n-1], x[n-2], y[n-1], y[n-2]. Sections feed each other
    // through y.
    double s[2][4] = {};

    for (float x : repeatableNoise (3000))
    {
        double y = x;
        for (auto& st : s)
        {
            const double out = (b[0] * y + b[1] * st[0] + b[2] * st[1] - a[1] * st[2] - a[2] * st[3]) / a[0];
            st[1] = st[0]; st[0] = y; st[3] = st[2]; st[2] = out;
            y = out;
        }
        float l = x, r = x;
        filter.process (l, r);
        ASSERT_NEAR (l, y, 1e-4);
        // Both channels get the same input and coefficients, so they must match exactly, not just
        // closely.
        ASSERT_EQ (l, r);
    }
}

TEST (CBiquad, SameTypeKeepsTheStatesAnotherTypeClearsThem)
{
    CBiquad filter;
    filter.setup (kBiquadLowPass, 1, 1000.0f, 0.5f, 0.0f, rate);
    float l = 1.0f, r = 1.0f;
    filter.process (l, r);

    // Same type with a new frequency: the states from the impulse survive, so a zero input still
    // gives a non-zero output.
    filter.setup (kBiquadLowPass, 1, 1100.0f, 0.5f, 0.0f, rate);
    l = r = 0.0f;
    filter.process (l, r);
    EXPECT_NE (l, 0.0f);                            // still ringing from the impulse

    // Switching to a peak clears the states, so zero input gives exactly zero. The stored order
    // becomes the peak's 0.
    filter.setup (kBiquadPeak, 0, 1000.0f, 1.0f, 6.0f, rate);
    l = r = 0.0f;
    filter.process (l, r);
    EXPECT_EQ (l, 0.0f);                            // a new type starts silent
    EXPECT_EQ (filter.getOrder(), 0);
}

TEST (CBiquad, HostileDesignsStayStableAndFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Design { int type, order; float frequency, q, gainDb, sampleRate; };
    // The cases include a frequency above Nyquist, a negative or NaN frequency, an order beyond
    // the state, an unknown type 17, a zero sample rate, and infinite or negative Q. Each must
    // keep its sections within maxSections and its output finite and below 1e4 over 20000 noise
    // samples.
    const Design designs[] = {
        { kBiquadLowPass, 3, 30000.0f, 50.0f, 0.0f, rate },     // above Nyquist, huge resonance
        { kBiquadHighPass, 9, -100.0f, 1.3f, 0.0f, rate },      // order beyond the state
        { kBiquadLowPass, -4, 0.0f, -3.0f, 0.0f, rate },
        { kBiquadPeak, 0, 22050.0f, 0.0f, 500.0f, rate },
        { kBiquadPeak, 0, 1000.0f, -2.0f, -500.0f, rate },
        { kBiquadLowShelf, 0, 10.0f, 0.0f, 40.0f, rate },
        { kBiquadHighShelf, 0, 21000.0f, -1.0f, -40.0f, rate },
        { kBiquadNotch, 0, 1000.0f, 0.0f, 0.0f, rate },
        { 17, 2, 1000.0f, 1.0f, 0.0f, rate },
        { kBiquadLowPass, 1, 1000.0f, 0.5f, 0.0f, 0.0f },
        { kBiquadLowPass, 1, std::nanf (""), 0.5f, 0.0f, rate },
        { kBiquadLowPass, 1, 1000.0f, inf, 0.0f, rate },
    };

    const std::vector<float> input = repeatableNoise (20000);
    for (const auto& d : designs)
    {
        CBiquad filter;
        filter.setup (d.type, d.order, d.frequency, d.q, d.gainDb, d.sampleRate);
        EXPECT_LE (filter.getNumSections(), CBiquad::maxSections);

        float peak = 0.0f;
        for (float x : input)
        {
            float l = x, r = x;
            filter.process (l, r);
            ASSERT_TRUE (std::isfinite (l)) << d.type << " " << d.frequency << " " << d.q;
            peak = std::max (peak, std::abs (l));
        }
        // Only the left channel's peak is tracked. Both channels get the same input.
        EXPECT_LT (peak, 1.0e4f) << d.type << " " << d.frequency << " " << d.q;
    }
}

// A NaN Q makes setup keep the earlier coefficients rather than store NaNs. Here b1 and invA0
// stand for the whole set.
TEST (CBiquad, ADesignThatIsNotANumberKeepsThePreviousOne)
{
    CBiquad filter;
    filter.setup (kBiquadNotch, 0, 1000.0f, 1.0f, 0.0f, rate);
    const auto before = filter.getCoefficients();
    filter.setup (kBiquadNotch, 0, 2000.0f, std::nanf (""), 0.0f, rate);
    const auto after = filter.getCoefficients();
    EXPECT_EQ (before.b1, after.b1);
    EXPECT_EQ (before.invA0, after.invA0);
}

TEST (CBiquad, BlockAndInterleavedPathsGiveTheSameSamplesAsTheSamplePath)
{
    const auto input = repeatableNoise (200);
    for (int type = kBiquadPeak; type <= kBiquadNotch; ++type)
    {
        for (int order : { 0, 1, 3 })
        {
            CBiquad byBlock, byFrames, bySample;
            for (auto* f : { &byBlock, &byFrames, &bySample })
                f->setup (type, order, 700.0f, 0.6f, 5.0f, rate);

            // The right channel is the input reversed, so the channels differ and a swapped
            // channel would show up.
            std::vector<float> left (input), right (input.rbegin(), input.rend());
            auto sampleLeft = left, sampleRight = right;
            std::vector<float> frames;
            // Frames hold left then right for each sample, the layout processInterleaved reads.
            for (size_t i = 0; i < left.size(); ++i)
                frames.insert (frames.end(), { left[i], right[i] });
            // Uneven pieces, so the states carry over between calls.
            for (int start = 0, piece = 1; start < 200; start += piece, piece = piece * 2 + 1)
            {
                // Piece lengths run 1, 3, 7, 15, 31, 63, 127 from starts 0, 1, 4, 11, 26, 57, 120.
                // The last piece is cut to 200 − 120 = 80.
                const int n = std::min (piece, 200 - start);
                byBlock.process (left.data() + start, right.data() + start, n);
                byFrames.processInterleaved (frames.data() + 2 * start, n);
                for (int i = start; i < start + n; ++i)
                    bySample.process (sampleLeft[(size_t) i], sampleRight[(size_t) i]);
            }
            // EXPECT_EQ on the vectors demands bit-identical samples, not merely close ones.
            EXPECT_EQ (left, sampleLeft) << "type " << type << ", order " << order;
            EXPECT_EQ (right, sampleRight) << "type " << type << ", order " << order;
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_EQ (frames[2 * i], sampleLeft[i]) << "type " << type << ", order " << order << ", frame " << i;
                ASSERT_EQ (frames[2 * i + 1], sampleRight[i]) << "type " << type << ", order " << order << ", frame " << i;
            }
        }
    }
}

TEST (CBiquad, APairGivesTheSameSamplesAsItsTwoFiltersInTurn)
{
    // Single-section pairs run side by side; a pair with more sections runs one after the
    // other. Pieces of every length from 1 frame carry both filters' states across calls.
    const auto input = repeatableNoise (2 * 300);
    struct Pair { int firstType, firstOrder, secondType, secondOrder; };
    // The first three pairs are single-section designs. The last two have two and four sections,
    // so both paths named above are covered.
    const Pair pairs[] = { { kBiquadPeak, 0, kBiquadPeak, 0 }, { kBiquadLowShelf, 0, kBiquadNotch, 0 },
                           { kBiquadHighPass, 0, kBiquadLowPass, 0 }, { kBiquadPeak, 0, kBiquadHighPass, 2 },
                           { kBiquadLowPass, 3, kBiquadHighShelf, 0 } };
    for (const auto& p : pairs)
    {
        CBiquad pairedFirst, pairedSecond, first, second;
        for (auto* f : { &pairedFirst, &first })
            f->setup (p.firstType, p.firstOrder, 900.0f, 0.7f, 9.0f, rate);
        for (auto* f : { &pairedSecond, &second })
            f->setup (p.secondType, p.secondOrder, 3100.0f, 0.4f, -6.0f, rate);

        auto paired = input, inTurn = input;
        // Pieces cycle through lengths 1 to 7 (piece % 7 + 1). 280 frames take ten full cycles,
        // and the last piece is cut to fit 300.
        for (int start = 0, piece = 1; start < 300; start += piece, piece = piece % 7 + 1)
        {
            const int n = std::min (piece, 300 - start);
            CBiquad::processInterleavedPair (pairedFirst, pairedSecond, paired.data() + 2 * start, n);
            first.processInterleaved (inTurn.data() + 2 * start, n);
            // Both filters run in place on the same buffer, so the second one filters the first
            // one's output.
            second.processInterleaved (inTurn.data() + 2 * start, n);
        }
        EXPECT_EQ (paired, inTurn) << "types " << p.firstType << " and " << p.secondType;
    }
}

TEST (CSvfStage, OutputsAtTheExtremes)
{
    // Runs a fresh stage with g 0.4 and k 1 for 4000 samples on channel 0 and returns the last
    // output. The input is either constant 1 or alternating ±1, a tone at the Nyquist rate.
    auto settle = [] (int output, bool alternating) {
        CSvfStage stage;
        stage.g = 0.4f;
        stage.k = 1.0f;
        float y = 0.0f;
        for (int i = 0; i < 4000; ++i)
            y = stage.tick (alternating && (i & 1) ? -1.0f : 1.0f, 0, output);
        return y;
    };

    // A constant input passes the low-pass whole: the halved input is made up again.
    EXPECT_NEAR (settle (CSvfStage::lowPass, false), 1.0f, 1e-4f);
    // A constant input settles to zero in the band-pass and high-pass outputs.
    EXPECT_NEAR (settle (CSvfStage::bandPass, false), 0.0f, 1e-4f);
    EXPECT_NEAR (settle (CSvfStage::highPass, false), 0.0f, 1e-4f);
    // At the Nyquist rate the averaged input is 0: the high-pass gives back the input.
    EXPECT_NEAR (settle (CSvfStage::lowPass, true), 0.0f, 1e-4f);
    // The sign of the last alternating sample depends on its parity, so only the magnitude is
    // checked.
    EXPECT_NEAR (std::abs (settle (CSvfStage::highPass, true)), 1.0f, 1e-4f);
}

// Output index 3 is treated as another output. The test checks that it returns its input unchanged
// yet still advances channel 1's state, so that channel no longer matches a fresh stage.
TEST (CSvfStage, OtherOutputsPassTheInputButStillFeedTheSections)
{
    CSvfStage fed, fresh;
    fed.g = fresh.g = 0.3f;
    fed.k = fresh.k = 0.7f;

    for (float x : { 0.5f, -0.25f, 1.0f })
        EXPECT_EQ (fed.tick (x, 1, 3), x);

    EXPECT_NE (fed.tick (0.0f, 1, CSvfStage::lowPass), fresh.tick (0.0f, 1, CSvfStage::lowPass));
    // The channels are separate.
    EXPECT_EQ (fed.tick (0.0f, 0, CSvfStage::lowPass), 0.0f);
}

// At 8 kHz a +10 dB peak of 3.2 octaves meant for 12 kHz sits at the top of the band: it lifts
// the top, yet leaves the bass and the middle nearly alone (its band's lower edge lies near
// 4 kHz), where a peak spread over the whole band would lift them by the full 10 dB.
TEST (CBiquad, PeakHighInTheBandAtALowRateLeavesTheBassAlone)
{
    // At 8 kHz the Nyquist rate is 4 kHz, so the 12 kHz centre lies above the band.
    constexpr float lowRate = 8000.0f;
    CBiquad filter;
    filter.setup (kBiquadPeak, 0, 12000.0f, 3.2f, 10.0f, lowRate);

    const auto c = filter.getCoefficients();
    // Same evaluation as magnitudeAt but at this rate, for one section, in decibels.
    const auto decibelsAt = [&] (double hertz) {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * hertz / lowRate);
        const std::complex<double> num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z1 * z1;
        const std::complex<double> den = 1.0 / (double) c.invA0 + (double) c.a1 * z1 + (double) c.a2 * z1 * z1;
        return 20.0 * std::log10 (std::abs (num / den));
    };
    // Limits: below 0.5 dB at 100 Hz, below 1 dB at 1 kHz, and above 6 dB at 3.9 kHz near the
    // band's top.
    EXPECT_LT (decibelsAt (100.0), 0.5);
    EXPECT_LT (decibelsAt (1000.0), 1.0);
    EXPECT_GT (decibelsAt (3900.0), 6.0);
}
