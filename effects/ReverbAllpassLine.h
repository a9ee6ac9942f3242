#pragma once

#include "dsp/HermiteDelayRing.h"
#include "effects/ToneShelf.h"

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
    int getSize() const noexcept { return ring.getSize(); }

    /** Every stored sample reads as 0 from now on and the shelf is cleared; the write
        position stays. */
    void clear() noexcept;

    /** delaySamples is limited to 0..size - 1 (a value that is not a number reads as 0). */
    float process (float x, float delaySamples, const ToneShelfCoefficients& shelfCoefficients) noexcept;

    void forgetNonFiniteState() noexcept { shelf.forgetNonFiniteState(); }

private:
    static constexpr float allpassGain = 0.7f;

    HermiteDelayRing ring;
    CToneShelf shelf;
};

// Inline: the owner runs two chains side by side, which the compiler can then interleave.
inline float ReverbAllpassLine::process (float x, float delaySamples, const ToneShelfCoefficients& coefficients) noexcept
{
    const float read = shelf.process (ring.read (delaySamples, x), coefficients);
    const float y = read - allpassGain * x;
    ring.write (x + allpassGain * y);
    return std::isfinite (y) ? y : 0.0f;
}

} // namespace zarvo
