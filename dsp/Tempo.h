#pragma once

#include <cmath>

namespace zarvo
{

/** The tempo everything tempo-synced runs at when the host gives none, or one that is not a
    number or not above 0. */
inline constexpr float kFallbackTempo = 120.0f;

/** The tempo to run at: the given one when it is finite and above 0, else the fallback. */
inline float usableTempo (float bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0f ? bpm : kFallbackTempo;
}

} // namespace zarvo
