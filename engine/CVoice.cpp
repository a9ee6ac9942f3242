#include "engine/CVoice.h"
#include "dsp/Tempo.h"
#include "dsp/DefaultSampleRate.h"

#include "core/BaseProcessor.h"
#include "core/ModSourceNames.h"
#include "core/ModulationTarget.h"
#include "core/ParameterIds.h"
#include "dsp/RuntimeRand.h"
#include "dsp/SubBlockSize.h"
#include "core/BlockIds.h"
#include "engine/ModMatrix.h"
#include "engine/VoiceAllocator.h"
#include "engine/VoiceSettings.h"
#include "engine/filters/FilterType.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

static_assert (CVoice::numOscillators == 3 && VoiceShare::numOscillators == 3, "one initialiser per oscillator below");

MsegBlockReads::MsegBlockReads()
{
    points.fill (defaultMsegPoints());
    steps.fill (defaultStepRow());
}

VoiceShare::VoiceShare()
    : oscillators { OscillatorSlotShare (waveBuild), OscillatorSlotShare (waveBuild), OscillatorSlotShare (waveBuild) }
{
}

CVoice::CVoice (BaseProcessor& owner, ModMatrix& matrix)
    : CVoice (owner, matrix, nullptr, nullptr)
{
}

CVoice::CVoice (BaseProcessor& owner, ModMatrix& matrix, ParameterReadCache& sharedReads, VoiceShare& voiceShare)
    : CVoice (owner, matrix, &sharedReads, &voiceShare)
{
}

CVoice::CVoice (BaseProcessor& owner, ModMatrix& matrix, ParameterReadCache* sharedReads, VoiceShare* voiceShare)
    : processor (owner),
      modMatrix (matrix),
      params (owner, sharedReads),
      ownShare (voiceShare == nullptr ? std::make_unique<VoiceShare>() : nullptr),
      share (voiceShare != nullptr ? *voiceShare : *ownShare),
      oscillators { HarmonicTableOsc (&share.oscillators[0]), HarmonicTableOsc (&share.oscillators[1]),
                    HarmonicTableOsc (&share.oscillators[2]) }
{
    static_assert (std::tuple_size_v<decltype (sends)> == 2 * filter2Sends, "one send per oscillator and the noise, per filter");
    pressureSmoother.active = true;
    pressureSmoother.stopWhenSettled = true;

    // The curve and step blocks are read on the audio thread while the message thread may
    // rewrite them: through their shared copies.
    for (int32_t type : { Block::mseg1Points, Block::mseg2Points, Block::mseg1Steps, Block::mseg2Steps })
        if (type < processor.getNumDataBlocks())
            processor.getDataBlock (type)->keepSharedCopy();
}

CVoice::~CVoice() = default;

//==============================================================================
void CVoice::start (int newKey, float newVelocity, bool legato, float phaseOffset) noexcept
{
    // Before the host has named a rate the voice keeps the one it was built with.
    const float engineRate = processor.getSampleRate();
    const float sr = isUsableSampleRate (engineRate) ? engineRate : kDefaultSampleRate;
    random = nextRandom();
    if (sr != rateSetUp)
        setUpForRate (sr);

    velocity = newVelocity;
    sustained = killed = false;
    gate = true;
    key = newKey;
    vibrato = 0.0f;
    sampleRate = sr;
    startGlide (newKey, legato);

    gateRamp.start (sr, smoothAttack);

    for (auto& f : fadeIns)
        f.restart();

    static constexpr int32_t keyScaleParameters[] = { Param::ampEnvKeyScale, Param::env1KeyScale, Param::env2KeyScale };
    for (size_t e = 0; e < envelopes.size(); ++e)
    {
        envelopes[e].setKeyScale ((float) newKey, params.smoothedNormalised (keyScaleParameters[e]));
        envelopes[e].reset();
    }

    startTempoModulators();
    startOscillators (phaseOffset);

    noise.offset = params.modulatedNormalised (Param::noiseOscOffset);
    if (! (params.integer (Param::polyMode) == (int) PolyMode::legato && legato))
        noise.start();

    // The filters' rate was set for every voice when the host named it (setFilterSampleRate):
    // sizing comb lines here would allocate.
    for (auto& f : filters)
        f.reset();

    processor.setDisplayValue (keySlot, (float) newKey);
    pressure = 0.0f;
}

void CVoice::startGlide (int newKey, bool legato) noexcept
{
    // Glide from the key of the previous note start (none before the first note, and in the
    // legato glide mode none unless the note is played legato).
    float from = processor.getDisplayValue (keySlot);
    if (params.isOn (Param::glideMode) && ! legato)
        from = -1.0f;
    if (! (from > 0.0f))
        from = (float) newKey;
    startPitch = current = glidePitch = from;
    target = (float) newKey;
    blocksLeft = 0;
    step = 0.0f;
}

void CVoice::startOscillators (float phaseOffset) noexcept
{
    for (int k = 0; k < numOscillators; ++k)
    {
        const int unison = std::clamp (params.integer (Param::osc1Unison + k), 1, HarmonicTableOsc::maxUnison);
        const int mode = params.integer (Param::osc1PhaseMode + k);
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
        oscillators[(size_t) k].start (sampleRate, unison, phases.data());
    }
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
    processor.setDisplayValue (lfo1PhaseSlot, params.isOn (Param::lfo1RndPhase) ? nextRandom() : 0.0f);
    processor.setDisplayValue (lfo2PhaseSlot, params.isOn (Param::lfo2RndPhase) ? nextRandom() : 0.0f);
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
    // The modulators hold the tempo they were last given (a legato hand-over passes it on
    // with their timing): the same tempo again would change nothing.
    const float usable = usableTempo (bpm);
    if (usable == tempo)
        return;
    tempo = usable;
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
                        const NoiseSampleRecord& noiseSample) noexcept
{
    for (size_t k = 0; k < oscillators.size(); ++k)
    {
        oscillators[k].harmonicTable = wavetables[k];
        oscillators[k].subOsc.harmonicTable = subTables[k];
    }
    harmonicFilter.table = filterTable;
    noise.setSample (noiseSample);
}

//==============================================================================
void CVoice::startTempoModulators() noexcept
{
    static constexpr int32_t randomPhase[] = { Param::lfo1RndPhase, Param::lfo2RndPhase };
    for (size_t k = 0; k < lfos.size(); ++k)
    {
        lfos[k].setRandomPhase (params.isOn (randomPhase[k]));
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
    auto& reads = share.msegBlocks;
    const auto s = (size_t) slot;
    unsigned char bytes[msegBlockLayout::pointBlockSize];
    size_t size = 0;
    if (auto* block = processor.getDataBlock (Block::mseg1Points + slot);
        block != nullptr && block->tryReadSharedCopy (bytes, sizeof (bytes), size))
    {
        MsegPoints points = reads.points[s];
        if (readMsegPoints (bytes, size, points) && std::memcmp (&points, &reads.points[s], sizeof (points)) != 0)
        {
            reads.points[s] = points;
            ++reads.pointChanges[s];
        }
    }
    if (auto* block = processor.getDataBlock (Block::mseg1Steps + slot);
        block != nullptr && block->tryReadSharedCopy (bytes, sizeof (bytes), size))
        readStepRow (bytes, size, reads.steps[s]);
}

void CVoice::updateTempoModulators (int n) noexcept
{
    updateLfos (n);
    updateMsegSlots();
    for (size_t s = 0; s < 2; ++s)
    {
        if (msegMode[s] == msegModeCurve)
            msegs[s].update();
        else
            stepModulators[s].update();
    }
}

void CVoice::updateLfos (int n) noexcept
{
    for (int k = 0; k < 2; ++k)
    {
        auto& lfo = lfos[(size_t) k];
        const auto& s = settingsReads.lfos[(size_t) k].get (params, share.pooledReads.lfos[(size_t) k], &VoiceLfoSettings::read, k);
        const int index = s.sync ? s.syncIndex : CLfo::freeIndex;
        lfoFreeRate[(size_t) k] = s.sync ? 1.0f : (s.speedMs > 0.0f ? 1000.0f / s.speedMs : 0.0f);
        lfoPhaseOffset[(size_t) k].setTarget (s.phase, n);

        lfo.setOn (modMatrix.isSourceInUse (ModSource::lfo1 + k));
        lfo.setShape (s.shape);
        lfo.setTrigger (s.trigger);
        if (lfo.getTrigger() == CLfo::mono)
            lfo.setPhase (processor.getDisplayValue (lfo1PhaseSlot + k));
        if (lfo.isOn())         // the polarity only shapes the output, which is 0 while off
            lfo.setBipolar (s.bipolar);
        lfo.setSync (index);
    }
}

void CVoice::updateMsegSlots() noexcept
{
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
        const auto& reads = share.msegBlocks;
        mseg.setPoints (reads.points[(size_t) s], reads.pointChanges[(size_t) s]);
        steps.setSteps (reads.steps[(size_t) s]);

        const auto& read = settingsReads.msegs[(size_t) s].get (params, share.pooledReads.msegs[(size_t) s], &VoiceMsegSettings::read, s);
        mseg.setTrigger (read.trigger);
        mseg.setSpeedMs (read.speedMs);
        mseg.setSyncIndex (read.syncIndex);
        mseg.setSync (read.sync);
        mseg.setSmooth (read.smooth);
        mseg.setShuffle (read.shuffle);
        mseg.setTension (CMseg::tensionFromKnob (read.tension));
        mseg.setJumpHoldMs (CMseg::defaultJumpHoldMs);

        steps.setTrigger (read.trigger);
        steps.setSpeedMs (read.speedMs);
        steps.setSyncIndex (read.syncIndex);
        steps.setSync (read.sync);
        steps.setSmooth (read.smooth);
        steps.setShuffle (read.shuffle);
        steps.setNumSteps (read.numSteps);
        steps.setStepGate (read.stepGate);
    }
}

void CVoice::copyTempoModulatorState (const CVoice& other) noexcept
{
    tempo = other.tempo;    // the modulators take over other's timing, its tempo included
    for (size_t k = 0; k < 2; ++k)
    {
        lfos[k].copyState (other.lfos[k]);
        lfoOutput[k] = other.lfoOutput[k];
        msegs[k].copyState (other.msegs[k]);
        stepModulators[k].copyState (other.stepModulators[k]);
        msegOutput[k] = other.msegOutput[k];
    }
}

void CVoice::publishModulatorSources() noexcept
{
    const auto& s = settingsReads.source.get (params, share.pooledReads.source, &VoiceSourceSettings::read);
    // The amount controls read the array as the voice updated before left it.
    const float control1 = modMatrix.getControlValue (s.lfoAmountControl[0]);
    const float control2 = modMatrix.getControlValue (s.lfoAmountControl[1]);

    const float scale1 = s.arpOn ? 1.0f : control1 * fadeIns[lfo1FadeIn].getOutput();
    const float scale2 = s.arpOn ? 1.0f : control2 * fadeIns[lfo2FadeIn].getOutput();
    modMatrix.setValue (ModSource::lfo1, scale1 * lfoOutput[0]);
    modMatrix.setValue (ModSource::lfo2, scale2 * lfoOutput[1]);
    modMatrix.setValue (ModSource::vibrato, fadeIns[vibratoFadeIn].getOutput() * vibrato);

    msegMode = s.msegMode;
    modMatrix.setValue (ModSource::mseg1, msegOutput[0]);
    modMatrix.setValue (ModSource::mseg2, msegOutput[1]);
}

//==============================================================================
void CVoice::updateBlock (int numSamples) noexcept
{
    const int n = std::max (numSamples, 1);

    // The sources this voice's parameters are modulated by, before any of them is read.
    publishSources();
    const PitchFrame pitch = updatePitch (n);
    updateEnvelopes (n);
    updateTempoModulators (n);
    updateOscillators (n, pitch);
    updateNoise (n);
    updateFilters (n);
}

void CVoice::publishSources() noexcept
{
    modMatrix.setValue (ModSource::ampEnv, envelopes[ampEnvelope].getOutput());
    modMatrix.setValue (ModSource::env1, envelopes[envelope1].getOutput());
    modMatrix.setValue (ModSource::env2, envelopes[envelope2].getOutput());
    // The fade-in sources' names do not say what they carry (see ModSource).
    modMatrix.setValue (ModSource::lfo2Env, fadeIns[vibratoFadeIn].getOutput());
    modMatrix.setValue (ModSource::vibratoEnv, fadeIns[lfo1FadeIn].getOutput());
    modMatrix.setValue (ModSource::lfo1Env, fadeIns[lfo2FadeIn].getOutput());

    publishModulatorSources();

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
}

CVoice::PitchFrame CVoice::updatePitch (int n) noexcept
{
    const float sr = sampleRate;
    const auto& s = settingsReads.pitch.get (params, share.pooledReads.pitch, &VoicePitchSettings::read);
    PitchFrame pitch;
    pitch.tune = (float) s.tune;
    pitch.fine = s.fine - 0.5f;
    const float bendWheel = processor.getSmoothedController (BaseProcessor::pitchBendSmoother);
    const float bend = bendWheel * (float) (bendWheel > 0.0f ? s.bendUp : s.bendDown);

    // Fade-ins and the vibrato's velocity scaling.
    fadeIns[vibratoFadeIn].setTime (s.vibratoFadeIn, n, sr);
    fadeIns[lfo1FadeIn].setTime (s.lfo1FadeIn, n, sr);
    fadeIns[lfo2FadeIn].setTime (s.lfo2FadeIn, n, sr);
    const float vibratoVelocityScale = 1.0f - (1.0f - velocity * velocity) * s.vibratoVelocityScale;

    // Glide: a fresh count every sub-block makes it exponential, with a time constant of
    // glide^2 seconds.
    const float glideKnob = s.glide;
    // (A whole sub-block's division is the product by its exact reciprocal.)
    const float glideSamples = glideKnob * glideKnob * sr;
    blocksLeft = (int32_t) std::floor (n == kSubBlockSize ? glideSamples * (1.0f / (float) kSubBlockSize) : glideSamples / (float) n);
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

    note = clampNote (pitch.tune + pitch.fine + glidePitch + bend);
    pitch.vibratoDepth = vibratoVelocityScale * vibrato * 2.0f * fadeIns[vibratoFadeIn].getOutput();
    return pitch;
}

void CVoice::updateEnvelopes (int n) noexcept
{
    auto settingsOf = [this] (int index) -> const VoiceEnvelopeSettings& {
        return settingsReads.envelopes[(size_t) index].get (params, share.pooledReads.envelopes[(size_t) index], &VoiceEnvelopeSettings::read, index);
    };

    // The amp envelope always runs; Env 1 and Env 2 only while something uses them.
    auto& amp = envelopes[ampEnvelope];
    amp.setCurved (true);
    const auto& a = settingsOf (ampEnvelope);
    amp.setTimes (a.attack, 0.0f, a.decay, a.sustain, a.release, velocity, a.velocityScale, n, smoothAttack);

    static constexpr int32_t sources[] = { ModSource::env1, ModSource::env2 };
    for (int e = 0; e < 2; ++e)
    {
        auto& env = envelopes[(size_t) (envelope1 + e)];
        env.setCurved (false);
        env.setOn (modMatrix.isSourceInUse (sources[e]));
        if (! env.isOn())   // a switched-off envelope takes no times
            continue;
        const auto& t = settingsOf (envelope1 + e);
        env.setTimes (t.attack, 0.0f, t.decay, t.sustain, t.release, velocity, t.velocityScale, n, false);
    }
}

void CVoice::updateOscillators (int n, const PitchFrame& pitch) noexcept
{
    const auto& common = settingsReads.oscillatorCommon.get (params, share.pooledReads.oscillatorCommon, &VoiceOscillatorCommonSettings::read);
    harmonicFilter.enabled = common.harmonicFilterOn;
    harmonicFilter.stretch = common.harmonicFilterStretch;
    harmonicFilter.balance = common.harmonicFilterBalance;
    harmonicFilter.makeup = common.harmonicFilterMakeup;
    // These hidden parameters act only through their modulation.
    const float allOscPitch = common.allPitchModulated ? params.modulationOf (Param::allOscPitch) : 0.0f;

    const auto& levels = settingsReads.oscillatorLevels.get (params, share.pooledReads.oscillatorLevels, &VoiceOscillatorLevels::read);
    for (int k = 0; k < numOscillators; ++k)
    {
        auto& osc = oscillators[(size_t) k];
        const float volume = levels.volume[(size_t) k];
        volumeTargets[(size_t) k] = 4.0f * volume * volume;
        oscVolume[(size_t) k].setTarget (volumeTargets[(size_t) k], n);
        oscPan[(size_t) k].setTarget (levels.pan[(size_t) k], n);
        sends[(size_t) k] = levels.sendF1[(size_t) k];
        sends[filter2Sends + (size_t) k] = levels.sendF2[(size_t) k];

        const auto& s = settingsReads.oscillators[(size_t) k].get (params, share.pooledReads.oscillators[(size_t) k], &VoiceOscillatorSettings::read, k);

        const bool wasOn = osc.power;
        osc.power = s.power;
        oscillatorRunning[(size_t) k] = osc.power || wasOn;
        if (! osc.power)
            continue;

        osc.unison.spread = s.spread;
        osc.detune = s.detune;
        osc.unison.detuneAmount = 2.0f * s.detune - 1.0f;
        osc.fxMode = s.fxMode;
        osc.fxAmount = s.fxAmount;

        const float pitchModulation = (s.pitchModulated ? params.modulationOf (Param::osc1Pitch + k) : 0.0f) + allOscPitch;
        const float transpose = (float) (12 * s.octave + s.semitone);
        const float depth = s.vibratoDepth;

        osc.pitch = clampNote (depth * depth * pitch.vibratoDepth + note + transpose + 96.0f * pitchModulation);
        osc.basePitch = (float) key + pitch.tune + pitch.fine + transpose;
        osc.positionTarget = s.position;
        osc.phaseTarget = s.phase;
        osc.subLevelTarget = s.subLevel;
        osc.subEnabled = s.subModulated || osc.subLevelTarget > 0.0f;

        osc.oversampling = common.oversampling;
        osc.harmonicFilter = &harmonicFilter;
        osc.updateBlock (n);
    }
}

void CVoice::updateNoise (int n) noexcept
{
    const auto& s = settingsReads.noise.get (params, share.pooledReads.noise, &VoiceNoiseSettings::read);
    sends[noiseSendF1] = s.sendF1;
    sends[noiseSendF2] = s.sendF2;
    noiseOn = s.power;
    noise.volume = s.volume;
    noise.pan = s.pan;
    noise.semitones = s.semitones;
    noise.loop = s.loop;
    noise.keyTrack = s.keyTrack;
    noise.offset = s.offset;
    noise.key = (float) key;
    noise.updateBlock (n);
}

void CVoice::updateFilters (int n) noexcept
{
    const auto& s = settingsReads.filter.get (params, share.pooledReads.filter, &VoiceFilterSettings::read);
    filtersOn = s.power;
    filters[0].setOn (filtersOn);
    filters[1].setOn (filtersOn);
    float drive = 0.0f;
    if (filtersOn)
    {
        const float cutoffModulation = s.cutoffModulated ? params.modulationOf (Param::allFltCutoff) : 0.0f;
        const float velocityTrack = s.velocityTrack * 0.01f;
        for (size_t f = 0; f < 2; ++f)
        {
            filterEnvSource[f] = s.envelopeSource[f];
            filters[f].setTracking (note, velocity, s.keyTrack, velocityTrack, cutoffModulation);
            filters[f].setParameters (s.cutoff[f], s.resonance[f], s.envelopeAmount[f] * 0.01f, s.type[f], n);
        }
        drive = s.drive;
    }
    updateFilterGains (n, drive, s.type, s.output);

    filterInFromF1 = s.inFromF1;
    filterInFromOsc = s.inFromOsc;
}

void CVoice::updateFilterGains (int n, float drive, const std::array<int, 2>& types, const std::array<float, 2>& outputs) noexcept
{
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

    LinearRamp* gains[] = { &filter1Gain, &filter2Gain };
    for (int f = 0; f < 2; ++f)
    {
        const int type = types[(size_t) f];
        const bool largeShare = type == kFilterBandPass || type == kFilterHyperComb;
        const bool ladderOrSvf = type >= kFilterCleanLowPass && type <= kFilterDirtyHighPass;
        const float correction = ladderOrSvf ? driveGains.ladderCorrection : 1.0f;
        const float makeUp = largeShare ? driveGains.makeUpLarge : driveGains.makeUpSmall;
        filterGainTargets[(size_t) f] = makeUp * correction * 4.0f * outputs[(size_t) f] * outputs[(size_t) f];
        gains[f]->setTarget (filterGainTargets[(size_t) f], n);
    }
}

//==============================================================================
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
    // again. The other parts run as always: their ramps carry over too, and the modulators
    // draw random values and show their positions. The filters only move their ramps on:
    // their models are cleared at the next start, and what they would give is multiplied by
    // the closed gate (the sum of the voices never holds -0, so adding that 0 or the one
    // the unfiltered buses give leaves it the same).
    std::array<bool, numOscillators> power {};
    for (int k = 0; k < numOscillators; ++k)
    {
        power[(size_t) k] = oscillators[(size_t) k].power;
        oscillators[(size_t) k].power = false;
    }

    filtersHeard = false;
    renderSpan (left, right, numSamples);
    filtersHeard = true;

    for (int k = 0; k < numOscillators; ++k)
        oscillators[(size_t) k].power = power[(size_t) k];
}

void CVoice::renderSpan (float* left, float* right, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += chunkSize)
        renderChunk (left + start, right + start, std::min (chunkSize, numSamples - start));
}

bool CVoice::lfosDrawWithNoise() const noexcept
{
    return noiseOn && (lfos[0].isOn() || lfos[1].isOn());
}

void CVoice::renderLfoSample() noexcept
{
    // Both LFOs one sample each; one that is off steps here too (its phase adds each sample's
    // step, which only the display shows).
    for (size_t k = 0; k < 2; ++k)
        lfoOutput[k] = lfos[k].process (lfoFreeRate[k], lfoPhaseOffset[k].next());
}

void CVoice::renderLfos (int n) noexcept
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
        moveUnreadRamp (lfoPhaseOffset[k], n);
        lfo.advanceWhileOff (lfoFreeRate[k], n);
        if (n > 0)
            lfoOutput[k] = 0.0f;
    }
}

void CVoice::renderMsegs (int n) noexcept
{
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

// The signals of one chunk, sample by sample: what the sources give, the ramps and
// envelopes, and the buses on their way through the filters.
struct CVoice::ChunkSignals
{
    static constexpr int size = chunkSize;
    alignas (16) float noiseLeft[size], noiseRight[size], noiseMod[size];
    alignas (16) float oscLeft[numOscillators][size], oscRight[numOscillators][size], modOut[numOscillators][size];
    alignas (16) float volume[numOscillators][size], pan[numOscillators][size];
    alignas (16) float amp[size], env1[size], env2[size];
    alignas (16) float preGain[size], gain1[size], gain2[size], level[size];
    alignas (16) float bus1Left[size], bus1Right[size], bus2Left[size], bus2Right[size];
    alignas (16) float in2Left[size], in2Right[size];
};

void CVoice::renderChunk (float* left, float* right, int n) noexcept
{
    ChunkSignals chunk;
    renderChunkSources (chunk, n);
    renderChunkControls (chunk, n);
    mixChunkBuses (chunk, n);
    filterChunkBuses (chunk, n);

    for (int i = 0; i < n; ++i)
    {
        const float mixLeft = chunk.in2Left[i] * chunk.gain2[i] + chunk.bus1Left[i] * chunk.gain1[i];
        const float mixRight = chunk.in2Right[i] * chunk.gain2[i] + chunk.bus1Right[i] * chunk.gain1[i];
        const float g = chunk.level[i] * chunk.amp[i];
        left[i] += g * mixLeft;
        right[i] += g * mixRight;
    }
}

void CVoice::renderChunkSources (ChunkSignals& chunk, int n) noexcept
{
    // A silent noise leaves its arrays unwritten: the buses take its share as a constant. The
    // noise and a running LFO draw from one random sequence: while both run, the LFOs step
    // along with the noise, so that the draws come in the order of a sample at a time.
    if (lfosDrawWithNoise())
    {
        for (int i = 0; i < n; ++i)
        {
            noise.render (chunk.noiseLeft + i, chunk.noiseRight + i, chunk.noiseMod + i);
            renderLfoSample();
        }
    }
    else if (noiseOn)
    {
        for (int i = 0; i < n; ++i)
            noise.render (chunk.noiseLeft + i, chunk.noiseRight + i, chunk.noiseMod + i);
    }

    // From the third oscillator to the first, each modulated by the next one's output; one
    // switched off for a whole sub-block is not called at all (silent, its ramps arrived).
    const float* modIn = noiseOn ? chunk.noiseMod : nullptr;
    for (int k = numOscillators - 1; k >= 0; --k)
    {
        if (! oscillatorRunning[(size_t) k])
        {
            modIn = nullptr;
            continue;
        }
        oscillators[(size_t) k].renderBlock (chunk.oscLeft[k], chunk.oscRight[k], chunk.modOut[k], modIn, n);
        modIn = chunk.modOut[k];
    }
}

void CVoice::renderChunkControls (ChunkSignals& chunk, int n) noexcept
{
    for (int k = 0; k < numOscillators; ++k)
    {
        if (oscillatorRunning[(size_t) k])
        {
            oscVolume[(size_t) k].fill (chunk.volume[k], n);
            oscPan[(size_t) k].fill (chunk.pan[k], n);
        }
        else
        {
            // Nothing reads them, but a moving ramp goes on moving for the next note.
            moveUnreadRamp (oscVolume[(size_t) k], n);
            moveUnreadRamp (oscPan[(size_t) k], n);
        }
    }

    const bool soundingGate = sustained || gate;
    envelopes[ampEnvelope].processBlock (soundingGate, chunk.amp, n);
    envelopes[envelope1].processBlock (soundingGate, chunk.env1, n);
    envelopes[envelope2].processBlock (soundingGate, chunk.env2, n);

    if (! lfosDrawWithNoise())     // else the sources stepped them
        renderLfos (n);
    renderMsegs (n);

    preFilterGain.fill (chunk.preGain, n);
    filter1Gain.fill (chunk.gain1, n);
    filter2Gain.fill (chunk.gain2, n);
    gateRamp.fill (chunk.level, n);
}

void CVoice::mixChunkBuses (ChunkSignals& chunk, int n) noexcept
{
    // The noise, then each oscillator from the third to the first, then the drive. A silent
    // noise's share is the same product for every sample: the first oscillator adds onto it
    // as it writes the buses, instead of the buses being filled with it first.
    if (noiseOn)
    {
        for (int i = 0; i < n; ++i)
        {
            chunk.bus1Left[i] = sends[noiseSendF1] * chunk.noiseLeft[i];
            chunk.bus1Right[i] = sends[noiseSendF1] * chunk.noiseRight[i];
            chunk.bus2Left[i] = sends[noiseSendF2] * chunk.noiseLeft[i];
            chunk.bus2Right[i] = sends[noiseSendF2] * chunk.noiseRight[i];
        }
    }

    bool busesWritten = noiseOn;
    for (int k = numOscillators - 1; k >= 0; --k)
    {
        if (! oscillatorRunning[(size_t) k])
            continue;
        mixOscillatorOntoBuses (chunk, k, busesWritten, n);
        busesWritten = true;
    }
    if (! busesWritten)
    {
        const float share1 = sends[noiseSendF1] * 0.0f, share2 = sends[noiseSendF2] * 0.0f;
        std::fill (chunk.bus1Left, chunk.bus1Left + n, share1);
        std::fill (chunk.bus1Right, chunk.bus1Right + n, share1);
        std::fill (chunk.bus2Left, chunk.bus2Left + n, share2);
        std::fill (chunk.bus2Right, chunk.bus2Right + n, share2);
    }
    driveChunkBuses (chunk, n);
}

void CVoice::mixOscillatorOntoBuses (ChunkSignals& chunk, int k, bool busesWritten, int n) noexcept
{
    const float send1 = sends[(size_t) k], send2 = sends[filter2Sends + (size_t) k];
    const float* oscLeft = chunk.oscLeft[k];
    const float* oscRight = chunk.oscRight[k];
    const float* volume = chunk.volume[k];
    const float* pan = chunk.pan[k];
    if (busesWritten)
    {
        for (int i = 0; i < n; ++i)
        {
            const float l = oscLeft[i] * volume[i] * (1.0f - pan[i]);
            const float r = oscRight[i] * volume[i] * pan[i];
            chunk.bus1Left[i] += send1 * l;
            chunk.bus1Right[i] += send1 * r;
            chunk.bus2Left[i] += send2 * l;
            chunk.bus2Right[i] += send2 * r;
        }
        return;
    }
    // The first onto buses the noise left unwritten: onto the silent noise's share.
    const float share1 = sends[noiseSendF1] * 0.0f, share2 = sends[noiseSendF2] * 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float l = oscLeft[i] * volume[i] * (1.0f - pan[i]);
        const float r = oscRight[i] * volume[i] * pan[i];
        chunk.bus1Left[i] = share1 + send1 * l;
        chunk.bus1Right[i] = share1 + send1 * r;
        chunk.bus2Left[i] = share2 + send2 * l;
        chunk.bus2Right[i] = share2 + send2 * r;
    }
}

void CVoice::driveChunkBuses (ChunkSignals& chunk, int n) noexcept
{
    // A drive of 0 dB that stands still multiplies by exactly 1: nothing to do.
    if (preFilterGain.isSettled() && preFilterGain.value == 1.0f)
        return;
    for (int i = 0; i < n; ++i)
    {
        chunk.bus1Left[i] *= chunk.preGain[i];
        chunk.bus1Right[i] *= chunk.preGain[i];
        chunk.bus2Left[i] *= chunk.preGain[i];
        chunk.bus2Right[i] *= chunk.preGain[i];
    }
}

void CVoice::filterChunkBus (int k, const ChunkSignals& chunk, float* busLeft, float* busRight, int n) noexcept
{
    // A filter of type "off" passes the sample untouched.
    auto& filter = filters[(size_t) k];
    if (! filter.isOn() || filter.getType() == kFilterOff)
        return;
    if (! filtersHeard)
    {
        filter.skip (n);
        return;
    }
    const float* env = filterEnvSource[(size_t) k] > 0 ? chunk.env2 : chunk.env1;
    for (int i = 0; i < n; ++i)
        filter.process (env[i], busLeft[i], busRight[i]);
}

void CVoice::filterChunkBuses (ChunkSignals& chunk, int n) noexcept
{
    filterChunkBus (0, chunk, chunk.bus1Left, chunk.bus1Right, n);
    for (int i = 0; i < n; ++i)
    {
        chunk.in2Left[i] = filterInFromF1 * chunk.bus1Left[i] + filterInFromOsc * chunk.bus2Left[i];
        chunk.in2Right[i] = filterInFromF1 * chunk.bus1Right[i] + filterInFromOsc * chunk.bus2Right[i];
    }
    filterChunkBus (1, chunk, chunk.in2Left, chunk.in2Right, n);
}

} // namespace zarvo
