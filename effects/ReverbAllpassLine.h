#pragma once

#include "dsp/LineBuffer.h"
#include "effects/ToneShelf.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

/** One all-pass line of the "Space" network: a delay read at a swept, fractional delay
    (Hermite-interpolated) and passed through its own tone shelf, with the classic all-pass
    coupling of gain 0.7 around it. Neither the buffer nor the output ever holds a value that
    is not finite (an infinite input would otherwise pass straight through).

    setSize allocates (never on the audio thread); clear and process do not, and clear costs
    the same at any size. */
class ReverbAllpassLine
{
public:
    void setSize (int samples);
    int getSize() const noexcept { return size; }

    /** Every stored sample reads as 0 from now on and the shelf is cleared; the write
        position stays. */
    void clear() noexcept;

    /** delaySamples is limited to 0..size - 1 (a value that is not a number reads as 0). */
    float process (float x, float delaySamples, const ToneShelfCoefficients& shelfCoefficients) noexcept;

    void forgetNonFiniteState() noexcept { shelf.forgetNonFiniteState(); }

private:
    static constexpr float allpassGain = 0.7f;

    LineBuffer buffer;
    int size = 0;
    int writeIndex = 0;
    CToneShelf shelf;
};

// Inline: the owner runs two chains side by side, which the compiler can then interleave.
inline float ReverbAllpassLine::process (float x, float delaySamples, const ToneShelfCoefficients& coefficients) noexcept
{
    const float maxDelay = (float) (size - 1);
    const float d = delaySamples > 0.0f ? std::min (delaySamples, maxDelay) : 0.0f;
    const int whole = std::min ((int) d, size - 1);
    const float t = d - (float) whole;

    const auto wrapDown = [this] (int i) noexcept { return i < 0 ? i + size : i; };
    const int r = wrapDown (writeIndex - whole);
    const float x0 = whole == 0 ? x : buffer.read (r);
    const float xm1 = whole <= 1 ? x : buffer.read (r + 1 == size ? 0 : r + 1);
    const float x1 = buffer.read (wrapDown (r - 1));
    const float x2 = buffer.read (wrapDown (r - 2));

    const float c1 = (x1 - xm1) * 0.5f;
    const float v = x0 - x1;
    const float a = c1 + v;
    const float c3 = v + a + (x2 - x0) * 0.5f;
    const float read = shelf.process (((c3 * t - (a + c3)) * t + c1) * t + x0, coefficients);

    const float y = read - allpassGain * x;
    const float written = x + allpassGain * y;
    buffer.write (writeIndex, std::isfinite (written) ? written : 0.0f);
    if (++writeIndex == size)
        writeIndex = 0;

    return std::isfinite (y) ? y : 0.0f;
}

} // namespace zarvo
