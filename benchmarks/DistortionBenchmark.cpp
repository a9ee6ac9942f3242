#include "dsp/SubBlockSize.h"
#include "effects/CDistortion.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using zarvo::CDistortion;
using zarvo::kSubBlockSize;

void configure (CDistortion& d, int mode)
{
    d.setSampleRate (44100.0f);
    d.setBlockSize (kSubBlockSize);
    d.on = true;
    d.mode = mode;
    d.drive = 0.6f;
    d.fuzz = 0.7f;
    d.tone = 0.7f;
    d.mix = 0.8f;
    d.postHighPass = 40.0f;
    d.postLowPass = 110.0f;
}
} // namespace

// One stereo sample frame through the distortion at 44.1 kHz, in the engine's 32-sample
// sub-blocks, for each mode with the fuzz, tone and both post filters in use.
static void distortionPerStereoSample (benchmark::State& state)
{
    CDistortion d;
    configure (d, (int) state.range (0));

    // Two tones, made before timing, fed one sub-block at a time.
    constexpr int length = 4096;
    std::vector<float> toneLeft (length), toneRight (length);
    for (int i = 0; i < length; ++i)
    {
        toneLeft[(size_t) i] = 0.6f * std::sin (0.05f * (float) i);
        toneRight[(size_t) i] = 0.6f * std::sin (0.031f * (float) i);
    }

    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
    int start = 0;
    for (auto _ : state)
    {
        std::copy_n (&toneLeft[(size_t) start], kSubBlockSize, left.data());
        std::copy_n (&toneRight[(size_t) start], kSubBlockSize, right.data());
        start = (start + kSubBlockSize) % length;
        d.process (left.data(), right.data(), kSubBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["time_per_stereo_sample"] = benchmark::Counter (
        (double) state.iterations() * kSubBlockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (distortionPerStereoSample)->DenseRange (0, zarvo::kNumDistortionModes - 1)->ArgName ("mode");

// The memory of one instance prepared for 32-sample blocks, the object and its buffers, as
// the heap sees it. Many instances are kept alive at once, so that the few freed blocks the
// allocator keeps at hand cannot hide an instance's allocations.
static void distortionMemoryPerInstance (benchmark::State& state)
{
    constexpr int instances = 1000;
    double bytes = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<CDistortion>> kept;
        kept.reserve (instances);
        const auto before = mallinfo2().uordblks;
        for (int i = 0; i < instances; ++i)
        {
            kept.push_back (std::make_unique<CDistortion>());
            kept.back()->setBlockSize (kSubBlockSize);
        }
        bytes = (double) (mallinfo2().uordblks - before) / instances;
        benchmark::DoNotOptimize (kept.data());
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK (distortionMemoryPerInstance)->Iterations (1);
