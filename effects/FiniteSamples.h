#pragma once

#include "dsp/NonFinite.h"

namespace zarvo
{

/*  Recursive effect states forget a bad sample at once: owners test a stage's output with
    bothFinite (dsp/NonFinite.h) and clear the stage when it is not finite, so one NaN or
    infinity never latches. */

/** A normalised setting limited to 0..1; a value that is not a number gives fallback. */
inline float clampUnit (float x, float fallback = 0.0f) noexcept
{
    return limited (x, 0.0f, 1.0f, fallback);
}

} // namespace zarvo
