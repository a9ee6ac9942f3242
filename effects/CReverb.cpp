#include "effects/CReverb.h"

#include "core/DenormalGuard.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/ExactSilence.h"
#include "dsp/LookupTables.h"
#include "dsp/RepeatedSum.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float kLineSeconds = 0.27f;
constexpr double kLfoHertz = 0.405;
constexpr float kLfoDepthSeconds = 0.000405f;
constexpr float kShelfCut = 0.29f;

inline float unit (float x) noexcept { return clampUnit (x); }

// The shelves inside the chains' lines and on the chains' outputs, for the bass and treble cuts.
ToneShelfCoefficients designChainShelf (float bassCut, float trebleCut, float inverseRate) noexcept
{
    return ToneShelfCoefficients::design (1.0f - kShelfCut * bassCut, 1.0f - kShelfCut * trebleCut, inverseRate);
}

// The shelf on the outputs, after the output lines.
ToneShelfCoefficients designOuterShelf (float bassCut, float trebleCut, float inverseRate) noexcept
{
    return ToneShelfCoefficients::design (1.0f - kShelfCut * bassCut, 1.1f - 0.5f * trebleCut, inverseRate);
}

// One sample through both chains' all-passes (0..2 the left chain, 3..5 the right), their
// lengths h - 3a, h - 2a and h - a swept in opposite directions, then the inner shelf. Kept
// in this file alone, so that the sample loop, its one caller, takes it in whole.
void runChains (std::array<ReverbAllpassLine, 6>& allpass, CStereoToneShelf& innerShelf, float& u, float& w,
                float h, float a, float depth, const std::array<float, 4>& lfo,
                const ToneShelfCoefficients& chainShelf) noexcept
{
    const float lengths[3] = { h - 3.0f * a, h - 2.0f * a, h - a };
    for (int j = 0; j < 3; ++j)
    {
        const float sweep = depth * lfo[(size_t) j];
        u = allpass[(size_t) j].process (u, lengths[j] + sweep, chainShelf);
        w = allpass[(size_t) j + 3].process (w, lengths[j] - sweep, chainShelf);
    }
    innerShelf.process (u, w, chainShelf);
}
} // namespace

CReverb::CReverb()
{
    CReverb::setSampleRate (kDefaultSampleRate);
}

void CReverb::setSampleRate (float rate)
{
    if (! isUsableSampleRate (rate))
        rate = kDefaultSampleRate;

    // Samples skipped so far ran at the old rate's sweep.
    catchUpSweep();
    IEffect::setSampleRate (rate);
    preDelayLines.setSampleRate (rate);

    const int lineSize = (int) std::ceil (kLineSeconds * rate);
    for (auto& line : allpass)
        line.setSize (lineSize);
    outputLeft.setSize (lineSize);
    outputRight.setSize (lineSize);
    dcBlocker.setSampleRate (rate);

    tail.setMemory (networkMemory (1.0f));
    tail.restart();
}

int CReverb::networkMemory (float sizeCurve) const noexcept
{
    // What circulates between the chains shows in the wet signal on every pass through a
    // chain's three all-passes and its output line, each read at most the longest line length
    // at this size (with the sweep) back; and once every slot of the lines has been written
    // since, nothing older is left that a longer size could read.
    const float longestRead = sampleRate * (0.015f + 0.135f * sizeCurve + kLfoDepthSeconds);
    const int lineSize = getLineSize();
    return std::max (lineSize, std::min (4 * ((int) std::ceil (longestRead) + 3), 4 * lineSize));
}

bool CReverb::isQuiet (int numSamples) const noexcept
{
    const float s0 = unit (size);
    return ! on
           || (tail.isOver() && mixRamp.standsStillFor (unit (mix), numSamples)
               && sizeRamp.standsStillFor (s0 * s0, numSamples) && dampRamp.standsStillFor (unit (damp), numSamples)
               && bassCutRamp.standsStillFor (1.0f - unit (bass), numSamples)
               && trebleCutRamp.standsStillFor (1.0f - unit (treble), numSamples)
               && preDelayLines.restsAt (limitedPreDelayMs(), numSamples)
               && preDelayLines.givesSilenceAt (limitedPreDelayMs()));
}

void CReverb::skipQuiet (int numSamples) noexcept
{
    if (! on)
        return;
    if (tail.takeClear())
        clearNetwork();
    // The pre-delay keeps what it holds beyond the time set: a longer time reads it later.
    preDelayLines.skipSilence (numSamples);
    // The sweep moves on when it is next needed; kept well within an int however long.
    if (sweepOwed > (1 << 24))
        catchUpSweep();
    sweepOwed += numSamples;
}

void CReverb::catchUpSweep() noexcept
{
    int remaining = sweepOwed;
    sweepOwed = 0;
    while (remaining > 0)
    {
        // Runs below a whole cycle at once; the sample that completes one as the loop does.
        remaining -= addWhileBelow (lfoPhase, kLfoHertz / (double) sampleRate, remaining, 1.0, false);
        if (remaining > 0)
        {
            advanceSweep();
            --remaining;
        }
    }
}

void CReverb::reset() noexcept
{
    preDelayLines.clear();
    clearNetwork();
    tail.restart();
}

void CReverb::clearNetwork() noexcept
{
    for (auto& line : allpass)
        line.clear();
    outputLeft.clear();
    outputRight.clear();
    // The chain shelves too: an infinite value left in them would never drain.
    innerShelf.reset();
    outerShelf.reset();
    feedbackLeft = feedbackRight = 0.0f;
    dcBlocker.reset();
}

void CReverb::forgetNonFiniteState() noexcept
{
    for (auto& line : allpass)
        line.forgetNonFiniteState();
    innerShelf.forgetNonFiniteState();
    outerShelf.forgetNonFiniteState();
    dcBlocker.forgetNonFiniteState();
}

void CReverb::setRampTargets (int numSamples) noexcept
{
    const float s0 = unit (size);
    mixRamp.setTarget (unit (mix), numSamples);
    sizeRamp.setTarget (s0 * s0, numSamples);
    dampRamp.setTarget (unit (damp), numSamples);
    bassCutRamp.setTarget (1.0f - unit (bass), numSamples);
    trebleCutRamp.setTarget (1.0f - unit (treble), numSamples);
    preDelayLines.setTarget (limitedPreDelayMs(), numSamples);
}

std::array<float, 4> CReverb::nextSweep() noexcept
{
    // Four phases an eighth of a cycle apart: three for the chains' all-passes, one for the
    // output lines.
    std::array<float, 4> lfo;
    for (int j = 0; j < 4; ++j)
    {
        const double x = lfoPhase + j / 8.0;
        lfo[(size_t) j] = kSineTable ((float) (x - std::floor (x)));
    }
    advanceSweep();
    return lfo;
}

void CReverb::advanceSweep() noexcept
{
    lfoPhase += kLfoHertz / (double) sampleRate;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;
}

void CReverb::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    const DenormalGuard noDenormals;
    catchUpSweep();
    const float sizeBefore = sizeRamp.value;
    setRampTargets (numSamples);
    const bool inputSilent = isExactSilence (left, right, numSamples);

    const auto wet = processSamples (left, right, numSamples);

    forgetNonFiniteState();
    preDelayLines.countInput (inputSilent, numSamples);
    tail.setMemory (networkMemory (std::max (sizeBefore, sizeRamp.value)));
    tail.processed (wet.networkInputSilent, wet.peak, numSamples);
}

CReverb::WetWatch CReverb::processSamples (float* left, float* right, int numSamples) noexcept
{
    WetWatch wet;
    const float rate = sampleRate;
    const float inverseRate = 1.0f / rate;
    const float depth = kLfoDepthSeconds * rate;

    // The shelves' gains usually hold still for the whole call: then their coefficients are
    // designed once here instead of at every sample (the same values either way).
    const bool shelvesSteady = bassCutRamp.step == 0.0f && trebleCutRamp.step == 0.0f;
    ToneShelfCoefficients chainShelf = designChainShelf (bassCutRamp.value, trebleCutRamp.value, inverseRate);
    ToneShelfCoefficients outerShelfCoefficients = designOuterShelf (bassCutRamp.value, trebleCutRamp.value, inverseRate);

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixRamp.next();
        const float s = sizeRamp.next();
        const float k = dampRamp.next();
        const float cb = bassCutRamp.next();
        const float ct = trebleCutRamp.next();

        const float xl = left[i], xr = right[i];
        float pl, pr;
        preDelayLines.process (xl, xr, pl, pr);
        wet.networkInputSilent = wet.networkInputSilent && pl == 0.0f && pr == 0.0f;

        const float h = rate * (0.015f + 0.135f * s);
        const auto lfo = nextSweep();

        if (! shelvesSteady)
        {
            chainShelf = designChainShelf (cb, ct, inverseRate);
            outerShelfCoefficients = designOuterShelf (cb, ct, inverseRate);
        }

        float u = pl + feedbackRight;
        float w = pr + feedbackLeft;
        runChains (allpass, innerShelf, u, w, h, rate * (0.003f + 0.012f * s), depth, lfo, chainShelf);

        float el = outputLeft.process (u, h + depth * lfo[3]);
        float er = outputRight.process (w, h - depth * lfo[3]);
        feedbackLeft = finiteOrZero (el * k);
        feedbackRight = finiteOrZero (er * k);

        outerShelf.process (el, er, outerShelfCoefficients);

        float yl, yr;
        dcBlocker.process (el, er, yl, yr);

        left[i] = m * yl + (1.0f - m) * xl;
        right[i] = m * yr + (1.0f - m) * xr;
        wet.peak = std::max ({ wet.peak, std::fabs (el), std::fabs (er), std::fabs (yl), std::fabs (yr) });
    }
    return wet;
}

} // namespace zarvo
