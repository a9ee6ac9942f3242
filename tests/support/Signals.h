#pragma once

// Test signals that many tests feed in: sines and repeatable noise.

#include "dsp/MathConstants.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace zarvo::test
{

/** length samples of a sine of the given frequency and peak, starting at phase 0. */
inline std::vector<float> sine (double hertz, double rate, int length, double amplitude = 1.0)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * kPi * hertz * i / rate));
    return out;
}

/** A fixed, repeatable noise signal in -amplitude..amplitude (a linear congruential
    generator: the same samples on every machine). */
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

/** Uniform noise in -1..1 from the standard library's Mersenne Twister. */
inline std::vector<float> uniformNoise (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> out ((size_t) length);
    for (auto& x : out)
        x = uniform (generator);
    return out;
}

} // namespace zarvo::test
