#include "effects/SpringReverb.h"

#include "core/DenormalGuard.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/MathConstants.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float kDcCornerHertz = 25.0f;
} // namespace

SpringReverb::SpringReverb()
{
    SpringReverb::setSampleRate (kDefaultSampleRate);
}

void SpringReverb::setSampleRate (float rate)
{
    if (! (std::isfinite (rate) && rate > 0.0f))
        rate = kDefaultSampleRate;

    IEffect::setSampleRate (rate);
    const int oneSecond = (int) std::ceil (rate) + 1;
    preDelayLeft.setSize (oneSecond);
    preDelayRight.setSize (oneSecond);
    reverb.setSampleRate ((double) rate);
    dcPole = 1.0f - kTwoPiF * kDcCornerHertz / rate;
}

void SpringReverb::reset() noexcept
{
    preDelayLeft.clear();
    preDelayRight.clear();
    reverb.reset();
    dcInputLeft = dcOutputLeft = dcInputRight = dcOutputRight = 0.0f;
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
    preDelayRamp.setTarget (limitedPreDelayMs(), numSamples);

    const float rate = sampleRate;
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int n = std::min (chunkLength, numSamples - start);
        float* l = left + start;
        float* r = right + start;

        for (int i = 0; i < n; ++i)
        {
            const float p = std::clamp (preDelayRamp.next() * rate / 1000.0f, 0.0f, rate);
            wetLeft[i] = finiteOrZero (preDelayLeft.process (l[i], p));
            wetRight[i] = finiteOrZero (preDelayRight.process (r[i], p));
        }

        // One call over the chunk gives the same samples as one call per pair.
        reverb.processStereo (wetLeft, wetRight, n);

        for (int i = 0; i < n; ++i)
        {
            const float yl = dcPole * dcOutputLeft + wetLeft[i] - dcInputLeft;
            const float yr = dcPole * dcOutputRight + wetRight[i] - dcInputRight;
            dcInputLeft = wetLeft[i];
            dcOutputLeft = yl;
            dcInputRight = wetRight[i];
            dcOutputRight = yr;

            const float m = mixRamp.next();
            l[i] = m * yl + (1.0f - m) * l[i];
            r[i] = m * yr + (1.0f - m) * r[i];
        }
    }

    if (! bothFinite (dcInputLeft, dcOutputLeft) || ! bothFinite (dcInputRight, dcOutputRight))
        dcInputLeft = dcOutputLeft = dcInputRight = dcOutputRight = 0.0f;
}

} // namespace zarvo
