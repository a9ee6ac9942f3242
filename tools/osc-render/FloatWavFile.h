#pragma once

#include <string>
#include <vector>

namespace zarvo
{

/** Writes a stereo 32-bit float WAV file: first to a temporary file beside it, which
    replaces the target only once it is written whole. Returns an error text, empty on
    success. */
std::string writeFloatWav (const std::string& path, float sampleRate,
                           const std::vector<float>& left, const std::vector<float>& right);

} // namespace zarvo
