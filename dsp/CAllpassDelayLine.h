#pragma once

#include "dsp/LineBuffer.h"

namespace zarvo
{

/** A circular delay line read at a fractional delay through a first-order all-pass
    interpolator, which keeps the spectrum flat as the delay sweeps. Each call reads first and
    then writes. A delay of 1.5 samples or more gives the input of that many calls ago (2 gives
    it exactly); shorter delays read the oldest sample, so owners keep their delays above 1.5.

    The owner sizes the line while preparing (setSize allocates) and clears it on reset
    (clear costs the same at any size and never allocates). process() runs on the audio
    thread. */
class CAllpassDelayLine
{
public:
    static constexpr int minimumSize = 4;

    CAllpassDelayLine();

    /** Allocates a zeroed buffer of `samples` slots (at least minimumSize) and starts writing
        at slot 0. Not for the audio thread. */
    void setSize (int samples);
    int getSize() const noexcept { return size; }

    /** Every stored sample reads as 0 from now on and the interpolator's memory is zeroed;
        the write position stays. */
    void clear() noexcept;

    /** Moves on by numSamples as processing that many zeros would, for a line that holds
        only zeros (cleared, with nothing but zeros written since). */
    void skipSilence (int numSamples) noexcept;

    /** Any delay is taken: one that is not a number or below 0.5 reads as 0.5, one above the
        size (infinity included) as the size. A non-finite input is stored as 0. */
    float process (float input, float delaySamples) noexcept;

private:
    LineBuffer buffer;
    int size = 0;
    int writeIndex = 0;
    float previousRead = 0.0f;
    float previousOutput = 0.0f;
};

} // namespace zarvo
