#pragma once

#include "dsp/Tempo.h"
#include "dsp/CBiquad.h"
#include "dsp/CSvfStage.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/LinearRamp.h"
#include "dsp/OnePoleSmoother.h"
#include "effects/CBitCrusher.h"
#include "effects/CGlitchGate.h"
#include "effects/CLoFiTone.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace zarvo
{

/** The rows of the glitch's step table, in their parameter order. */
enum class GlitchRow
{
    repeat,
    lowPass,
    highPass,
    sampleHold,
    bitCrush,
    gate
};

constexpr int kNumGlitchRows = 6;
constexpr int kNumGlitchSteps = 16;

/** The tempo-synced stutter and filter sequencer applied to the whole instrument.

    Every step lasts one sync note value. The input is recorded continuously; once a whole
    step has been recorded, a step with repeat value r plays its first 1/t of the step t
    times (t = 2 * floor (2^(r - 1)), at least 1), then runs through the step's low-pass,
    high-pass, crusher, tone and gate where their rows are on, and is blended with the input.

    The engine writes the settings below before every sub-block, then calls setTempo and
    process. It records and advances its step clock in every sub-block, on or off, so it
    switches on at the current step; while off the signal is untouched.

    The two record buffers (441000 floats each) are allocated once by the constructor. A
    reset does not clear them: it marks them empty, and reads past what was written since
    are silent. Audio thread only, apart from setSampleRate while playback is prepared and
    the display readers. */
class CGlitch
{
public:
    static constexpr int recordLength = 441000;

    CGlitch();
    ~CGlitch();
    CGlitch (const CGlitch&) = delete;
    CGlitch& operator= (const CGlitch&) = delete;

    // Settings, written by the engine once per sub-block.
    bool on = false;
    int numSteps = kNumGlitchSteps;                 ///< steps in use, 1..16
    float mix = 1.0f;                               ///< wet amount 0..1
    int requestedSpeed = 6;                         ///< sync note value of one step
    bool rowOn[kNumGlitchRows] {};                  ///< indexed by GlitchRow
    float repeats[kNumGlitchSteps] {};              ///< 0..5
    float lowPass[kNumGlitchSteps] {};              ///< note number 0..136
    float highPass[kNumGlitchSteps] {};             ///< note number 40..135; 40 and below off
    float hold[kNumGlitchSteps] {};                 ///< normalised 0..1
    float crush[kNumGlitchSteps] {};                ///< normalised 0..1
    float gate[kNumGlitchSteps] {};                 ///< normalised 0..1

    /** A rate that is not a positive number is ignored. */
    void setSampleRate (float rate) noexcept;

    /** Called before every sub-block. A tempo of 0 or one that is not a positive number
        stops the step clock (step length 0: nothing repeats audibly). */
    void setTempo (float bpm) noexcept;

    /** Back to step 0 with empty buffers and cleared filters; repeats start again once a
        whole step has been recorded. The LP and HP smoothers and the ramps keep their state. */
    void reset() noexcept;

    /** Recomputes the step length in samples (limited to the buffers) and the step clock's
        increment (from the unlimited length) for the applied speed, tempo and rate. A new
        length ends the step being recorded once it holds that many samples (at once when it
        already holds more). */
    void updateStepLength() noexcept;

    /** In place; numSamples may be anything up to a sub-block (32) or longer. */
    void process (float* left, float* right, int numSamples) noexcept;

    // Readers for the audio thread (and tests).
    int getStep() const noexcept { return step; }
    int getStepLength() const noexcept { return stepLength; }
    double getStepIncrement() const noexcept { return stepIncrement; }
    int getRecordPosition() const noexcept { return recordCount; }
    int getPlayPosition() const noexcept { return playCount; }

    // Readers for any thread (the editor): the step and on flag of the last sub-block.
    int getDisplayStep() const noexcept { return displayStep.load (std::memory_order_relaxed); }
    bool getDisplayOn() const noexcept { return displayOn.load (std::memory_order_relaxed); }

    /** Heap bytes held by one instance (the two record buffers). */
    static constexpr std::size_t recordBufferBytes = 2 * (std::size_t) recordLength * sizeof (float);

private:
    /** The rows heard in a sub-block. */
    struct ActiveRows
    {
        bool repeat = false, lowPass = false, highPass = false, hold = false, crush = false, gate = false;
    };

    struct SubBlock
    {
        int stepsInUse = 1;
        ActiveRows rows;
        float lowPassNote = 0.0f, highPassNote = 0.0f;   // smoothed, for the filter designs
    };

    /** A sub-block's control work: the step length, the smoothed filter notes, the stages'
        settings. */
    SubBlock prepareSubBlock (int numSamples) noexcept;
    /** The filters' designs for the sub-block's notes; only heard while on. */
    void designFilters (const SubBlock& block) noexcept;
    /** Whether the wet path turns silence into silence from now on, while the rows stay:
        nothing sounding has been recorded in the current step (the repeats read only what
        the step recorded), and the filters, the held pair and the tone hold only zeros, as
        far as their rows are on. */
    bool wetPathIsSilent (const ActiveRows& rows) noexcept;
    /** The switched-on sub-block of silence through a silent wet path: nothing to hear, so
        only what runs whatever the signal moves on, exactly as the sample loop moves it. */
    void skipSilence (int numSamples, const SubBlock& block) noexcept;
    /** Ends the filters' tails 300 dB down, so silence in gives exact silence out. */
    void flushSettledFilters (const ActiveRows& rows) noexcept;
    /** Stores one input sample; wraps at the end of the recorded step. */
    void record (float xl, float xr) noexcept;
    /** The wet path of one sample: the repeat, the filters, crush, hold and the gate. */
    void processWet (float& yl, float& yr, const ActiveRows& rows) noexcept;
    /** Ends the recorded step: the next sample is written at the line's start. */
    void wrapRecordedStep() noexcept;
    /** Samples (at least 1) until the recorded step wraps, counting the one that wraps it. */
    int samplesUntilRecordWrap() const noexcept;
    /** A sub-block switched off, or of silence left out: records the input and advances the
        counters, the step clock and the mix ramp exactly as the sample loop does, in runs
        between wraps. inputSilent tells that the input holds only zeros (false: it may hold
        anything).
        stepRun (samples) is called for each run of samples that belong to one step, before
        the step clock leaves it. */
    template <typename StepRun>
    void keepTime (const float* left, const float* right, int numSamples, int stepsInUse, bool inputSilent,
                   StepRun&& stepRun) noexcept;
    /** One sample on for the slice's play counter and the step clock. */
    void advanceClocks (int stepsInUse) noexcept;
    /** numSamples samples on for the play counter and the step clock, with no wrap of the
        recorded step among them; stepRun as for keepTime. */
    template <typename StepRun>
    void advanceClocksBy (int numSamples, int stepsInUse, StepRun&& stepRun) noexcept;
    /** One sample on for the step clock alone. */
    void advanceStepClock (int stepsInUse) noexcept;
    void updateStepSlice() noexcept;

    float sampleRate = kDefaultSampleRate;
    float tempo = kFallbackTempo;
    int appliedSpeed = 12;
    int stepLength = 0;
    // The step clock counts in double: a float phase gains or loses a fraction of a sample
    // per step and drifts off the host's beat within a song.
    double stepIncrement = 0.0;
    double stepPhase = 0.0;
    int step = 0;

    std::unique_ptr<float[]> recordLeft;
    std::unique_ptr<float[]> recordRight;
    int recordCount = 0;
    int playCount = 0;
    // The exact step length (limited to the buffers), and where the recorded step that is
    // being written ends: a step of no whole number of samples ends on the first sample at
    // or after the beat, so the recorded steps keep to the beat as the step clock does.
    double recordStepSamples = 0.0;
    double recordStepEnd = 0.0;
    int writtenLength = 0;          // positions 0 .. writtenLength - 1 written since the reset
    bool filled = false;
    bool soundInStep = false;       // a sample other than zero recorded in the current step
    // The rows (a bit each) for which the wet path was found silent at the last skipped
    // sub-block: skipping changes none of what it looks at, so it is not looked at again.
    static constexpr unsigned noRowsKnown = ~0u;
    unsigned silentWetRows = noRowsKnown;

    // The current step's repeat: whether it repeats, and the slice length it wraps at.
    bool stepRepeats = false;
    int sliceLength = 0;

    OnePoleSmoother lowPassSmoother;
    OnePoleSmoother highPassSmoother;
    CSvfStage lowPassFilter;
    CBiquad highPassFilter;
    CBitCrusher crusher;
    CLoFiTone tone;
    CGlitchGate gateStage;
    LinearRamp mixRamp;

    std::atomic<int> displayStep { 0 };
    std::atomic<bool> displayOn { false };
};

} // namespace zarvo
