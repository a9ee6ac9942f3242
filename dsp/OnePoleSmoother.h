#pragma once

#include "dsp/MathConstants.h"

#include <cmath>

namespace zarvo
{

/** The pole of a one-pole glide with a time constant of timeMs when it takes one step per
    stepLength samples at sampleRate: exp (-2 pi / steps per time constant). */
inline float onePoleCoefficient (float timeMs, int stepLength, float sampleRate) noexcept
{
    return std::exp (-kTwoPiF / (timeMs / (float) stepLength * 0.001f * sampleRate));
}

/** A one-pole glide towards a target: each step moves the state by (1 - coefficient) of the
    remaining distance, snapping once it is within 1e-5.

    Until its coefficients are set it passes the target straight through, so a value read
    before the sample rate is known is the value itself rather than a glide from zero. */
struct OnePoleSmoother
{
    float oneMinusCoefficient = 1.0f;
    float coefficient = 0.0f;
    float state = 0.0f;
    bool active = true;
    bool stopWhenSettled = false;

    /** Sets the coefficient from the raw pole value c (0 means no smoothing). */
    void setCoefficient (float c) noexcept
    {
        coefficient = c;
        oneMinusCoefficient = 1.0f - c;
    }

    float process (float target) noexcept
    {
        if (! active)
            return target;

        if (std::abs (state) < 1e-20f)
            state = 0.0f;

        if (std::abs (target - state) < 1e-5f)
        {
            state = target;
            if (stopWhenSettled)
                active = false;
            return target;
        }

        state = state * coefficient + target * oneMinusCoefficient;
        return state;
    }
};

} // namespace zarvo
