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

} // namespace zarvo
