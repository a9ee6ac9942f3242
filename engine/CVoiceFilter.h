#pragma once

#include "dsp/DefaultSampleRate.h"
#include "dsp/LinearRamp.h"
#include "dsp/PitchTable.h"
#include "engine/filters/CBandpassFilter.h"
#include "engine/filters/CCrispLowpass.h"
#include "engine/filters/CDriveLadder.h"
#include "engine/filters/CHyperComb.h"
#include "engine/filters/CNonlinearSvf.h"
#include "engine/filters/CTransistorLadder.h"
#include "engine/filters/CZdfLadder.h"
#include "engine/filters/FilterOutput.h"
#include "engine/filters/FilterType.h"

namespace zarvo
{

/** One filter slot of a voice: ramps cutoff, resonance and envelope amount over each
    sub-block, works out the cutoff every sample from the knob, the envelope, key and
    velocity tracking and the cutoff modulation, and runs the chosen model on the stereo
    sample in place.

    Types of one model (the three clean, the three dirty, the six fat ones) carry its state
    across a change of type. A change to another model starts that model from rest (the comb
    excepted): the state it stopped with, maybe seconds earlier, would come out as a burst
    far louder than the sound. The cutoff knob's range (note 20 to 135.2) is mapped onto each type's own
    range.

    Construction and setSampleRate allocate (the comb's lines, only when the rate changes):
    call them off the audio thread. Everything else runs on the audio thread without
    allocating. Until a rate is set the slot runs at 44.1 kHz. */
class CVoiceFilter
{
public:
    CVoiceFilter();

    /** A rate that is not positive is ignored. */
    void setSampleRate (float rate);
    float getSampleRate() const noexcept { return sampleRate; }

    /** Follows the filter power switch; the voice runs the slot only while it is on. */
    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }
    bool isOn() const noexcept { return on; }

    /** The voice's values the cutoff follows: its note (0..127) and velocity (0..1), the key
        tracking amount (0..1, 1 is a semitone per key, centred on note 52), the velocity
        tracking (-1..1) and the cutoff modulation (one unit is the type's envelope span). */
    void setTracking (float note, float velocity, float keyTrack, float velocityTrack, float cutoffModulation) noexcept;

    /** Once per sub-block: cutoff as a note number (20..135.2), resonance 0..1, envelope
        amount -1..1, the FilterType, and the sub-block length the ramps take. A type
        outside the list passes the sound unchanged. */
    void setParameters (float cutoff, float resonance, float envelopeAmount, int type, int numSamples) noexcept;

    /** The cutoff as a note number for an envelope value; advances the cutoff and envelope
        ramps by one sample. */
    float computeCutoff (float env) noexcept;

    /** One stereo sample, in place. */
    void process (float env, float& left, float& right) noexcept;

    /** Moves the ramps on by numSamples samples as process would, without designing or
        running the model: for a voice whose output the gate holds at 0 and whose filters
        start from rest at its next note (reset), so the model's state is never heard. */
    void skip (int numSamples) noexcept;

    /** Clears every model's running state; keeps coefficients and parameters. */
    void reset() noexcept;

    int getType() const noexcept { return type; }
    /** The resonance after the type's mapping, as the ramp now stands. */
    float getResonance() const noexcept { return resonanceRamp.value; }

    /** No model runs above this fraction of the sample rate: beyond it the ladders' tuning
        series and tan pass their poles (at low rates the cutoff range reaches past it). */
    static constexpr float maxNormalisedCutoff = 0.48f;

private:
    /** The model of the type designed for a cutoff (note number) and a resonance. */
    void design (float note, float resonance) noexcept;
    /** The model of the type on one stereo sample, in place, with its input and output scaling. */
    void run (float& left, float& right) noexcept;

    enum class Model { none, drive, zdf, clean, dirty, crisp, bandpass, comb };
    static Model modelOf (int filterType) noexcept;
    void resetModel (Model model) noexcept;

    bool on = false;
    int type = kFilterSubtleLowPass;
    LinearRamp cutoffRamp, resonanceRamp, envelopeRamp;

    CDriveLadder drive;
    float rateFactor = 1.0f;
    // The clean and dirty models ease their resonance high in the band, by note as it sits at
    // 44.1 kHz. Below that rate a note sits higher in the band: they get the note that sits
    // at the same place at 44.1 kHz (this many semitones up), else near the rate's half they
    // ring up to twenty times louder than at 44.1 kHz.
    float bandPlaceOffset = 0.0f;
    CZdfLadder zdf;
    CTransistorLadder clean;
    CNonlinearSvf dirty;
    CCrispLowpass crisp;
    CBandpassFilter bandpass;
    CHyperComb comb;

    FilterOutput fatOutput = FilterOutput::lowPass;
    int fatPasses = 0;
    float sampleRate = kDefaultSampleRate;
    float inverseRate = 1.0f / kDefaultSampleRate;

    // What the model of designedType was last designed for (-1: nothing yet), at the
    // reference tuning the watch last saw.
    int designedType = -1;
    float designedNote = 0.0f, designedResonance = 0.0f;
    TuningWatch tuning;

    float note = 0.0f;
    float velocity = 0.0f;
    float keyTrack = 0.0f;
    float velocityTrack = 0.0f;
    float cutoffModulation = 0.0f;
};

} // namespace zarvo
