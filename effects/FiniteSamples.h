#pragma once

#include <cmath>

namespace zarvo
{

/** Recursive effect states forget a bad sample at once: owners test a stage's output with
    these and clear the stage when it is not finite, so one NaN or infinity never latches. */
inline bool bothFinite (float left, float right) noexcept
{
    return std::isfinite (left) && std::isfinite (right);
}

/** The value itself when it is finite, else 0: for what is stored and read back later. */
inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

/** A normalised setting limited to 0..1; a value that is not a number gives fallback. */
inline float clampUnit (float x, float fallback = 0.0f) noexcept
{
    if (std::isnan (x))
        return fallback;
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

} // namespace zarvo
