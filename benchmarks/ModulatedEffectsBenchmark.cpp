#include "core/DenormalGuard.h"
#include "dsp/SubBlockSize.h"
#include "effects/CChorus.h"
#include "effects/CFlanger.h"
#include "effects/CPhaser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using zarvo::kSubBlockSize;
constexpr int signalLength = 4096;

// The effects as a user would set them: synced at 128 BPM, a fair depth and width, and
// feedback where the effect has it; the host position moves every sub-block.
void configure (zarvo::CChorus& c)
{
    c.on = true;
    c.mix = 0.6f;
    c.sync = true;
    c.speedIndex = 21;
    c.depth = 0.75f;
    c.width = 0.5f;
}

void configure (zarvo::CFlanger& f)
{
    f.on = true;
    f.mix = 0.5f;
    f.sync = true;
    f.speedIndex = 21;
    f.depth = 0.8f;
    f.width = 0.2f;
    f.feedback = 0.85f;
    f.delay = 0.25f;
    f.lfoPhase = 0.1f;
}

void configure (zarvo::CPhaser& p, int mode)
{
    p.on = true;
    p.mix = 1.0f;
    p.mode = mode;
    p.sync = true;
    p.speedIndex = 21;
    p.depth = 0.75f;
    p.width = 0.5f;
    p.feedback = 0.5f;
    p.center = 0.3f;
}

// One stereo sample frame at 44.1 kHz in the engine's 32-sample sub-blocks, under the
// engine's denormal guard, fed two tones made before timing.
template <typename Effect>
void timeEffect (benchmark::State& state, Effect& effect)
{
    effect.setSampleRate (44100.0f);
    effect.setTempo (128.0f);
    std::vector<float> toneLeft (signalLength), toneRight (signalLength);
    for (int i = 0; i < signalLength; ++i)
    {
        toneLeft[(size_t) i] = 0.6f * std::sin (0.05f * (float) i);
        toneRight[(size_t) i] = 0.6f * std::sin (0.031f * (float) i);
    }

    const zarvo::DenormalGuard guard;
    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
    int start = 0;
    float position = 0.0f;
    for (auto _ : state)
    {
        std::copy_n (&toneLeft[(size_t) start], kSubBlockSize, left.data());
        std::copy_n (&toneRight[(size_t) start], kSubBlockSize, right.data());
        start = (start + kSubBlockSize) % signalLength;
        effect.setPosition (position);
        position += (float) kSubBlockSize;
        effect.process (left.data(), right.data(), kSubBlockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.counters["time_per_stereo_sample"] = benchmark::Counter (
        (double) state.iterations() * kSubBlockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Bytes in use on the heap, the blocks the allocator maps apart (the lines) included.
size_t heapBytes()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap memory of one instance prepared for 44.1 kHz (object and lines), with many
// instances alive at once so the allocator's spare blocks cannot hide an instance's buffers.
template <typename Effect>
void measureMemory (benchmark::State& state)
{
    constexpr int instances = 50;
    double bytes = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Effect>> kept;
        kept.reserve (instances);
        const auto before = heapBytes();
        for (int i = 0; i < instances; ++i)
        {
            kept.push_back (std::make_unique<Effect>());
            kept.back()->setSampleRate (44100.0f);
        }
        bytes = (double) (heapBytes() - before) / instances;
        benchmark::DoNotOptimize (kept.data());
    }
    state.counters["bytes"] = bytes;
}
} // namespace

static void chorusPerStereoSample (benchmark::State& state)
{
    zarvo::CChorus chorus;
    configure (chorus);
    timeEffect (state, chorus);
}
BENCHMARK (chorusPerStereoSample);

static void flangerPerStereoSample (benchmark::State& state)
{
    zarvo::CFlanger flanger;
    configure (flanger);
    timeEffect (state, flanger);
}
BENCHMARK (flangerPerStereoSample);

static void phaserPerStereoSample (benchmark::State& state)
{
    zarvo::CPhaser phaser;
    configure (phaser, (int) state.range (0));
    timeEffect (state, phaser);
}
BENCHMARK (phaserPerStereoSample)->DenseRange (0, zarvo::kNumPhaserModes - 1)->ArgName ("mode");

static void chorusMemoryPerInstance (benchmark::State& state) { measureMemory<zarvo::CChorus> (state); }
BENCHMARK (chorusMemoryPerInstance)->Iterations (1);

static void flangerMemoryPerInstance (benchmark::State& state) { measureMemory<zarvo::CFlanger> (state); }
BENCHMARK (flangerMemoryPerInstance)->Iterations (1);

static void phaserMemoryPerInstance (benchmark::State& state) { measureMemory<zarvo::CPhaser> (state); }
BENCHMARK (phaserMemoryPerInstance)->Iterations (1);
