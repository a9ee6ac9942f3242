#pragma once

// The harmonic spectrum the spectral-effect and harmonic-filter tests feed in.

#include <array>
#include <cmath>

namespace zarvo::test
{

/** One frame's 128 harmonics. */
struct Spectrum
{
    std::array<float, 128> magnitudes {}, phases {};
};

/** Distinct values per harmonic, so a harmonic taken from the wrong place shows. */
inline Spectrum testSpectrum()
{
    Spectrum s;
    for (int k = 0; k < 128; ++k)
    {
        s.magnitudes[(size_t) k] = 1.0f / (float) (k + 1);
        s.phases[(size_t) k] = 0.01f * (float) k;
    }
    return s;
}

/** The note whose fundamental is the given frequency. */
inline float pitchOf (double hertz) { return (float) (69.0 + 12.0 * std::log2 (hertz / 440.0)); }

} // namespace zarvo::test
