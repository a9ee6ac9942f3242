#include "dsp/SubBlockSize.h"
#include "engine/CStepModulator.h"
#include "engine/MsegBlocks.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
// At 1024 Hz with one step per second a step lasts exactly 1024 samples.
constexpr float exactRate = 1024.0f;
constexpr int stepSamples = 1024;

struct StepSettings
{
    float rate = exactRate;
    float speedMs = 1000.0f;
    float gate = 1.0f;
    int numSteps = 16;
    float shuffle = 0.0f;
    float smooth = 0.0f;
    int trigger = 0;
    bool sync = false;
    int syncIndex = 9;
};

// The default row with level (i + 1) / 16 on step i, so each step tells itself apart.
StepRow numberedRow()
{
    StepRow row = defaultStepRow();
    for (int i = 0; i < kNumStepRecords; ++i)
        row[(size_t) i].level = (float) (i + 1) / 16.0f;
    return row;
}

float levelOfStep (int step) { return (float) (step + 1) / 16.0f; }

// A step modulator set up and started as a voice does it.
CStepModulator startedRow (const StepRow& row, const StepSettings& s = {})
{
    CStepModulator steps;
    steps.setSampleRate (s.rate);
    steps.setTempo (120.0f);
    steps.reset();
    steps.setSteps (row);
    steps.setTrigger (s.trigger);
    steps.setSync (s.sync);
    steps.setSyncIndex (s.syncIndex);
    steps.setSpeedMs (s.speedMs);
    steps.setStepGate (s.gate);
    steps.setNumSteps (s.numSteps);
    steps.setShuffle (s.shuffle);
    steps.setSmooth (s.smooth);
    steps.update();
    return steps;
}

// numSamples of output, updated every sub-block as the voice does.
std::vector<float> run (CStepModulator& steps, int numSamples)
{
    std::vector<float> out;
    for (int i = 0; i < numSamples; ++i)
    {
        if (i > 0 && i % kSubBlockSize == 0)
            steps.update();
        out.push_back (steps.process());
    }
    return out;
}
} // namespace

// With the gate fully open each step holds its level for its whole length, without lag at
// smooth 0, and the row loops after 16 steps.
TEST (StepModulator, FullGateHoldsEachStepsLevel)
{
    CStepModulator steps = startedRow (numberedRow());
    const auto out = run (steps, 2 * 16 * stepSamples);
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ (out[k], levelOfStep ((int) (k / stepSamples) % 16)) << "sample " << k;
}

// "Step Gate" 0: each step sounds for its first 12.5 % and is silent for the other 87.5 %.
TEST (StepModulator, GateZeroSilencesSevenEighthsOfEachStep)
{
    StepSettings s;
    s.gate = 0.0f;
    CStepModulator steps = startedRow (numberedRow(), s);
    EXPECT_NEAR (steps.getGateCoefficient(), 0.875f, 1.0e-6f);
    const auto out = run (steps, 16 * stepSamples);
    for (size_t k = 0; k < out.size(); ++k)
    {
        const int offset = (int) (k % stepSamples);
        const float expected = offset < stepSamples / 8 ? levelOfStep ((int) (k / stepSamples)) : 0.0f;
        ASSERT_EQ (out[k], expected) << "sample " << k;
    }
}

// "Num Steps" 8 with 16 stored steps: the row loops after step 8.
TEST (StepModulator, NumStepsEightLoopsAfterTheEighthStep)
{
    StepSettings s;
    s.numSteps = 8;
    CStepModulator steps = startedRow (numberedRow(), s);
    const auto out = run (steps, 3 * 8 * stepSamples);
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ (out[k], levelOfStep ((int) (k / stepSamples) % 8)) << "sample " << k;
    EXPECT_LE (steps.getPosition(), 8.0f);
}

struct ShuffleProbe
{
    float shuffle;
    float position;   // in steps
    int step;         // the step playing there
};

class StepShuffle : public ::testing::TestWithParam<ShuffleProbe>
{
};

// Shuffle on the default ends: steps 2, 4, ..., 14 start up to 0.99 step late and are
// shortened by as much, the steps before them lengthened. Step 15 and the odd ends stay.
TEST_P (StepShuffle, PlaysTheShuffledStep)
{
    const auto& c = GetParam();
    StepSettings s;
    s.shuffle = c.shuffle;
    CStepModulator steps = startedRow (numberedRow(), s);
    const auto out = run (steps, (int) std::lround (c.position * stepSamples) + 1);
    EXPECT_EQ (out.back(), levelOfStep (c.step));
}

INSTANTIATE_TEST_SUITE_P (
    StepModulator, StepShuffle,
    ::testing::Values (
        ShuffleProbe { 1.0f, 0.5f, 0 },
        ShuffleProbe { 1.0f, 1.5f, 1 },
        ShuffleProbe { 1.0f, 2.5f, 1 },      // step 1 lasts until 2.99
        ShuffleProbe { 1.0f, 2.98f, 1 },
        ShuffleProbe { 1.0f, 2.995f, 2 },    // step 2 plays from 2.99 to 3
        ShuffleProbe { 1.0f, 3.5f, 3 },
        ShuffleProbe { 1.0f, 4.98f, 3 },
        ShuffleProbe { 1.0f, 4.995f, 4 },
        ShuffleProbe { 1.0f, 14.98f, 13 },
        ShuffleProbe { 1.0f, 14.995f, 14 },
        ShuffleProbe { 1.0f, 15.5f, 15 },
        ShuffleProbe { 0.5f, 2.48f, 1 },     // half the shuffle: step 2 from 2.495
        ShuffleProbe { 0.5f, 2.5f, 2 },
        ShuffleProbe { 0.0f, 2.0f, 2 }));

// The shuffle never pushes an end past the next one, and not at all when the next end is
// more than a step away (a tied step).
TEST (StepModulator, ShuffleKeepsToTheNextEnd)
{
    StepRow row = numberedRow();
    row[2].end = 4.0f;    // step 2 runs 2..4: step 1's end at 2 stays
    row[3].end = 4.5f;
    StepSettings s;
    s.shuffle = 1.0f;
    CStepModulator steps = startedRow (row, s);
    const auto out = run (steps, (int) (2.5f * stepSamples) + 1);
    EXPECT_EQ (out.back(), levelOfStep (2));

    // Step 2's end at 4 moves to 4.99 (the first end above that, 5, is within a step), so at
    // 4.4 step 2 still plays and step 3, ending at 4.5, is passed over.
    CStepModulator later = startedRow (row, s);
    const auto out2 = run (later, (int) (4.4f * stepSamples) + 1);
    EXPECT_EQ (out2.back(), levelOfStep (2));
}

// Smoothing at 0.5 and 44.1 kHz: the first sample moves 0.0030189 of the way to the level.
TEST (StepModulator, SmoothingFollowsTheTimeConstant)
{
    StepSettings s;
    s.rate = 44100.0f;
    s.smooth = 0.5f;
    CStepModulator steps = startedRow (defaultStepRow(), s);
    EXPECT_NEAR (steps.process(), 0.0030189f, 1.0e-7f);
}

// Mono Sync: a synced row realigns to the host position ("1/16" at 120 bpm and 44.1 kHz is
// 5512.5 samples a step) at the first update after it changed; repeats of the same position
// leave it running.
TEST (StepModulatorTrigger, MonoSyncRealignsToTheHostPosition)
{
    StepSettings s;
    s.rate = 44100.0f;
    s.sync = true;
    s.syncIndex = 9;
    s.trigger = 2;
    s.numSteps = 8;
    CStepModulator steps = startedRow (numberedRow(), s);
    run (steps, 500);

    const float position = 13.5f * 5512.5f;   // 13.5 steps: 5.5 into the 8-step loop
    steps.setSongPosition (position);
    steps.setSongPosition (position);
    steps.update();
    EXPECT_NEAR (steps.getPosition(), 5.5f, 1.0e-4f);
    EXPECT_EQ (steps.process(), levelOfStep (5));

    run (steps, 99);
    steps.setSongPosition (position);
    steps.update();
    EXPECT_NEAR (steps.getPosition(), 5.5f + 100.0f / 5512.5f, 1.0e-4f);
}

// Mono: the shared position handed over before an update decides the step.
TEST (StepModulatorTrigger, MonoFollowsTheSharedPosition)
{
    StepSettings s;
    s.trigger = 1;
    CStepModulator steps = startedRow (numberedRow(), s);
    run (steps, 10 * stepSamples + 7);
    steps.setPosition (3.25f);
    steps.update();
    EXPECT_EQ (steps.process(), levelOfStep (3));
    steps.setPosition (std::numeric_limits<float>::quiet_NaN());
    steps.update();
    EXPECT_EQ (steps.process(), levelOfStep (0));
}

// Legato: the new voice's row carries on where the old one was.
TEST (StepModulator, CopyStateCarriesOn)
{
    StepSettings s;
    s.smooth = 0.4f;
    CStepModulator old = startedRow (numberedRow(), s);
    run (old, 5000);
    CStepModulator next = startedRow (numberedRow(), s);
    next.copyState (old);
    next.update();
    old.update();
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (next.process(), old.process()) << "sample " << i;
}

// Whatever a state or preset puts into the step blocks, and whatever the controls, tempo and
// host position are, the position and the output stay finite and in range, and nothing
// allocates.
TEST (StepModulator, HostileRowsStayFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    std::vector<StepRow> rows;
    StepRow nanEnds = numberedRow();
    nanEnds[0].end = nan;
    nanEnds[5].end = nan;
    nanEnds[6].level = nan;
    rows.push_back (nanEnds);
    StepRow descending = numberedRow();
    for (int i = 0; i < kNumStepRecords; ++i)
        descending[(size_t) i].end = 16.0f - (float) i;
    rows.push_back (descending);
    StepRow huge = numberedRow();
    huge[1] = { 1.0e30f, 1.0e30f };
    huge[2] = { -inf, -5.0f };
    huge[3] = { inf, inf };
    rows.push_back (huge);
    rows.push_back (StepRow {});           // every end -1: no step ever plays
    StepRow allAtZero {};
    for (auto& step : allAtZero)
        step = { 0.0f, 1.0f };
    rows.push_back (allAtZero);

    struct Drive
    {
        float rate, bpm, speedMs;
        bool sync;
        int syncIndex, numSteps;
        float gate, shuffle, smooth;
    };
    const Drive drives[] {
        { 44100.0f, 120.0f, 25.0f, false, 9, 16, 0.0f, 1.0f, 0.0f },
        { 0.0f, nan, 0.0f, false, 9, 0, nan, nan, nan },
        { nan, -3.0f, nan, true, 30, 100, 2.0f, -1.0f, 3.0f },
        { 96000.0f, inf, 1.0e-30f, true, -1, -5, 0.5f, 0.5f, 0.5f },
        { 8000.0f, 1.0e30f, -10.0f, true, 0, 2, 1.0f, 0.99f, 1.0f },
    };

    for (const auto& row : rows)
        for (const auto& d : drives)
            for (int trigger : { 0, 1, 2 })
            {
                CStepModulator steps;
                steps.setSampleRate (d.rate);
                steps.setTempo (d.bpm);
                steps.reset();
                steps.setTrigger (trigger);
                steps.setSync (d.sync);
                steps.setSyncIndex (d.syncIndex);
                steps.setSpeedMs (d.speedMs);
                steps.setNumSteps (d.numSteps);
                steps.setStepGate (d.gate);
                steps.setShuffle (d.shuffle);
                steps.setSmooth (d.smooth);

                const test::AllocationCounter counter;
                const float positions[] { 0.0f, nan, 1.0e30f, -1.0e9f, 777.0f, inf };
                for (int block = 0; block < 100; ++block)
                {
                    steps.setSteps (row);
                    steps.setSongPosition (positions[block % 6]);
                    if (trigger == 1)
                        steps.setPosition (block % 5 == 0 ? inf : (float) block * 0.29f);
                    steps.update();
                    for (int i = 0; i < kSubBlockSize; ++i)
                    {
                        const float v = steps.process();
                        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "value " << v << " block " << block;
                        const float p = steps.getPosition();
                        ASSERT_TRUE (p >= 0.0f && p <= 17.0f) << "position " << p << " block " << block;
                    }
                }
                EXPECT_EQ (counter.count(), 0u);
            }
}
