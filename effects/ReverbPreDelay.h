#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/LinearRamp.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

/** The pre-delay in front of both reverbs: each channel delayed by up to one second, the time
    gliding to each call's setting across the call.

    setSampleRate allocates (never on the audio thread); the rest runs on the audio thread. */
class ReverbPreDelay
{
public:
    /** Sizes both lines to hold one second at the rate, cleared. */
    void setSampleRate (float newRate)
    {
        rate = newRate;
        const int oneSecond = (int) std::ceil (rate) + 1;
        left.setSize (oneSecond);
        right.setSize (oneSecond);
    }

    void clear() noexcept
    {
        left.clear();
        right.clear();
    }

    /** The time glides to ms (limited by the caller to 0..1000) over numSamples. */
    void setTarget (float ms, int numSamples) noexcept { time.setTarget (ms, numSamples); }
    /** Whether setTarget (ms, numSamples) would leave the time where it is. */
    bool restsAt (float ms, int numSamples) const noexcept { return time.standsStillFor (ms, numSamples); }
    /** The longest a sample stays in the lines. */
    int getMemory() const noexcept { return left.getSize(); }

    /** One stereo sample through both lines; advances the glide. */
    void process (float xl, float xr, float& yl, float& yr) noexcept
    {
        const float delay = std::clamp (time.next() * rate / 1000.0f, 0.0f, rate);
        yl = left.process (xl, delay);
        yr = right.process (xr, delay);
    }

private:
    CDelayLine left, right;
    LinearRamp time;  // milliseconds
    float rate = 0.0f;
};

} // namespace zarvo
