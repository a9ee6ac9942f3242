#include "effects/CPhaser.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/ExactSilence.h"
#include "dsp/NonFinite.h"
#include "dsp/PitchTable.h"
#include "effects/FiniteSamples.h"
#include "effects/ModulatedEffectRates.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float lowestCentre = 54.0f;       // note of center 0
constexpr float centreRange = 68.0f;        // center 1 is note 122
constexpr float highestNote = 165.0f;
constexpr float sweepRange = highestNote - lowestCentre;
constexpr float feedbackScale = 0.98f;      // of the feedback setting
constexpr float feedbackGain = 0.95f;       // of the scaled setting, on the chain output
constexpr float spread = 1.4f;              // how far apart the "Wide" sections sit

/** Each section's frequency as w * numerator / denominator of the channel's frequency w. */
struct SectionRatio
{
    float numerator;
    float denominator;
};

struct SectionLayout
{
    int count;
    SectionRatio ratios[CPhaser::maximumSections];
};

constexpr SectionLayout layouts[kNumPhaserModes] {
    { 4, { { 1, 1 }, { 1, 1 }, { 1, 2 }, { 1, 2 } } },
    { 8, { { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 2 }, { 1, 2 }, { 1, 2 }, { 1, 2 } } },
    { 4, { { 1, 1 }, { 1 + 4 * spread, 1 }, { 1, 2 }, { 1, 2 + 4 * spread } } },
    { 8, { { 1, 1 }, { 1 + 4 * spread, 1 }, { 1 + 8 * spread, 1 }, { 1 + 12 * spread, 1 },
           { 1, 2 }, { 1, 2 + 4 * spread }, { 1, 2 + 8 * spread }, { 1, 2 + 12 * spread } } }
};
} // namespace

CPhaser::CPhaser()
{
    sampleRate = kDefaultSampleRate;
    setTailMemory();
}

void CPhaser::setTailMemory() noexcept
{
    // The sections hold no delay: what they keep shows in the wet signal at once, and the
    // slowest of them, low in the sweep, lets it die away over some milliseconds.
    tail.setMemory ((int) std::ceil (0.05f * sampleRate));
    tail.restart();
}

void CPhaser::setSampleRate (float rate)
{
    if (! isUsableSampleRate (rate))
        return;
    IEffect::setSampleRate (rate);
    for (auto& channel : channels)
        channel.shelfNote = -1.0f;
    setTailMemory();
}

void CPhaser::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.clearSections();
        channel.lfoValue = 0.0f;
        channel.x1 = channel.x2 = channel.y1 = channel.y2 = 0.0f;
    }
    lfoValuesOwed = false;
    lfo.restart();
    tail.restart();
}

bool CPhaser::rampsRest (int numSamples) const noexcept
{
    return mixRamp.standsStillFor (clampUnit (mix), numSamples)
           && feedbackRamp.standsStillFor (feedbackScale * clampUnit (feedback), numSamples)
           && offsetRamp.standsStillFor (CEffectLfo::stereoOffset (clampUnit (width)), numSamples);
}

void CPhaser::clearTail() noexcept
{
    for (auto& channel : channels)
    {
        channel.clearSections();
        channel.x1 = channel.x2 = channel.y1 = channel.y2 = 0.0f;
    }
}

void CPhaser::skippedSilence (int) noexcept
{
    // The next call's frequencies follow the LFO where the skipped calls left it.
    lfoValuesOwed = true;
    owedPhaseOffset = clampUnit (lfoPhase);
    owedStereoOffset = offsetRamp.value;
}

void CPhaser::takeOwedLfoValues() noexcept
{
    lfoValuesOwed = false;
    const float pl = CEffectLfo::wrap (lfo.getPhase() + owedPhaseOffset);
    channels[0].lfoValue = CEffectLfo::valueAt (pl);
    channels[1].lfoValue = CEffectLfo::valueAt (CEffectLfo::wrap (pl + owedStereoOffset));
}

void CPhaser::Channel::clearSections() noexcept
{
    std::fill (std::begin (state), std::end (state), 0.0f);
    feedbackMemory = 0.0f;
}

void CPhaser::Channel::forgetNonFiniteState() noexcept
{
    for (float& s : state)
        zeroIfNotFinite (s);
    zeroIfNotFinite (feedbackMemory);
}

template <int numSections>
float CPhaser::Channel::runSections (float x, float k) noexcept
{
    float v = x + feedbackGain * k * feedbackMemory;
    for (int s = 0; s < numSections; ++s)
    {
        const float a = coefficient[s];
        const float out = state[s] - a * v;
        state[s] = v + a * out;
        v = out;
    }
    feedbackMemory = v;

    // A bad sample reaches the chain's output at once (or with the next sample through a
    // section of coefficient 0): clearing then keeps it out of the feedback and the states.
    if (! std::isfinite (v))
        clearSections();
    return v;
}

float CPhaser::Channel::runShelf (float x) noexcept
{
    float y = (shelf.b0 * x + shelf.b1 * x1 + shelf.b2 * x2 - shelf.a1 * y1 - shelf.a2 * y2) * shelf.invA0;
    zeroIfNotFinite (x);
    zeroIfNotFinite (y);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void CPhaser::setSections (Channel& channel, PhaserMode layoutIndex, float note) noexcept
{
    const float w = pitchToFrequency (note) / sampleRate;
    const SectionLayout& layout = layouts[(int) layoutIndex];
    for (int s = 0; s < layout.count; ++s)
    {
        const float h = w * layout.ratios[s].numerator / layout.ratios[s].denominator;
        channel.coefficient[s] = (1.0f - h) / (1.0f + h);
    }

    // The shelf and the level depend on the note alone: kept while it rests.
    if (note == channel.shelfNote)
        return;
    channel.shelfNote = note;

    const float t = (note - lowestCentre) / sweepRange;
    channel.wetGain = 0.5f * std::pow (10.0f, -0.2f * (1.0f - t));
    shelfDesigner.setup (kBiquadHighShelf, 0, 3000.0f + 3000.0f * t, 1.0f, 8.0f * (1.0f - t), sampleRate);
    channel.shelf = shelfDesigner.getCoefficients();
}

void CPhaser::process (float* left, float* right, int numSamples) noexcept
{
    if (! on || numSamples <= 0)
        return;

    if (lfoValuesOwed)
        takeOwedLfoValues();
    const auto layout = (PhaserMode) std::clamp (mode, 0, kNumPhaserModes - 1);
    const float centre = lowestCentre + centreRange * clampUnit (center);
    const float span = (highestNote - centre) * clampUnit (depth);
    for (auto& channel : channels)
        setSections (channel, layout, std::clamp (centre + span * channel.lfoValue, 0.0f, highestNote));

    lfo.beginCall (sync, speedIndex, speedMs, tempo, sampleRate);
    mixRamp.setTarget (clampUnit (mix), numSamples);
    feedbackRamp.setTarget (feedbackScale * clampUnit (feedback), numSamples);
    offsetRamp.setTarget (CEffectLfo::stereoOffset (clampUnit (width)), numSamples);

    const bool inputSilent = isExactSilence (left, right, numSamples);
    const float wetPeak = layouts[(int) layout].count == 4 ? processWith<4> (left, right, numSamples)
                                                           : processWith<8> (left, right, numSamples);
    tail.processed (inputSilent, wetPeak, numSamples);

    for (auto& channel : channels)
        channel.forgetNonFiniteState();
}

template <int numSections>
float CPhaser::processWith (float* left, float* right, int numSamples) noexcept
{
    float wetPeak = 0.0f;
    Channel& l = channels[0];
    Channel& r = channels[1];
    const float phaseOffset = clampUnit (lfoPhase);
    float o = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float m = mixRamp.next();
        const float k = feedbackRamp.next();
        o = offsetRamp.next();
        lfo.advance();

        const float xl = left[i], xr = right[i];
        const float yl = l.runShelf (xl + l.runSections<numSections> (xl, k));
        const float yr = r.runShelf (xr + r.runSections<numSections> (xr, k));

        left[i] = (1.0f - m) * xl + m * l.wetGain * yl;
        right[i] = (1.0f - m) * xr + m * r.wetGain * yr;
        wetPeak = std::max ({ wetPeak, std::fabs (yl), std::fabs (yr) });
    }

    // Only the last sample's LFO values are used: they set the next call's frequencies.
    const float pl = CEffectLfo::wrap (lfo.getPhase() + phaseOffset);
    const float pr = CEffectLfo::wrap (pl + o);
    l.lfoValue = CEffectLfo::valueAt (pl);
    r.lfoValue = CEffectLfo::valueAt (pr);
    return wetPeak;
}

} // namespace zarvo
