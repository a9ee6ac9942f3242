#pragma once

#include "dsp/FftwLibrary.h"
#include "engine/HarmonicAngle.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

/** Turns harmonics into one cycle of a wave, as long as the plan (an inverse transform).

    harmonicAt (k, magnitude, phase) supplies harmonic number k + 1 for k = 0 .. count - 1,
    in ascending order (phase in cycles, placed by harmonicAngle). Harmonics above count
    up to half the size are silent; one at exactly half the size keeps its complex value.
    The wave is scaled to a peak of gain; a wave with a peak below 1e-12 is scaled by gain
    alone, and one whose peak is not finite (magnitudes near the float limit can overflow
    the sum) is written as silence.

    Allocates nothing and never locks: the oscillator calls it on the audio thread. */
template <typename HarmonicAt>
void renderSpectrumToWave (FftPlan& plan, int count, HarmonicAt&& harmonicAt, float gain, float* wave)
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
        const float theta = harmonicAngle (phase);
        in[n] = { magnitude * std::cos (theta), magnitude * std::sin (theta) };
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
