#include "effects/WaveShapers.h"

#include "dsp/LookupTables.h"

#include <cmath>

namespace zarvo
{

namespace
{
/** Both curves are odd: the table holds the positive side, read at |x| within one cycle.
    The table's own read limits the position to 0..1 and reads NaN (what an infinite x
    leaves after the reduction) as entry 0, so no x reads outside it. */
template <typename Table>
float readOddCycle (const Table& table, float x) noexcept
{
    if (std::abs (x) > 1.0f)
        x -= std::floor (x);

    const float value = table (std::abs (x));
    return x < 0.0f ? -value : value;
}
} // namespace

float fastSin (float x) noexcept
{
    return readOddCycle (kSineTable, x);
}

float fastTriangle (float x) noexcept
{
    return readOddCycle (kTriangleTable, x);
}

} // namespace zarvo
