#include "dsp/MathConstants.h"
#include "engine/SpectralEffects.h"
#include "engine/SpectralCurves.h"

#include "dsp/PitchTable.h"
#include "support/ScopedReferenceTuning.h"
#include "support/TestSpectrum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{

using test::Spectrum;
using test::testSpectrum;
using test::pitchOf;

// One rebuild's calls, as the oscillator makes them: prepare, the pitch, then every
// harmonic in ascending order.
Spectrum runEffect (ISpectralEffect& effect, float amount, float pitch, Spectrum s = testSpectrum())
{
    effect.amount = amount;
    effect.prepare();
    effect.pitch = pitch;
    for (int k = 0; k < 128; ++k)
        effect.process (k, &s.magnitudes[(size_t) k], &s.phases[(size_t) k]);
    return s;
}

using Expectation = std::function<void (int k, const Spectrum& in, float& magnitude, float& phase)>;

const Expectation unchanged = [] (int k, const Spectrum& in, float& m, float& p) {
    m = in.magnitudes[(size_t) k];
    p = in.phases[(size_t) k];
};

// Harmonic k takes harmonic k - s, blending the two neighbours of a fractional s.
Expectation shiftedBy (double s)
{
    return [s] (int k, const Spectrum& in, float& m, float& p) {
        const int n = (int) std::floor (s);
        const double fr = s - n;
        auto at = [] (const std::array<float, 128>& a, int i) { return i >= 0 ? (double) a[(size_t) i] : 0.0; };
        m = (float) ((1 - fr) * at (in.magnitudes, k - n) + fr * at (in.magnitudes, k - n - 1));
        p = (float) ((1 - fr) * at (in.phases, k - n) + fr * at (in.phases, k - n - 1));
    };
}

// Harmonic numbers r * p (p = 1 or a prime up to 127) at weight 1 - fr, (r + 1) * p at fr.
Expectation primesOf (int r, double fr)
{
    static const std::set<int> listed { 1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43,  47,
                                        53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127 };
    return [r, fr] (int k, const Spectrum& in, float& m, float& p) {
        const int h = k + 1;
        const double a = (h % r == 0 && listed.count (h / r)) ? 1.0 - fr : 0.0;
        const double b = (h % (r + 1) == 0 && listed.count (h / (r + 1))) ? fr : 0.0;
        m = (float) ((a + b) * in.magnitudes[(size_t) k]);
        p = in.phases[(size_t) k];
    };
}

// Harmonics whose frequency falls in the last 85 % of a comb period of pitch 100 are
// silenced (a 261.63 Hz note against 2637.02 Hz: the ratio 2^(-40/12), worked out apart).
Expectation combAtPitch60Amount1()
{
    static const std::set<int> survivors { 1, 11, 21, 31, 41, 51, 61, 71, 72, 81, 82, 91, 92, 101, 102, 111, 112, 121, 122 };
    return [] (int k, const Spectrum& in, float& m, float& p) {
        m = survivors.count (k + 1) ? in.magnitudes[(size_t) k] : 0.0f;
        p = in.phases[(size_t) k];
    };
}

struct EffectCase
{
    const char* name;
    std::function<std::unique_ptr<ISpectralEffect>()> make;
    float amount;
    float pitch;
    Expectation expected;
    float gain;
    float tolerance;
};

template <typename Effect>
std::function<std::unique_ptr<ISpectralEffect>()> maker()
{
    return [] { return std::make_unique<Effect>(); };
}

class OneTable : public ::testing::TestWithParam<EffectCase> {};
} // namespace

TEST_P (OneTable, SpectrumAndGain)
{
    const auto& c = GetParam();
    auto effect = c.make();
    const Spectrum in = testSpectrum();
    const Spectrum out = runEffect (*effect, c.amount, c.pitch, in);

    for (int k = 0; k < 128; ++k)
    {
        float m = 0.0f, p = 0.0f;
        c.expected (k, in, m, p);
        EXPECT_NEAR (out.magnitudes[(size_t) k], m, c.tolerance * in.magnitudes[(size_t) k]) << "harmonic " << k + 1;
        EXPECT_NEAR (out.phases[(size_t) k], p, 1e-6f) << "harmonic " << k + 1;
    }
    EXPECT_FLOAT_EQ (effect->gain, c.gain);
}

INSTANTIATE_TEST_SUITE_P (
    SpectralEffects, OneTable,
    ::testing::Values (
        // At amount 0 every effect but the wah (which has no dry path) leaves the spectrum
        // alone, and Primes keeps only 1 and the primes.
        EffectCase { "PhaserAtZero", maker<CSEPhasor>(), 0.0f, 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "ScreamerAtZero", maker<CSEScream>(), 0.0f, 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "NotchAtZero", maker<CSENotch>(), 0.0f, 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "ShiftAtZero", maker<CSEShift>(), 0.0f, 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "CombAtZero", maker<CSEComb>(), 0.0f, 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "OctavesAtZero", maker<CSEHoover>(), 0.0f, 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "PrimesAtZero", maker<CSEPrimes>(), 0.0f, 60.0f, primesOf (1, 0.0), 1.0f, 1e-6f },
        // Full amounts.
        EffectCase { "ShiftAtOne", maker<CSEShift>(), 1.0f, 60.0f, shiftedBy (24.0), 1.5f, 1e-6f },
        EffectCase { "ShiftByOneAndAHalf", maker<CSEShift>(), 1.0f / 16.0f, 60.0f, shiftedBy (1.5), 1.03125f, 1e-6f },
        EffectCase { "PrimesAtOne", maker<CSEPrimes>(), 1.0f, 60.0f, primesOf (11, 0.998), 1.0f, 1e-4f },
        EffectCase { "CombAtOne", maker<CSEComb>(), 1.0f, 60.0f, combAtPitch60Amount1(), 2.0f, 1e-6f },
        // Amounts outside 0..1 act as the nearest end; not a number as 0.
        EffectCase { "ShiftAboveOne", maker<CSEShift>(), 7.0f, 60.0f, shiftedBy (24.0), 1.5f, 1e-6f },
        EffectCase { "CombNotANumber", maker<CSEComb>(), std::nanf (""), 60.0f, unchanged, 1.0f, 1e-6f },
        EffectCase { "PrimesBelowZero", maker<CSEPrimes>(), -3.0f, 60.0f, primesOf (1, 0.0), 1.0f, 1e-6f }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (SpectralEffects, OctavesAddTheHarmonicsOctavesBelow)
{
    // Amount 1: level 1, w = 0.95 * 2k; octave i below adds sin (2 pi frac ((i + 1) w)) / 2^i
    // times the harmonic h / 2^(i + 1). Odd harmonics have nothing below them.
    CSEHoover octaves;
    const Spectrum in = testSpectrum();
    const Spectrum out = runEffect (octaves, 1.0f, 60.0f, in);
    auto m = [&] (int h) { return (double) in.magnitudes[(size_t) h - 1]; };
    auto s = [] (double position) { return std::sin (2.0 * kPi * position); };

    EXPECT_NEAR (out.magnitudes[0], m (1), 1e-6);
    EXPECT_NEAR (out.magnitudes[1], m (2) + s (0.9) * m (1), 1e-4);
    EXPECT_NEAR (out.magnitudes[2], m (3), 1e-6);
    EXPECT_NEAR (out.magnitudes[3], m (4) + s (0.7) * m (2) + 0.5 * s (0.4) * m (1), 1e-4);
    EXPECT_NEAR (out.magnitudes[7], m (8) + s (0.3) * m (4) + 0.5 * s (0.6) * m (2) + 0.25 * s (0.9) * m (1), 1e-4);
    EXPECT_EQ (out.phases, in.phases);
    EXPECT_FLOAT_EQ (octaves.gain, 2.0f);
}

TEST (SpectralEffects, PhaserAndScreamerAtFullAmount)
{
    const Spectrum in = testSpectrum();

    // The phaser's comb starts at its crest: the fundamental passes, nothing is raised.
    CSEPhasor phaser;
    const Spectrum phased = runEffect (phaser, 1.0f, 60.0f, in);
    EXPECT_NEAR (phased.magnitudes[0], in.magnitudes[0], 1e-5f);
    int dips = 0;
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_LE (phased.magnitudes[(size_t) k], in.magnitudes[(size_t) k] * 1.00001f) << k;
        dips += phased.magnitudes[(size_t) k] < 0.1f * in.magnitudes[(size_t) k];
    }
    EXPECT_GT (dips, 10);
    EXPECT_EQ (phased.phases, in.phases);
    EXPECT_FLOAT_EQ (phaser.gain, 2.0f);

    // The screamer at the fundamental (x = 0): curve 0.00206, h = 0.50103, l = h 100^(h - 1),
    // magnitude (0.0125 + m) l^2; every phase moves by the noise at its position.
    CSEScream screamer;
    const Spectrum screamed = runEffect (screamer, 1.0f, 60.0f, in);
    const double h = 0.00206 * 0.5 + 0.5;
    const double l = h * std::pow (100.0, h - 1.0);
    EXPECT_NEAR (screamed.magnitudes[0], (0.0125 + in.magnitudes[0]) * l * l, 1e-4);
    for (int k = 0; k < 128; ++k)
        EXPECT_FLOAT_EQ (screamed.phases[(size_t) k], in.phases[(size_t) k] + kNoiseTable ((float) k / 128.0f)) << k;
    EXPECT_FLOAT_EQ (screamer.gain, 1.5f);
}

namespace
{
struct CurveReadCase
{
    const char* name;
    std::function<std::unique_ptr<ISpectralEffect>()> make;
    float amount;
    double binWidth;                      // hertz per curve bin at that amount
    std::vector<std::pair<int, double>> binGains;   // (bin of a harmonic, stated curve value)
};

class CurveRead : public ::testing::TestWithParam<CurveReadCase> {};
} // namespace

TEST_P (CurveRead, HarmonicsTakeTheCurveAtTheirFrequency)
{
    // The fundamental sits on the first listed bin; the harmonics on multiples of it.
    const auto& c = GetParam();
    auto effect = c.make();
    const int baseBin = c.binGains.front().first;
    const Spectrum in = testSpectrum();
    const Spectrum out = runEffect (*effect, c.amount, pitchOf (baseBin * c.binWidth), in);

    for (const auto& [bin, gain] : c.binGains)
    {
        const int k = bin / baseBin - 1;
        EXPECT_NEAR (out.magnitudes[(size_t) k] / in.magnitudes[(size_t) k], gain, gain * 0.01) << "bin " << bin;
    }
}

INSTANTIATE_TEST_SUITE_P (
    SpectralEffects, CurveRead,
    ::testing::Values (
        // Amount 0.5: one curve bin per 20000/8192 Hz.
        CurveReadCase { "Wah", maker<CSEWah>(), 0.5f, 2.44140625,
                        { { 500, 0.975 }, { 1000, 0.34 }, { 2000, 0.058 }, { 8000, 0.14 } } },
        // Amount 1: the notch fully in, on bins of (1 - 0.9166667 * 0.8) * 20000/8192 Hz.
        CurveReadCase { "Notch", maker<CSENotch>(), 1.0f, (1.0 - 0.9166667 * 0.8) * 2.44140625,
                        { { 1000, 0.002 }, { 2000, 0.033 }, { 3000, 0.31 }, { 4000, 0.74 }, { 6000, 0.21 }, { 8000, 0.0006 } } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (SpectralEffects, HarmonicsAbove20kHzFoldBack)
{
    // A 5 kHz fundamental: its fifth harmonic, 25 kHz, takes the gain of 5 kHz.
    const float pitch = pitchOf (5000.0);
    CSEWah wah;
    CSENotch notch;
    for (ISpectralEffect* effect : { (ISpectralEffect*) &wah, (ISpectralEffect*) &notch })
    {
        const Spectrum in = testSpectrum();
        const Spectrum out = runEffect (*effect, 0.5f, pitch, in);
        const float at5k = out.magnitudes[0] / in.magnitudes[0];
        const float at25k = out.magnitudes[4] / in.magnitudes[4];
        EXPECT_GT (at5k, 0.01f);
        EXPECT_LT (at5k, 0.99f);
        EXPECT_NEAR (at25k, at5k, at5k * 1e-3f);
    }

    EXPECT_FLOAT_EQ (spectral::wrapTo20k (25000.0f), 5000.0f);
    EXPECT_FLOAT_EQ (spectral::wrapTo20k (60000.0f), 20000.0f);      // subtracted while above
    EXPECT_FLOAT_EQ (spectral::wrapTo20k (20000.0f), 20000.0f);
    EXPECT_FLOAT_EQ (spectral::wrapTo20k (-5000.0f), 15000.0f);
}

TEST (SpectralEffects, WahBeyondItsCurveGlidesTowardsSilence)
{
    // Amount 0: bins of 1/12 of 20000/8192 Hz, so the curve ends at about 1667 Hz. At 1 kHz
    // only the fundamental lies on it: the second harmonic takes the smoother's state after
    // one step towards the fundamental's gain (1 - c of it), the third that state times c.
    CSEWah wah;
    const float pitch = pitchOf (1000.0);
    const Spectrum in = testSpectrum();
    const Spectrum out = runEffect (wah, 0.0f, pitch, in);

    const double c = std::exp (-2.0 * kPi / 16.384);
    const double bin = 1000.0 / (2.44140625 * (1.0 - 0.9166667));
    const int j = (int) bin;
    const double g = (1 + j - bin) * kWahCurve[j] + (bin - j) * kWahCurve[j + 1];
    EXPECT_NEAR (out.magnitudes[0] / in.magnitudes[0], g, g * 1e-3);
    EXPECT_NEAR (out.magnitudes[1] / in.magnitudes[1], g * (1 - c), g * 1e-3);
    EXPECT_NEAR (out.magnitudes[2] / in.magnitudes[2], g * (1 - c) * c, g * 1e-3);
}

TEST (SpectralEffects, EveryPitchIsHeardFromTheFirstRebuild)
{
    // Notes below 0 sound as note 0, also as the very first pitch an effect sees.
    for (const float pitch : { -1.0f, 0.0f })
    {
        CSEWah fresh, reference;
        Spectrum expected = runEffect (reference, 0.5f, 0.0f);
        EXPECT_EQ (runEffect (fresh, 0.5f, pitch).magnitudes, expected.magnitudes) << pitch;
    }
}

TEST (SpectralEffects, TheEffectsPlacedByHertzFollowTheReferenceTuning)
{
    // After the tuning moved, an effect that has rebuilt at this pitch before shapes the
    // spectrum as one that starts at the new tuning. (The comb's spacing is a note as well:
    // the comb keeps its shape at every tuning, unless its fundamental stays behind.)
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<ISpectralEffect>()> make;
    };
    const Case cases[] {
        { "wah", [] { return std::make_unique<CSEWah>(); } },
        { "notch", [] { return std::make_unique<CSENotch>(); } },
        { "comb", [] { return std::make_unique<CSEComb>(); } },
    };
    test::ScopedReferenceTuning tuning;
    for (const auto& c : cases)
    {
        tuning.set (440.0f);
        const auto played = c.make();
        runEffect (*played, 0.5f, 60.0f);

        tuning.set (460.0f);
        const Spectrum expected = runEffect (*c.make(), 0.5f, 60.0f);
        EXPECT_EQ (runEffect (*played, 0.5f, 60.0f).magnitudes, expected.magnitudes) << c.name;
    }
}

TEST (SpectralEffects, PhaserAtZeroLeavesEveryMagnitudeExactlyAsItWas)
{
    // No depth puts every harmonic at the top of the power curve, whose value there is 1.
    for (const float pitch : { 30.0f, 60.0f, 100.0f })
    {
        CSEPhasor phaser;
        const Spectrum in = testSpectrum();
        const Spectrum out = runEffect (phaser, 0.0f, pitch, in);
        EXPECT_EQ (out.magnitudes, in.magnitudes) << pitch;
        EXPECT_EQ (out.phases, in.phases) << pitch;
    }
}

TEST (SpectralEffects, ARebuildFollowsTheAmountOfThatRebuild)
{
    // Effects that shape the spectrum by amount alone keep their per-harmonic shapes between
    // rebuilds: after rebuilds at other amounts (and one not a number, read as 0) a rebuild
    // gives what a fresh effect gives at its amount.
    auto check = [] (auto& used, auto& fresh, const char* name) {
        for (const float earlier : { 0.6f, std::nanf (""), 1.0f })
            runEffect (used, earlier, 48.0f);
        for (const float amount : { 0.25f, 0.6f, 0.0f })
        {
            const Spectrum a = runEffect (used, amount, 48.0f);
            const Spectrum b = runEffect (fresh, amount, 48.0f);
            EXPECT_EQ (a.magnitudes, b.magnitudes) << name << " " << amount;
            EXPECT_EQ (a.phases, b.phases) << name << " " << amount;
            fresh = std::remove_reference_t<decltype (fresh)>();
        }
    };

    CSEPhasor phaser, freshPhaser;
    check (phaser, freshPhaser, "Phaser");
    CSEScream screamer, freshScreamer;
    check (screamer, freshScreamer, "Screamer");
    CSEHoover octaves, freshOctaves;
    check (octaves, freshOctaves, "Octaves");
}
