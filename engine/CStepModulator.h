#pragma once

#include "engine/ModulatorTiming.h"

#include "engine/MsegBlocks.h"

#include <array>

namespace zarvo
{

/** The step modulator of an MSEG slot: a row of up to 16 steps, each playing its level until
    its end position, looped after "Num Steps" steps. Every second step end can be pushed later
    by the shuffle, a gate closes the last part of each step, and the output is smoothed.

    The voice copies the steps (setSteps) and sets the controls every sub-block while the slot
    is in use, then calls update; process runs once per sample. In "Mono" it hands over the
    shared position (setPosition); in "Mono Sync" a synced row realigns itself to the host
    position at the first update after the position changed.

    Whatever the steps hold (ends that are not numbers, descending or huge), the position and
    the output stay finite. Audio thread only; nothing allocates. */
class CStepModulator
{
public:
    CStepModulator() noexcept;

    /** Where step index of a row of kNumStepRecords ends once the shuffle (0..1) has moved
        it: an inner step (1..14) whose end has an even whole part (2, 4, ...) ends later by up
        to 0.99 step, never past the next end beyond it, and not at all when that end is more
        than a step away. Every other end (and one that is not finite) stays where it is. The
        row's player and its editor both place the ends through this. */
    static float shuffledEnd (const float* ends, int index, float shuffle) noexcept;

    /** Copies the steps: ends that are not numbers count as -1 (a step that never plays), ends
        are kept within -1..16 and levels within 0..1 (not a number gives 0). */
    void setSteps (const StepRow& steps) noexcept;

    /** Once per sub-block, after the controls: loop length, increment, the "Mono Sync"
        realignment, the current step, the smoother and the gate. Does nothing while off. */
    void update() noexcept;
    /** One sample: the smoothed step level (0 while off). */
    float process() noexcept;

    /** Note start: position, target and output 0; no current step. */
    void reset() noexcept;
    /** Legato hand-over: tempo, song position and its mark, position, target and output. */
    void copyState (const CStepModulator& other) noexcept;

    /** A new host position (samples; not finite counts as 0) marks the row for realignment;
        the mark stays until a "Mono Sync" update has used it. */
    void setSongPosition (float samples) noexcept;
    /** Anything not positive and finite counts as 120 bpm. */
    void setTempo (float bpm) noexcept;
    /** A rate that is not positive and finite keeps the one before. */
    void setSampleRate (float rate) noexcept;
    /** The shared "Mono" position in steps (not finite counts as 0). */
    void setPosition (float steps) noexcept;

    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }
    void setTrigger (int newTrigger) noexcept { trigger = newTrigger; }
    void setSync (bool shouldSync) noexcept { sync = shouldSync; }
    void setSyncIndex (int index) noexcept { syncIndex = index; }
    void setSpeedMs (float ms) noexcept { speedMs = ms; }
    /** The loop length, limited to 1..16 steps. */
    void setNumSteps (int steps) noexcept;
    /** 0..1 each; a value that is not a number gives 0 (the gate: 1, fully open). */
    void setSmooth (float knob) noexcept;
    void setShuffle (float amount) noexcept;
    void setStepGate (float gate) noexcept;

    bool isOn() const noexcept { return on; }
    int getTrigger() const noexcept { return trigger; }
    int getNumSteps() const noexcept { return numSteps; }
    float getPosition() const noexcept { return (float) position; }
    float getOutput() const noexcept { return output; }
    float getTarget() const noexcept { return target; }
    float getIncrement() const noexcept { return increment; }
    float getGateCoefficient() const noexcept { return gateCoefficient; }
    /** The end of the step playing now (-1 before the first update). */
    float getBoundary() const noexcept { return boundary; }
    float getStart() const noexcept { return start; }

private:
    void findStep() noexcept;

    bool on = true;
    modulatorTiming::ModulatorClock clock;
    int numSteps = kNumStepRecords;
    float speedMs = 1.0f;
    int syncIndex = 9;
    bool sync = true;
    int trigger = 1;
    float smooth = 0.0f;
    float stepGate = 0.5f;
    float shuffle = 0.0f;
    std::array<float, kNumStepRecords> ends, levels;
    // In double, like the curve's position: float steps would round slow advances badly.
    double position = 0.0;
    float target = 0.0f;
    float boundary = -1.0f;
    float start = -1.0f;
    float output = 0.0f;
    float increment = 0.0f;
    float end = (float) kNumStepRecords;
    float smoothingCoefficient = 1.0f;
    float gateCoefficient = 0.0f;
};

} // namespace zarvo
