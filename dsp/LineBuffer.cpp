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

} // namespace zarvo
