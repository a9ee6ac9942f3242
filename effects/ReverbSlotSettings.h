#pragma once

#include <algorithm>
#include <cmath>

namespace zarvo
{

/** The settings of the reverb slot, which it hands on to both reverbs alike. The owner
    writes them once per sub-block. They are normalised 0..1 (a value outside is limited, one
    that is not a number counts as 0) apart from preDelay in milliseconds (limited to
    0..1000); each reverb says what it makes of them. */
struct ReverbSlotSettings
{
    bool on = false;
    float mix = 0.0f;
    float size = 0.0f;
    float preDelay = 0.0f;  ///< milliseconds
    float damp = 0.0f;
    float bass = 0.0f;
    float treble = 0.0f;

    /** preDelay limited to 0..1000 ms (not a number: 0). */
    float limitedPreDelayMs() const noexcept
    {
        return std::isnan (preDelay) ? 0.0f : std::clamp (preDelay, 0.0f, 1000.0f);
    }
};

} // namespace zarvo
