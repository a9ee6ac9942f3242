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

void LineBuffer::zeroFirst (int count) noexcept
{
    std::fill_n (samples.get(), std::clamp (count, 0, size), 0.0f);
}

} // namespace zarvo
