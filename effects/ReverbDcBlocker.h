#pragma once

#include "dsp/MathConstants.h"
#include "dsp/NonFinite.h"

namespace zarvo
{

/** The DC blocker on both reverbs' outputs, one per channel: y = x - x[-1] + p y[-1] with the
    corner at 25 Hz (unlike dsp/DcBlocker, no gain makes up the top of the band). A state that
    is no longer finite is forgotten, both channels together. Audio thread only. */
class ReverbDcBlocker
{
public:
    void setSampleRate (float rate) noexcept { pole = 1.0f - kTwoPiF * cornerHertz / rate; }

    void reset() noexcept { inputLeft = outputLeft = inputRight = outputRight = 0.0f; }

    /** One stereo sample. */
    void process (float xl, float xr, float& yl, float& yr) noexcept
    {
        yl = pole * outputLeft + xl - inputLeft;
        yr = pole * outputRight + xr - inputRight;
        inputLeft = xl;
        outputLeft = yl;
        inputRight = xr;
        outputRight = yr;
    }

    void forgetNonFiniteState() noexcept
    {
        if (! bothFinite (inputLeft, outputLeft) || ! bothFinite (inputRight, outputRight))
            reset();
    }

private:
    static constexpr float cornerHertz = 25.0f;

    float pole = 0.0f;
    float inputLeft = 0.0f, outputLeft = 0.0f, inputRight = 0.0f, outputRight = 0.0f;
};

} // namespace zarvo
