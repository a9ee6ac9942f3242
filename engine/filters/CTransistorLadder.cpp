#include "engine/filters/CTransistorLadder.h"

#include "dsp/MathConstants.h"
#include "engine/filters/FilterShapers.h"

#include <algorithm>

namespace zarvo
{

using namespace filterShapers;

void CTransistorLadder::setup (float note, float f, float resonance, FilterOutput newOutput) noexcept
{
    output = newOutput;
    const float w = tanApprox (kPiF * f);
    G = w / (1.0f + w);
    const float highCutoffEase = std::clamp ((note - 110.0f) / 25.0f, 0.0f, 1.0f);
    k = 1.13f * resonance * (1.0f - 0.5f * highCutoffEase);
    if (output != FilterOutput::lowPass)
        k *= 2.05f;
}

float CTransistorLadder::processChannel (float x, Channel& c) const noexcept
{
    const bool lowPass = output == FilterOutput::lowPass;

    const float averaged = (x + c.previousInput) * 0.5f;
    c.previousInput = x;

    // Where the fourth stage will land, from the current states.
    float predicted = saturate137 (0.37f * averaged);
    for (float state : c.s)
        predicted = state + G * (predicted - state);

    const float G2 = G * G;
    float u = averaged - k * predicted / (G2 * G2 * k + 1.0f);
    u = lowPass ? saturate137 (u * 0.37f) : saturate87 (u * 0.74f);

    float y[4];
    float v = u;
    for (int i = 0; i < 4; ++i)
    {
        const float d = G * (v - c.s[i]);
        y[i] = c.s[i] + d;
        c.s[i] = y[i] + d;
        v = lowPass ? saturate137 (0.37f * y[i]) : y[i];
    }

    switch (output)
    {
        case FilterOutput::lowPass:
            return y[3] * 0.33f * (1.0f + k);
        case FilterOutput::bandPass:
            return (4.0f * y[1] - 8.0f * y[2] + 4.0f * y[3]) * 0.33f;
        case FilterOutput::highPass:
        default:
            return (u - 4.0f * y[0] + 6.0f * y[1] - 4.0f * y[2] + y[3]) * 0.33f;
    }
}

void CTransistorLadder::process (float& left, float& right) noexcept
{
    left = processChannel (left, channels[0]);
    right = processChannel (right, channels[1]);
}

void CTransistorLadder::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

} // namespace zarvo
