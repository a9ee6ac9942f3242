#pragma once

#include <cmath>

namespace zarvo
{

/** The tempo everything tempo-synced runs at when the host gives none, or one that is not a
    number or not above 0. */
inline constexpr float kFallbackTempo = 120.0f;

/** A tempo that beats can be worked out from: finite and above 0 (a host's reading is
    checked in double, before it is held to a range and narrowed). */
inline bool isUsableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) && bpm > 0.0;
}

/** The tempo to run at: the given one when it is usable, else the fallback. */
inline float usableTempo (float bpm) noexcept
{
    return isUsableTempo (bpm) ? bpm : kFallbackTempo;
}

} // namespace zarvo
