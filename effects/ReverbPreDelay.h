#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/LinearRamp.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

/** The pre-delay in front of both reverbs: each channel delayed by up to one second, the time
    gliding to each call's setting across the call. It counts how long its input has been
    silent, so an owner can tell when the lines give only silence at the time set.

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
        silentFor = oneSecond;
    }

    void clear() noexcept
    {
        left.clear();
        right.clear();
        silentFor = left.getSize();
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

    /** After process has taken numSamples pairs: whether all of them were zeros. */
    void countInput (bool silent, int numSamples) noexcept
    {
        silentFor = silent ? std::min (silentFor + numSamples, left.getSize()) : 0;
    }

    /** Whether the lines give only zeros at ms (0..1000) for as long as only zeros go in:
        the input has held only zeros for longer than the interpolated read reaches back. */
    bool givesSilenceAt (float ms) const noexcept
    {
        return silentFor >= std::min ((int) std::ceil (ms * rate / 1000.0f) + readReach, left.getSize());
    }

    /** numSamples silent pairs, stored as process would store them, without reading. */
    void skipSilence (int numSamples) noexcept
    {
        if (silentFor >= left.getSize())
        {
            left.skipSilence (numSamples);
            right.skipSilence (numSamples);
            return;
        }
        left.writeSilence (numSamples);
        right.writeSilence (numSamples);
        countInput (true, numSamples);
    }

private:
    // The interpolated read takes the samples up to two older than the delay's whole part.
    static constexpr int readReach = 3;

    CDelayLine left, right;
    LinearRamp time;  // milliseconds
    float rate = 0.0f;
    int silentFor = 0;  // the latest input samples that were zeros (up to the lines' length)
};

} // namespace zarvo
