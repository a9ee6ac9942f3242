#pragma once

#include <cmath>

namespace zarvo
{

/** The level below which a decaying filter state counts as settled: a tail this far down
    (300 dB) is over, and flushing it keeps the filter from circling just above the denormal
    range for ever, so that silence in gives exact silence out. */
constexpr float kSettledState = 1.0e-15f;

/** Whether every state is exactly 0 (of either sign); a NaN is not. */
template <typename... States>
bool allZero (const States&... states) noexcept
{
    return ((states == 0.0f) && ...);
}

/** Sets every state to 0 when all of them are below limit in magnitude. */
template <typename... States>
void flushAllBelow (float limit, States&... states) noexcept
{
    if (((std::fabs (states) < limit) && ...))
        ((states = 0.0f), ...);
}

} // namespace zarvo
