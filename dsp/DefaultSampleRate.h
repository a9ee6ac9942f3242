#pragma once

namespace zarvo
{

/** The rate every part that depends on the sample rate is built for, so it works before the
    host prepares playback, and the rate it falls back to when the host's rate is unusable. */
inline constexpr float kDefaultSampleRate = 44100.0f;

} // namespace zarvo
