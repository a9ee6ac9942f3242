#pragma once

#include <cmath>

namespace zarvo
{

/** Sets a recursive filter state that is infinite or not a number back to 0, so one bad
    sample is forgotten instead of latching the filter. */
inline void zeroIfNotFinite (float& state) noexcept
{
    if (! std::isfinite (state))
        state = 0.0f;
}

/** The value itself when it is finite, else 0: for what is stored and read back later. */
inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

/** True when both channels of a stage's output are finite (owners clear the stage if not). */
inline bool bothFinite (float left, float right) noexcept
{
    return std::isfinite (left) && std::isfinite (right);
}

/** value limited to low..high; not a number gives fallback. */
inline float limited (float value, float low, float high, float fallback) noexcept
{
    if (! (value == value))
        return fallback;
    return value < low ? low : (value > high ? high : value);
}

/** A normalised value limited to 0..1, not-a-number read as 0. */
inline float unitValue (float x) noexcept
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace zarvo
