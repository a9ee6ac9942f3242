#pragma once

#include "dsp/FftwLibrary.h"
#include "dsp/Sse2.h"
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
    int j = half + 1;
    // Two bins at a time: bins size - j - 1 and size - j, swapped and conjugated.
    const __m128 conjugate = _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
    for (; j + 1 < size; j += 2)
    {
        const __m128 below = _mm_loadu_ps (&in[size - j - 1].re);
        _mm_storeu_ps (&in[j].re, _mm_xor_ps (_mm_shuffle_ps (below, below, _MM_SHUFFLE (1, 0, 3, 2)), conjugate));
    }
    for (; j < size; ++j)
        in[j] = { in[size - j].re, -in[size - j].im };

    plan.execute();

    // The real parts are the wave; the peak is the largest of their sizes (a sample that is
    // not a number never counts, as std::max leaves it out).
    const FftComplex* out = plan.getOutput();
    float peak = 0.0f;
    int i = 0;
    __m128 peaks = _mm_setzero_ps();
    for (; i + 4 <= size; i += 4)
    {
        const __m128 samples = _mm_shuffle_ps (_mm_loadu_ps (&out[i].re), _mm_loadu_ps (&out[i + 2].re), _MM_SHUFFLE (2, 0, 2, 0));
        _mm_storeu_ps (wave + i, samples);
        peaks = _mm_max_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), samples), peaks);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    for (const float lane : lanes)
        peak = std::max (peak, lane);
    for (; i < size; ++i)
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
    for (int k = 0; k < size; ++k)
        wave[k] *= scale;
}

} // namespace zarvo
