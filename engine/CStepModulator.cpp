/*
 * Plays a looped row of step levels. Once per sub-block, update sets the loop length, the
 * increment and the current step. Each sample, process closes the gate near the end of the step,
 * moves to the next step as the position passes its shuffled end, and wraps at the loop end.
 * findStep and process share boundary, start and target; reset sets these so that the first
 * findStep starts the step at 0.
 */
#include "engine/CStepModulator.h"

#include "engine/ModulatorTiming.h"

#include <cmath>

namespace zarvo
{

using modulatorTiming::limited;

CStepModulator::CStepModulator() noexcept : MsegSlotControls (false)
{
    ends.fill (-1.0f);
    levels.fill (0.0f);
}

float CStepModulator::shuffledEnd (const float* stepEnds, int index, float amount) noexcept
{
    const float d = stepEnds[index];
    // (Only ends within +-16 steps are moved, so the whole part converts safely.)
    if (! (amount > 0.0f) || index < 1 || index > kNumStepRecords - 2 || ! (std::abs (d) <= (float) kNumStepRecords)
        || ((int) d) % 2 != 0)
        return d;

    // Example: an end of 2 with shuffle 0.5 gives 2.495. A next end of 3 caps it, and since 3 is
    // only one step away, the end still moves.
    float f = d + 0.99f * amount;
    float c = (float) kNumStepRecords;
    for (int j = index + 1; j < kNumStepRecords; ++j)
        if (stepEnds[j] > f)
        {
            c = stepEnds[j];
            break;
        }
    // If no later end lies within a step of d, the end stays in place. This includes the case
    // where no later end exists and c is 16.
    if (c - d > 1.0f)
        f = d;
    return c < f ? c : f;
}

void CStepModulator::setSteps (const StepRow& steps) noexcept
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        ends[i] = limited (steps[i].end, -1.0f, (float) kNumStepRecords, -1.0f);
        levels[i] = limited (steps[i].level, 0.0f, 1.0f, 0.0f);
    }
}

void CStepModulator::setNumSteps (int steps) noexcept
{
    numSteps = steps < 1 ? 1 : (steps > kNumStepRecords ? kNumStepRecords : steps);
}

void CStepModulator::setStepGate (float gate) noexcept { stepGate = limited (gate, 0.0f, 1.0f, 1.0f); }

void CStepModulator::setPosition (float steps) noexcept
{
    position = limited (steps, 0.0f, (float) kNumStepRecords, 0.0f);
}

void CStepModulator::reset() noexcept
{
    position = 0.0;
    target = 0.0f;
    output = 0.0f;
    boundary = -1.0f;
    start = -1.0f;
}

void CStepModulator::copyState (const CStepModulator& other) noexcept
{
    clock.followTimingOf (other.clock);
    position = other.position;
    target = other.target;
    output = other.output;
}

void CStepModulator::findStep() noexcept
{
    const float before = boundary;
    for (int i = 0; i < kNumStepRecords; ++i)
    {
        const float d = shuffledEnd (ends.data(), i, shuffle);
        if (position < d)
        {
            boundary = d;
            target = levels[(size_t) i];
            break;
        }
    }

    // The previous boundary becomes the new step's start. The first step, or a step found after
    // wrapping, starts at 0.
    if (boundary != before)
        start = before;
    if (start < 0.0f && boundary >= 0.0f)
        start = 0.0f;
    if (boundary < start)
        start = 0.0f;
}

void CStepModulator::update() noexcept
{
    if (! on)
        return;

    end = (float) numSteps;
    increment = stepIncrement();

    if (takeRealignment())
        position = modulatorTiming::loopPosition (end, increment, clock.songPosition);

    findStep();
    smoothingCoefficient = modulatorTiming::smoothingCoefficient (smooth, clock.sampleRate);
    // Gate 1 gives 0, so the gate never closes. Gate 0 gives 0.875, so it closes for the last
    // 87.5% of the step.
    gateCoefficient = 1.0f - (std::pow (stepGate, 1.3f) * 0.875f + 0.125f);
}

float CStepModulator::process() noexcept
{
    if (! on)
        return 0.0f;

    // The gate closes for the last part of the step.
    const float length = boundary - start;
    // The gate spans the fractional part of the step's length, or a whole step. Example: start 2,
    // boundary 3 and coefficient 0.5 close it at 2.5.
    float r = length - std::floor (length);
    if (r == 0.0f)
        r = 1.0f;
    if (position >= boundary - r * gateCoefficient)
        target = 0.0f;

    // A step found here sets its own level, replacing the gate's 0.
    if (position >= boundary)
        findStep();

    if (position >= end)
    {
        // The row starts again at step 0 with the overshoot.
        position -= std::floor (position);
        findStep();
    }

    output += (target - output) * smoothingCoefficient;
    if (! std::isfinite (output))
        output = 0.0f;

    position += increment;
    return output;
}

} // namespace zarvo
