/*
 * Implements the per-harmonic spectral effects. Each effect's prepare works out its constants for
 * a wave from amount and clears any history or smoother. process is then called for each harmonic
 * index k and changes that harmonic's magnitude, and sometimes its phase, in place. Shift and
 * Hoover read the inputs of lower harmonics they stored earlier in the same pass, so they need k
 * to rise from 0. Phaser, Scream and Hoover fill per-harmonic values through a cache set up by
 * setKey, but only for k below 128.
 */
#include "engine/SpectralEffects.h"

#include "dsp/LookupTables.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"
#include "engine/SpectralCurves.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Shift and Hoover remember the first 128 harmonics of a pass; any harmonic beyond these passes
// through unchanged.
constexpr int historySize = 128;

/** The last curve bin whose next bin still exists. */
constexpr float curveLimit = 8190.0f;

/** A harmonic's gain on a curve of 8192 bins (binsPerHertz of them per hertz), between the two bins
    around its frequency (folded into 0..20000 Hz). A harmonic beyond the curve takes the
    smoother's state instead, and drives it towards 0. */
float gainOnCurve (const float* curve, float hertz, float binsPerHertz, OnePoleSmoother& smoother) noexcept
{
    // A position of 100.25 gives 0.75 curve[100] + 0.25 curve[101]. Keeping the position below
    // 8190 keeps j + 1 inside the 8192 bins.
    const float position = spectral::wrapTo20k (hertz) * binsPerHertz;
    if (position < curveLimit)                      // not-a-number takes the other branch
    {
        const int j = (int) position;
        const float fraction = position - (float) j;
        const float g = (1.0f - fraction) * curve[j] + fraction * curve[j + 1];
        smoother.process (g);
        return g;
    }

    // A harmonic past the curve takes the smoother's last value, so the gain fades over the
    // harmonics past the top instead of dropping to 0 at once.
    const float held = smoother.state;
    smoother.process (0.0f);
    return held;
}

/** The Phaser's position of each harmonic index k along the spectrum, 0.4 kLogCurve (x) +
    0.6 x at x = k / 128: worked out once, by the first Phaser made. */
const std::array<float, 128>& phaserPositions()
{
    static const std::array<float, 128> positions = [] {
        std::array<float, 128> b {};
        for (int k = 0; k < 128; ++k)
        {
            const float x = (float) k * (1.0f / 128.0f);
            b[(size_t) k] = 0.4f * kLogCurve (x) + 0.6f * x;
        }
        return b;
    }();
    return positions;
}

OnePoleSmoother makeSmoother() noexcept
{
    OnePoleSmoother s;
    s.setCoefficient (spectral::smootherCoefficient());
    s.active = true;
    s.stopWhenSettled = true;
    return s;
}

bool inHistory (int k) noexcept { return k >= 0 && k < historySize; }

/** Whether harmonic number h is r times 1 or a prime of kPrimeNumbers. */
bool isPrimeMultiple (int h, int r) noexcept
{
    static constexpr auto listed = [] {
        std::array<bool, 129> flags {};
        for (int p : kPrimeNumbers)
            flags[(size_t) p] = true;
        return flags;
    }();

    // h counts only when it is an exact multiple of r, the quotient is at most 128 (the last flag
    // index), and that quotient is flagged.
    return h >= 1 && h % r == 0 && h / r <= 128 && listed[(size_t) (h / r)];
}
} // namespace

//==============================================================================
float spectral::smootherCoefficient() noexcept
{
    // Works out to about 0.681, computed once.
    static const float c = std::exp (-kTwoPiF / 16.384f);
    return c;
}

//==============================================================================
void CSEPhasor::prepare()
{
    const float a = spectral::unitValue (amount);
    gain = 1.0f + a;
    depth = kLogCurve (a);
    // Depth 0 gives 1 / 1.5, about 0.667; depth 1 gives 1 / 0.04 = 25, so the sine repeats more
    // often along the spectrum.
    positionScale = 1.0f / (1.5f - 1.46f * depth);
    gains.setKey (a, step);
    // With no depth every harmonic's curve position is exactly 1 (the sine's share is
    // multiplied by 0), so all take the curve's value there: the default amount costs no
    // per-harmonic look-ups, not even for an oscillator's first wave.
    flat = depth == 0.0f;
    flatGain = kPowerCurve (1.0f);
}

CSEPhasor::CSEPhasor()
{
    phaserPositions();                              // built here, never on the audio thread
}

float CSEPhasor::gainAt (int k) const noexcept
{
    float b;
    // The shared table holds only step 1/128 and k below 128; any other step or k works out the
    // same formula directly.
    if (k >= 0 && k < 128 && step == 1.0f / 128.0f)
    {
        b = phaserPositions()[(size_t) k];
    }
    else
    {
        const float x = (float) k * step;
        b = 0.4f * kLogCurve (x) + 0.6f * x;
    }
    // Positions past 1 wrap to their fraction: b = 0.5 with positionScale 25 gives u = 12.75,
    // which is read as 0.75.
    float u = b * positionScale + 0.25f;
    if (u > 1.0f)
        u = spectral::fractionOf (u);
    const float s = kSineTable (u);
    // The sine, moved to 0..1, is blended with 1 by depth: depth 1 follows the sine fully, and
    // depth 0 leaves g = 1.
    const float g = ((s + 1.0f) * 0.5f) * depth + (1.0f - depth);
    return kPowerCurve (g);
}

void CSEPhasor::process (int k, float* magnitude, float*)
{
    if (flat)
        *magnitude *= flatGain;
    else if (k >= 0 && k < 128)
        *magnitude *= gains.get (k, [&] (float* v) { v[0] = gainAt (k); })[0];
    else
        *magnitude *= gainAt (k);
}

//==============================================================================
void CSEScream::prepare()
{
    const float a = spectral::unitValue (amount);
    gain = 1.0f + 0.5f * std::sqrt (a);
    intensity = std::sqrt (a);
    positionScale = 1.0f / (1.5f - 1.46f * std::sqrt (kLogCurve (1.0f - 0.63f * a)));
    shapes.setKey (a, step);
}

void CSEScream::process (int k, float* magnitude, float* phase)
{
    auto shape = [&] (float* v) {
        const float c = intensity;
        const float x = (float) k * step;
        float f = x * positionScale;
        if (f > 1.0f)
            f = spectral::fractionOf (f);
        // h runs from the resonance curve mapped to 0.5..1 (at full intensity) to 1 (at intensity
        // 0); its power curve, squared, becomes the gain v[1].
        const float h = (std::abs (kScreamCurve (f)) * 0.5f + 0.5f) * c + (1.0f - c);
        const float l = kPowerCurve (h);
        // process adds v[0] to the magnitude before the gain scales it, and v[0] falls to 0 at x =
        // 1. v[2] adds fixed table noise to the phase, scaled by intensity.
        v[0] = c * 0.0125f * (1.0f - x);
        v[1] = l * l;
        v[2] = c * kNoiseTable (x);
    };

    float computed[3];
    const float* v = computed;
    if (k >= 0 && k < 128)
        v = shapes.get (k, shape);
    else
        shape (computed);

    *magnitude = (v[0] + *magnitude) * v[1];
    *phase += v[2];
}

//==============================================================================
CSEWah::CSEWah() : smoother (makeSmoother()) {}

void CSEWah::prepare()
{
    // Cleared at each prepare so the harmonics past the curve do not start from the previous
    // pass's value.
    smoother.state = 0.0f;
    binsPerHertz = spectral::binsPerHertzOf (2.0f * spectral::unitValue (amount) - 1.0f, 2.0f);
}

void CSEWah::process (int k, float* magnitude, float*)
{
    const float hertz = spectral::harmonicHertz (fundamental.hertzOf (pitch), k);
    *magnitude *= gainOnCurve (kWahCurve.data(), hertz, binsPerHertz, smoother);
}

//==============================================================================
CSENotch::CSENotch() : smoother (makeSmoother()) {}

void CSENotch::prepare()
{
    const float a = spectral::unitValue (amount);
    smoother.state = 0.0f;
    binsPerHertz = spectral::binsPerHertzOf (1.0f - 1.8f * a, 2.0f);
    // wet mixes each magnitude between its own value and the notched one.
    wet = kLogCurve (kLogCurve (a));
}

void CSENotch::process (int k, float* magnitude, float*)
{
    const float hertz = spectral::harmonicHertz (fundamental.hertzOf (pitch), k);
    const float g = gainOnCurve (kNotchCurve.data(), hertz, binsPerHertz, smoother);
    const float m0 = *magnitude;
    *magnitude = (1.0f - wet) * m0 + wet * g * m0;
}

//==============================================================================
void CSEShift::prepare()
{
    const float a = spectral::unitValue (amount);
    inputMagnitudes.fill (0.0f);
    inputPhases.fill (0.0f);
    gain = 1.0f + 0.5f * a;

    // With a = 0.6, s = 14.4, so harmonic k takes 0.6 of input k - 14 and 0.4 of input k - 15.
    const float s = 24.0f * a;
    wholeShift = (int) std::floor (s);
    fractionalShift = s - (float) wholeShift;
}

void CSEShift::process (int k, float* magnitude, float* phase)
{
    if (! inHistory (k))
        return;

    // Stored before it is read. With a non-negative shift, from is at most k, so inputs up to k
    // are already in this pass's history. Indices below 0 read 0.
    inputMagnitudes[(size_t) k] = *magnitude;
    inputPhases[(size_t) k] = *phase;

    const int from = k - wholeShift;
    auto at = [] (const std::array<float, historySize>& history, int i) { return i >= 0 ? history[(size_t) i] : 0.0f; };

    *magnitude = (1.0f - fractionalShift) * at (inputMagnitudes, from) + fractionalShift * at (inputMagnitudes, from - 1);
    *phase = (1.0f - fractionalShift) * at (inputPhases, from) + fractionalShift * at (inputPhases, from - 1);
}

//==============================================================================
void CSEComb::prepare()
{
    const float a = spectral::unitValue (amount);
    gain = 1.0f + a;
    // The spacing is the frequency of pitch 70 at a = 0, rising to pitch 100 at a = 1.
    invSpacing = 1.0f / pitchToFrequency (30.0f * a + 70.0f);
    threshold = 1.0f - 0.85f * std::sqrt (a);
}

void CSEComb::process (int k, float* magnitude, float*)
{
    const float periods = spectral::harmonicHertz (fundamental.hertzOf (pitch), k) * invSpacing;
    // A harmonic whose place within a spacing period lies past threshold is silenced; at a = 1 the
    // threshold is 0.15, so only harmonics near a period's start stay.
    if (spectral::fractionOf (periods) > threshold)
        *magnitude = 0.0f;
}

//==============================================================================
void CSEHoover::prepare()
{
    const float a = spectral::unitValue (amount);
    inputMagnitudes.fill (0.0f);
    gain = 1.0f + a;
    level = kLogCurve (a);
    spacing = 1.0f - 0.05f * a * a;
    weights.setKey (a, 0.0f);
}

void CSEHoover::process (int k, float* magnitude, float*)
{
    if (! inHistory (k))
        return;

    inputMagnitudes[(size_t) k] = *magnitude;

    // Octave i below: harmonic h / 2^(i + 1), when h is a multiple of 2^(i + 1).
    const int h = k + 1;
    const float* weight = weights.get (k, [&] (float* v) {
        const float w = spacing * (float) (2 * k);
        // h = 12 divides by 2 and 4 but not 8, so i runs 0 and 1. That adds stored harmonics 6 and
        // 3 (indices 5 and 2) at level / 2^i times a sine. The filler and the sum share this loop
        // condition, so every weight read has been written.
        for (int i = 0; i < 8 && h % (2 << i) == 0; ++i)
        {
            float g = (float) (i + 1) * w;
            if (g > 1.0f)
                g = spectral::fractionOf (g);
            v[i] = kSineTable (g) * (level / (float) (1 << i));
        }
    });

    for (int i = 0; i < 8 && h % (2 << i) == 0; ++i)
        *magnitude += weight[i] * inputMagnitudes[(size_t) (h / (2 << i) - 1)];
}

//==============================================================================
void CSEPrimes::prepare()
{
    // a = 0.5 gives s = 6.499, so ratio is 6 and fraction is 0.499. The magnitude then blends the
    // harmonics at 6 times a flagged quotient with those at 7 times one. s stays below 12 for a up
    // to 1.
    const float s = 10.998f * spectral::unitValue (amount) + 1.0f;
    ratio = (int) s;
    fraction = s - (float) ratio;
}

void CSEPrimes::process (int k, float* magnitude, float*)
{
    const int h = k + 1;
    const float a = isPrimeMultiple (h, ratio) ? *magnitude : 0.0f;
    const float b = isPrimeMultiple (h, ratio + 1) ? *magnitude : 0.0f;
    *magnitude = (1.0f - fraction) * a + fraction * b;
}

} // namespace zarvo
