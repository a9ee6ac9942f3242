#include "dsp/LinearRamp.h"
#include "dsp/SubBlockSize.h"
#include "engine/CLfo.h"
#include "engine/CMseg.h"
#include "engine/CStepModulator.h"
#include "engine/LfoShapeTables.h"
#include "engine/MsegBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
constexpr int block = 4096;
using zarvo::kSubBlockSize;
constexpr float rate = 44100.0f;

// A 16-point curve over 8 steps with bends, as a user might draw one.
zarvo::MsegPoints drawnCurve()
{
    zarvo::MsegPoints points {};
    for (int i = 0; i < 16; ++i)
        points[(size_t) i] = { (float) i * 0.5f, (float) ((i * 7) % 5) / 4.0f, (float) ((i % 3) - 1) * 0.4f };
    return points;
}
} // namespace

// The modulators of one voice at 44.1 kHz, per sample: both LFOs (one free, one synced, each
// with its phase-offset ramp) and both MSEG slots, slot 1 playing a curve and slot 2 either a
// curve or a step row. Every sub-block does what the voice does for them: read the point and
// step blocks from their bytes, copy them in, set the controls and update.
static void voiceModulatorsPerSample (benchmark::State& state)
{
    const bool secondSlotSteps = state.range (0) != 0;

    uint8_t pointBytes[zarvo::msegBlockLayout::pointBlockSize];
    uint8_t stepBytes[zarvo::msegBlockLayout::stepBlockSize];
    zarvo::writeMsegPoints (drawnCurve(), pointBytes);
    zarvo::writeStepRow (zarvo::defaultStepRow(), stepBytes);

    zarvo::CLfo lfos[2];
    zarvo::LinearRamp phaseOffsets[2];
    zarvo::CMseg msegs[2];
    zarvo::CStepModulator steps[2];
    zarvo::MsegPoints points;
    zarvo::StepRow row;

    for (int k = 0; k < 2; ++k)
    {
        lfos[k].setShape (k == 0 ? zarvo::CLfo::sine : zarvo::CLfo::randomSlide);
        lfos[k].setSampleRate (rate);
        lfos[k].setTempo (128.0f);
        lfos[k].retrigger();
        msegs[k].setSampleRate (rate);
        msegs[k].setTempo (128.0f);
        msegs[k].reset();
        steps[k].setSampleRate (rate);
        steps[k].setTempo (128.0f);
        steps[k].reset();
    }

    float sum = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < block; i += kSubBlockSize)
        {
            for (int k = 0; k < 2; ++k)
            {
                lfos[k].setTrigger (zarvo::CLfo::poly);
                lfos[k].setBipolar (true);
                lfos[k].setSync (k == 0 ? zarvo::CLfo::freeIndex : 12);
                phaseOffsets[k].setTarget (0.1f * (float) k, kSubBlockSize);

                const bool curve = k == 0 || ! secondSlotSteps;
                zarvo::CMseg& mseg = msegs[k];
                zarvo::CStepModulator& row2 = steps[k];
                if (curve)
                {
                    zarvo::readMsegPoints (pointBytes, sizeof (pointBytes), points);
                    mseg.setPoints (points, 0);     // as the voice hands them over, unchanged
                    mseg.setSync (true);
                    mseg.setSyncIndex (9);
                    mseg.setSmooth (0.2f);
                    mseg.setShuffle (0.3f);
                    mseg.setTension (zarvo::CMseg::tensionFromKnob (0.5f));
                    mseg.setJumpHoldMs (9.0f);
                    mseg.update();
                }
                else
                {
                    zarvo::readStepRow (stepBytes, sizeof (stepBytes), row);
                    row2.setSteps (row);
                    row2.setSync (true);
                    row2.setSyncIndex (9);
                    row2.setSmooth (0.2f);
                    row2.setShuffle (0.3f);
                    row2.setStepGate (0.7f);
                    row2.update();
                }
            }

            for (int j = 0; j < kSubBlockSize; ++j)
            {
                sum += lfos[0].process (4.0f, phaseOffsets[0].next());
                sum += lfos[1].process (1.0f, phaseOffsets[1].next());
                sum += msegs[0].process();
                sum += secondSlotSteps ? steps[1].process() : msegs[1].process();
            }
        }
        benchmark::DoNotOptimize (sum);
    }
    state.counters["time_per_sample"] = benchmark::Counter ((double) state.iterations() * block,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (voiceModulatorsPerSample)->ArgName ("secondSlotSteps")->Arg (0)->Arg (1);

// What loading the library spends on the four LFO shape tables (sine, saw, square, fade).
static void startupLfoShapeTables (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto sine = std::make_unique<zarvo::LfoSineTable>();
        auto saw = std::make_unique<zarvo::LfoSawTable>();
        auto square = std::make_unique<zarvo::LfoSquareTable>();
        auto fade = std::make_unique<zarvo::LfoFadeTable>();
        benchmark::DoNotOptimize (sine->data());
        benchmark::DoNotOptimize (saw->data());
        benchmark::DoNotOptimize (square->data());
        benchmark::DoNotOptimize (fade->data());
    }
}
BENCHMARK (startupLfoShapeTables)->Unit (benchmark::kMillisecond);
