#include "dsp/LineBuffer.h"

#include <algorithm>

namespace zarvo
{

void LineBuffer::setSize (int slots)
{
    size = std::max (slots, 1);
    samples.assign ((size_t) size, 0.0f);
    markStart = markLength = 0;
    whole = true;
}

} // namespace zarvo
