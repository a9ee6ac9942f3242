/*
 * Filters one sample of one channel through two identical state-variable sections in series, both
 * using g and k. Each section is fed the sum of its current and previous input times 0.25, and the
 * output selector takes the same tap from both sections.
 */
#include "dsp/CSvfStage.h"

#include "dsp/SettledState.h"

#include <cmath>

namespace zarvo
{

namespace
{
// One section: returns the chosen output, updates its two states.
inline float runSection (float x, float in, float& a, float& b, float g, float k, int output) noexcept
{
    const float v = (in - (k * a + b)) * g + a;
    const float bNext = g * v + b;
    const float low = b + bNext;
    a = v;
    b = bNext;

    switch (output)
    {
        case 0:  return low;
        case 1:  return 2.0f * v;
        case 2:  return x - (low + k * v);
        default: return x;
    }
}
} // namespace

float CSvfStage::tick (float x, int channel, int output) noexcept
{
    // Any channel index other than 1, negative ones included, uses the left channel's state.
    Channel& c = channels[channel == 1 ? 1 : 0];

    const float in1 = (x + c.x1) * 0.25f;
    c.x1 = x;
    const float o = runSection (x, in1, c.s1, c.s2, g, k, output);

    const float in2 = (o + c.o1) * 0.25f;
    c.o1 = o;
    return runSection (o, in2, c.t1, c.t2, g, k, output);
}

void CSvfStage::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

bool CSvfStage::isSilent() const noexcept
{
    const auto silent = [] (const Channel& c) noexcept { return allZero (c.x1, c.s1, c.s2, c.o1, c.t1, c.t2); };
    return silent (channels[0]) && silent (channels[1]);
}

void CSvfStage::flushBelow (float limit) noexcept
{
    const auto below = [limit] (const Channel& c) noexcept {
        return std::fabs (c.x1) < limit && std::fabs (c.s1) < limit && std::fabs (c.s2) < limit && std::fabs (c.o1) < limit
               && std::fabs (c.t1) < limit && std::fabs (c.t2) < limit;
    };
    // Both channels must be below the limit, so a decaying tail on one side is not cut short by
    // silence on the other.
    if (below (channels[0]) && below (channels[1]))
        reset();
}

} // namespace zarvo
