#include "engine/CVoice.h"

#include "core/BaseProcessor.h"
#include "core/ModSourceNames.h"
#include "core/ModulationTarget.h"
#include "core/ParameterIds.h"
#include "dsp/RuntimeRand.h"
#include "core/BlockIds.h"
#include "engine/ModMatrix.h"
#include "engine/VoiceAllocator.h"
#include "engine/filters/FilterType.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// The phase modes of "Phase Mode".
enum PhaseMode { phaseGate = 0, phaseRandom = 1, phaseFree = 2 };

constexpr int msegModeCurve = 1;

// The sends into the filters: F1 of the oscillators and the noise, then F2 likewise.
constexpr size_t noiseSendF1 = (size_t) CVoice::numOscillators;
constexpr size_t filter2Sends = noiseSendF1 + 1;
constexpr size_t noiseSendF2 = filter2Sends + noiseSendF1;

float nextRandom() noexcept
{
    return (float) runtimeRand() / (float) kRuntimeRandMax;
}

float clampNote (float n) noexcept
{
    // Not-a-number lands on 0.
    return n > 0.0f ? std::min (n, 127.0f) : 0.0f;
}

float decibelsToGain (float dB) noexcept
{
    return std::pow (10.0f, dB / 20.0f);
}
} // namespace

CVoice::CVoice (BaseProcessor& owner, ModMatrix& matrix)
    : CVoice (owner, matrix, nullptr)
{
}

CVoice::CVoice (BaseProcessor& owner, ModMatrix& matrix, SmoothedParameterReads& sharedReads)
    : CVoice (owner, matrix, &sharedReads)
{
}

static_assert (CVoice::numOscillators == 3, "one initialiser per oscillator below");

CVoice::CVoice (BaseProcessor& owner, ModMatrix& matrix, SmoothedParameterReads* sharedReads)
    : processor (owner),
      modMatrix (matrix),
      ownReads (sharedReads == nullptr ? std::make_unique<SmoothedParameterReads> (owner) : nullptr),
      smoothedReads (sharedReads != nullptr ? sharedReads : ownReads.get()),
      oscillators { HarmonicTableOsc (&fftBuffers), HarmonicTableOsc (&fftBuffers), HarmonicTableOsc (&fftBuffers) }
{
    static_assert (std::tuple_size_v<decltype (sends)> == 2 * filter2Sends, "one send per oscillator and the noise, per filter");
    pressureSmoother.active = true;
    pressureSmoother.stopWhenSettled = true;

    // The curve and step blocks are read on the audio thread while the message thread may
    // rewrite them: through their shared copies.
    for (int32_t type : { Block::mseg1Points, Block::mseg2Points, Block::mseg1Steps, Block::mseg2Steps })
        if (type < processor.getNumDataBlocks())
            processor.getDataBlock (type)->keepSharedCopy();
    msegPoints.fill (defaultMsegPoints());
    stepRows.fill (defaultStepRow());
}

CVoice::~CVoice() = default;

//==============================================================================
float CVoice::normalised (int32_t index, bool smoothed) const noexcept
{
    return smoothedReads->normalised (index, smoothed);
}

float CVoice::value (int32_t index, bool smoothed) const noexcept
{
    return smoothedReads->value (index, smoothed);
}

int CVoice::integer (int32_t index, bool smoothed) const noexcept
{
    const float v = value (index, smoothed);
    // Truncated towards zero; a value that is not a number counts as 0.
    return std::isfinite (v) ? (int) v : 0;
}

bool CVoice::isOn (int32_t index) const noexcept
{
    return value (index, false) > 0.5f;
}

float CVoice::modulationOf (int32_t index) const noexcept
{
    const auto* parameter = processor.getParameter (index);
    const auto* modulation = parameter != nullptr ? parameter->getModulation() : nullptr;
    if (modulation == nullptr)
        return 0.0f;
    const float sum = modulation->sum();
    return std::isfinite (sum) ? sum : 0.0f;
}

//==============================================================================
void CVoice::start (int newKey, float newVelocity, bool legato, float phaseOffset) noexcept
{
    // Before the host has named a rate the voice keeps the one it was built with.
    const float engineRate = processor.getSampleRate();
    const float sr = engineRate > 0.0f && std::isfinite (engineRate) ? engineRate : kDefaultSampleRate;
    random = nextRandom();
    if (sr != rateSetUp)
        setUpForRate (sr);

    velocity = newVelocity;
    sustained = killed = false;
    gate = true;
    key = newKey;
    vibrato = 0.0f;

    // Glide from the key of the previous note start (none before the first note, and in the
    // legato glide mode none unless the note is played legato).
    float from = processor.getDisplayValue (keySlot);
    if (isOn (Param::glideMode) && ! legato)
        from = -1.0f;
    sampleRate = sr;
    if (! (from > 0.0f))
        from = (float) newKey;
    startPitch = current = glidePitch = from;
    target = (float) newKey;
    blocksLeft = 0;
    step = 0.0f;

    gateRamp.start (sr, smoothAttack);

    for (auto& f : fadeIns)
        f.restart();

    static constexpr int32_t keyScaleParameters[] = { Param::ampEnvKeyScale, Param::env1KeyScale, Param::env2KeyScale };
    for (size_t e = 0; e < envelopes.size(); ++e)
    {
        envelopes[e].setKeyScale ((float) newKey, normalised (keyScaleParameters[e], true));
        envelopes[e].reset();
    }

    startTempoModulators();

    for (int k = 0; k < numOscillators; ++k)
    {
        const int unison = std::clamp (integer (Param::osc1Unison + k, false), 1, HarmonicTableOsc::maxUnison);
        const int mode = integer (Param::osc1PhaseMode + k, false);
        std::array<float, HarmonicTableOsc::maxUnison> phases {};
        for (int j = 0; j < unison; ++j)
        {
            if (mode == phaseRandom)
                phases[(size_t) j] = nextRandom();
            else if (mode == phaseFree)
            {
                // Where this unison voice of the last rendered voice stands, moved on by
                // this voice's share of the cycle.
                float p = processor.getDisplayValue (firstPhaseSlot + HarmonicTableOsc::maxUnison * k + j)
                          + phaseOffset + (float) (j + 1) / (float) unison;
                if (p > 1.0f)
                    p -= std::floor (p);
                phases[(size_t) j] = p;
            }
        }
        oscillators[(size_t) k].start (sr, unison, phases.data());
    }

    noise.offset = normalised (Param::noiseOscOffset, false);
    if (! (integer (Param::polyMode, false) == (int) PolyMode::legato && legato))
        noise.start();

    // The filters' rate was set for every voice when the host named it (setFilterSampleRate):
    // sizing comb lines here would allocate.
    for (auto& f : filters)
        f.reset();

    processor.setDisplayValue (keySlot, (float) newKey);
    pressure = 0.0f;
}

void CVoice::setUpForRate (float rate) noexcept
{
    // The pressure smoother: 25 ms, stepping once per sub-block, as the controller smoothers.
    pressureSmoother.setCoefficient (onePoleCoefficient (25.0f, processor.getControlBlockSize(), rate));
    for (auto& envelope : envelopes)
        envelope.setSampleRate (rate);
    for (auto& lfo : lfos)
        lfo.setSampleRate (rate);
    for (size_t s = 0; s < msegs.size(); ++s)
    {
        msegs[s].setSampleRate (rate);
        stepModulators[s].setSampleRate (rate);
    }
    noise.setSampleRate (rate);
    rateSetUp = rate;
}

void CVoice::resetMonoModulators() noexcept
{
    processor.setDisplayValue (lfo1PhaseSlot, isOn (Param::lfo1RndPhase) ? nextRandom() : 0.0f);
    processor.setDisplayValue (lfo2PhaseSlot, isOn (Param::lfo2RndPhase) ? nextRandom() : 0.0f);
    for (int slot = 0; slot < 2; ++slot)
    {
        processor.setDisplayValue (msegPositionSlot + slot, 0.0f);
        processor.setDisplayValue (stepPositionSlot + slot, 0.0f);
    }
}

void CVoice::kill() noexcept
{
    killed = true;
    gateRamp.kill();
}

bool CVoice::isFinished() const noexcept
{
    return (killed && gateRamp.isClosed()) || envelopes[ampEnvelope].isFinished();
}

void CVoice::copyModulatorState (const CVoice& other) noexcept
{
    velocity = other.velocity;
    sustained = other.sustained;
    for (size_t e = 0; e < envelopes.size(); ++e)
        envelopes[e].copyState (other.envelopes[e]);
    for (size_t f = 0; f < fadeIns.size(); ++f)
        fadeIns[f].setLevel (other.fadeIns[f].getLevel());
    copyTempoModulatorState (other);
}

void CVoice::setTempo (float bpm) noexcept
{
    tempo = std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f;
    for (auto& lfo : lfos)
        lfo.setTempo (tempo);
    for (auto& mseg : msegs)
        mseg.setTempo (tempo);
    for (auto& steps : stepModulators)
        steps.setTempo (tempo);
}

void CVoice::setSongPosition (float samples) noexcept
{
    songPosition = samples;
    for (auto& lfo : lfos)
        lfo.setSongPosition (samples);
    for (auto& mseg : msegs)
        mseg.setSongPosition (samples);
    for (auto& steps : stepModulators)
        steps.setSongPosition (samples);
}

void CVoice::setFilterSampleRate (float rate)
{
    for (auto& f : filters)
        f.setSampleRate (rate);
}

void CVoice::setTables (const std::array<const HarmonicTable*, numOscillators>& wavetables,
                        const std::array<const HarmonicTable*, numOscillators>& subTables,
                        const HarmonicTable* filterTable,
                        const std::vector<unsigned char>* noiseSample) noexcept
{
    for (size_t k = 0; k < oscillators.size(); ++k)
    {
        oscillators[k].harmonicTable = wavetables[k];
        oscillators[k].subOsc.harmonicTable = subTables[k];
    }
    harmonicFilter.table = filterTable;
    noise.sample = noiseSample;
}

//==============================================================================
void CVoice::startTempoModulators() noexcept
{
    static constexpr int32_t randomPhase[] = { Param::lfo1RndPhase, Param::lfo2RndPhase };
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        lfos[k].setRandomPhase (isOn (randomPhase[k]));
        lfos[k].retrigger();
    }
    for (size_t s = 0; s < msegs.size(); ++s)
    {
        msegs[s].reset();
        stepModulators[s].reset();
    }
}

void CVoice::readMsegBlocks (int slot) noexcept
{
    // A read that meets a write under way keeps the copy of the last read: the next
    // sub-block tries again, and the audio thread never waits.
    unsigned char bytes[msegBlockLayout::pointBlockSize];
    size_t size = 0;
    if (auto* block = processor.getDataBlock (Block::mseg1Points + slot);
        block != nullptr && block->tryReadSharedCopy (bytes, sizeof (bytes), size))
        readMsegPoints (bytes, size, msegPoints[(size_t) slot]);
    if (auto* block = processor.getDataBlock (Block::mseg1Steps + slot);
        block != nullptr && block->tryReadSharedCopy (bytes, sizeof (bytes), size))
        readStepRow (bytes, size, stepRows[(size_t) slot]);
}

void CVoice::updateTempoModulators (int n) noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        auto& lfo = lfos[(size_t) k];
        const bool sync = isOn (Param::lfo1Sync + k);
        const int index = sync ? integer (Param::lfo1Speed + k, false) : CLfo::freeIndex;
        const float ms = value (Param::lfo1SpeedMs + k, true);
        lfoFreeRate[(size_t) k] = sync ? 1.0f : (ms > 0.0f ? 1000.0f / ms : 0.0f);
        lfoPhaseOffset[(size_t) k].setTarget (normalised (Param::lfo1Phase + k, true), n);

        lfo.setOn (modMatrix.isSourceInUse (ModSource::lfo1 + k));
        lfo.setShape (integer (Param::lfo1Shape + k, false));
        lfo.setTrigger (integer (Param::lfo1Trigger + k, false));
        if (lfo.getTrigger() == CLfo::mono)
            lfo.setPhase (processor.getDisplayValue (lfo1PhaseSlot + k));
        if (lfo.isOn())         // the polarity only shapes the output, which is 0 while off
            lfo.setBipolar (isOn (Param::lfo1Polarity + k));
        lfo.setSync (index);
    }

    for (int s = 0; s < 2; ++s)
    {
        auto& mseg = msegs[(size_t) s];
        auto& steps = stepModulators[(size_t) s];
        if (steps.getTrigger() == CLfo::mono)
            steps.setPosition (processor.getDisplayValue (stepPositionSlot + s));
        if (mseg.getTrigger() == CLfo::mono)
            mseg.setPosition (processor.getDisplayValue (msegPositionSlot + s));

        const bool on = modMatrix.isSourceInUse (ModSource::mseg1 + s);
        mseg.setOn (on);
        steps.setOn (on);
        if (! on)
            continue;

        readMsegBlocks (s);
        mseg.setPoints (msegPoints[(size_t) s]);
        steps.setSteps (stepRows[(size_t) s]);

        const int trigger = integer (Param::mseg1Trigger + s, false);
        const float smooth = normalised (Param::mseg1Smooth + s, true);
        const float shuffle = normalised (Param::mseg1Shuffle + s, true);
        const float speedMs = value (Param::mseg1SpeedMs + s, true);
        const int syncIndex = integer (Param::mseg1Speed + s, false);
        const bool sync = isOn (Param::mseg1Sync + s);

        mseg.setTrigger (trigger);
        mseg.setSpeedMs (speedMs);
        mseg.setSyncIndex (syncIndex);
        mseg.setSync (sync);
        mseg.setSmooth (smooth);
        mseg.setShuffle (shuffle);
        mseg.setTension (CMseg::tensionFromKnob (normalised (Param::mseg1Tension + s, true)));
        mseg.setJumpHoldMs (CMseg::defaultJumpHoldMs);

        steps.setTrigger (trigger);
        steps.setSpeedMs (speedMs);
        steps.setSyncIndex (syncIndex);
        steps.setSync (sync);
        steps.setSmooth (smooth);
        steps.setShuffle (shuffle);
        steps.setNumSteps (integer (Param::mseg1NumSteps + s, false));
        steps.setStepGate (normalised (Param::mseg1StepGate + s, true));
    }

    for (size_t s = 0; s < 2; ++s)
    {
        if (msegMode[s] == msegModeCurve)
            msegs[s].update();
        else
            stepModulators[s].update();
    }
}

void CVoice::renderTempoModulators() noexcept
{
    for (size_t k = 0; k < 2; ++k)
        lfoOutput[k] = lfos[k].process (lfoFreeRate[k], lfoPhaseOffset[k].next());
    for (size_t s = 0; s < 2; ++s)
        msegOutput[s] = msegMode[s] == msegModeCurve ? msegs[s].process() : stepModulators[s].process();
}

void CVoice::copyTempoModulatorState (const CVoice& other) noexcept
{
    for (size_t k = 0; k < 2; ++k)
    {
        lfos[k].copyState (other.lfos[k]);
        lfoOutput[k] = other.lfoOutput[k];
        msegs[k].copyState (other.msegs[k]);
        stepModulators[k].copyState (other.stepModulators[k]);
        msegOutput[k] = other.msegOutput[k];
    }
}

void CVoice::publishModulatorSources (bool arpOn) noexcept
{
    // The amount controls read the array as the voice updated before left it.
    const float control1 = modMatrix.getControlValue (integer (Param::lfo1AmountCtrl, false));
    const float control2 = modMatrix.getControlValue (integer (Param::lfo2AmountCtrl, false));

    const float scale1 = arpOn ? 1.0f : control1 * fadeIns[lfo1FadeIn].getOutput();
    const float scale2 = arpOn ? 1.0f : control2 * fadeIns[lfo2FadeIn].getOutput();
    modMatrix.setValue (ModSource::lfo1, scale1 * lfoOutput[0]);
    modMatrix.setValue (ModSource::lfo2, scale2 * lfoOutput[1]);
    modMatrix.setValue (ModSource::vibrato, fadeIns[vibratoFadeIn].getOutput() * vibrato);

    msegMode[0] = integer (Param::mseg1Mode, false);
    msegMode[1] = integer (Param::mseg2Mode, false);
    modMatrix.setValue (ModSource::mseg1, msegOutput[0]);
    modMatrix.setValue (ModSource::mseg2, msegOutput[1]);
}

//==============================================================================
void CVoice::updateBlock (int numSamples) noexcept
{
    const int n = std::max (numSamples, 1);
    const float sr = sampleRate;

    const bool arpOn = isOn (Param::arpPower);

    // The sources this voice's parameters are modulated by, before any of them is read.
    modMatrix.setValue (ModSource::ampEnv, envelopes[ampEnvelope].getOutput());
    modMatrix.setValue (ModSource::env1, envelopes[envelope1].getOutput());
    modMatrix.setValue (ModSource::env2, envelopes[envelope2].getOutput());
    // The fade-in sources' names do not say what they carry (see ModSource).
    modMatrix.setValue (ModSource::lfo2Env, fadeIns[vibratoFadeIn].getOutput());
    modMatrix.setValue (ModSource::vibratoEnv, fadeIns[lfo1FadeIn].getOutput());
    modMatrix.setValue (ModSource::lfo1Env, fadeIns[lfo2FadeIn].getOutput());

    publishModulatorSources (arpOn);

    modMatrix.setValue (ModSource::keyFollow, (float) key / 127.0f);
    modMatrix.setValue (ModSource::velocity, velocity);
    modMatrix.setValue (ModSource::gate, gate ? 1.0f : 0.0f);
    modMatrix.setValue (ModSource::random, random);

    modMatrix.setValue (ModSource::modWheel, processor.getSmoothedController (BaseProcessor::modWheelSmoother));
    modMatrix.setValue (ModSource::pitchWheel, processor.getSmoothedController (BaseProcessor::pitchBendSmoother));
    modMatrix.setValue (ModSource::sustain, processor.getSmoothedController (BaseProcessor::sustainSmoother));
    modMatrix.setValue (ModSource::breath, processor.getSmoothedController (BaseProcessor::breathSmoother));
    modMatrix.setValue (ModSource::expression, processor.getSmoothedController (BaseProcessor::expressionSmoother));

    modMatrix.setValue (ModSource::aftertouch, pressureSmoother.process (pressure));

    // Pitch.
    const float tune = (float) integer (Param::masterTune, false);
    const float fine = normalised (Param::masterFineTune, true) - 0.5f;
    const float bendWheel = processor.getSmoothedController (BaseProcessor::pitchBendSmoother);
    const float bend = bendWheel * (float) integer (bendWheel > 0.0f ? Param::pitchBendUp : Param::pitchBendDown, false);

    // Fade-ins and the vibrato's velocity scaling.
    fadeIns[vibratoFadeIn].setTime (normalised (Param::vibratoFadeIn, true), n, sr);
    fadeIns[lfo1FadeIn].setTime (normalised (Param::lfo1FadeIn, true), n, sr);
    fadeIns[lfo2FadeIn].setTime (normalised (Param::lfo2FadeIn, true), n, sr);
    const float vibratoVelocityScale = 1.0f - (1.0f - velocity * velocity) * normalised (Param::vibratoVelScale, true);

    // Glide: a fresh count every sub-block makes it exponential, with a time constant of
    // glide^2 seconds.
    const float glideKnob = normalised (Param::glide, true);
    blocksLeft = (int32_t) std::floor (glideKnob * glideKnob * sr / (float) n);
    if (blocksLeft > 0)
        step = (target - current) / (float) blocksLeft;

    fadeIns[lfo1FadeIn].process();
    fadeIns[lfo2FadeIn].process();
    fadeIns[vibratoFadeIn].process();

    if (blocksLeft > 0)
    {
        blocksLeft -= 1;
        current += step;
        glidePitch = current;
    }
    else
    {
        glidePitch = target;
    }

    note = clampNote (tune + fine + glidePitch + bend);

    // Envelopes: the amp envelope always runs; Env 1 and Env 2 only while something uses them.
    auto& amp = envelopes[ampEnvelope];
    amp.setCurved (true);
    amp.setTimes (normalised (Param::ampEnvAttack, true), 0.0f, normalised (Param::ampEnvDecay, true),
                  normalised (Param::ampEnvSustain, true), normalised (Param::ampEnvRelease, true), velocity,
                  normalised (Param::ampEnvVelScale, true), n, smoothAttack);

    struct EnvelopeParameters
    {
        int32_t source, attack, decay, sustain, release, velocityScale;
    };
    static constexpr EnvelopeParameters envelopeParameters[] = {
        { ModSource::env1, Param::env1Attack, Param::env1Decay, Param::env1Sustain, Param::env1Release, Param::env1VelScale },
        { ModSource::env2, Param::env2Attack, Param::env2Decay, Param::env2Sustain, Param::env2Release, Param::env2VelScale }
    };
    for (int e = 0; e < 2; ++e)
    {
        auto& env = envelopes[(size_t) (envelope1 + e)];
        const auto& p = envelopeParameters[e];
        env.setCurved (false);
        env.setOn (modMatrix.isSourceInUse (p.source));
        if (env.isOn())     // a switched-off envelope takes no times
            env.setTimes (normalised (p.attack, true), 0.0f, normalised (p.decay, true), normalised (p.sustain, true),
                          normalised (p.release, true), velocity, normalised (p.velocityScale, true), n, false);
    }

    updateTempoModulators (n);


    harmonicFilter.enabled = normalised (Param::harmFilterPower, true) > 0.5f;
    harmonicFilter.stretch = normalised (Param::harmFilterShape, true);
    harmonicFilter.balance = normalised (Param::harmFilterBalance, true);
    harmonicFilter.makeup = isOn (Param::harmFilterMakeup);

    const bool oversampling = isOn (Param::oscOversampling);
    const float vibratoDepth = vibratoVelocityScale * vibrato * 2.0f * fadeIns[vibratoFadeIn].getOutput();
    const float allOscPitch = modulationOf (Param::allOscPitch);

    for (int k = 0; k < numOscillators; ++k)
    {
        auto& osc = oscillators[(size_t) k];
        const float v = normalised (Param::osc1Volume + k, true);
        volumeTargets[(size_t) k] = 4.0f * v * v;
        oscVolume[(size_t) k].setTarget (volumeTargets[(size_t) k], n);
        oscPan[(size_t) k].setTarget (normalised (Param::osc1Pan + k, true), n);
        sends[(size_t) k] = normalised (Param::osc1SendF1 + k, true);
        sends[filter2Sends + (size_t) k] = normalised (Param::osc1SendF2 + k, true);

        const bool wasOn = osc.power;
        osc.power = isOn (Param::osc1Power + k);
        oscillatorRunning[(size_t) k] = osc.power || wasOn;
        if (! osc.power)
            continue;

        // Only an oscillator that is on reads its own settings (its update reads them).
        const float detune = normalised (Param::osc1Detune + k, true);
        osc.unison.spread = normalised (Param::osc1Spread + k, true);
        osc.detune = detune;
        osc.unison.detuneAmount = 2.0f * detune - 1.0f;
        osc.fxMode = integer (Param::osc1FxType + k, false);
        osc.fxAmount = normalised (Param::osc1Fx + k, true);

        // These hidden parameters act only through their modulation.
        const float pitchModulation = modulationOf (Param::osc1Pitch + k) + allOscPitch;
        const float transpose = (float) (12 * integer (Param::osc1Octave + k, true) + integer (Param::osc1Semitone + k, true));
        const float depth = normalised (Param::osc1Vibrato + k, true);

        osc.pitch = clampNote (depth * depth * vibratoDepth + note + transpose + 96.0f * pitchModulation);
        osc.basePitch = (float) key + tune + fine + transpose;
        osc.positionTarget = normalised (Param::osc1Pos + k, true);
        osc.phaseTarget = normalised (Param::osc1Phase + k, true);

        const int32_t subIndex = Param::osc1SubOsc + k;
        osc.subLevelTarget = normalised (subIndex, true);
        const auto* subParameter = processor.getParameter (subIndex);
        osc.subEnabled = (subParameter != nullptr && subParameter->getModulation() != nullptr) || osc.subLevelTarget > 0.0f;

        osc.oversampling = oversampling;
        osc.harmonicFilter = &harmonicFilter;
        osc.updateBlock (n);
    }

    // Noise.
    sends[noiseSendF1] = normalised (Param::noiseOscSendF1, true);
    sends[noiseSendF2] = normalised (Param::noiseOscSendF2, true);
    noiseOn = integer (Param::noiseOscPower, false) > 0;
    noise.volume = normalised (Param::noiseOscVolume, true);
    noise.pan = normalised (Param::noiseOscPan, true);
    noise.semitones = value (Param::noiseOscPitch, true);
    noise.loop = integer (Param::noiseOscLoop, false) > 0;
    noise.keyTrack = isOn (Param::noiseOscKeyTrack);
    noise.offset = normalised (Param::noiseOscOffset, false);
    noise.key = (float) key;
    noise.updateBlock (n);

    // Filters.
    filtersOn = isOn (Param::fltPower);
    const int type1 = integer (Param::flt1Mode, false);
    const int type2 = integer (Param::flt2Mode, false);
    filters[0].setOn (filtersOn);
    filters[1].setOn (filtersOn);
    float drive = 0.0f;
    if (filtersOn)
    {
        const float cutoffModulation = modulationOf (Param::allFltCutoff);
        const float keyTrack = normalised (Param::fltKeyTrack, true);
        const float velocityTrack = value (Param::fltVelTrack, true) * 0.01f;

        filterEnvSource[0] = integer (Param::flt1EnvSrc, false);
        filters[0].setTracking (note, velocity, keyTrack, velocityTrack, cutoffModulation);
        filters[0].setParameters (value (Param::flt1Cutoff, true), normalised (Param::flt1Resonance, true),
                                  value (Param::flt1Envelope, true) * 0.01f, type1, n);

        filterEnvSource[1] = integer (Param::flt2Src, false);
        filters[1].setTracking (note, velocity, keyTrack, velocityTrack, cutoffModulation);
        filters[1].setParameters (value (Param::flt2Cutoff, true), normalised (Param::flt2Resonance, true),
                                  value (Param::flt2Envelope, true) * 0.01f, type2, n);

        drive = value (Param::fltDrive, true);
    }

    // Drive into the filters, made up at their outputs by a share that suits each model. The
    // drive seldom moves: its gains are worked out again only when it does.
    if (! (drive == driveGains.drive))
    {
        driveGains.drive = drive;
        driveGains.input = decibelsToGain (drive);
        driveGains.makeUpLarge = decibelsToGain (-0.85f * drive);
        driveGains.makeUpSmall = decibelsToGain (-0.15f * drive);
        driveGains.ladderCorrection = std::pow (10.0f, -drive / 80.0f);
    }
    preFilterGainTarget = driveGains.input;
    preFilterGain.setTarget (preFilterGainTarget, n);

    const float outputs[] = { normalised (Param::flt1Output, true), normalised (Param::flt2Output, true) };
    const int types[] = { type1, type2 };
    LinearRamp* gains[] = { &filter1Gain, &filter2Gain };
    for (int f = 0; f < 2; ++f)
    {
        const int type = types[f];
        const bool largeShare = type == kFilterBandPass || type == kFilterHyperComb;
        const bool ladderOrSvf = type >= kFilterCleanLowPass && type <= kFilterDirtyHighPass;
        const float correction = ladderOrSvf ? driveGains.ladderCorrection : 1.0f;
        const float makeUp = largeShare ? driveGains.makeUpLarge : driveGains.makeUpSmall;
        filterGainTargets[(size_t) f] = makeUp * correction * 4.0f * outputs[f] * outputs[f];
        gains[f]->setTarget (filterGainTargets[(size_t) f], n);
    }

    filterInFromF1 = normalised (Param::fltInFromF1, true);
    filterInFromOsc = normalised (Param::fltInFromOsc, true);
}

//==============================================================================
void CVoice::renderSample (float& left, float& right) noexcept
{
    const bool soundingGate = sustained || gate;

    float volume[numOscillators], pan[numOscillators];
    for (int k = 0; k < numOscillators; ++k)
        volume[k] = oscVolume[(size_t) k].next();
    for (int k = 0; k < numOscillators; ++k)
        pan[k] = oscPan[(size_t) k].next();

    float noiseLeft = 0.0f, noiseRight = 0.0f, noiseMod = 0.0f;
    if (noiseOn)
        noise.render (&noiseLeft, &noiseRight, &noiseMod);

    float bus1Left = sends[noiseSendF1] * noiseLeft, bus1Right = sends[noiseSendF1] * noiseRight;
    float bus2Left = sends[noiseSendF2] * noiseLeft, bus2Right = sends[noiseSendF2] * noiseRight;

    // From the third oscillator to the first, each modulated by the next one's output. An
    // oscillator switched off for a whole sub-block is silent and its ramps have arrived: it
    // is not called at all. Each one's sample goes onto the buses at once (scalars: gathering
    // them in arrays first costs a stall per sample).
    float modIn = noiseMod;
    for (int k = numOscillators - 1; k >= 0; --k)
    {
        if (! oscillatorRunning[(size_t) k])
        {
            modIn = 0.0f;
            continue;
        }

        float oscLeft, oscRight, modOut = 0.0f;
        oscillators[(size_t) k].render (&oscLeft, &oscRight, &modOut, modIn);
        modIn = modOut;

        const float l = oscLeft * volume[k] * (1.0f - pan[k]);
        const float r = oscRight * volume[k] * pan[k];
        bus1Left += sends[(size_t) k] * l;
        bus1Right += sends[(size_t) k] * r;
        bus2Left += sends[filter2Sends + (size_t) k] * l;
        bus2Right += sends[filter2Sends + (size_t) k] * r;
    }

    // An envelope that is off gives 0 and stands still: no need to call it.
    const float amp = envelopes[ampEnvelope].process (soundingGate);
    const float env1 = envelopes[envelope1].isOn() ? envelopes[envelope1].process (soundingGate) : 0.0f;
    const float env2 = envelopes[envelope2].isOn() ? envelopes[envelope2].process (soundingGate) : 0.0f;

    renderTempoModulators();

    const float g = preFilterGain.next();
    const float g1 = filter1Gain.next();
    const float g2 = filter2Gain.next();
    bus1Left *= g;
    bus1Right *= g;
    bus2Left *= g;
    bus2Right *= g;

    // A filter of type "off" passes the sample untouched.
    auto& filter1 = filters[0];
    if (filter1.isOn() && filter1.getType() != kFilterOff)
        filter1.process (filterEnvSource[0] > 0 ? env2 : env1, bus1Left, bus1Right);

    float in2Left = filterInFromF1 * bus1Left + filterInFromOsc * bus2Left;
    float in2Right = filterInFromF1 * bus1Right + filterInFromOsc * bus2Right;
    auto& filter2 = filters[1];
    if (filter2.isOn() && filter2.getType() != kFilterOff)
        filter2.process (filterEnvSource[1] > 0 ? env2 : env1, in2Left, in2Right);

    const float mixLeft = in2Left * g2 + bus1Left * g1;
    const float mixRight = in2Right * g2 + bus1Right * g1;

    const float level = gateRamp.process() * amp;
    left = level * mixLeft;
    right = level * mixRight;
}

void CVoice::writeDisplayValues() noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        processor.setDisplayValue (lfo1PhaseSlot + k, lfos[(size_t) k].getPhase());
        processor.setDisplayValue (msegPositionSlot + k, msegs[(size_t) k].getPosition());
        processor.setDisplayValue (stepPositionSlot + k, stepModulators[(size_t) k].getPosition());
    }
    for (int k = 0; k < numOscillators; ++k)
    {
        const auto& phases = oscillators[(size_t) k].unisonPhase;
        for (int j = 0; j < HarmonicTableOsc::maxUnison; ++j)
            processor.setDisplayValue (firstPhaseSlot + HarmonicTableOsc::maxUnison * k + j, phases[(size_t) j]);
    }
}

void CVoice::render (float* left, float* right) noexcept
{
    renderSample (*left, *right);
    writeDisplayValues();
}

void CVoice::renderAdding (float* left, float* right, int numSamples, bool displayOverwritten) noexcept
{
    // Only a kill shuts the gate, and kills come between sub-blocks: a voice not killed
    // never falls silent within one. A killed one does where its gate ramp says so, which a
    // copy of the ramp finds ahead.
    int sounding = numSamples;
    if (displayOverwritten && killed)
    {
        CGateRamp probe = gateRamp;
        for (int i = 0; i < numSamples; ++i)
        {
            if (probe.staysSilent())
            {
                sounding = i;
                break;
            }
            probe.process();
        }
    }

    renderSpan (left, right, sounding);
    if (sounding < numSamples)
        renderSilentTail (left + sounding, right + sounding, numSamples - sounding);
    if (! displayOverwritten)
        writeDisplayValues();
}

void CVoice::renderSilentTail (float* left, float* right, int numSamples) noexcept
{
    // A switched-off oscillator still moves its ramps, which carry over into the next note,
    // and skips the wave reads, the wave build and the phases, which the next start sets
    // again. The other parts run as always: their ramps carry over too, the modulators draw
    // random values and show their positions, and the filters are cleared at the next start.
    std::array<bool, numOscillators> power {};
    for (int k = 0; k < numOscillators; ++k)
    {
        power[(size_t) k] = oscillators[(size_t) k].power;
        oscillators[(size_t) k].power = false;
    }

    renderSpan (left, right, numSamples);

    for (int k = 0; k < numOscillators; ++k)
        oscillators[(size_t) k].power = power[(size_t) k];
}

void CVoice::renderSpan (float* left, float* right, int numSamples) noexcept
{
    // The noise and a running LFO draw from the same random sequence: while both run, their
    // draws keep their order sample by sample.
    if (noiseOn && (lfos[0].isOn() || lfos[1].isOn()))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float l, r;
            renderSample (l, r);
            left[i] += l;
            right[i] += r;
        }
        return;
    }

    for (int start = 0; start < numSamples; start += chunkSize)
        renderChunk (left + start, right + start, std::min (chunkSize, numSamples - start));
}

void CVoice::renderTempoModulators (int n) noexcept
{
    for (size_t k = 0; k < 2; ++k)
    {
        auto& lfo = lfos[k];
        if (lfo.isOn())
        {
            for (int i = 0; i < n; ++i)
                lfoOutput[k] = lfo.process (lfoFreeRate[k], lfoPhaseOffset[k].next());
            continue;
        }
        // Off: the output stays 0 and the offset reads nowhere, but both move on.
        float offsets[chunkSize];
        for (int start = 0; start < n; start += chunkSize)
            lfoPhaseOffset[k].fill (offsets, std::min (chunkSize, n - start));
        lfo.advanceWhileOff (lfoFreeRate[k], n);
        if (n > 0)
            lfoOutput[k] = 0.0f;
    }
    for (size_t s = 0; s < 2; ++s)
    {
        const bool curve = msegMode[s] == msegModeCurve;
        if (! (curve ? msegs[s].isOn() : stepModulators[s].isOn()))
        {
            if (n > 0)
                msegOutput[s] = 0.0f;
            continue;
        }
        for (int i = 0; i < n; ++i)
            msegOutput[s] = curve ? msegs[s].process() : stepModulators[s].process();
    }
}

void CVoice::renderChunk (float* left, float* right, int n) noexcept
{
    const bool soundingGate = sustained || gate;

    alignas (16) float noiseLeft[chunkSize], noiseRight[chunkSize], noiseMod[chunkSize];
    if (noiseOn)
    {
        for (int i = 0; i < n; ++i)
            noise.render (noiseLeft + i, noiseRight + i, noiseMod + i);
    }
    else
    {
        std::fill (noiseLeft, noiseLeft + n, 0.0f);
        std::fill (noiseRight, noiseRight + n, 0.0f);
    }

    // From the third oscillator to the first, each modulated by the next one's output; one
    // switched off for a whole sub-block is not called at all (silent, its ramps arrived).
    alignas (16) float oscLeft[numOscillators][chunkSize], oscRight[numOscillators][chunkSize];
    alignas (16) float modOut[numOscillators][chunkSize];
    const float* modIn = noiseOn ? noiseMod : nullptr;
    for (int k = numOscillators - 1; k >= 0; --k)
    {
        if (! oscillatorRunning[(size_t) k])
        {
            modIn = nullptr;
            continue;
        }
        oscillators[(size_t) k].renderBlock (oscLeft[k], oscRight[k], modOut[k], modIn, n);
        modIn = modOut[k];
    }

    alignas (16) float volume[numOscillators][chunkSize], pan[numOscillators][chunkSize];
    for (int k = 0; k < numOscillators; ++k)
    {
        oscVolume[(size_t) k].fill (volume[k], n);
        oscPan[(size_t) k].fill (pan[k], n);
    }

    alignas (16) float amp[chunkSize], env1[chunkSize], env2[chunkSize];
    envelopes[ampEnvelope].processBlock (soundingGate, amp, n);
    envelopes[envelope1].processBlock (soundingGate, env1, n);
    envelopes[envelope2].processBlock (soundingGate, env2, n);

    renderTempoModulators (n);

    alignas (16) float preGain[chunkSize], gain1[chunkSize], gain2[chunkSize], level[chunkSize];
    preFilterGain.fill (preGain, n);
    filter1Gain.fill (gain1, n);
    filter2Gain.fill (gain2, n);
    gateRamp.fill (level, n);

    // The buses: the noise, then each oscillator from the third to the first.
    alignas (16) float bus1Left[chunkSize], bus1Right[chunkSize], bus2Left[chunkSize], bus2Right[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        bus1Left[i] = sends[noiseSendF1] * noiseLeft[i];
        bus1Right[i] = sends[noiseSendF1] * noiseRight[i];
        bus2Left[i] = sends[noiseSendF2] * noiseLeft[i];
        bus2Right[i] = sends[noiseSendF2] * noiseRight[i];
    }
    for (int k = numOscillators - 1; k >= 0; --k)
    {
        if (! oscillatorRunning[(size_t) k])
            continue;
        const float send1 = sends[(size_t) k], send2 = sends[filter2Sends + (size_t) k];
        for (int i = 0; i < n; ++i)
        {
            const float l = oscLeft[k][i] * volume[k][i] * (1.0f - pan[k][i]);
            const float r = oscRight[k][i] * volume[k][i] * pan[k][i];
            bus1Left[i] += send1 * l;
            bus1Right[i] += send1 * r;
            bus2Left[i] += send2 * l;
            bus2Right[i] += send2 * r;
        }
    }
    for (int i = 0; i < n; ++i)
    {
        bus1Left[i] *= preGain[i];
        bus1Right[i] *= preGain[i];
        bus2Left[i] *= preGain[i];
        bus2Right[i] *= preGain[i];
    }

    // A filter of type "off" passes the sample untouched.
    auto& filter1 = filters[0];
    if (filter1.isOn() && filter1.getType() != kFilterOff)
    {
        const float* env = filterEnvSource[0] > 0 ? env2 : env1;
        for (int i = 0; i < n; ++i)
            filter1.process (env[i], bus1Left[i], bus1Right[i]);
    }

    alignas (16) float in2Left[chunkSize], in2Right[chunkSize];
    for (int i = 0; i < n; ++i)
    {
        in2Left[i] = filterInFromF1 * bus1Left[i] + filterInFromOsc * bus2Left[i];
        in2Right[i] = filterInFromF1 * bus1Right[i] + filterInFromOsc * bus2Right[i];
    }
    auto& filter2 = filters[1];
    if (filter2.isOn() && filter2.getType() != kFilterOff)
    {
        const float* env = filterEnvSource[1] > 0 ? env2 : env1;
        for (int i = 0; i < n; ++i)
            filter2.process (env[i], in2Left[i], in2Right[i]);
    }

    for (int i = 0; i < n; ++i)
    {
        const float mixLeft = in2Left[i] * gain2[i] + bus1Left[i] * gain1[i];
        const float mixRight = in2Right[i] * gain2[i] + bus1Right[i] * gain1[i];
        const float g = level[i] * amp[i];
        left[i] += g * mixLeft;
        right[i] += g * mixRight;
    }
}

} // namespace zarvo
