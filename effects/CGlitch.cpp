#include "effects/CGlitch.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/ExactSilence.h"
#include "dsp/MathConstants.h"
#include "dsp/PitchTable.h"
#include "dsp/RepeatedSum.h"
#include "dsp/SettledState.h"
#include "effects/FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zarvo
{

namespace
{
constexpr float smoothingSeconds = 0.00625f;
constexpr float lowestHighPassNote = 40.0f;
constexpr float highestHighPassNote = 135.0f;
constexpr float highestLowPassNote = 170.0f;
constexpr float highPassResonance = 0.85f;
constexpr float gateSmoothing = 0.3f;
// The state-variable low-pass keeps k > 0 only well below the rate's half: limit it where
// the biquads are limited.
constexpr float highestFilterFraction = 0.49f;

inline int row (GlitchRow r) noexcept { return (int) r; }

// One smoothing step of a step's LP or HP value; a value that is not a number leaves the
// smoother at 0 rather than latching.
inline float smoothStepValue (OnePoleSmoother& smoother, float target) noexcept
{
    const float value = smoother.process (target);
    if (! std::isfinite (smoother.state))
        smoother.state = 0.0f;
    return value;
}
} // namespace

CGlitch::CGlitch()
    // Left unwritten: only positions recorded since the reset are ever read, so the pages of
    // a glitch that never records cost the system nothing.
    : recordLeft (new float[(size_t) recordLength]),
      recordRight (new float[(size_t) recordLength])
{
    lowPassSmoother.stopWhenSettled = true;
    highPassSmoother.stopWhenSettled = true;
    setSampleRate (kDefaultSampleRate);
    gateStage.setTempo (tempo);
}

CGlitch::~CGlitch() = default;

void CGlitch::setSampleRate (float rate) noexcept
{
    if (! isUsableSampleRate (rate))
        return;

    sampleRate = rate;
    const float a = std::exp (-kTwoPiF / (smoothingSeconds * rate));
    lowPassSmoother.setCoefficient (a);
    highPassSmoother.setCoefficient (a);
    crusher.setSampleRate (rate);
    tone.setSampleRate (rate);
    gateStage.setSampleRate (rate);
    updateStepLength();
}

void CGlitch::setTempo (float bpm) noexcept
{
    // Called before every sub-block: the same tempo leaves the step length as it is.
    if (bpm == tempo)
        return;
    tempo = bpm;
    gateStage.setTempo (bpm);
    updateStepLength();
}

void CGlitch::updateStepLength() noexcept
{
    // Limited in floating point before the conversion: a tiny tempo gives a product far
    // beyond any int, and a tempo of 0 an infinite one.
    const double samples = syncedStepSamples (appliedSpeed, tempo, sampleRate);
    const double limitedSamples = samples > 0.0 && std::isfinite (samples) ? std::min (samples, (double) recordLength) : 0.0;
    stepLength = (int) limitedSamples;

    // Called before every sub-block: only a new length moves the end of the recorded step.
    if (limitedSamples != recordStepSamples)
    {
        recordStepSamples = limitedSamples;
        recordStepEnd = limitedSamples;
    }

    stepIncrement = stepIncrementFor (samples);
    updateStepSlice();
}

void CGlitch::updateStepSlice() noexcept
{
    const float r = repeats[step];
    stepRepeats = on && r > 0.0001f;

    // 2 * floor (2^(r - 1)) repeats, at least 1; kept in floating point, so any value is safe.
    const float t = 2.0f * std::trunc (std::exp2 (r - 1.0f));
    const float sliceSamples = t >= 1.0f ? (float) stepLength / t : (float) stepLength;
    sliceLength = (int) sliceSamples;
}

void CGlitch::reset() noexcept
{
    recordCount = 0;
    playCount = 0;
    recordStepEnd = recordStepSamples;
    stepPhase = 0.0;
    stepIncrement = 0.0;
    step = 0;
    filled = false;
    soundInStep = false;
    silentWetRows = noRowsKnown;
    writtenLength = 0;

    lowPassFilter.reset();
    highPassFilter.reset();
    crusher.reset();
    tone.reset();
    gateStage.reset();
    updateStepLength();
}

void CGlitch::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto block = prepareSubBlock (numSamples);

    if (! on)
    {
        keepTime (left, right, numSamples, block.stepsInUse, false, [] (int) noexcept {});
    }
    else if (isExactSilence (left, right, numSamples) && wetPathIsSilent (block.rows))
    {
        skipSilence (numSamples, block);
    }
    else
    {
        silentWetRows = noRowsKnown;
        designFilters (block);
        for (int i = 0; i < numSamples; ++i)
        {
            const float xl = left[i], xr = right[i];
            record (xl, xr);

            float yl = xl, yr = xr;
            processWet (yl, yr, block.rows);
            const float m = mixRamp.next();
            left[i] = (1.0f - m) * xl + m * yl;
            right[i] = (1.0f - m) * xr + m * yr;

            advanceClocks (block.stepsInUse);
        }
        flushSettledFilters (block.rows);
    }

    displayStep.store (step, std::memory_order_relaxed);
    displayOn.store (on, std::memory_order_relaxed);
}

CGlitch::SubBlock CGlitch::prepareSubBlock (int numSamples) noexcept
{
    if (requestedSpeed != appliedSpeed)
    {
        appliedSpeed = requestedSpeed;
        updateStepLength();
    }

    const int stepsInUse = std::clamp (numSteps, 1, kNumGlitchSteps);
    updateStepSlice();

    // The current step's smoothed filter notes and the designs.
    const float lowPassNote = smoothStepValue (lowPassSmoother, lowPass[step]);
    const float highPassNote = smoothStepValue (highPassSmoother, highPass[step]);

    const bool highPassActive = highPassNote > lowestHighPassNote;

    tone.setTone (0.5f + 0.5f * crush[step], numSamples);

    gateStage.numSteps = stepsInUse;
    gateStage.syncIndex = appliedSpeed;
    gateStage.smoothingSetting = gateSmoothing;
    // The gate's values are only read while it gates, and it gates only while on.
    if (on)
        for (int s = 0; s < kNumGlitchSteps; ++s)
        {
            gateStage.gateValuesLeft[s] = gate[s];
            gateStage.gateValuesRight[s] = gate[s];
        }
    gateStage.prepareBlock (numSamples);

    mixRamp.setTarget (clampUnit (mix, 1.0f), numSamples);

    SubBlock block;
    block.stepsInUse = stepsInUse;
    block.lowPassNote = lowPassNote;
    block.highPassNote = highPassNote;
    block.rows.repeat = rowOn[row (GlitchRow::repeat)];
    block.rows.lowPass = rowOn[row (GlitchRow::lowPass)];
    block.rows.highPass = rowOn[row (GlitchRow::highPass)] && highPassActive;
    block.rows.hold = rowOn[row (GlitchRow::sampleHold)];
    block.rows.crush = rowOn[row (GlitchRow::bitCrush)];
    block.rows.gate = rowOn[row (GlitchRow::gate)];
    return block;
}

void CGlitch::designFilters (const SubBlock& block) noexcept
{
    // Only heard while on: switched off, or skipping silence, the filters keep their states
    // and designs (which depend on nothing but the sub-block's notes).
    const bool highPassActive = block.highPassNote > lowestHighPassNote;
    const float highPassDesignNote = highPassActive ? std::min (block.highPassNote, highestHighPassNote) : lowestHighPassNote;
    highPassFilter.setup (kBiquadHighPass, 2, pitchToFrequency (highPassDesignNote), highPassResonance, 0.0f, sampleRate);

    const float lowPassHz = std::min (pitchToFrequency (std::clamp (block.lowPassNote, 0.0f, highestLowPassNote)),
                                      highestFilterFraction * sampleRate);
    const float g = kPiF * lowPassHz / sampleRate;
    lowPassFilter.g = g;
    lowPassFilter.k = (g + 2.0f) * (2.0f - g) * 0.933f / (2.0f * (2.0f - g + 0.933f * g));
}

bool CGlitch::wetPathIsSilent (const ActiveRows& rows) noexcept
{
    const unsigned rowBits = (rows.repeat ? 1u : 0u) | (rows.lowPass ? 2u : 0u) | (rows.highPass ? 4u : 0u)
                             | (rows.hold ? 8u : 0u) | (rows.crush ? 16u : 0u);
    if (rowBits == silentWetRows)
        return true;

    // What a row that is off holds is not heard (a filter's state stays untouched); the
    // crusher holds its pair for the hold alone, and the gate only scales what reaches it.
    const bool silent = (! rows.repeat || ! soundInStep) && (! rows.lowPass || lowPassFilter.isSilent())
                        && (! rows.highPass || highPassFilter.isSilent()) && (! rows.hold || crusher.isSilent())
                        && (! rows.crush || tone.isSilent());
    silentWetRows = silent ? rowBits : noRowsKnown;
    return silent;
}

void CGlitch::skipSilence (int numSamples, const SubBlock& block) noexcept
{
    // What the sample loop would do with silence here, with nothing to hear: the line records
    // zeros and the clocks move; the crusher's hold counter follows each step's hold amount;
    // the tone's level ramp, the gate's gains and its own step clock move on.
    const ActiveRows rows = block.rows;
    keepTime (nullptr, nullptr, numSamples, block.stepsInUse, true, [this, rows] (int run) noexcept {
        crusher.skipSilence (run, rows.crush ? crush[step] : 0.0f, rows.hold ? hold[step] : 0.0f);
    });
    if (rows.crush)
        tone.skipSilence (numSamples);
    gateStage.skip (numSamples);
}

void CGlitch::flushSettledFilters (const ActiveRows& rows) noexcept
{
    if (rows.lowPass)
        lowPassFilter.flushBelow (kSettledState);
    if (rows.highPass)
        highPassFilter.flushBelow (kSettledState);
    if (rows.crush)
        tone.flushBelow (kSettledState);
}

void CGlitch::record (float xl, float xr) noexcept
{
    // A bad sample is stored as silence: it would be replayed. Recording never stops.
    const float l = finiteOrZero (xl), r = finiteOrZero (xr);
    recordLeft[(size_t) recordCount] = l;
    recordRight[(size_t) recordCount] = r;
    soundInStep = soundInStep || l != 0.0f || r != 0.0f;
    if (recordCount >= writtenLength)
        writtenLength = recordCount + 1;

    // ">=" rather than "==": after a speed or tempo change the counters may lie beyond the
    // new length, and must wrap at once rather than run on.
    if (++recordCount >= recordStepEnd)
        wrapRecordedStep();
}

void CGlitch::wrapRecordedStep() noexcept
{
    // A step that ends between two samples leaves the next one that much shorter, so the
    // steps keep to the beat.
    const double beyondEnd = (double) recordCount - recordStepEnd;
    recordStepEnd = recordStepSamples - (beyondEnd < 1.0 ? beyondEnd : 0.0);
    recordCount = 0;
    filled = true;
    soundInStep = false;
}

int CGlitch::samplesUntilRecordWrap() const noexcept
{
    // The first k >= 1 with recordCount + k >= recordStepEnd. The difference is exact: the
    // count is a whole number below the end's magnitude, or the end already lies behind.
    const double remaining = recordStepEnd - (double) recordCount;
    return remaining > 1.0 ? (int) std::ceil (remaining) : 1;
}

template <typename StepRun>
void CGlitch::keepTime (const float* left, const float* right, int numSamples, int stepsInUse, bool inputSilent,
                        StepRun&& stepRun) noexcept
{
    // Switched off, nothing is heard, but what the glitch plays once it is switched on
    // again depends on the recorded line and the counters: the same as the sample loop of
    // the switched-on path, taken in runs that end at most where the recorded step wraps.
    for (int start = 0; start < numSamples;)
    {
        const int run = std::min (numSamples - start, samplesUntilRecordWrap());
        float* const lineLeft = recordLeft.get() + recordCount;
        float* const lineRight = recordRight.get() + recordCount;
        if (inputSilent)
        {
            std::fill_n (lineLeft, run, 0.0f);
            std::fill_n (lineRight, run, 0.0f);
        }
        else
        {
            for (int i = 0; i < run; ++i)
            {
                lineLeft[i] = finiteOrZero (left[start + i]);
                lineRight[i] = finiteOrZero (right[start + i]);
            }
            // Not looked at: the step may have recorded a sound.
            soundInStep = true;
            silentWetRows = noRowsKnown;
        }
        recordCount += run;
        writtenLength = std::max (writtenLength, recordCount);
        const bool wrapped = recordCount >= recordStepEnd;
        if (wrapped)
            wrapRecordedStep();

        advanceClocksBy (run, stepsInUse, stepRun);
        // The slice restarts with the recorded step on the run's last sample.
        if (wrapped)
            playCount = 0;
        start += run;
    }

    // A ramp with no step stays where it is.
    if (! mixRamp.isSettled())
        mixRamp.skip (numSamples);
}

void CGlitch::processWet (float& yl, float& yr, const ActiveRows& rows) noexcept
{
    if (stepRepeats && filled && rows.repeat)
    {
        const bool written = playCount < writtenLength;
        yl = written ? recordLeft[(size_t) playCount] : 0.0f;
        yr = written ? recordRight[(size_t) playCount] : 0.0f;
    }

    if (rows.lowPass)
    {
        yl = lowPassFilter.tick (yl, 0, CSvfStage::lowPass);
        yr = lowPassFilter.tick (yr, 1, CSvfStage::lowPass);
        if (! bothFinite (yl, yr))
            lowPassFilter.reset();
    }

    if (rows.highPass)
    {
        highPassFilter.process (yl, yr);
        if (! bothFinite (yl, yr))
            highPassFilter.reset();
    }

    crusher.process (&yl, &yr, rows.crush ? crush[step] : 0.0f, rows.hold ? hold[step] : 0.0f);
    if (rows.crush)
        tone.process (&yl, &yr);

    // The gate runs while the effect is on, whether its row is on or not.
    float gl = yl, gr = yr;
    gateStage.process (&gl, &gr);
    if (rows.gate)
    {
        yl = gl;
        yr = gr;
    }
}

void CGlitch::advanceClocks (int stepsInUse) noexcept
{
    // Each recorded step plays its own first slice from its start, so the slice restarts
    // with the step: left to wrap on its own, it would move on by the rest of a step that is
    // no multiple of it at every step, and play the previous step's audio in its place.
    if (++playCount >= sliceLength || recordCount == 0)
        playCount = 0;
    advanceStepClock (stepsInUse);
}

template <typename StepRun>
void CGlitch::advanceClocksBy (int numSamples, int stepsInUse, StepRun&& stepRun) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        // The step clock's sums decide on which sample a step ends: taken as the sample loop
        // takes them, up to and with the sample that ends the step.
        double phase = stepPhase;
        int run = addWhileBelow (phase, stepIncrement, numSamples - done, 1.0, true);
        if (run < numSamples - done)
        {
            phase += stepIncrement;
            ++run;
        }

        // The play counter over those samples, all at the step's slice length.
        const int previous = playCount + 1 >= sliceLength ? 0 : playCount + 1;
        playCount = sliceLength > 1 ? (int) (((int64_t) previous + run - 1) % sliceLength) : 0;

        stepRun (run);
        stepPhase = phase;
        if (phase > 1.0)
        {
            stepPhase -= std::trunc (stepPhase);
            step = step + 1 >= stepsInUse ? 0 : step + 1;
            updateStepSlice();
        }
        done += run;
    }
}

void CGlitch::advanceStepClock (int stepsInUse) noexcept
{
    stepPhase += stepIncrement;
    if (stepPhase > 1.0)
    {
        stepPhase -= std::trunc (stepPhase);
        step = step + 1 >= stepsInUse ? 0 : step + 1;
        updateStepSlice();
    }
}

} // namespace zarvo
