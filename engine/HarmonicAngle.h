#pragma once

#include "dsp/MathConstants.h"

#include <cmath>

namespace zarvo
{

/** The synthesis angle of a harmonic whose phase is given in cycles: 2 pi phase + 3 pi / 2,
    brought below pi by whole turns (so phase 0 starts a sine at zero, rising).

    Phases come from tables that came from files, so the reduction costs the same for any
    size (no loop that runs once per turn), and a phase that is not a number gives angle 0. */
inline float harmonicAngle (float phase) noexcept
{
    float theta = kTwoPiF * phase + 1.5f * kPiF;
    if (! std::isfinite (theta))
        return 0.0f;

    if (theta >= kPiF)
        theta = std::fmod (theta - kPiF, kTwoPiF) - kPiF;
    return theta;
}

/** The unit rotation of a harmonic: the cosine and sine of harmonicAngle (phase). Out of
    line, so that every caller gets the library's values, never ones the compiler worked
    out for a constant phase. */
void harmonicRotation (float phase, float& cosine, float& sine) noexcept;

} // namespace zarvo
