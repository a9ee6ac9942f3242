/*
 * Turns the parameter reader's current values into the per-part settings structs, one reader call
 * per field, taking nothing from any voice. Parts that come in numbered copies (LFOs, MSEGs,
 * oscillators) are read by adding the copy's number to the first copy's parameter id, so each such
 * knob's ids must run consecutively across the copies. The envelopes instead take their five ids
 * from a fixed table. readApart is the one function here that changes parameters, and it runs
 * while they are being added.
 */
#include "engine/VoiceSettings.h"

#include "core/ParameterIds.h"

namespace zarvo
{

VoiceSourceSettings VoiceSourceSettings::read (const ParameterReader& params) noexcept
{
    // Every field is written before the return, so none of the struct's defaults reach the caller,
    // and comparing fields() shows whether any read changed.
    VoiceSourceSettings s;
    s.arpOn = params.isOn (Param::arpPower);
    // Slot 0 of each pair holds LFO 1 or MSEG 1 and slot 1 the second copy; the arrays compare
    // whole through fields().
    s.lfoAmountControl = { params.integer (Param::lfo1AmountCtrl), params.integer (Param::lfo2AmountCtrl) };
    s.msegMode = { params.integer (Param::mseg1Mode), params.integer (Param::mseg2Mode) };
    return s;
}

VoicePitchSettings VoicePitchSettings::read (const ParameterReader& params) noexcept
{
    VoicePitchSettings s;
    // Only the master and global pitch knobs are read here; each oscillator's octave and semitone
    // offsets come with VoiceOscillatorSettings.
    s.tune = params.integer (Param::masterTune);
    s.fine = params.smoothedNormalised (Param::masterFineTune);
    s.bendUp = params.integer (Param::pitchBendUp);
    s.bendDown = params.integer (Param::pitchBendDown);
    s.vibratoFadeIn = params.smoothedNormalised (Param::vibratoFadeIn);
    s.lfo1FadeIn = params.smoothedNormalised (Param::lfo1FadeIn);
    s.lfo2FadeIn = params.smoothedNormalised (Param::lfo2FadeIn);
    s.vibratoVelocityScale = params.smoothedNormalised (Param::vibratoVelScale);
    s.glide = params.smoothedNormalised (Param::glide);
    return s;
}

VoiceEnvelopeSettings VoiceEnvelopeSettings::read (const ParameterReader& params, int index) noexcept
{
    // Each row lists one envelope's five parameter ids in the order of VoiceEnvelopeSettings'
    // fields, so the braced return below fills attack through velocityScale in step with the
    // table.
    struct Knobs
    {
        int32_t attack, decay, sustain, release, velocityScale;
    };
    static constexpr Knobs knobs[] = {
        { Param::ampEnvAttack, Param::ampEnvDecay, Param::ampEnvSustain, Param::ampEnvRelease, Param::ampEnvVelScale },
        { Param::env1Attack, Param::env1Decay, Param::env1Sustain, Param::env1Release, Param::env1VelScale },
        { Param::env2Attack, Param::env2Decay, Param::env2Sustain, Param::env2Release, Param::env2VelScale }
    };
    // An index outside 0..2 falls back to row 0: index 3 or -1 reads the amp envelope instead of
    // reading past the table.
    const auto& k = knobs[index >= 0 && index < 3 ? index : 0];
    return { params.smoothedNormalised (k.attack), params.smoothedNormalised (k.decay), params.smoothedNormalised (k.sustain),
             params.smoothedNormalised (k.release), params.smoothedNormalised (k.velocityScale) };
}

VoiceLfoSettings VoiceLfoSettings::read (const ParameterReader& params, int k) noexcept
{
    VoiceLfoSettings s;
    // k picks the LFO. With k = 1 each id is the LFO 1 id plus one, so every one of these seven
    // parameters needs LFO 2 numbered directly after LFO 1.
    s.sync = params.isOn (Param::lfo1Sync + k);
    s.syncIndex = params.integer (Param::lfo1Speed + k);
    s.speedMs = params.smoothed (Param::lfo1SpeedMs + k);
    s.phase = params.smoothedNormalised (Param::lfo1Phase + k);
    s.shape = params.integer (Param::lfo1Shape + k);
    s.trigger = params.integer (Param::lfo1Trigger + k);
    s.bipolar = params.isOn (Param::lfo1Polarity + k);
    return s;
}

VoiceMsegSettings VoiceMsegSettings::read (const ParameterReader& params, int slot) noexcept
{
    VoiceMsegSettings s;
    // slot works like k in the LFO read: 0 for MSEG 1 and 1 for MSEG 2, added to each MSEG 1 id.
    s.trigger = params.integer (Param::mseg1Trigger + slot);
    s.smooth = params.smoothedNormalised (Param::mseg1Smooth + slot);
    s.shuffle = params.smoothedNormalised (Param::mseg1Shuffle + slot);
    s.speedMs = params.smoothed (Param::mseg1SpeedMs + slot);
    s.syncIndex = params.integer (Param::mseg1Speed + slot);
    s.sync = params.isOn (Param::mseg1Sync + slot);
    s.tension = params.smoothedNormalised (Param::mseg1Tension + slot);
    s.numSteps = params.integer (Param::mseg1NumSteps + slot);
    s.stepGate = params.smoothedNormalised (Param::mseg1StepGate + slot);
    return s;
}

VoiceOscillatorCommonSettings VoiceOscillatorCommonSettings::read (const ParameterReader& params) noexcept
{
    VoiceOscillatorCommonSettings s;
    // Read once for all three oscillators rather than once per oscillator.
    s.harmonicFilterOn = params.isOn (Param::harmFilterPower);
    s.harmonicFilterStretch = params.smoothedNormalised (Param::harmFilterShape);
    s.harmonicFilterBalance = params.smoothedNormalised (Param::harmFilterBalance);
    s.harmonicFilterMakeup = params.isOn (Param::harmFilterMakeup);
    s.oversampling = params.isOn (Param::oscOversampling);
    s.allPitchModulated = params.isModulated (Param::allOscPitch);
    return s;
}

VoiceOscillatorLevels VoiceOscillatorLevels::read (const ParameterReader& params) noexcept
{
    VoiceOscillatorLevels s;
    // The loop runs to s.volume's size, 3, so k = 0, 1, 2 reads osc1Volume, osc1Volume + 1 and
    // osc1Volume + 2, and pans and sends the same way; each run of three ids must be consecutive.
    for (int k = 0; k < (int) s.volume.size(); ++k)
    {
        s.volume[(size_t) k] = params.smoothedNormalised (Param::osc1Volume + k);
        s.pan[(size_t) k] = params.smoothedNormalised (Param::osc1Pan + k);
        s.sendF1[(size_t) k] = params.smoothedNormalised (Param::osc1SendF1 + k);
        s.sendF2[(size_t) k] = params.smoothedNormalised (Param::osc1SendF2 + k);
    }
    return s;
}

void VoiceOscillatorLevels::readApart (ParameterManager& parameters)
{
    // The three oscillators' volumes, pans and sends are numbered together, from "OSC1 Volume"
    // to "OSC3 Send F2". Before the sort a parameter's position is not its index.
    static_assert (Param::osc3SendF2 - Param::osc1Volume + 1 == 4 * 3, "the levels, pans and sends of three oscillators, in one run");
    // The test uses getIndex(), not i, so a parameter is grouped by its id wherever it sits in the
    // list. Ids inside the twelve-wide run get the group, and every other parameter is left
    // untouched.
    for (int32_t i = 0; i < parameters.getNumParameters(); ++i)
    {
        auto& parameter = *parameters.getParameter (i);
        if (parameter.getIndex() >= Param::osc1Volume && parameter.getIndex() <= Param::osc3SendF2)
            parameter.setReadGroup ("Oscillator levels");
    }
}

VoiceOscillatorSettings VoiceOscillatorSettings::read (const ParameterReader& params, int k) noexcept
{
    VoiceOscillatorSettings s;
    // k is the oscillator, 0 to 2, added to each oscillator-1 id as in the LFO read.
    s.power = params.isOn (Param::osc1Power + k);
    s.detune = params.smoothedNormalised (Param::osc1Detune + k);
    s.spread = params.smoothedNormalised (Param::osc1Spread + k);
    s.fxMode = params.integer (Param::osc1FxType + k);
    s.fxAmount = params.smoothedNormalised (Param::osc1Fx + k);
    // Octave and semitone go through the smoothed integer read into int fields, unlike this part's
    // other knobs, which are floats.
    s.octave = params.smoothedInteger (Param::osc1Octave + k);
    s.semitone = params.smoothedInteger (Param::osc1Semitone + k);
    s.vibratoDepth = params.smoothedNormalised (Param::osc1Vibrato + k);
    s.position = params.smoothedNormalised (Param::osc1Pos + k);
    s.phase = params.smoothedNormalised (Param::osc1Phase + k);
    s.subLevel = params.smoothedNormalised (Param::osc1SubOsc + k);
    // The sub level is taken both as a value and as a modulated flag, while Pitch gives only its
    // flag.
    s.subModulated = params.isModulated (Param::osc1SubOsc + k);
    s.pitchModulated = params.isModulated (Param::osc1Pitch + k);
    return s;
}

VoiceNoiseSettings VoiceNoiseSettings::read (const ParameterReader& params) noexcept
{
    VoiceNoiseSettings s;
    s.sendF1 = params.smoothedNormalised (Param::noiseOscSendF1);
    s.sendF2 = params.smoothedNormalised (Param::noiseOscSendF2);
    s.power = params.isOn (Param::noiseOscPower);
    s.volume = params.smoothedNormalised (Param::noiseOscVolume);
    s.pan = params.smoothedNormalised (Param::noiseOscPan);
    // Noise pitch is read un-normalised as semitones. Offset is the one field in this file read
    // through modulatedNormalised.
    s.semitones = params.smoothed (Param::noiseOscPitch);
    s.loop = params.isOn (Param::noiseOscLoop);
    s.keyTrack = params.isOn (Param::noiseOscKeyTrack);
    s.offset = params.modulatedNormalised (Param::noiseOscOffset);
    return s;
}

VoiceFilterSettings VoiceFilterSettings::read (const ParameterReader& params) noexcept
{
    VoiceFilterSettings s;
    s.power = params.isOn (Param::fltPower);
    // Each two-element array is { filter 1, filter 2 }: type, envelope source, cutoff, resonance,
    // envelope amount and output have an id per filter, while power, drive and the tracking
    // amounts are shared.
    s.type = { params.integer (Param::flt1Mode), params.integer (Param::flt2Mode) };
    s.cutoffModulated = params.isModulated (Param::allFltCutoff);
    s.keyTrack = params.smoothedNormalised (Param::fltKeyTrack);
    s.velocityTrack = params.smoothed (Param::fltVelTrack);
    s.envelopeSource = { params.integer (Param::flt1EnvSrc), params.integer (Param::flt2Src) };
    s.cutoff = { params.smoothed (Param::flt1Cutoff), params.smoothed (Param::flt2Cutoff) };
    s.resonance = { params.smoothedNormalised (Param::flt1Resonance), params.smoothedNormalised (Param::flt2Resonance) };
    s.envelopeAmount = { params.smoothed (Param::flt1Envelope), params.smoothed (Param::flt2Envelope) };
    s.drive = params.smoothed (Param::fltDrive);
    s.output = { params.smoothedNormalised (Param::flt1Output), params.smoothedNormalised (Param::flt2Output) };
    s.inFromF1 = params.smoothedNormalised (Param::fltInFromF1);
    s.inFromOsc = params.smoothedNormalised (Param::fltInFromOsc);
    return s;
}

} // namespace zarvo
