#pragma once

#include "engine/MsegBlocks.h"
#include "engine/MsegSlotControls.h"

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
class CStepModulator : public MsegSlotControls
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

    /** The shared "Mono" position in steps (not finite counts as 0). */
    void setPosition (float steps) noexcept;

    /** The loop length, limited to 1..16 steps. */
    void setNumSteps (int steps) noexcept;
    /** 0..1; a value that is not a number gives 1 (fully open). */
    void setStepGate (float gate) noexcept;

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

    int numSteps = kNumStepRecords;
    float stepGate = 0.5f;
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
