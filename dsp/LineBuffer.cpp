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

void LineBuffer::writeZeros (int first, int count) noexcept
{
    count = std::clamp (count, 0, size);
    if (count == 0)
        return;
    const int end = first + count;
    std::fill (samples.get() + first, samples.get() + std::min (end, size), 0.0f);
    if (end > size)
        std::fill (samples.get(), samples.get() + (end - size), 0.0f);

    // Each write goes to the slot after the last, so the run extends the written range as
    // its last slot would; a run that passes the clear's slot again has covered them all.
    if (whole)
        return;
    const int reach = distanceFromMark (first) + count;
    if (reach >= size)
        whole = true;
    else
        markLength = std::max (markLength, reach);
}

} // namespace zarvo
