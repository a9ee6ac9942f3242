#pragma once

#include "dsp/NonFinite.h"
#include "dsp/SettledState.h"

namespace zarvo
{

/** A one-pole DC blocker: y = ((1 + p) / 2) (x - x[-1]) + p y[-1], unity gain at the top of
    the band and a zero at DC. The pole p sets the corner (exp (-2 pi f / rate)). */
class DcBlocker
{
public:
    void setPole (float p) noexcept
    {
        pole = p;
        gain = (1.0f + p) * 0.5f;
    }

    float process (float x) noexcept
    {
        const float y = gain * x - gain * previousInput + pole * previousOutput;
        previousInput = x;
        previousOutput = y;
        return y;
    }

    void reset() noexcept { previousInput = previousOutput = 0.0f; }

    bool isSilent() const noexcept { return allZero (previousInput, previousOutput); }
    void flushBelow (float limit) noexcept { flushAllBelow (limit, previousInput, previousOutput); }

    void forgetNonFiniteState() noexcept
    {
        zeroIfNotFinite (previousInput);
        zeroIfNotFinite (previousOutput);
    }

private:
    float pole = 0.0f;
    float gain = 0.5f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
};

} // namespace zarvo
