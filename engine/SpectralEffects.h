#pragma once

#include "dsp/NonFinite.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PitchTable.h"
#include "engine/ISpectralEffect.h"

#include <array>
#include <cmath>
#include <limits>

namespace zarvo
{

/** What an effect works out per harmonic from its amount alone, kept between rebuilds: while
    the amount and the step hold, a rebuild reuses the values worked out before (the very
    same numbers) and skips the curve reads. width values per harmonic index 0..127. */
template <std::size_t width>
class HarmonicCache
{
public:
    /** Called in prepare: forgets every value when the amount or the step changed. */
    void setKey (float amount, float step) noexcept
    {
        if (! (amount == keyAmount && step == keyStep))       // a NaN key never matches
        {
            keyAmount = amount;
            keyStep = step;
            filled.fill (false);
        }
    }

    /** The values of harmonic index k (0..127), worked out by compute (float* into) on first use. */
    template <typename Compute>
    const float* get (int k, Compute&& compute) noexcept
    {
        float* v = values[(size_t) k].data();
        if (! filled[(size_t) k])
        {
            compute (v);
            filled[(size_t) k] = true;
        }
        return v;
    }

private:
    std::array<std::array<float, width>, 128> values {};
    std::array<bool, 128> filled {};
    float keyAmount = std::numeric_limits<float>::quiet_NaN();
    float keyStep = std::numeric_limits<float>::quiet_NaN();
};

/*  The oscillator FX that reshape the spectrum while a wave is rebuilt. Each is prepared
    once per rebuild (where it reads amount) and then called per harmonic, in ascending
    order, with the pitch of the oscillator set. Amounts outside 0..1 are limited to it, and
    an amount that is not a number counts as 0. Audio thread only; nothing allocates. */

/** 1 and the primes up to 127: the harmonic numbers the Primes effect keeps. */
constexpr std::array<int, 32> kPrimeNumbers { 1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29,  31,  37,  41,  43,  47,
                                              53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127 };

/** "Phaser": a sine-shaped comb of dips along the spectrum that tightens with the amount. */
class CSEPhasor final : public SpectralEffectLoop<CSEPhasor>
{
public:
    CSEPhasor();
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    float gainAt (int k) const noexcept;

    float depth = 0.0f;                 // kLogCurve (amount)
    float positionScale = 1.0f / 1.5f;  // 1 / (1.5 - 1.46 depth)
    HarmonicCache<1> gains;
    bool flat = false;                  // depth 0: every gain is flatGain
    float flatGain = 1.0f;
};

/** "Screamer": a resonance curve over the spectrum, a lifted floor and noisy phases. */
class CSEScream final : public SpectralEffectLoop<CSEScream>
{
public:
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    float intensity = 0.0f;             // sqrt (amount)
    float positionScale = 1.0f / 1.5f;
    HarmonicCache<3> shapes;            // floor added, level factor, phase added
};

/** "Wah": a resonant band-pass gain curve laid over the harmonics' frequencies, its width
    per bin set by the amount. Harmonics beyond the curve take a glide towards silence. */
class CSEWah final : public SpectralEffectLoop<CSEWah>
{
public:
    CSEWah();
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    OnePoleSmoother smoother;
    float binsPerHertz = 1.0f;
    NoteHertzCache fundamental;         // of the pitch
};

/** "Notch": a notch gain curve over the harmonics' frequencies, mixed in by the amount. */
class CSENotch final : public SpectralEffectLoop<CSENotch>
{
public:
    CSENotch();
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    OnePoleSmoother smoother;
    float binsPerHertz = 1.0f;
    float wet = 0.0f;                   // kLogCurve (kLogCurve (amount))
    NoteHertzCache fundamental;         // of the pitch
};

/** "Shift": moves the spectrum up by 0..24 harmonics, blending neighbours for fractional
    shifts; the lowest harmonics become empty. */
class CSEShift final : public SpectralEffectLoop<CSEShift>
{
public:
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    std::array<float, 128> inputMagnitudes {}, inputPhases {};
    int wholeShift = 0;
    float fractionalShift = 0.0f;
};

/** "Comb": silences the harmonics that fall late in each period of a comb whose spacing
    (466..2637 Hz) and duty rise with the amount. */
class CSEComb final : public SpectralEffectLoop<CSEComb>
{
public:
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    float invSpacing = 0.0f;
    float threshold = 1.0f;
    NoteHertzCache fundamental;         // of the pitch
};

/** "Octaves": adds to each harmonic copies of the harmonics one to eight octaves below it,
    weighted by sines whose positions move with the amount. */
class CSEHoover final : public SpectralEffectLoop<CSEHoover>
{
public:
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    std::array<float, 128> inputMagnitudes {};
    float level = 0.0f;                 // kLogCurve (amount)
    float spacing = 2.0f;               // (1 - 0.05 amount^2) * 2
    HarmonicCache<8> weights;           // per octave below, sine times level
};

/** "Primes": keeps only the harmonics r times 1 or a prime, crossfading from r to r + 1 as
    the amount rises (r from 1 to 11). */
class CSEPrimes final : public SpectralEffectLoop<CSEPrimes>
{
public:
    void prepare() override;
    void process (int harmonicIndex, float* magnitude, float* phase) override;

private:
    int ratio = 1;
    float fraction = 0.0f;
};

namespace spectral
{
using ::zarvo::unitValue;

/** A frequency folded into 0..20000 Hz: 20000 is added while it is below 0 and taken away
    while it is above 20000 (so 20000 itself and its multiples read 20000). A frequency that
    is not finite is returned as it is. */
inline float wrapTo20k (float hertz) noexcept
{
    if (hertz > 20000.0f && hertz < 1.0e30f)
    {
        // Exactly what repeated subtraction gives (each step is exact for these magnitudes).
        const float folded = std::fmod (hertz, 20000.0f);
        return folded == 0.0f ? 20000.0f : folded;
    }
    if (hertz < 0.0f && hertz > -1.0e30f)
    {
        const float folded = std::fmod (hertz, 20000.0f);
        return folded < 0.0f ? folded + 20000.0f : 0.0f;
    }
    return hertz;
}

/** The fractional part of a number that is not negative (what x - floor (x) gives). */
inline float fractionOf (float x) noexcept
{
    return x < 2147483647.0f ? x - (float) (int) x : x - std::floor (x);
}

/** The coefficient of the effects' and the harmonic filter's smoothers: e^(-2 pi / 16.384). */
float smootherCoefficient() noexcept;

/** Widths of a curve bin in hertz: 20000 / 8192. */
constexpr float kCurveBinHertz = 2.44140625f;

/** How far a curve is stretched along its bins for a stretch e of -1..1: 1/12 at -1, 1 at 0
    and 1 + wideningAbove at 1. The Wah, the Notch and the harmonic filter (sound and drawn
    response alike) all stretch their curves by it. */
inline float curveStretch (float e, float wideningAbove) noexcept
{
    return e > 0.0f ? 1.0f + wideningAbove * e : 1.0f + 0.9166667f * e;
}

/** Curve bins per hertz for a stretch e of -1..1 (see curveStretch). */
inline float binsPerHertzOf (float e, float wideningAbove) noexcept
{
    return 1.0f / (curveStretch (e, wideningAbove) * kCurveBinHertz);
}

/** The frequency of harmonic index k (harmonic number k + 1) of a note. */
inline float harmonicHertz (float fundamental, int harmonicIndex) noexcept
{
    return fundamental * (float) (harmonicIndex + 1);
}
} // namespace spectral

} // namespace zarvo
