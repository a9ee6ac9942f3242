#pragma once

#include "dsp/DefaultSampleRate.h"

#include <cmath>

namespace zarvo
{

/** The rates the modulated effects accept for their lines: a positive finite rate up to
    768 kHz (a line holds one second, so a wild rate would ask for gigabytes). */
inline bool isUsableLineRate (float rate) noexcept
{
    return isUsableSampleRate (rate) && rate <= 768000.0f;
}

} // namespace zarvo
