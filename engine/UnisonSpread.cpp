#include "engine/UnisonSpread.h"

#include <algorithm>

namespace zarvo
{

namespace
{
struct SpreadRow
{
    float detune[UnisonSpread::maxVoices];
    float pan[UnisonSpread::maxVoices];
};

// One row per voice count: how far each voice is detuned and where it sits in the stereo
// field, so that voices of similar pitch never share a side.
constexpr SpreadRow spreadRows[UnisonSpread::maxVoices] = {
    { { 0 }, { 0 } },
    { { 0.475f, -0.475f }, { 1, -1 } },
    { { 0.765f, 0.035f, -0.355f }, { 0, 1, -1 } },
    { { 0.915f, 0.255f, 0, -0.545f }, { 0.5f, 1, -0.5f, -1 } },
    { { 1.06f, 0.62f, 0.255f, -0.475f, -0.695f }, { 0, 0.5f, 1, -0.5f, -1 } },
    { { 1.28f, 0.62f, 0.325f, -0.18f, -0.325f, -0.765f }, { 0.33f, 0.66f, 1, -0.33f, -0.66f, -1 } },
    { { 1.35f, 0.91f, 0.545f, -0.035f, -0.255f, -0.62f, -0.84f }, { 0, 0.33f, 0.66f, 1, -0.33f, -0.66f, -1 } },
    { { 1.4f, 1.06f, 0.475f, 0.105f, -0.105f, -0.545f, -0.765f, -0.91f }, { 0.25f, 0.5f, 0.75f, 1, -0.25f, -0.5f, -0.75f, -1 } },
};
} // namespace

void UnisonSpread::update() noexcept
{
    const SpreadRow& row = spreadRows[std::clamp (count, 1, maxVoices) - 1];
    for (int j = 0; j < maxVoices; ++j)
    {
        detuneOffset[(size_t) j] = row.detune[j] * detuneAmount;
        pan[(size_t) j] = spread * 0.5f * row.pan[j] + 0.5f;
    }
}

} // namespace zarvo
