#pragma once

#include "dsp/MathConstants.h"
#include "support/Signals.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace zarvo::test
{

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
