#pragma once

#include "core/ParameterReader.h"

#include <array>
#include <tuple>

namespace zarvo
{

/** What a voice reads from the parameters in each sub-block, part by part, as plain values:
    each read function takes the parameters alone (modulated through the reader's sources)
    and nothing of the voice's own state, so that a voice can keep what it read with
    KeptReads while no parameter moves, and apply its note and velocity to it every time.

    Every read of a part is taken, even of settings the voice leaves unused in this sub-block
    (an oscillator switched off, an LFO that is off): reads have no effect of their own. The
    modulation sums of parameters that act only through them ("Pitch", "All Osc Pitch", "All
    Filter Cutoff") change with the sources in every sub-block and are not read here. */
struct VoiceSourceSettings
{
    bool arpOn = false;
    std::array<int, 2> lfoAmountControl {};     // the controls that scale LFO 1 and 2
    std::array<int, 2> msegMode {};             // 0 steps, 1 curve

    static VoiceSourceSettings read (const ParameterReader& params) noexcept;
    auto fields() const noexcept { return std::tie (arpOn, lfoAmountControl, msegMode); }
    bool operator== (const VoiceSourceSettings& other) const noexcept { return fields() == other.fields(); }
};

struct VoicePitchSettings
{
    int tune = 0;
    float fine = 0.0f;                          // normalised, 0.5 in tune
    int bendUp = 0, bendDown = 0;               // semitones
    float vibratoFadeIn = 0.0f, lfo1FadeIn = 0.0f, lfo2FadeIn = 0.0f;
    float vibratoVelocityScale = 0.0f;
    float glide = 0.0f;

    static VoicePitchSettings read (const ParameterReader& params) noexcept;
    auto fields() const noexcept { return std::tie (tune, fine, bendUp, bendDown, vibratoFadeIn, lfo1FadeIn, lfo2FadeIn, vibratoVelocityScale, glide); }
    bool operator== (const VoicePitchSettings& other) const noexcept { return fields() == other.fields(); }
};

/** One envelope's knobs, all normalised. */
struct VoiceEnvelopeSettings
{
    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f, velocityScale = 0.0f;

    /** index: the amp envelope (0), Env 1 or Env 2. */
    static VoiceEnvelopeSettings read (const ParameterReader& params, int index) noexcept;
    auto fields() const noexcept { return std::tie (attack, decay, sustain, release, velocityScale); }
    bool operator== (const VoiceEnvelopeSettings& other) const noexcept { return fields() == other.fields(); }
};

struct VoiceLfoSettings
{
    bool sync = false;
    int syncIndex = 0;
    float speedMs = 0.0f;
    float phase = 0.0f;
    int shape = 0, trigger = 0;
    bool bipolar = false;

    static VoiceLfoSettings read (const ParameterReader& params, int index) noexcept;
    auto fields() const noexcept { return std::tie (sync, syncIndex, speedMs, phase, shape, trigger, bipolar); }
    bool operator== (const VoiceLfoSettings& other) const noexcept { return fields() == other.fields(); }
};

struct VoiceMsegSettings
{
    int trigger = 0;
    float smooth = 0.0f, shuffle = 0.0f, speedMs = 0.0f;
    int syncIndex = 0;
    bool sync = false;
    float tension = 0.0f;                       // the knob, normalised
    int numSteps = 0;
    float stepGate = 0.0f;

    static VoiceMsegSettings read (const ParameterReader& params, int slot) noexcept;
    auto fields() const noexcept { return std::tie (trigger, smooth, shuffle, speedMs, syncIndex, sync, tension, numSteps, stepGate); }
    bool operator== (const VoiceMsegSettings& other) const noexcept { return fields() == other.fields(); }
};

/** What the three oscillators share: the harmonic filter and the oversampling. */
struct VoiceOscillatorCommonSettings
{
    bool harmonicFilterOn = false, harmonicFilterMakeup = false;
    float harmonicFilterStretch = 0.0f, harmonicFilterBalance = 0.0f;
    bool oversampling = false;
    bool allPitchModulated = false;             // "All Osc Pitch" has a matrix slot

    static VoiceOscillatorCommonSettings read (const ParameterReader& params) noexcept;
    auto fields() const noexcept { return std::tie (harmonicFilterOn, harmonicFilterMakeup, harmonicFilterStretch, harmonicFilterBalance, oversampling, allPitchModulated); }
    bool operator== (const VoiceOscillatorCommonSettings& other) const noexcept { return fields() == other.fields(); }
};

/** The three oscillators' levels, pans and filter sends, read apart from the rest of their
    settings: they are what is automated most, and a moving level then leaves the oscillators'
    other reads kept. */
struct VoiceOscillatorLevels
{
    std::array<float, 3> volume {}, pan {}, sendF1 {}, sendF2 {};

    static VoiceOscillatorLevels read (const ParameterReader& params) noexcept;
    /** Gives these parameters a read group of their own (while the parameters are added,
        before the list is sorted). */
    static void readApart (ParameterManager& parameters);
    auto fields() const noexcept { return std::tie (volume, pan, sendF1, sendF2); }
    bool operator== (const VoiceOscillatorLevels& other) const noexcept { return fields() == other.fields(); }
};

struct VoiceOscillatorSettings
{
    bool power = false;
    float detune = 0.0f, spread = 0.0f;
    int fxMode = 0;
    float fxAmount = 0.0f;
    int octave = 0, semitone = 0;
    float vibratoDepth = 0.0f, position = 0.0f, phase = 0.0f;
    float subLevel = 0.0f;
    bool subModulated = false;                  // the sub level has a matrix slot
    bool pitchModulated = false;                // "Pitch" has a matrix slot

    static VoiceOscillatorSettings read (const ParameterReader& params, int oscillator) noexcept;
    auto fields() const noexcept { return std::tie (power, detune, spread, fxMode, fxAmount, octave, semitone, vibratoDepth, position, phase, subLevel, subModulated, pitchModulated); }
    bool operator== (const VoiceOscillatorSettings& other) const noexcept { return fields() == other.fields(); }
};

struct VoiceNoiseSettings
{
    float sendF1 = 0.0f, sendF2 = 0.0f;
    bool power = false;
    float volume = 0.0f, pan = 0.0f, semitones = 0.0f;
    bool loop = false, keyTrack = false;
    float offset = 0.0f;

    static VoiceNoiseSettings read (const ParameterReader& params) noexcept;
    auto fields() const noexcept { return std::tie (sendF1, sendF2, power, volume, pan, semitones, loop, keyTrack, offset); }
    bool operator== (const VoiceNoiseSettings& other) const noexcept { return fields() == other.fields(); }
};

struct VoiceFilterSettings
{
    bool power = false;
    std::array<int, 2> type {};
    bool cutoffModulated = false;               // "All Filter Cutoff" has a matrix slot
    float keyTrack = 0.0f, velocityTrack = 0.0f;
    std::array<int, 2> envelopeSource {};
    std::array<float, 2> cutoff {}, resonance {}, envelopeAmount {};
    float drive = 0.0f;
    std::array<float, 2> output {};
    float inFromF1 = 0.0f, inFromOsc = 0.0f;

    static VoiceFilterSettings read (const ParameterReader& params) noexcept;
    auto fields() const noexcept { return std::tie (power, type, cutoffModulated, keyTrack, velocityTrack, envelopeSource, cutoff, resonance, envelopeAmount, drive, output, inFromF1, inFromOsc); }
    bool operator== (const VoiceFilterSettings& other) const noexcept { return fields() == other.fields(); }
};

} // namespace zarvo
