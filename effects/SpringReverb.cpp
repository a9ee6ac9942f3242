#include "effects/SpringReverb.h"

#include "core/DenormalGuard.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/ExactSilence.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// The framework reverb's longest comb (at 44.1 kHz, scaled with the rate) and the feedback of
// its combs at a room size.
constexpr int longestCombAt44k = 1617 + 23;
inline float combFeedback (float roomSize) noexcept { return roomSize * 0.28f + 0.7f; }

// How far the combs' content may lie above what the output shows of it.
constexpr float residueHeadroom = 10.0f;
} // namespace

SpringReverb::SpringReverb()
{
    SpringReverb::setSampleRate (kDefaultSampleRate);
}

void SpringReverb::setSampleRate (float rate)
{
    if (! isUsableSampleRate (rate))
        rate = kDefaultSampleRate;

    IEffect::setSampleRate (rate);
    preDelayLines.setSampleRate (rate);
    reverb.setSampleRate ((double) rate);
    dcBlocker.setSampleRate (rate);

    watchFor (frameworkParameters().roomSize);
}

void SpringReverb::watchFor (float roomSize) noexcept
{
    // Through the framework reverb's longest comb and its four all-passes (together under
    // 75 ms at any rate).
    const int network = (int) std::ceil (0.1f * sampleRate);
    tail.setMemory (network);

    // At feedback g the combs' content falls by g at least once per pass of the longest comb:
    // a genuine tail below the residue's ceiling has fallen below the watch's level after
    // this many passes.
    const double g = combFeedback (roomSize);
    const double passes = std::log (residueHeadroom * residueCeiling / TailWatch::negligible) / -std::log (g);
    const double combSamples = std::ceil ((double) longestCombAt44k * sampleRate / 44100.0);
    residue.setMemory (network + (int) std::ceil (passes * combSamples));

    tail.restart();
    residue.restart();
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
           || ((tail.isOver() || residue.isOver()) && mixRamp.standsStillFor (clampUnit (mix), numSamples)
               && preDelayLines.restsAt (limitedPreDelayMs(), numSamples)
               && preDelayLines.givesSilenceAt (limitedPreDelayMs()) && held.roomSize == wanted.roomSize
               && held.damping == wanted.damping);
}

void SpringReverb::skipQuiet (int numSamples) noexcept
{
    if (! on)
        return;
    const bool tailEnded = tail.takeClear();
    const bool residueEnded = residue.takeClear();
    if (tailEnded || residueEnded)
        clearNetwork();
    // The pre-delay keeps what it holds beyond the time set: a longer time reads it later.
    preDelayLines.skipSilence (numSamples);
}

void SpringReverb::reset() noexcept
{
    preDelayLines.clear();
    clearNetwork();
    tail.restart();
    residue.restart();
}

void SpringReverb::clearNetwork() noexcept
{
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
        watchFor (wanted.roomSize);
    reverb.setParameters (wanted);
    const bool inputSilent = isExactSilence (left, right, numSamples);
    bool networkInputSilent = true;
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
            networkInputSilent = networkInputSilent && wetLeft[i] == 0.0f && wetRight[i] == 0.0f;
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
    preDelayLines.countInput (inputSilent, numSamples);
    tail.processed (networkInputSilent, wetPeak, numSamples);
    residue.processed (networkInputSilent, wetPeak, numSamples);
}

} // namespace zarvo
