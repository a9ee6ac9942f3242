#include "effects/CFlanger.h"

#include "dsp/ExactSilence.h"
#include "dsp/LookupTables.h"
#include "effects/FiniteSamples.h"
#include "effects/ModulatedEffectRates.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

CFlanger::CFlanger()
{
    sampleRate = kDefaultSampleRate;
    prepareForRate();
}

void CFlanger::prepareForRate()
{
    for (auto& line : lines)
        line.setSize ((int) sampleRate);
    // The longest delay is 26 ms; what circulates shows in the wet signal on every pass.
    tail.setMemory ((int) std::ceil (0.026f * sampleRate) + 8);
    tail.restart();

    // The shelf's design depends on the rate alone, so it is made here once rather than in
    // every call.
    wetShelf.setup (kBiquadHighShelf, 0, 6000.0f, 1.5f, -24.0f, sampleRate);
}

void CFlanger::setSampleRate (float rate)
{
    if (! isUsableLineRate (rate))
        return;
    IEffect::setSampleRate (rate);
    prepareForRate();
}

void CFlanger::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    feedbackSum[0] = feedbackSum[1] = 0.0f;
    wetShelf.reset();
    lfo.restart();
    tail.restart();
}

bool CFlanger::rampsRest (int numSamples) const noexcept
{
    return mixRamp.standsStillFor (clampUnit (mix), numSamples)
           && feedbackRamp.standsStillFor (2.0f * clampUnit (feedback, 0.5f) - 1.0f, numSamples)
           && depthRamp.standsStillFor (clampUnit (depth), numSamples)
           && offsetRamp.standsStillFor (CEffectLfo::stereoOffset (clampUnit (width)), numSamples);
}

void CFlanger::skippedSilence (int numSamples) noexcept
{
    for (auto& line : lines)
        line.skipSilence (numSamples);
}

void CFlanger::clearTail() noexcept
{
    for (auto& line : lines)
        line.clear();
    feedbackSum[0] = feedbackSum[1] = 0.0f;
    wetShelf.reset();
}

void CFlanger::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    const bool inputSilent = isExactSilence (left, right, numSamples);
    float wetPeak = 0.0f;
    lfo.beginCall (sync, speedIndex, speedMs, tempo, sampleRate);
    mixRamp.setTarget (clampUnit (mix), numSamples);
    feedbackRamp.setTarget (2.0f * clampUnit (feedback, 0.5f) - 1.0f, numSamples);
    depthRamp.setTarget (clampUnit (depth), numSamples);
    offsetRamp.setTarget (CEffectLfo::stereoOffset (clampUnit (width)), numSamples);

    const float samplesPerMs = sampleRate * 0.001f;
    const float d = clampUnit (delay);
    const float baseDelay = (1.0f + 25.0f * d) * samplesPerMs;
    // Below 1.5 samples the all-pass line would return its oldest sample: at rates under
    // about 37.5 kHz the floor of the shortest delay setting is raised to that.
    const float floorDelay = std::max ((0.04f + 0.3f * d) * samplesPerMs, minimumDelaySamples);
    const float sweepRange = baseDelay - floorDelay;
    const float phaseOffset = clampUnit (lfoPhase);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixRamp.next();
        const float f = feedbackRamp.next();
        const float depthNow = depthRamp.next();
        const float o = offsetRamp.next();

        const float pl = CEffectLfo::wrap (lfo.advance() + phaseOffset);
        const float pr = CEffectLfo::wrap (pl + o);
        const float sweepLeft = depthNow * kLogCurve (CEffectLfo::valueAt (pl));
        const float sweepRight = depthNow * kLogCurve (CEffectLfo::valueAt (pr));

        const float xl = left[i], xr = right[i];
        float yl = lines[0].process (feedbackSum[0], baseDelay - sweepRange * sweepLeft);
        float yr = lines[1].process (feedbackSum[1], baseDelay - sweepRange * sweepRight);

        // Fed to the lines with the next sample.
        feedbackSum[0] = maximumFeedback * f * yl + xl;
        feedbackSum[1] = maximumFeedback * f * yr + xr;

        wetPeak = std::max ({ wetPeak, std::fabs (yl), std::fabs (yr) });
        wetShelf.process (yl, yr);
        if (! bothFinite (yl, yr))
        {
            wetShelf.reset();
            yl = yr = 0.0f;
        }

        left[i] = (1.0f - m) * xl + m * yl;
        right[i] = (1.0f - m) * xr + m * yr;
        wetPeak = std::max ({ wetPeak, std::fabs (yl), std::fabs (yr) });
    }
    tail.processed (inputSilent, wetPeak, numSamples);

    // A bad input sample reaches no later call.
    feedbackSum[0] = finiteOrZero (feedbackSum[0]);
    feedbackSum[1] = finiteOrZero (feedbackSum[1]);
}

} // namespace zarvo
