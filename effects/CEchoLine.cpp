#include "effects/CEchoLine.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void CEchoLine::setSize (int samples)
{
    size = std::max (samples, 4);
    buffer.setSize (size);
    writeIndex = 0;
}

void CEchoLine::clear() noexcept
{
    writeIndex = 0;
    buffer.clear (writeIndex);
}

float CEchoLine::process (float input, double delaySamples) noexcept
{
    // Written so that NaN fails the test and reads as 0.
    double d = delaySamples >= 0.0 ? delaySamples : 0.0;
    if (d >= (double) size)
        d = (double) (size - 1);
    if (d < 1.0)
        d += 1.0;

    const int ringLength = (int) std::ceil (d);
    const float t = (float) (d - std::floor (d));

    // After the ring has shrunk the write index may lie beyond it: then the oldest slot is 0.
    const int e = writeIndex + 1 < ringLength ? writeIndex + 1 : 0;
    const float x0 = e == writeIndex ? input : buffer.read (e);
    const float xm1 = buffer.read (e < ringLength - 1 ? e + 1 : 0);
    const int q = e == 0 ? ringLength : e;
    const float x1 = buffer.read (q - 1);
    const float x2 = buffer.read (q == 1 ? ringLength - 1 : q - 2);

    const float c1 = (x1 - xm1) * 0.5f;
    const float v = x0 - x1;
    const float a = c1 + v;
    const float c3 = v + a + (x2 - x0) * 0.5f;
    const float y = ((c3 * t - (a + c3)) * t + c1) * t + x0;

    buffer.write (writeIndex, std::isfinite (input) ? input : 0.0f);
    writeIndex = e;

    return std::isfinite (y) ? y : 0.0f;
}

} // namespace zarvo
