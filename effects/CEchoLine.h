#pragma once

#include "dsp/LineBuffer.h"

namespace zarvo
{

/** One channel of the echo: a buffer of up to ten seconds whose ring length follows the
    delay. The ring is ceil(d) slots long, so when the delay glides the ring grows or shrinks
    at once and the samples it holds are read in their new positions (the echo slides in pitch
    instead of jumping). A whole delay d returns the input of d - 1 calls ago; between whole
    delays the read is Hermite-interpolated.

    setSize allocates (never on the audio thread); clear and process do not, and clear costs
    the same at any size. */
class CEchoLine
{
public:
    CEchoLine() = default;

    /** A zeroed buffer of `samples` slots (at least 4); writing restarts at slot 0. */
    void setSize (int samples);
    int getSize() const noexcept { return size; }

    /** Every stored sample reads as 0 from now on; writing restarts at slot 0. */
    void clear() noexcept;

    /** One input sample in, one echo out. Delays of size or more read as size - 1, delays
        below 1 sample are lengthened by one sample, and a delay that is negative or not a
        number reads as 1. Non-finite values are never stored and never returned. */
    float process (float input, double delaySamples) noexcept;

    /** Below this a stored sample counts as negligible: a line holding nothing else is as
        good as silent (the delay's output gives its echoes twenty times louder: -120 dBFS). */
    static constexpr float negligible = 5.0e-8f;

    /** Whether every sample that can still be read is below `negligible` in magnitude: each
        slot written with a loud sample since the last flush has been written again with a
        negligible one, counting up from slot 0 or round the whole ring at its current length. */
    bool holdsOnlyNegligible() const noexcept
    {
        return cleanTop >= loudReach || (quietRun >= quietRunRing && loudReach <= quietRunRing);
    }
    /** Makes every stored sample 0, for a line that holds only negligible ones. */
    void flushNegligible() noexcept;
    /** Whether every stored sample is exactly 0. */
    bool isSilent() const noexcept { return dirtyReach == 0; }

    /** Moves on by numSamples as processing that many zeros at delaySamples would, for a
        silent line. */
    void skipSilence (int numSamples, double delaySamples) noexcept;

private:
    /** The ring length for a delay, limited as process() limits it. */
    double limitedDelay (double delaySamples) const noexcept;
    void forgetTracking() noexcept
    {
        loudReach = dirtyReach = cleanTop = quietRun = 0;
        dirtyFrom = size;
    }

    LineBuffer buffer;
    int size = 0;
    int writeIndex = 0;

    // Slots written since the last flush: below loudReach with a sample that was not
    // negligible, from dirtyFrom to below dirtyReach with one that was not 0. Since the last
    // loud write, the slots below cleanTop have all been written again, counting from slot 0.
    int loudReach = 0;
    int dirtyFrom = 0;
    int dirtyReach = 0;
    int cleanTop = 0;
    // Negligible writes into the ring in a row since the last loud one, all at a ring length
    // of quietRunRing.
    int quietRun = 0;
    int quietRunRing = 0;
};

} // namespace zarvo
