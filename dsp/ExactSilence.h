#pragma once

#include <cstdint>
#include <cstring>

namespace zarvo
{

/** Whether a stereo block holds exact silence: zeros of either sign and nothing else (a NaN
    counts as sound). The bits are gathered in one pass with no branch, so the loop vectorises. */
inline bool isExactSilence (const float* left, const float* right, int numSamples) noexcept
{
    // Zeros of either sign have no bit set below the sign; anything else has.
    uint32_t bits = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        uint32_t l, r;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        bits |= (l | r) << 1;
    }
    return bits == 0;
}

} // namespace zarvo
