#pragma once

#include <cstddef>
#include <vector>

namespace zarvo
{

/** The samples of a delay line, with a reset that costs the same at any length.

    clear() zeroes nothing: it marks every slot unwritten, and a read of a slot not written
    since returns 0, just as a zeroed slot would, so a line reads exactly as if it had been
    zeroed. The mark is one circular range, from the slot the next write goes to as far as
    the writes have reached since; that holds because every line writes each sample to the
    slot after the one it wrote before (wrapping to slot 0 at the end) or, a ring that
    shrank, back to slot 0, which then must be where the clear started the range. Once every
    slot has been written the mark is no longer looked at.

    setSize allocates (never on the audio thread); clear, read and write do not. */
class LineBuffer
{
public:
    /** `slots` zeroed slots (at least 1). Not for the audio thread. */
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

    std::vector<float> samples;
    int size = 0;
    int markStart = 0;   // the slot the first write after the clear went to
    int markLength = 0;  // slots written since the clear, counted circularly from markStart
    bool whole = true;   // every slot written (or zeroed) since the clear
};

} // namespace zarvo
