#pragma once

#include <cmath>

namespace zarvo
{

/** The rate every part that depends on the sample rate is built for, so it works before the
    host prepares playback, and the rate it falls back to when the host's rate is unusable. */
inline constexpr float kDefaultSampleRate = 44100.0f;

/** A sample rate that rates, times and coefficients can be worked out from: finite and
    above 0. */
inline bool isUsableSampleRate (float rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0f;
}

} // namespace zarvo
