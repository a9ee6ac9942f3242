#include "engine/filters/CDriveLadder.h"

#include "dsp/MathConstants.h"
#include "engine/filters/FilterShapers.h"

namespace zarvo
{

using filterShapers::padeSaturate;

void CDriveLadder::setup (float f, float rateFactor, float newResonance, FilterOutput newOutput) noexcept
{
    output = newOutput;
    resonance = newResonance;

    // Polynomial tuning corrections, and g = 1 - e^z by its series.
    const float a = f * rateFactor;
    const float a2 = a * a;
    c1 = 1.8409f * a - 3.9364f * a2 + 0.9968f;
    const float c2 = 1.873f * a2 * a + 0.4955f * a2 - 0.649f * a + 0.9988f;
    const float z = -kPiF * a * c2;
    const float z2 = z * z;
    g = 1.0f - (1.0f + z + z2 * 0.5f + z2 * z * (1.0f / 6.0f) + z2 * z2 * (1.0f / 24.0f)
                + z2 * z2 * z * (1.0f / 120.0f));
}

float CDriveLadder::processStages (float x, Stages& s, float k) const noexcept
{
    const float e = padeSaturate (x - k * s.feedback * c1);

    s.y[0] += g * (e - s.m[0]);
    s.m[0] = padeSaturate (s.y[0]);
    s.y[1] += g * (s.m[0] - s.m[1]);
    s.m[1] = padeSaturate (s.y[1]);
    s.y[2] += g * (s.m[1] - s.m[2]);
    s.m[2] = padeSaturate (s.y[2]);
    s.y[3] += g * (s.m[2] - s.m[3]);
    s.feedback = (s.y[3] + s.previousY4) * 0.5f;
    s.previousY4 = s.y[3];
    s.m[3] = padeSaturate (s.y[3]);

    if (s.feedback > 0.0f)
        s.feedback *= output == FilterOutput::highPass ? 0.97f : 0.99f;

    switch (output)
    {
        case FilterOutput::lowPass:
            return s.y[1];
        case FilterOutput::highPass:
            return (e - 4.0f * s.m[0] + 6.0f * s.m[1] - 4.0f * s.m[2] + s.m[3]) * 0.75f;
        case FilterOutput::bandPass:
        default:
            return (s.m[1] - 2.0f * s.m[2] + s.m[3]) * 2.0f;
    }
}

void CDriveLadder::process (float& left, float& right, int passes) noexcept
{
    float k;
    if (output != FilterOutput::lowPass)
        k = 4.1f * resonance;
    else
        k = passes >= 2 ? resonance * 3.6f : (resonance + 0.15f) * 3.6f;

    left = processStages (left, stages[0][0], k);
    right = processStages (right, stages[0][1], k);
    if (passes >= 2)
    {
        left = processStages (left, stages[1][0], k);
        right = processStages (right, stages[1][1], k);
    }
}

void CDriveLadder::reset() noexcept
{
    for (auto& pass : stages)
        for (auto& channel : pass)
            channel = {};
}

} // namespace zarvo
