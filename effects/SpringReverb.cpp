#include "effects/SpringReverb.h"

#include "core/DenormalGuard.h"
#include "dsp/DefaultSampleRate.h"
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
}

void SpringReverb::reset() noexcept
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

    const float s = clampUnit (size);
    juce::Reverb::Parameters parameters;
    parameters.roomSize = s * s;
    parameters.damping = 1.0f - clampUnit (treble);
    parameters.wetLevel = 0.5f;
    parameters.dryLevel = 0.0f;
    parameters.width = 1.0f;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);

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
        }
    }

    dcBlocker.forgetNonFiniteState();
}

} // namespace zarvo
