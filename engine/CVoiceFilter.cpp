#include "engine/CVoiceFilter.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float knobLowest = 20.0f;
constexpr float knobSpan = 115.2f;

// A type's cutoff range as note numbers, and how far a full envelope (or one unit of cutoff
// modulation) moves it.
struct CutoffRange
{
    float lowest, highest, envelopeSpan;
};

CutoffRange cutoffRangeOf (int type) noexcept
{
    switch (type)
    {
        case kFilterCrispLowPass: return { 45.0f, 128.0f, 83.0f };
        case kFilterBandPass:     return { 22.0f, 111.0f, 89.0f };
        case kFilterHyperComb:    return { 90.0f, 135.0f, 45.0f };
        default:                  return { knobLowest, knobLowest + knobSpan, knobSpan };
    }
}

FilterOutput outputOfThree (int type, int firstType) noexcept
{
    switch (type - firstType)
    {
        case 0:  return FilterOutput::lowPass;
        case 1:  return FilterOutput::bandPass;
        default: return FilterOutput::highPass;
    }
}

// Models that run on the input scaled down by this, and scaled back up after.
constexpr float modelHeadroom = 16.0f;
} // namespace

CVoiceFilter::CVoiceFilter()
{
    setSampleRate (kDefaultSampleRate);
}

void CVoiceFilter::setSampleRate (float rate)
{
    if (! isUsableSampleRate (rate))
        return;

    sampleRate = rate;
    inverseRate = 1.0f / rate;
    designedType = -1;      // every design depends on the rate
    rateFactor = std::min (44100.0f / rate, 1.0f);
    bandPlaceOffset = 12.0f * std::log2 (std::max (44100.0f / rate, 1.0f));
    dirty.setSampleRate (rate);
    bandpass.setSampleRate (rate);
    comb.setSampleRate (rate);
}

void CVoiceFilter::setTracking (float newNote, float newVelocity, float newKeyTrack, float newVelocityTrack,
                                float newCutoffModulation) noexcept
{
    note = newNote;
    velocity = newVelocity;
    keyTrack = newKeyTrack;
    velocityTrack = newVelocityTrack;
    cutoffModulation = newCutoffModulation;
}

void CVoiceFilter::setParameters (float cutoff, float resonance, float envelopeAmount, int newType, int numSamples) noexcept
{
    const Model oldModel = modelOf (type);
    type = newType >= 0 && newType < kNumFilterTypes ? newType : kFilterOff;
    // The cutoff's hertz follow the reference tuning. (A filter that is off asks once it
    // is on again: the watch still holds the tuning of its last design.)
    if (type != kFilterOff && tuning.changed())
        designedType = -1;
    if (modelOf (type) != oldModel)
        resetModel (modelOf (type));

    fatPasses = 0;
    if (type >= kFilterFatLowPass12 && type <= kFilterFatHighPass24)
    {
        const bool twoPasses = type >= kFilterFatLowPass24;
        fatPasses = twoPasses ? 2 : 1;
        fatOutput = outputOfThree (type, twoPasses ? kFilterFatLowPass24 : kFilterFatLowPass12);
    }

    float r = resonance;
    if (fatPasses > 0)
        r = 1.0f - (1.0f - r) * (1.0f - r);
    else if (type == kFilterSubtleLowPass)
        r = r * r;

    cutoffRamp.setTarget (cutoff, numSamples);
    resonanceRamp.setTarget (r, numSamples);
    envelopeRamp.setTarget (envelopeAmount, numSamples);
}

float CVoiceFilter::computeCutoff (float env) noexcept
{
    const CutoffRange range = cutoffRangeOf (type);
    const float knob = cutoffRamp.next();
    const float amount = envelopeRamp.next();

    const float n = (range.highest - range.lowest) * (knob - knobLowest) / knobSpan + range.lowest
                    + (env * amount + cutoffModulation) * range.envelopeSpan
                    + (note - 52.0f) * keyTrack
                    + range.envelopeSpan * 0.5f * velocity * velocityTrack;

    // A value that is not a number lands on the lowest cutoff.
    return n > range.lowest ? std::min (n, range.highest) : range.lowest;
}

void CVoiceFilter::process (float env, float& left, float& right) noexcept
{
    if (type == kFilterOff)
        return;

    const float r = resonanceRamp.next();
    const float n = computeCutoff (env);

    // A model's design depends on the cutoff, the resonance, the type and the rate alone:
    // while they hold (settled knobs, no envelope), the last design still stands.
    if (! (n == designedNote && r == designedResonance && type == designedType))
    {
        design (n, r);
        designedNote = n;
        designedResonance = r;
        designedType = type;
    }
    run (left, right);
}

void CVoiceFilter::skip (int numSamples) noexcept
{
    if (type == kFilterOff)
        return;

    // The ramps process steps; the design it would keep is a function of the cutoff, the
    // resonance, the type and the rate alone, so the next process designs anew if it must.
    resonanceRamp.skip (numSamples);
    cutoffRamp.skip (numSamples);
    envelopeRamp.skip (numSamples);
}

void CVoiceFilter::design (float n, float r) noexcept
{
    const float f = std::min (pitchToFrequency (n) * inverseRate, maxNormalisedCutoff);

    if (fatPasses > 0)
    {
        drive.setup (f, rateFactor, r, fatOutput);
        return;
    }

    switch (type)
    {
        case kFilterBandPass:
            bandpass.setup (f, r);
            break;

        case kFilterCleanLowPass:
        case kFilterCleanBandPass:
        case kFilterCleanHighPass:
            clean.setup (n + bandPlaceOffset, f, r, outputOfThree (type, kFilterCleanLowPass));
            break;

        case kFilterDirtyLowPass:
        case kFilterDirtyBandPass:
        case kFilterDirtyHighPass:
            dirty.setup (n + bandPlaceOffset, f, r, outputOfThree (type, kFilterDirtyLowPass));
            break;

        case kFilterCrispLowPass:
            crisp.setup (f, r);
            break;

        case kFilterSubtleLowPass:
            zdf.setup (std::tan (kPi * (double) f), 4.0 * (double) r);
            break;

        case kFilterHyperComb:
        default:
            comb.setup (f, r);
            break;
    }
}

void CVoiceFilter::run (float& left, float& right) noexcept
{
    if (fatPasses > 0)
    {
        const bool twoPasses = fatPasses == 2;
        const float inputScale = twoPasses ? 0.125f : 0.25f;
        left *= inputScale;
        right *= inputScale;
        drive.process (left, right, fatPasses);
        left /= inputScale;
        right /= inputScale;
        return;
    }

    if (type == kFilterBandPass)
    {
        bandpass.process (left, right);
        return;
    }

    left *= 1.0f / modelHeadroom;
    right *= 1.0f / modelHeadroom;

    switch (type)
    {
        case kFilterCleanLowPass:
        case kFilterCleanBandPass:
        case kFilterCleanHighPass:
            clean.process (left, right);
            break;

        case kFilterDirtyLowPass:
        case kFilterDirtyBandPass:
        case kFilterDirtyHighPass:
            dirty.process (left, right);
            break;

        case kFilterCrispLowPass:
            crisp.process (left, right);
            break;

        case kFilterSubtleLowPass:
            zdf.process (left, right);
            break;

        case kFilterHyperComb:
        default:
            comb.process (left, right);
            break;
    }

    left *= modelHeadroom;
    right *= modelHeadroom;
}

CVoiceFilter::Model CVoiceFilter::modelOf (int filterType) noexcept
{
    switch (filterType)
    {
        case kFilterCleanLowPass:
        case kFilterCleanBandPass:
        case kFilterCleanHighPass:  return Model::clean;
        case kFilterDirtyLowPass:
        case kFilterDirtyBandPass:
        case kFilterDirtyHighPass:  return Model::dirty;
        case kFilterFatLowPass12:
        case kFilterFatBandPass12:
        case kFilterFatHighPass12:
        case kFilterFatLowPass24:
        case kFilterFatBandPass24:
        case kFilterFatHighPass24:  return Model::drive;
        case kFilterCrispLowPass:   return Model::crisp;
        case kFilterSubtleLowPass:  return Model::zdf;
        case kFilterBandPass:       return Model::bandpass;
        case kFilterHyperComb:      return Model::comb;
        default:                    return Model::none;
    }
}

void CVoiceFilter::resetModel (Model model) noexcept
{
    switch (model)
    {
        case Model::drive:    drive.reset(); break;
        case Model::zdf:      zdf.reset(); break;
        case Model::clean:    clean.reset(); break;
        case Model::dirty:    dirty.reset(); break;
        case Model::crisp:    crisp.reset(); break;
        case Model::bandpass: bandpass.reset(); break;
        // The comb's lines hold only what passed through it, no louder than it was, and
        // clearing them would cost a pass over its whole memory on the audio thread.
        case Model::comb:
        case Model::none:     break;
    }
}

void CVoiceFilter::reset() noexcept
{
    drive.reset();
    zdf.reset();
    clean.reset();
    dirty.reset();
    crisp.reset();
    bandpass.reset();
    comb.reset();
}

} // namespace zarvo
