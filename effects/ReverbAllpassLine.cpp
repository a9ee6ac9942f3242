#include "effects/ReverbAllpassLine.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float kAllpassGain = 0.7f;
}

void ReverbAllpassLine::setSize (int samples)
{
    size = std::max (samples, 4);
    buffer.assign ((size_t) size, 0.0f);
    writeIndex = 0;
    shelf.reset();
}

void ReverbAllpassLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    shelf.reset();
}

float ReverbAllpassLine::process (float x, float delaySamples, const ToneShelfCoefficients& coefficients) noexcept
{
    const float maxDelay = (float) (size - 1);
    const float d = delaySamples > 0.0f ? std::min (delaySamples, maxDelay) : 0.0f;
    const int whole = std::min ((int) d, size - 1);
    const float t = d - (float) whole;

    const auto wrapDown = [this] (int i) noexcept { return i < 0 ? i + size : i; };
    const int r = wrapDown (writeIndex - whole);
    const float* b = buffer.data();
    const float x0 = whole == 0 ? x : b[r];
    const float xm1 = whole <= 1 ? x : b[r + 1 == size ? 0 : r + 1];
    const float x1 = b[wrapDown (r - 1)];
    const float x2 = b[wrapDown (r - 2)];

    const float c1 = (x1 - xm1) * 0.5f;
    const float v = x0 - x1;
    const float a = c1 + v;
    const float c3 = v + a + (x2 - x0) * 0.5f;
    const float read = shelf.process (((c3 * t - (a + c3)) * t + c1) * t + x0, coefficients);

    const float y = read - kAllpassGain * x;
    const float written = x + kAllpassGain * y;
    buffer[(size_t) writeIndex] = std::isfinite (written) ? written : 0.0f;
    if (++writeIndex == size)
        writeIndex = 0;

    return std::isfinite (y) ? y : 0.0f;
}

} // namespace zarvo
