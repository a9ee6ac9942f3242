#include "effects/SpringReverb.h"

#include "core/DenormalGuard.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/ExactSilence.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

SpringReverb::SpringReverb()
{
    SpringReverb::setSampleRate (kDefaultSampleRate);
}

void SpringReverb::setSampleRate (float rate)
{
    if (! (std::isfinite (rate) && rate > 0.0f))
        rate = kDefaultSampleRate;

    IEffect::setSampleRate (rate);
    preDelayLines.setSampleRate (rate);
    reverb.setSampleRate ((double) rate);
    dcBlocker.setSampleRate (rate);

    // Through the pre-delay, then the framework reverb's longest comb and its four
    // all-passes (together under 75 ms at any rate).
    tail.setMemory (preDelayLines.getMemory() + (int) std::ceil (0.1f * rate));
    tail.restart();
}

juce::Reverb::Parameters SpringReverb::frameworkParameters() const noexcept
{
    const float s = clampUnit (size);
    juce::Reverb::Parameters parameters;
    parameters.roomSize = s * s;
    parameters.damping = 1.0f - clampUnit (treble);
    parameters.wetLevel = 0.5f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    return parameters;
}

bool SpringReverb::isQuiet (int numSamples) const noexcept
{
    // The framework reverb glides to new settings only while it runs: it must already hold
    // the ones it would be given.
    const auto wanted = frameworkParameters();
    const auto& held = reverb.getParameters();
    return ! on
           || (tail.isOver() && mixRamp.standsStillFor (clampUnit (mix), numSamples)
               && preDelayLines.restsAt (limitedPreDelayMs(), numSamples) && held.roomSize == wanted.roomSize
               && held.damping == wanted.damping);
}

void SpringReverb::skipQuiet (int) noexcept
{
    if (on && tail.takeClear())
        clearState();
}

void SpringReverb::reset() noexcept
{
    clearState();
    tail.restart();
}

void SpringReverb::clearState() noexcept
{
    preDelayLines.clear();
    reverb.reset();
    dcBlocker.reset();
}

void SpringReverb::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    const DenormalGuard noDenormals;
    // A change starts a glide in the framework reverb that must end before it may sleep.
    const auto wanted = frameworkParameters();
    if (wanted.roomSize != reverb.getParameters().roomSize || wanted.damping != reverb.getParameters().damping)
        tail.restart();
    reverb.setParameters (wanted);
    const bool inputSilent = isExactSilence (left, right, numSamples);
    float wetPeak = 0.0f;

    mixRamp.setTarget (clampUnit (mix), numSamples);
    preDelayLines.setTarget (limitedPreDelayMs(), numSamples);

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = std::min (chunkLength, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        for (int i = 0; i < n; ++i)
        {
            float pl, pr;
            preDelayLines.process (l[i], r[i], pl, pr);
            wetLeft[i] = finiteOrZero (pl);
            wetRight[i] = finiteOrZero (pr);
        }

        // One call over the chunk gives the same samples as one call per pair.
        reverb.processStereo (wetLeft, wetRight, n);

        for (int i = 0; i < n; ++i)
        {
            float yl, yr;
            dcBlocker.process (wetLeft[i], wetRight[i], yl, yr);

            const float m = mixRamp.next();
            l[i] = m * yl + (1.0f - m) * l[i];
            r[i] = m * yr + (1.0f - m) * r[i];
            wetPeak = std::max ({ wetPeak, std::fabs (wetLeft[i]), std::fabs (wetRight[i]), std::fabs (yl), std::fabs (yr) });
        }
    }

    dcBlocker.forgetNonFiniteState();
    tail.processed (inputSilent, wetPeak, numSamples);
}

} // namespace zarvo
