#pragma once

#include "dsp/FftwLibrary.h"
#include "engine/HarmonicAngle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarvo
{

/** The unit rotations (cos, sin of harmonicAngle) of the phases last seen per harmonic.
    Tables change far less often than waves are rebuilt, so most phases repeat: one whose
    value is the same reuses its rotation and skips the angle's reduction and the sine and
    cosine, with the very same result. A new cache holds phase 0's rotation everywhere: the
    phase of the silent harmonics and of most tables' harmonics, so even an oscillator's
    first wave mostly finds its rotations (made where the oscillator is made, not when its
    first note plays). */
template <int maxHarmonics>
struct HarmonicRotations
{
    HarmonicRotations() noexcept
    {
        float c0, s0;
        harmonicRotation (0.0f, c0, s0);
        phase.fill (0.0f);
        cosine.fill (c0);
        sine.fill (s0);
    }

    void get (size_t n, float p, float& c, float& s) noexcept
    {
        if (! (phase[n] == p))         // a NaN phase is never reused
        {
            phase[n] = p;
            harmonicRotation (p, cosine[n], sine[n]);
        }
        c = cosine[n];
        s = sine[n];
    }

    std::array<float, (std::size_t) maxHarmonics + 1> phase, cosine {}, sine {};
};

/** Turns harmonics into one cycle of a wave, as long as the plan (an inverse transform).

    harmonicAt (k, magnitude, phase) supplies harmonic number k + 1 for k = 0 .. count - 1,
    in ascending order (phase in cycles, placed by harmonicAngle). Harmonics above count
    up to half the size are silent; one at exactly half the size keeps its complex value.
    rotations, when given, keeps the rotations of the last phases for reuse.
    The wave is scaled to a peak of gain; a wave with a peak below 1e-12 is scaled by gain
    alone, and one whose peak is not finite (magnitudes near the float limit can overflow
    the sum) is written as silence.

    Allocates nothing and never locks: the oscillator calls it on the audio thread. */
template <typename HarmonicAt, typename Rotations = HarmonicRotations<0>>
void renderSpectrumToWave (FftPlan& plan, int count, HarmonicAt&& harmonicAt, float gain, float* wave,
                           Rotations* rotations = nullptr)
{
    const int size = plan.getSize();
    const int half = size / 2;
    count = std::clamp (count, 0, half);

    FftComplex* in = plan.getInput();
    in[0] = {};
    for (int n = 1; n <= half; ++n)
    {
        if (n > count)
        {
            in[n] = {};
            continue;
        }
        float magnitude = 0.0f, phase = 0.0f;
        harmonicAt (n - 1, magnitude, phase);
        float c, s;
        if (rotations != nullptr && n < (int) rotations->phase.size())
        {
            rotations->get ((size_t) n, phase, c, s);
        }
        else
        {
            harmonicRotation (phase, c, s);
        }
        in[n] = { magnitude * c, magnitude * s };
    }

    // The bins above half the size mirror the ones below, so the wave comes out real.
    for (int j = half + 1; j < size; ++j)
        in[j] = { in[size - j].re, -in[size - j].im };

    plan.execute();

    const FftComplex* out = plan.getOutput();
    float peak = 0.0f;
    for (int i = 0; i < size; ++i)
    {
        wave[i] = out[i].re;
        peak = std::max (peak, std::abs (out[i].re));
    }

    if (! std::isfinite (peak))
    {
        std::fill_n (wave, size, 0.0f);
        return;
    }

    const float scale = (peak > 1e-12f ? 1.0f / peak : 1.0f) * gain;
    for (int i = 0; i < size; ++i)
        wave[i] *= scale;
}

} // namespace zarvo
