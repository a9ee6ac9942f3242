#include "dsp/CDelayLine.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

CDelayLine::CDelayLine()
{
    setSize (minimumSize);
}

void CDelayLine::setSize (int samples)
{
    size = std::max (samples, minimumSize);
    buffer.setSize (size);
    writeIndex = 0;
}

void CDelayLine::clear() noexcept
{
    buffer.clear (writeIndex);
}

float CDelayLine::process (float input, float delaySamples) noexcept
{
    // Written so that NaN fails the first test and reads as 0.
    const float maxDelay = (float) (size - 1);
    const float d = delaySamples > 0.0f ? std::min (delaySamples, maxDelay) : 0.0f;
    const int whole = std::min ((int) d, size - 1);
    const float t = d - (float) whole;

    const auto wrapDown = [this] (int i) noexcept { return i < 0 ? i + size : i; };
    const int r = wrapDown (writeIndex - whole);

    // The newest sample is the input itself, which is not stored yet: for delays below two
    // samples the neighbour one step newer than the read slot is the input.
    const float x0 = whole == 0 ? input : buffer.read (r);
    const float xm1 = whole <= 1 ? input : buffer.read (r + 1 == size ? 0 : r + 1);
    const float x1 = buffer.read (wrapDown (r - 1));
    const float x2 = buffer.read (wrapDown (r - 2));

    buffer.write (writeIndex, std::isfinite (input) ? input : 0.0f);
    if (++writeIndex == size)
        writeIndex = 0;

    const float c1 = (x1 - xm1) * 0.5f;
    const float w = x0 - x1;
    const float a = c1 + w;
    const float c3 = w + a + (x2 - x0) * 0.5f;
    return ((c3 * t - (a + c3)) * t + c1) * t + x0;
}

} // namespace zarvo
