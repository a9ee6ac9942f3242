#pragma once

#include "dsp/MathConstants.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace zarvo::test
{

/** A fixed, repeatable noise signal in -amplitude..amplitude. */
inline std::vector<float> repeatableNoise (int n, float amplitude = 1.0f, uint32_t seed = 12345)
{
    std::vector<float> out ((size_t) n);
    for (auto& v : out)
    {
        seed = seed * 1664525u + 1013904223u;
        v = amplitude * (float) ((double) (seed >> 8) / 8388608.0 - 1.0);
    }
    return out;
}

/** Steady-state gain of a stereo per-pair process at a frequency (0 for DC, rate/2 for the
    top), measured on the left channel: a unit cosine runs long enough to settle, then the
    output's component at the frequency is read over the last whole cycles. */
template <typename PairProcess>
double measureGain (PairProcess&& processPair, double hertz, double rate)
{
    const int settle = (int) (rate * 0.5);
    const int measure = (int) (rate * 0.25);
    const double w = 2.0 * kPi * hertz / rate;

    std::complex<double> sum {};
    for (int n = 0; n < settle + measure; ++n)
    {
        float l = (float) std::cos (w * n), r = l;
        processPair (l, r);
        if (n >= settle)
            sum += (double) l * std::polar (1.0, -w * n);
    }

    const double scale = (hertz == 0.0 || 2.0 * hertz == rate) ? 1.0 : 2.0;
    return std::abs (sum) * scale / measure;
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

} // namespace zarvo::test
