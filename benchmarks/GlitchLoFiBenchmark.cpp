#include "core/DenormalGuard.h"
#include "dsp/SubBlockSize.h"
#include "effects/CGlitch.h"
#include "effects/CLoFi.h"

#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using zarvo::kSubBlockSize;
constexpr int blockLength = 4096;           // stereo sample frames per iteration

// Each iteration starts from the same signal (the copy, about 0.1 ns per frame, is timed
// too), under the engine's denormal guard.
void timePerStereoSample (benchmark::State& state)
{
    state.counters["time_per_stereo_sample"] = benchmark::Counter (
        (double) state.iterations() * blockLength, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<zarvo::CGlitch> makeGlitch (bool on)
{
    auto glitch = std::make_unique<zarvo::CGlitch>();
    glitch->setSampleRate (44100.0f);
    glitch->on = on;
    glitch->mix = 0.8f;
    glitch->requestedSpeed = 9;                 // 1/16
    for (bool& row : glitch->rowOn)
        row = true;
    for (int s = 0; s < zarvo::kNumGlitchSteps; ++s)
    {
        glitch->repeats[s] = (float) (s % 4);
        glitch->lowPass[s] = 90.0f + (float) s;
        glitch->highPass[s] = 45.0f + (float) s;
        glitch->hold[s] = 0.2f;
        glitch->crush[s] = 0.5f;
        glitch->gate[s] = 0.7f;
    }
    return glitch;
}
} // namespace

// The lo-fi effect on with every stage working (hold, bit reduction, a bright tone, a
// blend), run in 32-sample sub-blocks as the rack runs it.
static void loFiPerStereoSample (benchmark::State& state)
{
    zarvo::CLoFi loFi;
    loFi.setSampleRate (44100.0f);
    loFi.on = true;
    loFi.mix = 0.8f;
    loFi.sampleRateAmount = 0.3f;
    loFi.bitDepthAmount = 0.5f;
    loFi.tone = 0.8f;

    std::vector<float> signalLeft (blockLength), signalRight (blockLength);
    zarvo::bench::fillDetunedSaws (signalLeft, signalRight, 110.0f);
    std::vector<float> left (blockLength), right (blockLength);
    const zarvo::DenormalGuard guard;

    for (auto _ : state)
    {
        std::copy (signalLeft.begin(), signalLeft.end(), left.begin());
        std::copy (signalRight.begin(), signalRight.end(), right.begin());
        for (int i = 0; i < blockLength; i += kSubBlockSize)
            loFi.process (left.data() + i, right.data() + i, kSubBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    timePerStereoSample (state);
}
BENCHMARK (loFiPerStereoSample);

// The glitch on with all six rows on, or off (it still records and runs its clock), with
// the tempo set before every sub-block as the engine does.
static void glitchPerStereoSample (benchmark::State& state)
{
    auto glitch = makeGlitch (state.range (0) != 0);
    std::vector<float> signalLeft (blockLength), signalRight (blockLength);
    zarvo::bench::fillDetunedSaws (signalLeft, signalRight, 110.0f);
    std::vector<float> left (blockLength), right (blockLength);
    const zarvo::DenormalGuard guard;

    for (auto _ : state)
    {
        std::copy (signalLeft.begin(), signalLeft.end(), left.begin());
        std::copy (signalRight.begin(), signalRight.end(), right.begin());

        for (int i = 0; i < blockLength; i += kSubBlockSize)
        {
            glitch->setTempo (128.0f);
            glitch->process (left.data() + i, right.data() + i, kSubBlockSize);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    timePerStereoSample (state);
}
BENCHMARK (glitchPerStereoSample)->ArgName ("on")->Arg (1)->Arg (0);

// One glitch: constructing it (its two zeroed record buffers) and the memory it holds.
static void glitchConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto glitch = std::make_unique<zarvo::CGlitch>();
        benchmark::DoNotOptimize (glitch.get());
    }
    state.counters["bytes_per_instance"] = (double) (sizeof (zarvo::CGlitch) + zarvo::CGlitch::recordBufferBytes);
    state.counters["bytes_object"] = (double) sizeof (zarvo::CGlitch);
}
BENCHMARK (glitchConstruction)->Unit (benchmark::kMicrosecond);

// A reset at a phrase start: it marks the buffers empty rather than clearing 3.5 MB.
static void glitchReset (benchmark::State& state)
{
    auto glitch = makeGlitch (false);
    for (auto _ : state)
    {
        glitch->reset();
        benchmark::DoNotOptimize (glitch.get());
    }
}
BENCHMARK (glitchReset);
