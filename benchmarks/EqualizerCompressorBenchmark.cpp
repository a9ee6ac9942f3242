// The equaliser and the compressor in 32-sample sub-blocks, as the rack runs them. Items are
// stereo sample frames, so the time per item is the time per frame.

#include "core/DenormalGuard.h"
#include "dsp/SubBlockSize.h"
#include "effects/CCompressor.h"
#include "effects/CEqualizer.h"

#include "TestSignal.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using zarvo::kSubBlockSize;
constexpr int blockLength = 4096; // stereo sample frames per iteration

template <typename Effect, typename Setup>
void runEffect (benchmark::State& state, Setup&& setup)
{
    Effect effect;
    effect.setSampleRate (44100.0f);
    effect.on = true;
    setup (effect);
    std::vector<float> input (blockLength), inputRight (blockLength), left (blockLength), right (blockLength);
    zarvo::bench::fillDetunedSaws (input, inputRight, 220.0f);

    const zarvo::DenormalGuard guard;
    for (auto _ : state)
    {
        left = input;
        right = inputRight;
        for (int start = 0; start < blockLength; start += kSubBlockSize)
            effect.process (left.data() + start, right.data() + start, kSubBlockSize);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetItemsProcessed (state.iterations() * blockLength);
}
} // namespace

// Every band boosted or cut, so none of them is passed by.
static void equalizer (benchmark::State& state)
{
    runEffect<zarvo::CEqualizer> (state, [] (zarvo::CEqualizer& eq) {
        eq.mix = 1.0f;
        eq.bassFreq = 0.3f;
        eq.bassGain = 0.8f;
        eq.midFreq = 0.4f;
        eq.midGain = 0.2f;
        eq.highFreq = 0.6f;
        eq.highGain = 0.7f;
    });
}
BENCHMARK (equalizer);

// Compressing hard, fast attack.
static void compressor (benchmark::State& state)
{
    runEffect<zarvo::CCompressor> (state, [] (zarvo::CCompressor& c) {
        c.mix = 1.0f;
        c.threshold = 0.8f;
        c.ratio = 0.7f;
        c.attackMs = 5.0f;
        c.releaseMs = 80.0f;
    });
}
BENCHMARK (compressor);
