#include "effects/DistortionTone.h"

#include "dsp/MathConstants.h"
#include "dsp/NonFinite.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
struct BandEdges
{
    float highHz;   // the low-passes' corner
    float lowHz;    // the high-passes' corner
};

constexpr BandEdges edges[DistortionTone::numBands] {
    { 300.0f, 30.0f }, { 2000.0f, 300.0f }, { 7200.0f, 1000.0f }, { 14400.0f, 3600.0f }
};

// Keeps the one-poles' states away from denormal numbers as they decay.
constexpr float antiDenormal = 1e-29f;

inline float onePole (float& state, float x, float factor) noexcept
{
    state += factor * (x - state) + antiDenormal;
    return state;
}
} // namespace

DistortionTone::DistortionTone()
{
    setSampleRate (44100.0f);
}

void DistortionTone::setSampleRate (float rate) noexcept
{
    for (int i = 0; i < numBands; ++i)
    {
        const double high = std::min ((double) edges[i].highHz, (double) rate);
        lowPassFactor[i] = (float) (1.0 - std::exp (-kTwoPi * high / rate));
        highPassFactor[i] = (float) (1.0 - std::exp (-kTwoPi * edges[i].lowHz / rate));
    }
    reset();
}

float DistortionTone::band (Band& b, int index, float x) noexcept
{
    for (float& state : b.lowPass)
        x = onePole (state, x, lowPassFactor[index]);
    for (float& state : b.highPass)
        x -= onePole (state, x, highPassFactor[index]);
    return x;
}

void DistortionTone::process (float& left, float& right, float t) noexcept
{
    const float lift = (1.0f + t) * (1.0f + t) - 1.0f;
    const float cut = (1.0f - t) * (1.0f - t) - 1.0f;
    const float outputGain = 8.0f / (1.0f + t);

    float* channels[2] { &left, &right };
    for (int c = 0; c < 2; ++c)
    {
        const float x = *channels[c];
        Band* b = bands[c];
        const float y = x + band (b[0], 0, x) * lift + band (b[1], 1, x) * cut
                          + band (b[2], 2, x) * lift + band (b[3], 3, x) * lift;
        *channels[c] = y * outputGain;
    }
}

void DistortionTone::reset() noexcept
{
    for (auto& channel : bands)
        for (auto& b : channel)
            b = {};
}

void DistortionTone::forgetNonFiniteState() noexcept
{
    for (auto& channel : bands)
        for (auto& b : channel)
        {
            for (float& state : b.lowPass)
                zeroIfNotFinite (state);
            for (float& state : b.highPass)
                zeroIfNotFinite (state);
        }
}

} // namespace zarvo
