#include "effects/ReverbAllpassLine.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void ReverbAllpassLine::setSize (int samples)
{
    size = std::max (samples, 4);
    buffer.setSize (size);
    writeIndex = 0;
    shelf.reset();
}

void ReverbAllpassLine::clear() noexcept
{
    buffer.clear (writeIndex);
    shelf.reset();
}

} // namespace zarvo
