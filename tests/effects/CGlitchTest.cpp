#include "effects/CGlitch.h"

#include "EffectSignals.h"
#include "dsp/SubBlockSize.h"
#include "dsp/SyncDivisions.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
constexpr int eighthNote = 12;      // sync index of 1/8

// At 32768 Hz and 120 BPM an eighth note lasts exactly 8192 samples, and every step
// increment is exact in binary: the step clock and the counters can be predicted exactly.
constexpr float exactRate = 32768.0f;
constexpr int exactStep = 8192;

// A glitch that repeats every step by rpt, with only the repeat row on and full mix.
std::unique_ptr<CGlitch> repeatingGlitch (float rate, float rpt)
{
    auto glitch = std::make_unique<CGlitch>();
    glitch->setSampleRate (rate);
    glitch->setTempo (120.0f);
    glitch->requestedSpeed = eighthNote;
    glitch->on = true;
    glitch->mix = 1.0f;
    glitch->rowOn[(int) GlitchRow::repeat] = true;
    std::fill (std::begin (glitch->repeats), std::end (glitch->repeats), rpt);
    return glitch;
}

// Runs samples [start, end) of a ramp x[n] = n through the glitch in sub-blocks of
// blockSize and returns the left output (the right gets -x and must mirror it).
std::vector<float> runRamp (CGlitch& glitch, int start, int end, int blockSize = kSubBlockSize, float bpm = 120.0f)
{
    std::vector<float> left, right;
    for (int n = start; n < end; ++n)
    {
        left.push_back ((float) n);
        right.push_back (-(float) n);
    }
    for (size_t i = 0; i < left.size(); i += (size_t) blockSize)
    {
        const int count = (int) std::min ((size_t) blockSize, left.size() - i);
        glitch.setTempo (bpm);
        glitch.process (left.data() + i, right.data() + i, count);
    }
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ (right[i], -left[i]) << i;
    return left;
}

// The whole signal in sub-blocks (the last one shorter).
void processInBlocks (CGlitch& glitch, std::vector<float>& left, std::vector<float>& right)
{
    for (size_t i = 0; i < left.size(); i += kSubBlockSize)
        glitch.process (left.data() + i, right.data() + i, (int) std::min ((size_t) kSubBlockSize, left.size() - i));
}

void runConstant (CGlitch& glitch, float value, int count, std::vector<float>* out = nullptr)
{
    std::vector<float> left ((size_t) count, value), right ((size_t) count, value);
    for (int i = 0; i < count; i += kSubBlockSize)
        glitch.process (left.data() + i, right.data() + i, std::min (kSubBlockSize, count - i));
    if (out != nullptr)
        *out = left;
}
} // namespace

// 1/8 at 120 BPM is a quarter second: 11025 samples at 44.1 kHz. RPT 2 repeats 4 times, so
// the slice is the integer part of 11025 / 4 = 2756 samples: each step plays its own first
// 2756 samples four times from its start, and the sample left over starts the slice again.
TEST (CGlitch, StepAndSliceAt120BpmInEighths)
{
    auto glitch = repeatingGlitch (44100.0f, 2.0f);
    glitch->process (nullptr, nullptr, 0);
    float l = 0.0f, r = 0.0f;
    glitch->process (&l, &r, 1);            // applies the requested speed
    EXPECT_EQ (glitch->getStepLength(), 11025);
    EXPECT_DOUBLE_EQ (glitch->getStepIncrement(), 1.0 / 11025.0);

    glitch->reset();
    const auto out = runRamp (*glitch, 0, 6 * 11025);
    for (int n = 0; n < (int) out.size(); ++n)
    {
        const int stepStart = n - n % 11025;
        const int expected = n < 11024 ? n : stepStart + (n % 11025) % 2756;
        ASSERT_EQ (out[(size_t) n], (float) expected) << "sample " << n << " of step " << n / 11025;
    }
}

struct RepeatCase
{
    float rpt;
    int repeats;          // how often the first slice of each step plays
    int blockSize;
    float rate = exactRate;
    float bpm = 120.0f;
};

class CGlitchRepeats : public ::testing::TestWithParam<RepeatCase> {};

// Once a whole step is recorded, every step plays its first slice (1/t of the whole samples of
// the step) t times: the slice is heard while it is written, then read back t - 1 times, and
// whatever the step holds beyond t slices starts the slice once more. Steps start on the
// beat, at the first sample at or after k times the step's length, also where that length
// is no whole number of samples. With a ramp as input, sample n of the output is the ramp at
// the start of its step plus its distance from there modulo the slice.
TEST_P (CGlitchRepeats, EachStepReplaysItsFirstSlice)
{
    const auto& c = GetParam();
    auto glitch = repeatingGlitch (c.rate, c.rpt);
    const double stepSamples = 0.125 * 240.0 / (double) c.bpm * (double) c.rate;
    const int slice = (int) stepSamples / c.repeats;
    auto stepStart = [stepSamples] (int k) { return (int) std::ceil ((double) k * stepSamples); };

    const int total = (int) (9.5 * stepSamples);
    const auto out = runRamp (*glitch, 0, total, c.blockSize, c.bpm);
    int k = 0;
    for (int n = 0; n < total; ++n)
    {
        while (n >= stepStart (k + 1))
            ++k;
        const int expected = n < stepStart (1) - 1 ? n : stepStart (k) + (n - stepStart (k)) % slice;
        ASSERT_EQ (out[(size_t) n], (float) expected) << c.rate << " Hz, " << c.bpm << " bpm, rpt " << c.rpt << ", sample " << n;
    }
}

// t = 2 * floor (2^(rpt - 1)), and 1 when that is 0; below 0.0001 nothing repeats.
INSTANTIATE_TEST_SUITE_P (Counts, CGlitchRepeats, ::testing::Values (
    RepeatCase { 0.0f, 1, 32 },
    RepeatCase { 0.00005f, 1, 32 },
    RepeatCase { 0.5f, 1, 32 },
    RepeatCase { 1.0f, 2, 32 },
    RepeatCase { 1.5f, 2, 32 },
    RepeatCase { 2.0f, 4, 32 },
    RepeatCase { 2.5f, 4, 32 },          // 2 * floor (2.83)
    RepeatCase { 3.0f, 8, 32 },
    RepeatCase { 4.0f, 16, 32 },
    RepeatCase { 5.0f, 32, 32 },
    RepeatCase { 3.0f, 8, 7 },           // the sub-block length does not matter
    RepeatCase { 3.0f, 8, 1 }));

// Steps that t slices do not fill: 11025 = 4 x 2756 + 1 = 8 x 1378 + 1 = 32 x 344 + 17 at
// 44.1 kHz, and at 128 BPM a step of 10335.9375 samples.
INSTANTIATE_TEST_SUITE_P (UnevenSteps, CGlitchRepeats, ::testing::Values (
    RepeatCase { 2.0f, 4, 32, 44100.0f },
    RepeatCase { 3.0f, 8, 32, 44100.0f },
    RepeatCase { 5.0f, 32, 32, 44100.0f },
    RepeatCase { 2.0f, 4, 32, 48000.0f },
    RepeatCase { 2.0f, 4, 32, 44100.0f, 128.0f },
    RepeatCase { 3.0f, 8, 13, 44100.0f, 128.0f }));

// The first step lasts one sample more than the others (the clock moves on once the phase
// is above 1, and keeps the excess), then the sequence runs through the steps in use and
// starts again: after N samples the clock has moved on floor ((N - 1) / 8192) times.
TEST (CGlitch, StepClockRunsThroughTheStepsInUse)
{
    for (int stepsInUse : { 1, 3, 16, 0, 40 })
    {
        auto glitch = repeatingGlitch (exactRate, 0.0f);
        glitch->numSteps = stepsInUse;
        const int cycle = std::clamp (stepsInUse, 1, 16);
        int processed = 0;
        auto runTo = [&] (int n) { runConstant (*glitch, 0.0f, n - processed); processed = n; };

        for (int k = 1; k <= 20; ++k)
        {
            runTo (k * exactStep);
            ASSERT_EQ (glitch->getStep(), (k - 1) % cycle) << stepsInUse << " steps, step " << k;
            runTo (k * exactStep + 32);
            ASSERT_EQ (glitch->getStep(), k % cycle) << stepsInUse << " steps, step " << k;
            ASSERT_EQ (glitch->getDisplayStep(), glitch->getStep());
            ASSERT_TRUE (glitch->getDisplayOn());
        }
    }
}

struct ClockCase
{
    int speed;
    float bpm;
    float rate;
    long steps;           // the step whose end is checked
};

class CGlitchStepClock : public ::testing::TestWithParam<ClockCase> {};

// The step clock keeps to the host's beat: step number `steps` starts within a sample of
// steps x the step's length, after ten minutes as after one step, and also where a step is
// no whole number of samples. The gate's own step clock keeps to it as well.
TEST_P (CGlitchStepClock, StepsStartOnTheBeat)
{
    const auto& c = GetParam();
    const double stepSamples = (double) kSyncDivisionLengths[(size_t) c.speed] * 240.0 / (double) c.bpm * (double) c.rate;
    const double beat = (double) c.steps * stepSamples;

    // Runs a clock in sub-blocks up to shortly before the beat, then sample by sample until
    // its step changes: the first sample of the new step, or -1.
    auto findStepStart = [beat] (auto&& runSamples, auto&& currentStep) {
        long done = 0;
        const long nearBeat = (long) beat - 40;
        for (; done + 32 <= nearBeat; done += 32)
            runSamples (32);
        runSamples ((int) (nearBeat - done));
        const int before = currentStep();
        for (long n = nearBeat; n < (long) beat + 40; ++n)
        {
            runSamples (1);
            if (currentStep() != before)
                return n + 1;
        }
        return -1L;
    };

    CGlitch glitch;
    glitch.setSampleRate (c.rate);
    glitch.requestedSpeed = c.speed;
    std::vector<float> left (32), right (32);
    const long glitchStart = findStepStart (
        [&] (int n) { glitch.setTempo (c.bpm); glitch.process (left.data(), right.data(), n); },
        [&] { return glitch.getStep(); });
    EXPECT_LE (std::abs ((double) glitchStart - beat), 1.0) << "glitch: step starts at " << glitchStart << ", beat at " << beat;
    EXPECT_EQ (glitch.getStep(), (int) (c.steps % kNumGlitchSteps));

    CGlitchGate gate;
    gate.setSampleRate (c.rate);
    gate.setTempo (c.bpm);
    gate.syncIndex = c.speed;
    gate.numSteps = kNumGlitchSteps;
    const long gateStart = findStepStart (
        [&] (int n) {
            gate.prepareBlock (n);
            float l = 0.0f, r = 0.0f;
            for (int i = 0; i < n; ++i)
                gate.process (&l, &r);
        },
        [&] { return gate.getStep(); });
    EXPECT_LE (std::abs ((double) gateStart - beat), 1.0) << "gate: step starts at " << gateStart << ", beat at " << beat;
}

INSTANTIATE_TEST_SUITE_P (Beats, CGlitchStepClock, ::testing::Values (
    ClockCase { eighthNote, 120.0f, 44100.0f, 1 },
    ClockCase { eighthNote, 120.0f, 44100.0f, 2400 },    // ten minutes
    ClockCase { 27, 40.0f, 44100.0f, 1 },                // 4/1: 24 s, beyond the buffers
    ClockCase { 9, 133.0f, 48000.0f, 3000 },             // 1/16: 5413.53 samples
    ClockCase { 10, 120.0f, 44100.0f, 1000 }));          // 1/8T

// Off, the signal is untouched whatever the rows and the mix say; the glitch still records
// and runs its step clock, so switching it on repeats at once from the current step.
TEST (CGlitch, OffPassesTheInputButKeepsRecording)
{
    auto glitch = repeatingGlitch (exactRate, 2.0f);
    for (bool& rowSwitch : glitch->rowOn)
        rowSwitch = true;
    std::fill (std::begin (glitch->lowPass), std::end (glitch->lowPass), 60.0f);
    std::fill (std::begin (glitch->highPass), std::end (glitch->highPass), 90.0f);
    std::fill (std::begin (glitch->hold), std::end (glitch->hold), 0.5f);
    std::fill (std::begin (glitch->crush), std::end (glitch->crush), 0.7f);
    std::fill (std::begin (glitch->gate), std::end (glitch->gate), 0.3f);
    glitch->mix = 0.6f;
    glitch->on = false;

    auto left = repeatableNoise (3 * exactStep);
    auto right = repeatableNoise (3 * exactStep, 1.0f, 77);
    const auto dryLeft = left, dryRight = right;
    processInBlocks (*glitch, left, right);
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
    EXPECT_EQ (glitch->getStep(), 2);
    EXPECT_FALSE (glitch->getDisplayOn());

    // On again, with only the repeat row and full mix: the ramp formula holds from the first
    // sample, as the buffers were filled while off. (The mix glides from 0.6 and may stop a
    // few steps of float short of 1.)
    auto onAgain = repeatingGlitch (exactRate, 2.0f);
    glitch->on = true;
    glitch->mix = 1.0f;
    std::copy (std::begin (onAgain->rowOn), std::end (onAgain->rowOn), std::begin (glitch->rowOn));
    const auto out = runRamp (*glitch, 3 * exactStep, 4 * exactStep);
    for (int n = 3 * exactStep; n < 4 * exactStep; ++n)
        ASSERT_NEAR (out[(size_t) (n - 3 * exactStep)], (float) (n - n % exactStep + n % (exactStep / 4)), 0.01) << n;
}

struct HighPassCase
{
    float note;
    bool filters;
};

class CGlitchHighPass : public ::testing::TestWithParam<HighPassCase> {};

// The step high-pass works only above note 40; at 40 and below the output is exactly the
// output with the high-pass row off.
TEST_P (CGlitchHighPass, FiltersOnlyAboveNote40)
{
    auto render = [] (float note, bool rowOn) {
        auto glitch = repeatingGlitch (44100.0f, 0.0f);
        glitch->rowOn[(int) GlitchRow::highPass] = rowOn;
        std::fill (std::begin (glitch->highPass), std::end (glitch->highPass), note);
        auto left = repeatableNoise (44100);
        auto right = repeatableNoise (44100, 1.0f, 5);
        processInBlocks (*glitch, left, right);
        return left;
    };

    const auto& c = GetParam();
    const auto reference = render (c.note, false);
    const auto filtered = render (c.note, true);
    if (c.filters)
        EXPECT_NE (filtered, reference) << c.note;
    else
        EXPECT_EQ (filtered, reference) << c.note;
}

INSTANTIATE_TEST_SUITE_P (Notes, CGlitchHighPass, ::testing::Values (
    HighPassCase { 0.0f, false },
    HighPassCase { 30.0f, false },
    HighPassCase { 40.0f, false },
    HighPassCase { 41.0f, true },
    HighPassCase { 135.0f, true },
    HighPassCase { std::numeric_limits<float>::quiet_NaN(), false }));

// Each filter row changes the sound where it should: the low-pass at note 60 (261.6 Hz)
// takes out 8 kHz, the high-pass at note 100 (2637 Hz) takes out 100 Hz, and a step gate of
// 0 closes the gate for good.
TEST (CGlitch, FilterAndGateRowsShapeTheSignal)
{
    struct Row { GlitchRow row; float value; double hertz; double maxDb; };
    for (const Row& c : { Row { GlitchRow::lowPass, 60.0f, 8000.0, -40.0 },
                          Row { GlitchRow::highPass, 100.0f, 100.0, -40.0 },
                          Row { GlitchRow::gate, 0.0f, 1000.0, -100.0 } })
    {
        auto glitch = repeatingGlitch (44100.0f, 0.0f);
        glitch->rowOn[(int) c.row] = true;
        float* values = c.row == GlitchRow::lowPass ? glitch->lowPass : (c.row == GlitchRow::highPass ? glitch->highPass : glitch->gate);
        std::fill (values, values + kNumGlitchSteps, c.value);

        // Let the step smoothers settle on the value first.
        runConstant (*glitch, 0.0f, 44100);
        int n = 0;
        const double gain = measureGain ([&] (float& l, float& r) {
            glitch->process (&l, &r, 1);
            ++n;
        }, c.hertz, 44100.0);
        EXPECT_LT (toDb (gain), c.maxDb) << (int) c.row;
    }
}

// A gate value g opens the gate for the first g of each step; the gain follows with a time
// constant of about 70 samples at 32768 Hz.
TEST (CGlitch, GateOpensForTheFirstPartOfEachStep)
{
    auto glitch = repeatingGlitch (exactRate, 0.0f);
    glitch->rowOn[(int) GlitchRow::gate] = true;
    std::fill (std::begin (glitch->gate), std::end (glitch->gate), 0.5f);

    std::vector<float> out;
    runConstant (*glitch, 1.0f, 4 * exactStep, &out);
    for (int k = 1; k < 4; ++k)
    {
        // The gate keeps its own clock, which starts its steps one sample after the record grid.
        EXPECT_NEAR (out[(size_t) (k * exactStep + exactStep / 4)], 1.0f, 1e-3) << k;
        EXPECT_NEAR (out[(size_t) (k * exactStep + 3 * exactStep / 4)], 0.0f, 1e-3) << k;
    }
}

// A reset does not clear the record buffers, it marks them empty: whatever the tempo and
// the repeats do afterwards, nothing recorded before the reset is heard again, even where
// older recordings still lie in memory.
TEST (CGlitch, AfterAResetNothingOlderIsReplayed)
{
    auto glitch = repeatingGlitch (44100.0f, 0.0f);

    // A second-long step (1/8 at 30 BPM) of 5s fills the whole second of both buffers.
    glitch->setTempo (30.0f);
    runConstant (*glitch, 5.0f, 44100 + 32);

    // Then 1s, with the steps shrinking and growing every 0.3 s and the slices with them.
    glitch->reset();
    const float tempos[] { 120.0f, 30.0f, 47.0f, 120.0f, 30.0f, 200.0f, 30.0f };
    const float repeats[] { 2.0f, 0.5f, 1.0f, 0.5f, 3.0f, 2.0f, 0.5f };
    for (int part = 0; part < 7; ++part)
    {
        glitch->setTempo (tempos[part]);
        std::fill (std::begin (glitch->repeats), std::end (glitch->repeats), repeats[part]);
        std::vector<float> out;
        runConstant (*glitch, 1.0f, 13230, &out);
        for (size_t j = 0; j < out.size(); ++j)
            ASSERT_EQ (out[j], 1.0f) << "part " << part << ", sample " << j;
    }
}

// Audio-thread work never allocates, a reset (at every phrase start) included.
TEST (CGlitch, ProcessAndResetDoNotAllocate)
{
    auto glitch = repeatingGlitch (44100.0f, 2.0f);
    for (bool& rowSwitch : glitch->rowOn)
        rowSwitch = true;
    std::vector<float> left = repeatableNoise (32), right = left;

    AllocationCounter counter;
    for (int block = 0; block < 2000; ++block)
    {
        glitch->setTempo (block % 2 == 0 ? 120.0f : 0.0f);
        glitch->process (left.data(), right.data(), 32);
        if (block % 100 == 0)
            glitch->reset();
    }
    EXPECT_EQ (counter.count(), 0u);
}

struct TempoCase
{
    float bpm;
    int speed;
    int stepLength;
    double stepsPerSample;      // the step increment
};

class CGlitchTempo : public ::testing::TestWithParam<TempoCase> {};

TEST_P (CGlitchTempo, StepLengthIsLimitedBeforeItBecomesAnInteger)
{
    const auto& c = GetParam();
    auto glitch = repeatingGlitch (44100.0f, 2.0f);
    glitch->requestedSpeed = c.speed;
    glitch->setTempo (c.bpm);
    float l = 0.0f, r = 0.0f;
    glitch->process (&l, &r, 1);
    EXPECT_EQ (glitch->getStepLength(), c.stepLength) << c.bpm;
    EXPECT_NEAR (glitch->getStepIncrement(), c.stepsPerSample, c.stepsPerSample * 1e-5) << c.bpm;

    // A stopped clock repeats nothing audibly: every sample reads what was just written.
    if (c.stepLength == 0)
    {
        for (int block = 0; block < 100; ++block)
        {
            std::vector<float> left = repeatableNoise (32, 1.0f, (uint32_t) block + 1), right = left;
            const auto dry = left;
            glitch->setTempo (c.bpm);
            glitch->process (left.data(), right.data(), 32);
            ASSERT_EQ (left, dry) << c.bpm;
        }
        EXPECT_EQ (glitch->getStep(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Tempos, CGlitchTempo, ::testing::Values (
    TempoCase { 120.0f, eighthNote, 11025, 1.0 / 11025.0 },
    // 4/1 at 1 BPM lasts 960 s: limited to the buffers, while the clock follows the 960 s.
    TempoCase { 1.0f, 27, 441000, 1.0 / (960.0 * 44100.0) },
    // Far beyond any int before the limit.
    TempoCase { 1.0e-30f, eighthNote, 441000, 1.0 / (30.0e30 * 44100.0) },
    // An index past the table lasts one second.
    TempoCase { 120.0f, 35, 44100, 1.0 / 44100.0 },
    TempoCase { 0.0f, eighthNote, 0, 0.0 },
    TempoCase { -120.0f, eighthNote, 0, 0.0 },
    TempoCase { std::numeric_limits<float>::quiet_NaN(), eighthNote, 0, 0.0 },
    TempoCase { std::numeric_limits<float>::infinity(), eighthNote, 0, 0.0 }));

// After a tempo or speed change the counters may lie beyond the new step or slice: they
// wrap on the next sample rather than running on through the buffers.
TEST (CGlitch, CountersWrapAtOnceWhenTheStepShrinks)
{
    auto glitch = repeatingGlitch (exactRate, 1.0f);
    glitch->setTempo (60.0f);                       // 16384-sample steps, 8192-sample slices
    runConstant (*glitch, 0.5f, 16384 + 6000);
    ASSERT_EQ (glitch->getRecordPosition(), 6000);
    ASSERT_EQ (glitch->getPlayPosition(), 6000);

    glitch->setTempo (240.0f);                      // 4096-sample steps, 2048-sample slices
    float l = 0.5f, r = 0.5f;
    glitch->process (&l, &r, 1);
    EXPECT_EQ (glitch->getRecordPosition(), 0);
    EXPECT_EQ (glitch->getPlayPosition(), 0);
    runConstant (*glitch, 0.5f, 3000);
    EXPECT_EQ (glitch->getRecordPosition(), 3000);
    EXPECT_EQ (glitch->getPlayPosition(), 3000 - 2048);
}

// Hours of playing compressed: tempo, speed, steps, rows and settings change every
// sub-block, bad values among them. The counters stay within the buffers and the step
// table, and a finite input gives a finite output.
TEST (CGlitch, SoakWithEverythingChangingEveryBlock)
{
    uint32_t seed = 2024;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    auto uniform = [&] (float lo, float hi) { return lo + (hi - lo) * (float) next() / 16777216.0f; };

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float tempos[] { 0.0f, -50.0f, nan, inf, 1.0e-30f, 1.0e30f, 1.0f, 20.0f, 60.0f, 120.0f, 174.0f, 300.0f, 999.0f };
    const float rates[] { 22050.0f, 44100.0f, 96000.0f, 192000.0f };

    CGlitch glitch;
    std::vector<float> left (32), right (32);
    for (int block = 0; block < 60000; ++block)
    {
        if (block % 5000 == 0)
            glitch.setSampleRate (rates[next() % 4]);

        glitch.on = next() % 4 != 0;
        glitch.numSteps = (int) (next() % 22) - 2;
        glitch.requestedSpeed = (int) (next() % 40) - 4;
        glitch.mix = uniform (-0.2f, 1.2f);
        for (bool& rowSwitch : glitch.rowOn)
            rowSwitch = next() % 3 != 0;
        const int s = (int) (next() % 16);
        glitch.repeats[s] = next() % 50 == 0 ? 1.0e30f : uniform (-1.0f, 6.0f);
        glitch.lowPass[s] = next() % 50 == 0 ? nan : uniform (-10.0f, 180.0f);
        glitch.highPass[s] = uniform (0.0f, 150.0f);
        glitch.hold[s] = uniform (-0.5f, 1.5f);
        glitch.crush[s] = uniform (-0.5f, 1.5f);
        glitch.gate[s] = next() % 50 == 0 ? nan : uniform (-0.2f, 1.2f);

        glitch.setTempo (next() % 8 == 0 ? tempos[next() % 13] : uniform (40.0f, 250.0f));
        if (block % 7000 == 6999)
            glitch.reset();

        const int n = 1 + (int) (next() % 32);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = uniform (-4.0f, 4.0f);
            right[(size_t) i] = uniform (-4.0f, 4.0f);
        }
        glitch.process (left.data(), right.data(), n);

        ASSERT_GE (glitch.getRecordPosition(), 0) << block;
        ASSERT_LE (glitch.getRecordPosition(), glitch.getStepLength()) << block;
        ASSERT_GE (glitch.getStepLength(), 0) << block;
        ASSERT_LE (glitch.getStepLength(), CGlitch::recordLength) << block;
        ASSERT_GE (glitch.getPlayPosition(), 0) << block;
        ASSERT_LT (glitch.getPlayPosition(), CGlitch::recordLength) << block;
        ASSERT_GE (glitch.getStep(), 0) << block;
        ASSERT_LT (glitch.getStep(), kNumGlitchSteps) << block;
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i])) << block << ", " << i;
    }
}

class CGlitchAtRate : public ::testing::TestWithParam<float> {};

// Every row on at its most extreme (the low-pass at its top note, which lies above the
// band at the low rates), a loud signal, and NaN and infinite samples, once where nothing
// repeats (the bad sample runs through every filter) and once where the bad sample falls
// into a slice that is replayed: each sub-block after a bad sample is finite again. Then
// the tempo turns into a NaN.
TEST_P (CGlitchAtRate, StaysFiniteAndForgetsBadSamples)
{
    const float rate = GetParam();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const int stepLength = (int) (0.0625f * 240.0f / 140.0f * rate);     // 1/16 at 140 BPM

    for (float rpt : { 0.0f, 3.0f })
    {
        CGlitch glitch;
        glitch.setSampleRate (rate);
        glitch.on = true;
        glitch.mix = 1.0f;
        glitch.requestedSpeed = 9;
        for (bool& rowSwitch : glitch.rowOn)
            rowSwitch = true;
        for (int s = 0; s < kNumGlitchSteps; ++s)
        {
            glitch.repeats[s] = rpt;
            glitch.lowPass[s] = 136.0f;
            glitch.highPass[s] = s % 2 == 0 ? 135.0f : 41.0f;
            glitch.hold[s] = (float) (s % 4) / 3.0f;
            glitch.crush[s] = 1.0f - (float) (s % 3) / 2.0f;
            glitch.gate[s] = 0.8f;
        }

        const int blocks = (int) (rate * 3.0f) / 32;
        auto left = repeatableNoise (32 * blocks, 8.0f);
        auto right = repeatableNoise (32 * blocks, 8.0f, 3);

        // Bad samples early in a step: inside the slice that repeats.
        std::vector<int> badBlocks;
        for (int k = 3; (k + 1) * stepLength < 32 * (blocks - 1); k += 4)
        {
            const int at = k * stepLength + 5;
            left[(size_t) at] = (k / 4) % 2 == 0 ? nan : inf;
            right[(size_t) at + 2] = -inf;
            badBlocks.push_back (at / 32);
            badBlocks.push_back ((at + 2) / 32);
        }

        for (int b = 0; b < blocks; ++b)
        {
            glitch.setTempo (b < blocks * 3 / 4 ? 140.0f : nan);
            glitch.process (left.data() + 32 * b, right.data() + 32 * b, 32);
        }

        for (int b = 0; b < blocks; ++b)
        {
            if (std::find (badBlocks.begin(), badBlocks.end(), b) != badBlocks.end())
                continue;
            for (int i = 0; i < 32; ++i)
                ASSERT_TRUE (std::isfinite (left[(size_t) (32 * b + i)]) && std::isfinite (right[(size_t) (32 * b + i)]))
                    << rate << " Hz, rpt " << rpt << ", block " << b << ", sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, CGlitchAtRate, ::testing::Values (22050.0f, 32000.0f, 44100.0f, 96000.0f, 192000.0f));

// Switched off, the glitch keeps its line and clocks by whole runs of samples rather than
// sample by sample. Whatever the tempo, speed, steps, repeats, rate and sub-block lengths,
// its counters must stay those of a glitch that runs the sample loop all along (on, with no
// mix), and switched on at any moment both must play the very same samples.
TEST (CGlitch, OffKeepsTimeLikeTheSampleLoop)
{
    uint32_t seed = 77;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    auto uniform = [&] (float lo, float hi) { return lo + (hi - lo) * (float) next() / 16777216.0f; };

    const float tempos[] { 0.0f, 1.0f, 60.0f, 90.5f, 120.0f, 133.0f, 174.0f, 300.0f, 5000.0f };
    const float rates[] { exactRate, 44100.0f, 48000.0f };

    CGlitch sampleLoop, runs;
    for (auto* glitch : { &sampleLoop, &runs })
    {
        glitch->rowOn[(int) GlitchRow::repeat] = true;
        glitch->mix = 0.0f;
    }

    std::vector<float> left (100), right (100), loopLeft (100), loopRight (100);
    for (int block = 0; block < 40000; ++block)
    {
        const bool heard = (block / 300) % 4 == 3; // both on now and then
        const bool change = block % 50 == 0;
        const float rate = rates[(size_t) (block / 10000) % 3];
        const float tempo = tempos[(size_t) (block / 700) % 9];
        const int numSteps = 1 + (int) (next() % 16);
        const int speed = (int) (next() % 30);
        const int s = (int) (next() % 16);
        const float repeat = uniform (-0.5f, 5.5f);
        const bool resetNow = block % 9000 == 8999;
        for (auto* glitch : { &sampleLoop, &runs })
        {
            if (block % 10000 == 0)
                glitch->setSampleRate (rate);
            glitch->on = glitch == &sampleLoop || heard;
            glitch->mix = heard ? 1.0f : 0.0f;
            if (change)
            {
                glitch->numSteps = numSteps;
                glitch->requestedSpeed = speed;
                glitch->repeats[s] = repeat;
            }
            glitch->setTempo (tempo);
            if (resetNow)
                glitch->reset();
        }

        const int n = block % 3 == 0 ? 32 : 1 + (int) (next() % 100);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = next() % 500 == 0 ? std::numeric_limits<float>::quiet_NaN() : uniform (-1.0f, 1.0f);
            right[(size_t) i] = uniform (-1.0f, 1.0f);
        }
        std::copy_n (left.begin(), n, loopLeft.begin());
        std::copy_n (right.begin(), n, loopRight.begin());
        const auto inLeft = left, inRight = right;

        sampleLoop.process (loopLeft.data(), loopRight.data(), n);
        runs.process (left.data(), right.data(), n);

        ASSERT_EQ (runs.getRecordPosition(), sampleLoop.getRecordPosition()) << block;
        ASSERT_EQ (runs.getPlayPosition(), sampleLoop.getPlayPosition()) << block;
        ASSERT_EQ (runs.getStep(), sampleLoop.getStep()) << block;
        for (int i = 0; i < n; ++i)
        {
            if (heard)
            {
                const float a = left[(size_t) i], b = loopLeft[(size_t) i];
                ASSERT_TRUE (a == b || (std::isnan (a) && std::isnan (b))) << block << ", " << i << ": " << a << ", " << b;
                ASSERT_EQ (right[(size_t) i], loopRight[(size_t) i]) << block << ", " << i;
            }
            else
            {
                ASSERT_TRUE (left[(size_t) i] == inLeft[(size_t) i] || std::isnan (inLeft[(size_t) i])) << block << ", " << i;
                ASSERT_EQ (right[(size_t) i], inRight[(size_t) i]) << block << ", " << i;
            }
        }
    }
}
