#pragma once

#include "effects/ToneShelf.h"

#include <vector>

namespace zarvo
{

/** One all-pass line of the "Space" network: a delay read at a swept, fractional delay
    (Hermite-interpolated) and passed through its own tone shelf, with the classic all-pass
    coupling of gain 0.7 around it. Neither the buffer nor the output ever holds a value that
    is not finite (an infinite input would otherwise pass straight through).

    setSize allocates (never on the audio thread); clear and process do not. */
class ReverbAllpassLine
{
public:
    void setSize (int samples);
    int getSize() const noexcept { return size; }

    /** Zeroes the buffer and the shelf; the write position stays. */
    void clear() noexcept;

    /** delaySamples is limited to 0..size - 1 (a value that is not a number reads as 0). */
    float process (float x, float delaySamples, const ToneShelfCoefficients& shelfCoefficients) noexcept;

    void forgetNonFiniteState() noexcept { shelf.forgetNonFiniteState(); }

private:
    std::vector<float> buffer;
    int size = 0;
    int writeIndex = 0;
    CToneShelf shelf;
};

} // namespace zarvo
