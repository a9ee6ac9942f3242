#include "effects/CGlitchGate.h"
#include "dsp/DefaultSampleRate.h"

#include "dsp/RepeatedSum.h"
#include "dsp/SyncDivisions.h"

#include <cmath>
#include <initializer_list>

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
    if (isUsableSampleRate (rate))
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

namespace
{
// The weight of the last gain in the next: from the smoothing ramp's value.
inline float smoothingWeight (float e) noexcept { return 0.5f * e * e + 1.0f - e; }

inline float gateTarget (float value, double phase) noexcept { return value > 0.0f && phase <= value ? 1.0f : 0.0f; }

inline float followTarget (float gain, float target, float w) noexcept { return (1.0f - w) * target + w * gain; }
} // namespace

void CGlitchGate::skip (int numSamples) noexcept
{
    while (numSamples > 0)
    {
        // Gains that sit on their targets under a settled ramp stay there until a target
        // changes: when the phase passes a gate value, or the step ends. The phase runs on to
        // that sample at once; the samples around it go one by one.
        const float w = smoothingWeight (smoothingRamp.value);
        const float valueLeft = gateValuesLeft[step], valueRight = gateValuesRight[step];
        const float targetLeft = gateTarget (valueLeft, phase), targetRight = gateTarget (valueRight, phase);
        if (smoothingRamp.isSettled() && followTarget (gateLeft, targetLeft, w) == gateLeft
            && followTarget (gateRight, targetRight, w) == gateRight)
        {
            double bound = 1.0;
            for (const float value : { valueLeft, valueRight })
                if (gateTarget (value, phase) > 0.0f && value < bound)
                    bound = value;
            // The samples whose phase stays within the bound keep their targets; the sample
            // whose step passes it (if any comes) goes as the loop takes it.
            numSamples -= addWhileBelow (phase, phaseIncrement, numSamples, bound, true);
            if (numSamples == 0)
                return;
        }
        advance();
        --numSamples;
    }
}

void CGlitchGate::advance() noexcept
{
    const float w = smoothingWeight (smoothingRamp.next());

    const double p = phase;
    gateLeft = followTarget (gateLeft, gateTarget (gateValuesLeft[step], p), w);
    gateRight = followTarget (gateRight, gateTarget (gateValuesRight[step], p), w);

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
