/*
 * Runs a four-stage low-pass on each channel, with a soft clip between the second and third stages
 * and the fourth stage fed back to the input, scaled by resonance. setup only sets three
 * coefficients.
 */
#include "engine/filters/CCrispLowpass.h"

#include "engine/filters/FilterShapers.h"

namespace zarvo
{

void CCrispLowpass::setup (float f, float resonance) noexcept
{
    c = 2.0f * f;
    feedbackAmount = 0.85f * resonance;
    clipLevel = 3.6f + 0.01f + 0.6f * resonance;
}

float CCrispLowpass::processChannel (float x, Channel& ch) const noexcept
{
    const auto onePole = [this, &ch] (int i, float in)
    {
        // y = c(in + 0.3 prev) + (1 - c) y. For example, f = 0.1 gives c = 0.2, so each stage
        // keeps 0.8 of its last output.
        ch.stageOutput[i] = c * (in + 0.3f * ch.previousInput[i]) - (c - 1.0f) * ch.stageOutput[i];
        ch.previousInput[i] = in;
        return ch.stageOutput[i];
    };

    const float d = x - feedbackAmount * ch.feedback;
    const float o2 = onePole (1, onePole (0, d));
    const float clipped = (clipLevel + 1.0f) / clipLevel * filterShapers::softClip (clipLevel * o2);
    const float o4 = onePole (3, onePole (2, clipped));
    ch.feedback = o4;
    return o4 * 0.1f;
}

void CCrispLowpass::process (float& left, float& right) noexcept
{
    left = processChannel (left, channels[0]);
    right = processChannel (right, channels[1]);
}

void CCrispLowpass::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

} // namespace zarvo
