#pragma once

#include <cstddef>
#include <vector>

namespace zarvo::bench
{

/** A loud, busy stereo test signal at 44.1 kHz: two full-scale saws, the right one 1.3 Hz
    above the left (whose frequency is given) and starting a third of a cycle later. */
inline void fillDetunedSaws (std::vector<float>& left, std::vector<float>& right, float frequency)
{
    float a = 0.0f, b = 0.3f;
    for (size_t i = 0; i < left.size() && i < right.size(); ++i)
    {
        a += frequency / 44100.0f;
        a -= (float) (int) a;
        b += (frequency + 1.3f) / 44100.0f;
        b -= (float) (int) b;
        left[i] = 2.0f * a - 1.0f;
        right[i] = 2.0f * b - 1.0f;
    }
}

} // namespace zarvo::bench
