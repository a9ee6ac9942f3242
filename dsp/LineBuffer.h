#pragma once

#include <cstddef>
#include <memory>

namespace zarvo
{

/** The samples of a delay line, with a reset that costs the same at any length.

    clear() zeroes nothing: it marks every slot unwritten, and a read of a slot not written
    since returns 0, just as a zeroed slot would, so a line reads exactly as if it had been
    zeroed. The written slots form one circular range, from the slot the clear named as far
    as the writes have reached since. That stays true as long as each write goes to the slot
    after the one written before (slot 0 after the last) or back to the slot the clear named
    (an echo ring that shrinks jumps back to slot 0, where its clear starts it). Once every
    slot has been written the mark is no longer looked at.

    A new buffer starts cleared, so its memory is never written before the line writes it:
    the pages of a long line that is never used cost the system nothing.

    setSize allocates (never on the audio thread); clear, read and write do not. */
class LineBuffer
{
public:
    /** `slots` slots (at least 1), cleared, with the next write at slot 0. Not for the audio
        thread. */
    void setSize (int slots);
    int getSize() const noexcept { return size; }

    /** Every slot reads as 0 until written again; the next write must go to `nextWrite`. */
    void clear (int nextWrite) noexcept
    {
        markStart = nextWrite;
        markLength = 0;
        whole = false;
    }

    /** The sample in slot `index` (0 .. size - 1), or 0 when the slot was not written since
        the last clear. */
    float read (int index) const noexcept
    {
        return whole || distanceFromMark (index) < markLength ? samples[(std::size_t) index] : 0.0f;
    }

    /** Whether slot `index` was written since the last clear. */
    bool isWritten (int index) const noexcept { return whole || distanceFromMark (index) < markLength; }

    /** Sets the slots from `first` to below `end` to 0 (none that was never written: a slot
        not written since the clear reads as 0 whatever its memory holds). */
    void zeroRange (int first, int end) noexcept;

    /** Stores zeros in `count` slots (0 .. size) from slot `first` on, wrapping past the last
        slot: the same as that many writes of 0, each to the slot after the one before. */
    void writeZeros (int first, int count) noexcept;

    /** Stores a sample in slot `index` (0 .. size - 1). */
    void write (int index, float value) noexcept
    {
        samples[(std::size_t) index] = value;
        if (! whole)
            extendMark (index);
    }

private:
    int distanceFromMark (int index) const noexcept
    {
        const int distance = index - markStart;
        return distance < 0 ? distance + size : distance;
    }

    void extendMark (int index) noexcept
    {
        const int distance = distanceFromMark (index);
        if (distance >= markLength)
        {
            markLength = distance + 1;
            whole = markLength == size;
        }
    }

    std::unique_ptr<float[]> samples; // slots not written since the clear are never read
    int size = 0;
    int markStart = 0;   // the slot the first write after the clear went to
    int markLength = 0;  // slots written since the clear, counted circularly from markStart
    bool whole = false;  // every slot written since the clear
};

} // namespace zarvo
