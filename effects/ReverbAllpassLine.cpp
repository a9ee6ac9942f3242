/*
 * Resizing or clearing the line also zeroes its tone shelf's histories.
 */
#include "effects/ReverbAllpassLine.h"

namespace zarvo
{

void ReverbAllpassLine::setSize (int samples)
{
    ring.setSize (samples);
    shelf.reset();
}

void ReverbAllpassLine::clear() noexcept
{
    ring.clear();
    shelf.reset();
}

} // namespace zarvo
