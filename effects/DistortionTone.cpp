/*
 * Splits each channel's sample into four overlapping bands, computed side by side in one four-lane
 * vector, and adds them back to the dry sample with weights taken from a tone value. setSampleRate
 * turns each band's corner frequencies into one-pole smoothing factors. Both process overloads
 * share processSample; the block form reads the tone from a ramp once per sample pair and works on
 * local copies of the channel states. The state helpers walk the same three low-pass and three
 * high-pass vectors per channel to clear, test or flush them.
 */
#include "effects/DistortionTone.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/MathConstants.h"
#include "dsp/NonFinite.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// The corners of one band: its low-passes remove what lies above highHz and its high-pass steps
// remove what lies below lowHz, so neighbouring bands overlap.
struct BandEdges
{
    float highHz;   // the low-passes' corner
    float lowHz;    // the high-passes' corner
};

constexpr BandEdges edges[DistortionTone::numBands] {
    { 300.0f, 30.0f }, { 2000.0f, 300.0f }, { 7200.0f, 1000.0f }, { 14400.0f, 3600.0f }
};
} // namespace

DistortionTone::DistortionTone()
{
    setSampleRate (kDefaultSampleRate);
}

void DistortionTone::setSampleRate (float rate) noexcept
{
    for (int i = 0; i < numBands; ++i)
    {
        // A corner above the rate is limited to the rate (14400 Hz at 8000 Hz becomes 8000 Hz).
        // Each factor is 1 - exp(-2π·f/rate), about 0.0385 for 300 Hz at 48000 Hz.
        const double high = std::min ((double) edges[i].highHz, (double) rate);
        lowPassFactor[i] = (float) (1.0 - std::exp (-kTwoPi * high / rate));
        highPassFactor[i] = (float) (1.0 - std::exp (-kTwoPi * edges[i].lowHz / rate));
    }
    reset();
}

inline float DistortionTone::processSample (Channel& c, Bands lowFactor, Bands highFactor, float x,
                                            float lift, float cut) noexcept
{
    // Subtracting the zero vector broadcasts x into all four lanes, so every band starts from the
    // same input.
    Bands band = x - Bands {};

    for (auto& stage : c.lowPass)
    {
        stage += lowFactor * (band - stage);
        band = stage;
    }

    // Each step follows the band with a one-pole at lowHz and subtracts that slow part. Three
    // steps in series leave what lies above lowHz.
    for (auto& stage : c.highPass)
    {
        stage += highFactor * (band - stage);
        band -= stage;
    }

    return x + band[0] * lift + band[1] * cut + band[2] * lift + band[3] * lift;
}

void DistortionTone::process (float& left, float& right, float t) noexcept
{
    // At t = 0, lift and cut are 0 and the gain is 8, so the output is 8x. At t = 1, lift is 3,
    // cut is -1 (which removes the second band) and the gain is 4.
    const float lift = (1.0f + t) * (1.0f + t) - 1.0f;
    const float cut = (1.0f - t) * (1.0f - t) - 1.0f;
    const float outputGain = 8.0f / (1.0f + t);
    left = processSample (channels[0], lowPassFactor, highPassFactor, left, lift, cut) * outputGain;
    right = processSample (channels[1], lowPassFactor, highPassFactor, right, lift, cut) * outputGain;
}

void DistortionTone::process (float* left, float* right, int n, LinearRamp& tone) noexcept
{
    // Local copies, so the states stay in registers rather than being reloaded after every
    // store through the sample pointers.
    Channel l = channels[0], r = channels[1];
    const Bands lowFactor = lowPassFactor, highFactor = highPassFactor;

    for (int i = 0; i < n; ++i)
    {
        const float t = tone.next();
        const float lift = (1.0f + t) * (1.0f + t) - 1.0f;
        const float cut = (1.0f - t) * (1.0f - t) - 1.0f;
        const float outputGain = 8.0f / (1.0f + t);
        left[i] = processSample (l, lowFactor, highFactor, left[i], lift, cut) * outputGain;
        right[i] = processSample (r, lowFactor, highFactor, right[i], lift, cut) * outputGain;
    }

    channels[0] = l;
    channels[1] = r;
}

void DistortionTone::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

void DistortionTone::forgetNonFiniteState() noexcept
{
    for (auto& c : channels)
    {
        for (Bands* stages : { c.lowPass, c.highPass })
            for (int s = 0; s < 3; ++s)
                for (int b = 0; b < numBands; ++b)
                    if (! std::isfinite (stages[s][b]))
                        stages[s][b] = 0.0f;
    }
}

// True only when every lane of every stage is exactly zero.
bool DistortionTone::isSilent() const noexcept
{
    for (const auto& c : channels)
        for (const Bands* stages : { c.lowPass, c.highPass })
            for (int s = 0; s < 3; ++s)
                for (int b = 0; b < numBands; ++b)
                    if (stages[s][b] != 0.0f)
                        return false;
    return true;
}

void DistortionTone::flushBelow (float limit) noexcept
{
    for (auto& c : channels)
    {
        bool settled = true;
        for (const Bands* stages : { c.lowPass, c.highPass })
            for (int s = 0; s < 3; ++s)
                for (int b = 0; b < numBands; ++b)
                    settled &= std::fabs (stages[s][b]) < limit;
        // A channel is cleared only when all 24 of its lane states are below limit; each channel
        // is judged on its own.
        if (settled)
            c = {};
    }
}

} // namespace zarvo
