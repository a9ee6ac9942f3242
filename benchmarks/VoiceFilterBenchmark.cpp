#include "dsp/SubBlockSize.h"
#include "engine/CEnvelope.h"
#include "engine/CVoiceFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int block = 4096;
using zarvo::kSubBlockSize;

void perSample (benchmark::State& state, int samplesPerIteration)
{
    state.counters["time_per_sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// One filter slot of one voice at 44.1 kHz, per stereo sample: the cutoff from a moving
// envelope, the coefficients and the model, with the parameters set every sub-block as a
// voice sets them.
static void voiceFilterPerSample (benchmark::State& state)
{
    const int type = (int) state.range (0);
    zarvo::CVoiceFilter filter;
    filter.setSampleRate (44100.0f);
    filter.setOn (true);
    filter.setTracking (60.0f, 0.8f, 0.5f, 0.2f, 0.0f);

    float phase = 0.0f;
    float env = 0.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            if (i % kSubBlockSize == 0)
                filter.setParameters (80.0f, 0.6f, 0.4f, type, kSubBlockSize);
            phase += 0.0025f;
            if (phase >= 1.0f)
                phase -= 1.0f;
            env = env * 0.9999f + 0.0001f;
            float left = 2.0f * phase - 1.0f, right = 1.0f - 2.0f * phase;
            filter.process (env, left, right);
            sum += left + right;
        }
        benchmark::DoNotOptimize (sum);
    }
    perSample (state, block);
}
BENCHMARK (voiceFilterPerSample)->ArgName ("type")->DenseRange (0, zarvo::kNumFilterTypes - 1);

// The amp envelope through a whole note (attack, decay, sustain, release), per sample, with
// its times set every sub-block.
static void envelopePerSample (benchmark::State& state)
{
    zarvo::CEnvelope env;
    env.setSampleRate (44100.0f);
    env.setKeyScale (60.0f, 0.5f);
    env.setCurved (true);

    for (auto _ : state)
    {
        env.reset();
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            if (i % kSubBlockSize == 0)
                env.setTimes (0.1f, 0.0f, 0.2f, 0.5f, 0.1f, 0.8f, 0.5f, kSubBlockSize, false);
            sum += env.process (i < block * 3 / 4);
        }
        benchmark::DoNotOptimize (sum);
    }
    perSample (state, block);
}
BENCHMARK (envelopePerSample);
