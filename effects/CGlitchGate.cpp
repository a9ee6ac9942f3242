#include "effects/CGlitchGate.h"

#include "dsp/SyncDivisions.h"

#include <cmath>

namespace zarvo
{

double syncedStepSamples (int syncIndex, float bpm, float sampleRate) noexcept
{
    constexpr int lastIndex = (int) kSyncDivisionLengths.size() - 1;
    const double seconds = syncIndex > lastIndex
                               ? 1.0
                               : syncDivisionSeconds (syncIndex < 0 ? 0 : syncIndex, (double) bpm);
    return seconds * (double) sampleRate;
}

double stepIncrementFor (double stepSamples) noexcept
{
    if (! (stepSamples > 0.0) || ! std::isfinite (stepSamples))
        return 0.0;

    // From 2 on every sample ends a step whatever the increment, and 1 / a denormal would
    // be infinite.
    return stepSamples > 0.5 ? 1.0 / stepSamples : 2.0;
}

void CGlitchGate::setSampleRate (float rate) noexcept
{
    if (rate > 0.0f && std::isfinite (rate))
        sampleRate = rate;
}

double CGlitchGate::stepIncrement() const noexcept
{
    return stepIncrementFor (syncedStepSamples (syncIndex, tempo, sampleRate));
}

void CGlitchGate::prepareBlock (int numSamples) noexcept
{
    phaseIncrement = stepIncrement();

    const float open = 1.0f - smoothingSetting;
    const float target = sampleRate > 0.0f ? (open * open * open * 1200.0f + 50.0f) / sampleRate : 0.0f;
    smoothingRamp.setTarget (std::isfinite (target) ? target : 0.0f, numSamples > 0 ? numSamples : 1);
}

void CGlitchGate::process (float* left, float* right) noexcept
{
    const float e = smoothingRamp.next();
    const float w = 0.5f * e * e + 1.0f - e;

    const double p = phase;
    const float valueLeft = gateValuesLeft[step];
    const float valueRight = gateValuesRight[step];
    const float targetLeft = valueLeft > 0.0f && p <= valueLeft ? 1.0f : 0.0f;
    const float targetRight = valueRight > 0.0f && p <= valueRight ? 1.0f : 0.0f;

    gateLeft = (1.0f - w) * targetLeft + w * gateLeft;
    gateRight = (1.0f - w) * targetRight + w * gateRight;
    *left *= gateLeft;
    *right *= gateRight;

    phase = p + phaseIncrement;
    if (phase > 1.0)
    {
        const int steps = numSteps < 1 ? 1 : (numSteps > maxSteps ? maxSteps : numSteps);
        step = (step + 1) % steps;
        phase -= std::trunc (phase);
    }
}

void CGlitchGate::reset() noexcept
{
    step = 0;
    phase = 0.0;
    gateLeft = 0.0f;
    gateRight = 0.0f;
}

} // namespace zarvo
