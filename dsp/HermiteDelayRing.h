#pragma once

#include "dsp/LineBuffer.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

/** The ring of samples behind a delay line read with four-point Hermite interpolation:
    one write per sample, each to the slot after the last, and a read at any fractional delay
    behind the sample about to be written. The plain delay line and the reverb's all-pass
    lines are built on it; each adds its own coupling around the read and the write.

    setSize allocates (never on the audio thread); clear, read and write do not, and clear
    costs the same at any size. */
class HermiteDelayRing
{
public:
    /** Rings are never shorter than this, so the interpolator's four neighbours are distinct
        slots of the buffer. */
    static constexpr int minimumSize = 4;

    /** `samples` slots (at least minimumSize), every one reading as 0, with the next write at
        slot 0. Not for the audio thread. */
    void setSize (int samples);
    int getSize() const noexcept { return size; }

    /** Every stored sample reads as 0 from now on; the write position stays where it is. */
    void clear() noexcept { buffer.clear (writeIndex); }

    /** The sample written delaySamples writes before `newest`, the one about to be written
        (a delay of 0 returns `newest` itself), interpolated between whole delays. A delay
        that is not a number or below 0 reads as 0, one of size - 1 or more (infinity
        included) as size - 1. Inline: the reverb runs two chains of these side by side,
        which the compiler can then interleave. */
    float read (float delaySamples, float newest) const noexcept
    {
        // Written so that NaN fails the first test and reads as 0.
        const float maxDelay = (float) (size - 1);
        const float d = delaySamples > 0.0f ? std::min (delaySamples, maxDelay) : 0.0f;
        const int whole = std::min ((int) d, size - 1);
        const float t = d - (float) whole;

        const auto wrapDown = [this] (int i) noexcept { return i < 0 ? i + size : i; };
        const int r = wrapDown (writeIndex - whole);

        // The newest sample is not stored yet: for delays below two samples the neighbour
        // one step newer than the read slot is the newest sample itself.
        const float x0 = whole == 0 ? newest : buffer.read (r);
        const float xm1 = whole <= 1 ? newest : buffer.read (r + 1 == size ? 0 : r + 1);
        const float x1 = buffer.read (wrapDown (r - 1));
        const float x2 = buffer.read (wrapDown (r - 2));

        const float c1 = (x1 - xm1) * 0.5f;
        const float w = x0 - x1;
        const float a = c1 + w;
        const float c3 = w + a + (x2 - x0) * 0.5f;
        return ((c3 * t - (a + c3)) * t + c1) * t + x0;
    }

    /** Stores a sample in the next slot; one that is not finite is stored as 0, so it cannot
        reach later reads. */
    void write (float value) noexcept
    {
        buffer.write (writeIndex, std::isfinite (value) ? value : 0.0f);
        if (++writeIndex == size)
            writeIndex = 0;
    }

    /** Stores `count` zeros as that many writes of 0 would. */
    void writeSilence (int count) noexcept
    {
        if (count <= 0)
            return;
        const int stored = std::min (count, size);
        // Of more zeros than slots only the last `size` stay: they fill every slot.
        const int first = (int) (((long long) writeIndex + count - stored) % size);
        buffer.writeZeros (first, stored);
        writeIndex = (int) (((long long) writeIndex + count) % size);
    }

    /** Moves on by `count` writes of 0 for a ring that holds only zeros: the write position
        alone moves (every slot reads as 0 from there, as it did). */
    void skipSilence (int count) noexcept
    {
        writeIndex = (int) (((long long) writeIndex + std::max (count, 0)) % size);
        buffer.clear (writeIndex);
    }

private:
    LineBuffer buffer;
    int size = 0;
    int writeIndex = 0;
};

} // namespace zarvo
