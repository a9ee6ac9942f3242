#include "core/DenormalGuard.h"
#include "dsp/SubBlockSize.h"
#include "effects/CDelay.h"
#include "effects/ReverbSelector.h"

#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using zarvo::kSubBlockSize;
constexpr int blockLength = 4096;  // stereo sample frames per iteration

// Runs an effect over the same signal in 32-sample sub-blocks, under the engine's denormal
// guard, and reports the time per stereo sample frame.
template <typename Effect>
void runInSubBlocks (benchmark::State& state, Effect& effect)
{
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
            effect.parametersUpdated (kSubBlockSize);
            effect.process (left.data() + i, right.data() + i, kSubBlockSize);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["time_per_stereo_sample"] = benchmark::Counter (
        (double) state.iterations() * blockLength, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Heap in use, small blocks and mapped ones (the lines are large enough to be mapped).
double heapInUse()
{
    const auto info = mallinfo2();
    return (double) info.uordblks + (double) info.hblkhd;
}

template <typename Effect>
void memoryPerInstance (benchmark::State& state)
{
    constexpr int instances = 8;
    double bytes = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Effect>> kept;
        kept.reserve (instances);
        const double before = heapInUse();
        for (int i = 0; i < instances; ++i)
        {
            kept.push_back (std::make_unique<Effect>());
            kept.back()->setSampleRate (44100.0f);
        }
        bytes = (heapInUse() - before) / instances;
        benchmark::DoNotOptimize (kept.data());
    }
    state.counters["bytes"] = bytes;
}
} // namespace

// The delay with different note values per side, strong feedback, both filters working and
// a partial width, at 120 BPM.
static void delayPerStereoSample (benchmark::State& state)
{
    zarvo::CDelay delay;
    delay.setSampleRate (44100.0f);
    delay.setTempo (120.0f);
    delay.on = true;
    delay.mix = 0.4f;
    delay.leftIndex = 15;
    delay.rightIndex = 17;
    delay.feedback = 0.7f;
    delay.width = 0.6f;
    delay.lowPass = 0.7f;
    delay.highPass = 0.3f;
    runInSubBlocks (state, delay);
}
BENCHMARK (delayPerStereoSample);

// Both reverb modes (0 "Plate", 1 "Space") with every setting away from its end.
static void reverbPerStereoSample (benchmark::State& state)
{
    zarvo::ReverbSelector reverb;
    reverb.setSampleRate (44100.0f);
    reverb.mode = state.range (0) != 0;
    reverb.on = true;
    reverb.mix = 0.3f;
    reverb.size = 0.7f;
    reverb.preDelay = 20.0f;
    reverb.damp = 0.6f;
    reverb.bass = 0.4f;
    reverb.treble = 0.6f;
    runInSubBlocks (state, reverb);
}
BENCHMARK (reverbPerStereoSample)->DenseRange (0, 1)->ArgName ("space");

static void delayMemoryPerInstance (benchmark::State& state) { memoryPerInstance<zarvo::CDelay> (state); }
BENCHMARK (delayMemoryPerInstance)->Iterations (1);

static void reverbMemoryPerInstance (benchmark::State& state) { memoryPerInstance<zarvo::ReverbSelector> (state); }
BENCHMARK (reverbMemoryPerInstance)->Iterations (1);
