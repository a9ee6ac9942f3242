#include "dsp/TriangleLfo.h"

#include "dsp/LookupTables.h"

#include <cmath>

namespace zarvo
{

void TriangleLfo::setRate (float sampleRate, float hertz) noexcept
{
    const float inc = hertz / sampleRate;
    increment = std::isfinite (inc) ? inc : 0.0f;
}

void TriangleLfo::setPhase (float newPhase) noexcept
{
    phase = std::isfinite (newPhase) ? newPhase - std::floor (newPhase) : 0.0f;
}

float TriangleLfo::next() noexcept
{
    // The table's period is 4096 entries but one cycle reads 4095 of them.
    const float v = kTriangleTable (phase);

    // Wrapped both ways, so a negative rate cannot walk the phase out of the table.
    phase += increment;
    phase -= std::floor (phase);
    return v;
}

} // namespace zarvo
