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

void CTransistorLadder::process (float& left, float& right) noexcept
{
    const bool lowPass = output == FilterOutput::lowPass;
    const float G2 = G * G;
    const float feedbackDivisor = G2 * G2 * k + 1.0f;
    const float input[2] = { left, right };
    float averaged[2], predicted[2], u[2];

    for (int c = 0; c < 2; ++c)
    {
        averaged[c] = (input[c] + state.previousInput[c]) * 0.5f;
        state.previousInput[c] = input[c];
        // Where the fourth stage will land, from the current states.
        predicted[c] = saturate137 (0.37f * averaged[c]);
    }
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 2; ++c)
            predicted[c] = state.s[i][c] + G * (predicted[c] - state.s[i][c]);

    for (int c = 0; c < 2; ++c)
    {
        u[c] = averaged[c] - k * predicted[c] / feedbackDivisor;
        u[c] = lowPass ? saturate137 (u[c] * 0.37f) : saturate87 (u[c] * 0.74f);
    }

    float y[4][2];
    float v[2] = { u[0], u[1] };
    for (int i = 0; i < 4; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float d = G * (v[c] - state.s[i][c]);
            y[i][c] = state.s[i][c] + d;
            state.s[i][c] = y[i][c] + d;
            v[c] = lowPass ? saturate137 (0.37f * y[i][c]) : y[i][c];
        }
    }

    float out[2];
    for (int c = 0; c < 2; ++c)
    {
        switch (output)
        {
            case FilterOutput::lowPass:
                out[c] = y[3][c] * 0.33f * (1.0f + k);
                break;
            case FilterOutput::bandPass:
                out[c] = (4.0f * y[1][c] - 8.0f * y[2][c] + 4.0f * y[3][c]) * 0.33f;
                break;
            case FilterOutput::highPass:
            default:
                out[c] = (u[c] - 4.0f * y[0][c] + 6.0f * y[1][c] - 4.0f * y[2][c] + y[3][c]) * 0.33f;
                break;
        }
    }
    left = out[0];
    right = out[1];
}

void CTransistorLadder::reset() noexcept
{
    state = {};
}

} // namespace zarvo
