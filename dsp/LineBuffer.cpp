#include "dsp/LineBuffer.h"

#include <algorithm>

namespace zarvo
{

void LineBuffer::setSize (int slots)
{
    size = std::max (slots, 1);
    samples.reset (new float[(size_t) size]); // left unwritten: see the class comment
    clear (0);
}

void LineBuffer::zeroRange (int first, int end) noexcept
{
    first = std::max (first, 0);
    end = std::min (end, size);
    if (first < end)
        std::fill (samples.get() + first, samples.get() + end, 0.0f);
}

} // namespace zarvo
