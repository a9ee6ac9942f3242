#include "dsp/CAllpassDelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvo
{

CAllpassDelayLine::CAllpassDelayLine()
{
    setSize (minimumSize);
}

void CAllpassDelayLine::setSize (int samples)
{
    size = std::max (samples, minimumSize);
    buffer.setSize (size);
    writeIndex = 0;
    previousRead = previousOutput = 0.0f;
}

void CAllpassDelayLine::clear() noexcept
{
    buffer.clear (writeIndex);
    previousRead = previousOutput = 0.0f;
}

void CAllpassDelayLine::skipSilence (int numSamples) noexcept
{
    // The read position is worked out from the write position in floats, whose rounding
    // depends on where it stands: it moves on just as it would have.
    writeIndex = (int) (((int64_t) writeIndex + std::max (numSamples, 0)) % size);
    buffer.clear (writeIndex);
}

float CAllpassDelayLine::process (float input, float delaySamples) noexcept
{
    // Limiting the delay keeps the read position within one buffer length behind the write
    // position, so a single wrap brings it into the buffer (NaN fails the test: 0.5).
    const float sizeF = (float) size;
    const float d = delaySamples > 0.5f ? std::min (delaySamples, sizeF) : 0.5f;

    float c = (float) writeIndex - d + 1.0f;
    if (c < 0.0f)
        c += sizeF;
    // Rounding can land a position just below 0 on the size itself: that is slot 0.
    if (c >= sizeF)
        c = 0.0f;

    int i = (int) c;
    float f = (float) (i + 1) - c;

    if (f < 0.5f)
    {
        if (++i == size)
            i = 0;
        f += 1.0f;
    }

    const float g = (1.0f - f) / (1.0f + f);
    const float read = buffer.read (i);
    const float y = g * read + previousRead - g * previousOutput;
    previousOutput = y;
    previousRead = read;

    buffer.write (writeIndex, std::isfinite (input) ? input : 0.0f);
    if (++writeIndex == size)
        writeIndex = 0;

    return y;
}

} // namespace zarvo
