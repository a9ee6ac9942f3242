/*
 * Applies the lo-fi effect: each sample pair goes through the crusher, then the tone stage, and is
 * blended with the dry input through a mix ramp set once per call. While isQuiet holds, the rack
 * can call skipQuiet instead of process to keep the crusher's hold counter moving.
 */
#include "effects/CLoFi.h"

#include "dsp/SettledState.h"
#include "effects/FiniteSamples.h"

namespace zarvo
{

void CLoFi::setSampleRate (float rate)
{
    IEffect::setSampleRate (rate);
    crusher.setSampleRate (rate);
    toneStage.setSampleRate (rate);
}

void CLoFi::reset() noexcept
{
    crusher.reset();
    toneStage.reset();
}

void CLoFi::process (float* left, float* right, int numSamples) noexcept
{
    // Off, or an empty or negative count, leaves the buffers untouched.
    if (! on || numSamples <= 0)
        return;

    const float bitAmount = clampUnit (bitDepthAmount);
    const float holdAmount = clampUnit (sampleRateAmount);

    // The tone and mix ramps are aimed once per call, spanning exactly this call's samples.
    toneStage.setTone (tone, numSamples);
    mixRamp.setTarget (clampUnit (mix), numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        float l = left[i], r = right[i];
        crusher.process (&l, &r, bitAmount, holdAmount);
        toneStage.process (&l, &r);

        const float m = mixRamp.next();
        // left[i] still holds the dry input here; only the copies l and r were processed.
        left[i] = (1.0f - m) * left[i] + m * l;
        right[i] = (1.0f - m) * right[i] + m * r;
    }

    // A tail 300 dB down is over: without this the filters may circle for ever just above
    // the denormal range and the effect never becomes quiet.
    toneStage.flushBelow (kSettledState);
}

bool CLoFi::isQuiet (int numSamples) const noexcept
{
    return ! on
           || (mixRamp.standsStillFor (clampUnit (mix), numSamples) && crusher.isSilent()
               && toneStage.isQuiet (tone, numSamples));
}

void CLoFi::skipQuiet (int numSamples) noexcept
{
    if (on)
        crusher.skipSilence (numSamples, clampUnit (bitDepthAmount), clampUnit (sampleRateAmount));
}

} // namespace zarvo
