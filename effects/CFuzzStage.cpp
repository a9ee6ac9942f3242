/*
 * Turns each sample pair into a gained, high-lifted and hard-clipped copy of its input, blended
 * with the raw input by `wet`. Each channel keeps four states in a Channel, and both `process`
 * overloads pass through `processChannel`. The block overload works on local copies and writes
 * them back only after the loop. `isSilent` and `flushBelow` look only at those states.
 */
#include "effects/CFuzzStage.h"

#include "dsp/NonFinite.h"
#include "dsp/SettledState.h"

#include <algorithm>

namespace zarvo
{

namespace
{
constexpr float inputSmoothing = 0.4988662f;
constexpr float dcPole = 0.99431717f;              // 40 Hz at 44.1 kHz
// Scales the blocker so that its gain at half the rate is exactly 1, since (1 + p) / (1 + p) = 1
// there.
constexpr float dcGain = (1.0f + dcPole) * 0.5f;
constexpr float presenceCoefficient = 0.20288583f; // a 10 kHz one-pole at 44.1 kHz
constexpr float presenceLift = 3.0f;
constexpr float clipLevel = 0.25f;
} // namespace

float CFuzzStage::processChannel (Channel& c, float x, float gain, float wet) noexcept
{
    // The recursive states drop a bad sample at once.
    c.smoothed += (x - c.smoothed) * inputSmoothing;
    zeroIfNotFinite (c.smoothed);

    // One-zero, one-pole DC blocker: a constant input drives the output toward 0 by the factor
    // dcPole per sample.
    float blocked = dcGain * c.smoothed - dcGain * c.blockerInput + dcPole * c.blockerOutput;
    zeroIfNotFinite (blocked);
    c.blockerInput = c.smoothed;
    c.blockerOutput = blocked;

    float y = blocked * gain;
    c.presence += (y - c.presence) * presenceCoefficient;
    zeroIfNotFinite (c.presence);
    // Adds three times what lies above the one-pole, so the highs come out four times as loud; a
    // settled constant adds nothing.
    y += presenceLift * (y - c.presence);

    // A sample of 0.4, or -0.4, comes out as 0.25, or -0.25.
    y = std::clamp (y, -clipLevel, clipLevel);
    // At wet 0 the input passes through untouched, though the states still follow it.
    return wet * y + (1.0f - wet) * x;
}

void CFuzzStage::process (float& left, float& right, float gain, float wet) noexcept
{
    left = processChannel (channels[0], left, gain, wet);
    right = processChannel (channels[1], right, gain, wet);
}

void CFuzzStage::process (float* left, float* right, int n, LinearRamp& gain, LinearRamp& wet) noexcept
{
    // Local copies keep the states in registers rather than in memory the samples may alias.
    Channel l = channels[0], r = channels[1];
    for (int i = 0; i < n; ++i)
    {
        const float g = gain.next();
        const float w = wet.next();
        left[i] = processChannel (l, left[i], g, w);
        right[i] = processChannel (r, right[i], g, w);
    }
    channels[0] = l;
    channels[1] = r;
}

void CFuzzStage::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

bool CFuzzStage::isSilent() const noexcept
{
    for (const auto& c : channels)
        if (! allZero (c.smoothed, c.blockerInput, c.blockerOutput, c.presence))
            return false;
    return true;
}

void CFuzzStage::flushBelow (float limit) noexcept
{
    for (auto& c : channels)
        flushAllBelow (limit, c.smoothed, c.blockerInput, c.blockerOutput, c.presence);
}

} // namespace zarvo
