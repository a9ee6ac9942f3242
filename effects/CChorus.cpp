/*
 * Runs the chorus in place: each channel feeds a swept first delay voice into a second voice in
 * series, and the two voices' outputs are summed as the wet signal. The constructor and
 * setSampleRate size the lines and the tail tracker. rampsRest and clearTail serve the base
 * class's silence handling.
 */
#include "effects/CChorus.h"

#include "dsp/ExactSilence.h"
#include "effects/FiniteSamples.h"
#include "effects/ModulatedEffectRates.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

CChorus::CChorus()
{
    sampleRate = kDefaultSampleRate;
    // Sized here so process works at the default rate before setSampleRate is ever called.
    allocateLines();
}

void CChorus::allocateLines()
{
    // A sample leaves the first voice within 10 ms and the second within 8 ms more (and
    // the interpolation's neighbours a few samples after).
    tail.setMemory ((int) std::ceil (0.018f * sampleRate) + 8);
    tail.restart();
    // Each line holds one second, 44100 samples at 44.1 kHz, far beyond the longest sweep.
    const int samples = (int) sampleRate;
    for (int c = 0; c < 2; ++c)
    {
        firstStage[c].setSize (samples);
        secondStage[c].setSize (samples);
    }
}

void CChorus::setSampleRate (float rate)
{
    // A rejected rate keeps the current lines and what they hold.
    if (! isUsableLineRate (rate))
        return;
    IEffect::setSampleRate (rate);
    allocateLines();
}

void CChorus::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        firstStage[c].clear();
        secondStage[c].clear();
    }
    lfo.restart();
    tail.restart();
}

bool CChorus::rampsRest (int numSamples) const noexcept
{
    // These targets must match the ones process sets, or rest could be reported for ramps that are
    // still moving.
    return mixRamp.standsStillFor (0.5f * clampUnit (mix), numSamples)
           && depthRamp.standsStillFor (0.01f + 0.99f * clampUnit (depth), numSamples)
           && offsetRamp.standsStillFor (CEffectLfo::stereoOffset (clampUnit (width)), numSamples);
}

void CChorus::clearTail() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        firstStage[c].clear();
        secondStage[c].clear();
    }
}

void CChorus::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    // Checked before the loop overwrites the buffers, since the tail tracker needs to know whether
    // the input itself was silent.
    const bool inputSilent = isExactSilence (left, right, numSamples);
    float wetPeak = 0.0f;
    lfo.beginCall (sync, speedIndex, speedMs, tempo, sampleRate);
    mixRamp.setTarget (0.5f * clampUnit (mix), numSamples);
    // Depth 0 still leaves a = 0.01, so the voices keep a small sweep.
    depthRamp.setTarget (0.01f + 0.99f * clampUnit (depth), numSamples);
    offsetRamp.setTarget (CEffectLfo::stereoOffset (clampUnit (width)), numSamples);

    const float samplesPerMs = sampleRate * 0.001f;
    const float secondBase = 4.0f * samplesPerMs;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixRamp.next();
        const float a = depthRamp.next();
        const float o = offsetRamp.next();

        const float phase = lfo.advance();
        const float ll = CEffectLfo::valueAt (phase);
        const float lr = CEffectLfo::valueAt (CEffectLfo::wrap (phase + o));

        const float xl = left[i], xr = right[i];
        // The second voice below takes this voice's output, not the input, so their delays add up.
        const float y1 = firstStage[0].process (xl, samplesPerMs * (1.0f + 9.0f * a * ll));
        const float y2 = firstStage[1].process (xr, samplesPerMs * (1.0f + 9.0f * a * lr));
        const float z1 = secondStage[0].process (y1, secondBase * (1.0f + a * ll));
        const float z2 = secondStage[1].process (y2, secondBase * (1.0f + a * lr));

        left[i] = (1.0f - m) * xl + m * (y1 + z1);
        right[i] = (1.0f - m) * xr + m * (y2 + z2);
        // The wet peak, not the output's, goes to the tail tracker.
        wetPeak = std::max ({ wetPeak, std::fabs (y1 + z1), std::fabs (y2 + z2) });
    }
    tail.processed (inputSilent, wetPeak, numSamples);
}

} // namespace zarvo
