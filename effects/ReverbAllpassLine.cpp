#include "effects/ReverbAllpassLine.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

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

} // namespace zarvo
