/*
 * Resizes the ring to at least minimumSize and restarts writes at slot 0.
 */
#include "dsp/HermiteDelayRing.h"

namespace zarvo
{

void HermiteDelayRing::setSize (int samples)
{
    size = std::max (samples, minimumSize);
    buffer.setSize (size);
    writeIndex = 0;
}

} // namespace zarvo
