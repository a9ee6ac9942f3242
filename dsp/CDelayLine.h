#pragma once

#include "dsp/HermiteDelayRing.h"

namespace zarvo
{

/** A circular delay line read at a fractional delay with four-point Hermite interpolation.
    Each call reads first and then writes, so one call takes one input sample and returns one
    output sample; a delay of 0 returns the input itself.

    The owner sizes the line while preparing (setSize allocates) and clears it on reset
    (clear costs the same at any size and never allocates). process() runs on the audio
    thread. */
class CDelayLine
{
public:
    /** Lines are never shorter than this, so the interpolator's four neighbours are distinct
        slots of the buffer. */
    static constexpr int minimumSize = HermiteDelayRing::minimumSize;

    CDelayLine();

    /** Allocates a zeroed buffer of `samples` slots (at least minimumSize) and starts writing
        at slot 0. Not for the audio thread. */
    void setSize (int samples);
    int getSize() const noexcept { return ring.getSize(); }

    /** Every stored sample reads as 0 from now on; the write position stays where it is. */
    void clear() noexcept;

    /** Returns the input of delaySamples calls ago (interpolated between whole delays) and
        stores the input. Any delay is taken: one that is not a number or below 0 reads as 0,
        one of size - 1 or more (infinity included) as size - 1. A non-finite input is stored
        as 0, so it cannot reach later outputs. */
    float process (float input, float delaySamples) noexcept;

    /** Stores `count` zeros without reading, as that many calls of process (0, any delay)
        would. */
    void writeSilence (int count) noexcept { ring.writeSilence (count); }
    /** The same for a line that holds only zeros, at a cost that does not grow with count. */
    void skipSilence (int count) noexcept { ring.skipSilence (count); }

private:
    HermiteDelayRing ring;
};

} // namespace zarvo
