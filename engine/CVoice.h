#pragma once

#include "dsp/Tempo.h"
#include "core/ParameterReader.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/LinearRamp.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SubBlockSize.h"
#include "engine/CEnvelope.h"
#include "engine/CFadeIn.h"
#include "engine/CGateRamp.h"
#include "engine/CHarmonicFilter.h"
#include "engine/CLfo.h"
#include "engine/CMseg.h"
#include "engine/CStepModulator.h"
#include "engine/CVoiceFilter.h"
#include "engine/HarmonicTableOsc.h"
#include "engine/NoiseSampleOsc.h"
#include "engine/VoiceSettings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zarvo
{

class BaseProcessor;
class HarmonicTable;
class ModMatrix;

/** The last curve and step row read from each MSEG slot's blocks (kept while a block is
    being written), with a count per curve that moves whenever a read brings another one. */
struct MsegBlockReads
{
    MsegBlockReads();

    std::array<MsegPoints, 2> points;
    std::array<StepRow, 2> steps;
    std::array<uint32_t, 2> pointChanges {};
};

/** The settings a voice reads from the parameters, part by part. Each read takes nothing of
    the voice's own (see VoiceSettings.h), so what one voice of a pool read holds for all: a
    voice whose kept part no longer holds takes what another voice last read, while that
    holds, so a value that moves is read again once per sub-block, not once per voice. */
template <template <typename> class Reads>
struct VoiceSettingsReadsOf
{
    Reads<VoiceSourceSettings> source;
    Reads<VoicePitchSettings> pitch;
    std::array<Reads<VoiceEnvelopeSettings>, 3> envelopes;
    std::array<Reads<VoiceLfoSettings>, 2> lfos;
    std::array<Reads<VoiceMsegSettings>, 2> msegs;
    Reads<VoiceOscillatorCommonSettings> oscillatorCommon;
    Reads<VoiceOscillatorLevels> oscillatorLevels;
    std::array<Reads<VoiceOscillatorSettings>, std::tuple_size_v<decltype (VoiceOscillatorLevels::volume)>> oscillators;
    Reads<VoiceNoiseSettings> noise;
    Reads<VoiceFilterSettings> filter;
};
/** A voice's own kept settings, and those the voices of a pool last read. */
using VoiceSettingsReads = VoiceSettingsReadsOf<KeptReads>;
using PooledVoiceSettingsReads = VoiceSettingsReadsOf<PooledReads>;

/** What the voices of an instance share, since the audio thread renders them one after
    another: the scratch the oscillators build their waves in, what each oscillator slot
    shares (see OscillatorSlotShare) and the MSEG slots' last reads, which none keeps between
    its sub-blocks, and the settings the voices last read (pooledReads). Made off the audio
    thread; outlives the voices. */
struct VoiceShare
{
    static constexpr int numOscillators = 3;

    VoiceShare();

    WaveBuildScratch waveBuild;
    std::array<OscillatorSlotShare, numOscillators> oscillators;
    MsegBlockReads msegBlocks;
    PooledVoiceSettingsReads pooledReads;
};

/** One note of the synthesizer: three wavetable oscillators and the noise oscillator, the
    harmonic filter they share, two voice filters, three envelopes, three fade-ins and the
    click-free gate, plus the ramps that carry levels, pans and filter gains across each
    sub-block.

    The voice manager starts it, sets its sustained flag and vibrato value, calls updateBlock
    once per sub-block (which publishes the voice's modulation sources and then reads every
    parameter with that modulation) and adds the sub-block's samples onto the mix with
    renderAdding until isFinished.

    Everything is built at construction (the filters' comb lines at 44.1 kHz; what no voice
    keeps between its sub-blocks lies in the VoiceShare of the instance); the filters' rate
    changes only through setFilterSampleRate, off the audio thread. start, updateBlock, render and the rest run on the audio thread and never
    allocate, lock or wait. */
class CVoice
{
public:
    static constexpr int numOscillators = 3;
    // The display values the voices share (last voice wins): the key of the last note
    // start; the tempo modulators' positions, which their "Mono" trigger mode reads back
    // (MSEG and step positions of slot s at msegPositionSlot + s and stepPositionSlot + s);
    // the unison phases, which the "Free" phase mode reads back (voice j of oscillator k at
    // firstPhaseSlot + 8 k + j).
    static constexpr int keySlot = 0;
    static constexpr int lfo1PhaseSlot = 1;
    static constexpr int lfo2PhaseSlot = 2;
    static constexpr int msegPositionSlot = 3;
    static constexpr int stepPositionSlot = 5;
    static constexpr int firstPhaseSlot = 7;

    /** A voice on its own, with a share of its own. */
    CVoice (BaseProcessor& processor, ModMatrix& modMatrix);
    /** A voice of a set that shares its parameter reads (see ParameterReadCache) and the
        parts in share; both must outlive the voice. */
    CVoice (BaseProcessor& processor, ModMatrix& modMatrix, ParameterReadCache& sharedReads, VoiceShare& share);
    ~CVoice();

    //==============================================================================
    /** Note start: glide from the previous note's key, gate ramp, envelopes and fade-ins
        from 0 with their key scaling, oscillators at the phases of their phase modes, the
        noise oscillator restarted (kept running in a legato handover), filters cleared.
        phaseOffset (1 / (voices + 1)) spreads voices in the "Free" phase mode. */
    void start (int key, float velocity, bool legato, float phaseOffset) noexcept;

    /** Once per sub-block of numSamples: publishes the modulation sources, then reads the
        parameters into the oscillators, filters, envelopes, fade-ins and ramps. */
    void updateBlock (int numSamples) noexcept;

    /** numSamples samples added onto left and right, with the display values written once at
        the end (nothing reads them within a sub-block). The samples do not depend on how a
        sub-block is cut into calls: one sample at a time gives the same ones.

        Pass displayOverwritten when a later voice writes the display values of this
        sub-block: this voice then writes none, and once its gate stays shut for good its
        oscillators only move their ramps on (their phases show nowhere else, and the next
        start sets them and rebuilds the waves), so a voice killed before its first sample
        builds no wave. */
    void renderAdding (float* left, float* right, int numSamples, bool displayOverwritten = false) noexcept;

    /** Stolen or released for good: fades out over 10 ms. */
    void kill() noexcept;

    /** Killed and faded out, or the amp envelope has ended. */
    bool isFinished() const noexcept;

    /** Legato handover: continues other's velocity, sustain, envelopes, fade-ins and tempo
        modulators instead of restarting them. */
    void copyModulatorState (const CVoice& other) noexcept;

    /** A phrase starts from silence: the shared positions of the modulators in the "Mono"
        trigger mode start again (LFO phases at random while their "Rnd Phase" is on). */
    void resetMonoModulators() noexcept;

    /** The host tempo the tempo-synced modulators follow (120 when not above 0). */
    void setTempo (float bpm) noexcept;
    /** The key position in samples, which the tempo modulators realign to. */
    void setSongPosition (float samples) noexcept;

    /** The filters' rate (sizes the comb lines: allocates when the rate changes). Message
        thread, or while processing is suspended. */
    void setFilterSampleRate (float rate);

    /** The active copies of the shared tables, once per sub-block before rendering: the
        wavetables and sub shapes of the three oscillators, the harmonic filter's table and
        the noise sample (any may be null). The voice reads them, and nothing it took from
        earlier copies, until the next call. */
    void setTables (const std::array<const HarmonicTable*, numOscillators>& wavetables,
                    const std::array<const HarmonicTable*, numOscillators>& subTables,
                    const HarmonicTable* filterTable,
                    const NoiseSampleRecord& noiseSample) noexcept;

    //==============================================================================
    // The note's state, read and written by the voice manager.
    int32_t key = 0;
    float velocity = 0.0f;
    bool gate = true;           // the key is down
    bool sustained = false;     // held by the sustain pedal
    bool killed = false;        // stolen or released for good
    bool smoothAttack = false;  // a 5 ms gate attack instead of an instant one
    float vibrato = 0.0f;       // the shared vibrato's value this sub-block
    float pressure = 0.0f;      // the last aftertouch for this key

    const CGateRamp& getGateRamp() const noexcept { return gateRamp; }
    const CEnvelope& getEnvelope (int index) const noexcept { return envelopes[(size_t) index]; }
    const CFadeIn& getFadeIn (int index) const noexcept { return fadeIns[(size_t) index]; }
    const HarmonicTableOsc& getOscillator (int k) const noexcept { return oscillators[(size_t) k]; }
    const CVoiceFilter& getFilter (int index) const noexcept { return filters[(size_t) index]; }
    const CLfo& getLfo (int index) const noexcept { return lfos[(size_t) index]; }
    const NoiseSampleOsc& getNoise() const noexcept { return noise; }
    const CMseg& getMseg (int slot) const noexcept { return msegs[(size_t) slot]; }
    const CStepModulator& getStepModulator (int slot) const noexcept { return stepModulators[(size_t) slot]; }
    /** The tempo modulators' outputs of the last rendered sample: LFO 1, 2; MSEG slot 1, 2. */
    float getLfoOutput (int index) const noexcept { return lfoOutput[(size_t) index]; }
    float getMsegOutput (int slot) const noexcept { return msegOutput[(size_t) slot]; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getRandom() const noexcept { return random; }

    /** The glide: the pitch before tuning and bend, and how far it still has to go. */
    float getGlidePitch() const noexcept { return glidePitch; }
    float getGlideTarget() const noexcept { return target; }
    int getGlideBlocksLeft() const noexcept { return blocksLeft; }

    /** The note number the oscillators play around: tuning, glide and bend, 0..127. */
    float getNote() const noexcept { return note; }

    /** The ramps' targets as the last update set them. */
    float getOscillatorVolumeTarget (int k) const noexcept { return volumeTargets[(size_t) k]; }
    float getPreFilterGainTarget() const noexcept { return preFilterGainTarget; }
    float getFilterGainTarget (int index) const noexcept { return filterGainTargets[(size_t) index]; }
    /** What the last updates read of an oscillator's and of the filters' parameters, kept. */
    const KeptReads<VoiceOscillatorSettings>& getOscillatorReads (int k) const noexcept { return settingsReads.oscillators[(size_t) k]; }
    const KeptReads<VoiceOscillatorLevels>& getOscillatorLevelReads() const noexcept { return settingsReads.oscillatorLevels; }
    const KeptReads<VoiceFilterSettings>& getFilterReads() const noexcept { return settingsReads.filter; }

    enum FadeInIndex { vibratoFadeIn = 0, lfo1FadeIn = 1, lfo2FadeIn = 2 };
    enum EnvelopeIndex { ampEnvelope = 0, envelope1 = 1, envelope2 = 2 };

private:
    CVoice (BaseProcessor& processor, ModMatrix& modMatrix, ParameterReadCache* sharedReads, VoiceShare* share);

    // The sub-block's update, step by step, in the order updateBlock takes them.
    /** The voice's modulation sources, before any parameter is read. */
    void publishSources() noexcept;
    struct PitchFrame
    {
        float tune = 0.0f, fine = 0.0f;    // "Master Tune" and "Master Fine Tune", in semitones
        float vibratoDepth = 0.0f;         // the vibrato's reach before each oscillator's depth
    };
    /** Tuning, bend, fade-ins and glide: sets note. */
    PitchFrame updatePitch (int n) noexcept;
    /** The amp envelope, and Env 1 and 2 while the matrix uses them. */
    void updateEnvelopes (int n) noexcept;
    /** The harmonic filter's settings, each oscillator's ramps and sends, and the settings of
        those switched on. */
    void updateOscillators (int n, const PitchFrame& pitch) noexcept;
    void updateNoise (int n) noexcept;
    /** The two filters, the drive and the filters' output gains. */
    void updateFilters (int n) noexcept;
    void updateFilterGains (int n, float drive, const std::array<int, 2>& types, const std::array<float, 2>& outputs) noexcept;

    // The note start, step by step.
    /** The glide from the previous note's key, or none. */
    void startGlide (int newKey, bool legato) noexcept;
    /** Each oscillator at the start phases of its phase mode. */
    void startOscillators (float phaseOffset) noexcept;

    /** What depends on the rate alone: the envelopes', tempo modulators' and noise
        oscillator's rates and the pressure smoother. A start does it only when the rate
        differs from the one it was last done for, not at every note. */
    void setUpForRate (float rate) noexcept;

    //==============================================================================
    // The tempo modulators (two LFOs, two MSEG slots): each call below is the voice's
    // whole contact with them.
    /** Note start: restart. */
    void startTempoModulators() noexcept;
    /** Sub-block: settings from the parameters and the matrix's in-use flags. */
    void updateTempoModulators (int numSamples) noexcept;
    void updateLfos (int numSamples) noexcept;
    /** The MSEG slots in use: their curves, step rows and settings. */
    void updateMsegSlots() noexcept;
    /** Legato handover of their positions and outputs. */
    void copyTempoModulatorState (const CVoice& other) noexcept;

    /** Slot s's curve and step row from their blocks into the share, when a read succeeds
        without waiting (else the copies of the last read stay). */
    void readMsegBlocks (int slot) noexcept;

    /** Sources 4 to 8 (LFOs, vibrato, MSEG slots) from the modulator outputs. */
    void publishModulatorSources() noexcept;

    /** numSamples samples of the signal path added onto left and right, in chunks. */
    void renderSpan (float* left, float* right, int numSamples) noexcept;
    /** Up to chunkSize samples of the signal path, part by part: the noise, each oscillator,
        the modulators, envelopes and ramps over the whole chunk, then the buses, filters and
        gate. Each part's sums are those of the part run a sample at a time. */
    void renderChunk (float* left, float* right, int numSamples) noexcept;
    struct ChunkSignals;
    /** The noise and the oscillators, in the order they modulate each other (and the LFOs
        while they draw random values with the noise). */
    void renderChunkSources (ChunkSignals& chunk, int n) noexcept;
    /** The ramps, envelopes, tempo modulators and gate. */
    void renderChunkControls (ChunkSignals& chunk, int n) noexcept;
    /** n steps of a ramp whose values nothing reads. A settled ramp's next() leaves its value
        where it is: only a moving one needs the steps. */
    static void moveUnreadRamp (LinearRamp& ramp, int n) noexcept
    {
        if (! ramp.isSettled())
            ramp.skip (n);
    }
    /** The sources onto the two filter buses, with the drive. */
    void mixChunkBuses (ChunkSignals& chunk, int n) noexcept;
    /** Oscillator k's sends onto the buses: added, or written where nothing was before. */
    void mixOscillatorOntoBuses (ChunkSignals& chunk, int k, bool busesWritten, int n) noexcept;
    /** The drive's gain over the buses. */
    void driveChunkBuses (ChunkSignals& chunk, int n) noexcept;
    /** Filter 1 on its bus; filter 2 on its mix of filter 1 and the second bus. */
    void filterChunkBuses (ChunkSignals& chunk, int n) noexcept;
    /** Filter k in place on a bus (left alone while the filter is off). */
    void filterChunkBus (int k, const ChunkSignals& chunk, float* busLeft, float* busRight, int n) noexcept;
    /** Whether the noise and a running LFO both draw random values this sub-block. */
    bool lfosDrawWithNoise() const noexcept;
    /** One sample of both LFOs into lfoOutput, taken between the noise's samples while both
        draw random values. */
    void renderLfoSample() noexcept;
    /** The LFOs over numSamples samples; one switched off only moves its phase on. */
    void renderLfos (int numSamples) noexcept;
    /** The MSEG slots over numSamples samples, each in its mode, into msegOutput. */
    void renderMsegs (int numSamples) noexcept;
    static constexpr int chunkSize = kSubBlockSize;
    /** The rest of a sub-block whose output the gate keeps at 0: every part runs on as in
        renderSpan, except that the oscillators render as if switched off and the filters only
        move their ramps. */
    void renderSilentTail (float* left, float* right, int numSamples) noexcept;
    void writeDisplayValues() noexcept;

    BaseProcessor& processor;
    ModMatrix& modMatrix;
    ParameterReader params;
    std::unique_ptr<VoiceShare> ownShare;       // only for a voice on its own
    VoiceShare& share;

    // What the update read from the parameters, part by part, kept while no parameter of
    // the groups a part read moves; the voice's own, so that a kept part costs no more than
    // the look at its stamp.
    VoiceSettingsReads settingsReads;

    float sampleRate = kDefaultSampleRate;
    float rateSetUp = 0.0f;     // the rate setUpForRate last set the parts up for (0: never)

    // Glide, as note numbers.
    float startPitch = 0.0f, target = 0.0f, current = 0.0f;
    int32_t blocksLeft = 0;
    float step = 0.0f;
    float glidePitch = 0.0f;
    float note = 0.0f;

    std::array<CFadeIn, 3> fadeIns {};          // vibrato, LFO 1, LFO 2
    CGateRamp gateRamp;
    std::array<CEnvelope, 3> envelopes {};      // amp, Env 1, Env 2

    std::array<HarmonicTableOsc, numOscillators> oscillators;
    NoiseSampleOsc noise;
    CHarmonicFilter harmonicFilter;
    std::array<CVoiceFilter, 2> filters;
    bool filtersHeard = true;           // false while a silent tail renders

    std::array<float, 2> lfoFreeRate {};
    float random = 0.0f;
    OnePoleSmoother pressureSmoother;

    LinearRamp preFilterGain, filter1Gain, filter2Gain;
    std::array<LinearRamp, numOscillators> oscVolume {}, oscPan {};
    std::array<float, 8> sends {};              // F1 of OSC 1-3, noise; then F2 likewise
    std::array<LinearRamp, 2> lfoPhaseOffset {};
    std::array<int32_t, 2> filterEnvSource {};  // 0 Env 1, 1 Env 2
    float filterInFromOsc = 0.0f, filterInFromF1 = 0.0f;
    std::array<int32_t, 2> msegMode {};         // 0 steps, 1 curve

    std::array<CLfo, 2> lfos {};
    std::array<CMseg, 2> msegs {};
    std::array<CStepModulator, 2> stepModulators {};

    // The tempo modulators' last outputs, and what they are told.
    std::array<float, 2> lfoOutput {}, msegOutput {};
    float tempo = kFallbackTempo, songPosition = 0.0f;

    bool noiseOn = false;
    std::array<bool, numOscillators> oscillatorRunning {};   // on now or during the last sub-block
    bool filtersOn = false;

    // The filter drive's gains, kept until the drive moves: into the filters, made up at the
    // outputs by the large (band-pass, comb) or small share, and the ladders' correction.
    struct DriveGains
    {
        float drive = std::numeric_limits<float>::quiet_NaN();
        float input = 1.0f, makeUpLarge = 1.0f, makeUpSmall = 1.0f, ladderCorrection = 1.0f;
    };
    DriveGains driveGains;

    // For inspection: the last targets of the gain ramps.
    std::array<float, numOscillators> volumeTargets {};
    float preFilterGainTarget = 1.0f;
    std::array<float, 2> filterGainTargets {};

    CVoice (const CVoice&) = delete;
    CVoice& operator= (const CVoice&) = delete;
};

} // namespace zarvo
