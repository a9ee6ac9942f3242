#pragma once

#include <cstdint>
#include <cstring>

namespace zarvo
{

/** Whether two runs of floats hold the same bits: a NaN matches itself and 0 differs from
    -0, as a kept result needs before it stands for a new one. Inline, without a call: kept
    results are checked for every voice in every sub-block. */
inline bool sameBits (const float* a, const float* b, int count) noexcept
{
    bool same = true;
    for (int i = 0; i < count; ++i)
    {
        uint32_t x, y;
        std::memcpy (&x, a + i, sizeof (x));
        std::memcpy (&y, b + i, sizeof (y));
        same &= x == y;
    }
    return same;
}

inline bool sameBits (float a, float b) noexcept
{
    return sameBits (&a, &b, 1);
}

} // namespace zarvo
