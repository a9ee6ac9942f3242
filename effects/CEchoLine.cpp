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
    forgetTracking();
}

void CEchoLine::clear() noexcept
{
    writeIndex = 0;
    buffer.clear (writeIndex);
    forgetTracking();
}

double CEchoLine::limitedDelay (double delaySamples) const noexcept
{
    // Written so that NaN fails the test and reads as 0.
    double d = delaySamples >= 0.0 ? delaySamples : 0.0;
    if (d >= (double) size)
        d = (double) (size - 1);
    if (d < 1.0)
        d += 1.0;
    return d;
}

void CEchoLine::flushNegligible() noexcept
{
    buffer.zeroRange (dirtyFrom, dirtyReach);
    forgetTracking();
}

void CEchoLine::skipSilence (int numSamples, double delaySamples) noexcept
{
    const int ringLength = (int) std::ceil (limitedDelay (delaySamples));
    for (; numSamples > 0 && ! buffer.isWritten (ringLength - 1); --numSamples)
    {
        // Slots not yet written are written as processing would write them.
        buffer.write (writeIndex, 0.0f);
        writeIndex = writeIndex + 1 < ringLength ? writeIndex + 1 : 0;
    }
    if (numSamples <= 0)
        return;
    // The ring holds zeros: only the write position moves on.
    if (writeIndex >= ringLength)
    {
        writeIndex = 0;
        --numSamples;
    }
    writeIndex = (writeIndex + numSamples % ringLength) % ringLength;
}

float CEchoLine::process (float input, double delaySamples) noexcept
{
    const double d = limitedDelay (delaySamples);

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

    const float stored = std::isfinite (input) ? input : 0.0f;
    buffer.write (writeIndex, stored);
    if (ringLength != quietRunRing)
        quietRun = 0, quietRunRing = ringLength;
    if (std::fabs (stored) >= negligible)
    {
        loudReach = std::max (loudReach, writeIndex + 1);
        cleanTop = 0;
        quietRun = 0;
    }
    else
    {
        if (writeIndex == cleanTop)
            ++cleanTop;
        // A write beyond a ring that has just shrunk covers no slot of the ring.
        if (writeIndex < ringLength)
            ++quietRun;
    }
    if (stored != 0.0f)
    {
        dirtyFrom = std::min (dirtyFrom, writeIndex);
        dirtyReach = std::max (dirtyReach, writeIndex + 1);
    }
    writeIndex = e;

    return std::isfinite (y) ? y : 0.0f;
}

} // namespace zarvo
