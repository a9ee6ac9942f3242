/*
 * Wraps a Hermite delay ring: each call reads the delayed sample, passing the input along for
 * short delays, then stores the input.
 */
#include "dsp/CDelayLine.h"

namespace zarvo
{

CDelayLine::CDelayLine()
{
    setSize (minimumSize);
}

void CDelayLine::setSize (int samples)
{
    ring.setSize (samples);
}

void CDelayLine::clear() noexcept
{
    ring.clear();
}

float CDelayLine::process (float input, float delaySamples) noexcept
{
    const float output = ring.read (delaySamples, input);
    ring.write (input);
    return output;
}

} // namespace zarvo
