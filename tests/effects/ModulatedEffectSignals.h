#pragma once

#include "dsp/SubBlockSize.h"
#include "effects/IEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo::test
{

/** Runs an effect over both channels in sub-blocks of the given length, as the rack does. */
inline void runInSubBlocks (IEffect& effect, std::vector<float>& left, std::vector<float>& right, int subBlock = kSubBlockSize)
{
    for (size_t start = 0; start < left.size(); start += (size_t) subBlock)
    {
        const int n = (int) std::min ((size_t) subBlock, left.size() - start);
        effect.process (left.data() + start, right.data() + start, n);
    }
}

/** Area and centre (first moment over area) of a response between two sample indices. */
struct Pulse
{
    double area = 0.0;
    double centre = 0.0;
};

inline Pulse pulseBetween (const std::vector<float>& response, int first, int last)
{
    double sum = 0.0, moment = 0.0;
    for (int n = std::max (first, 0); n <= last && n < (int) response.size(); ++n)
    {
        sum += response[(size_t) n];
        moment += (double) n * response[(size_t) n];
    }
    return { sum, sum != 0.0 ? moment / sum : 0.0 };
}

inline bool allFinite (const std::vector<float>& v, size_t from = 0)
{
    return std::all_of (v.begin() + (long) from, v.end(), [] (float x) { return std::isfinite (x); });
}

inline float peakOf (const std::vector<float>& v)
{
    float peak = 0.0f;
    for (float x : v)
        peak = std::max (peak, std::abs (x));
    return peak;
}

} // namespace zarvo::test
