/*
 * Times the noise oscillator over one 32-sample sub-block per iteration: a block update, then one
 * render per sample of left, right and a third output, summed so the work is kept. The argument
 * picks white noise or a stored stereo sample read back into the oscillator, and the counter turns
 * iterations times 32 into time per sample.
 */
#include "dsp/SubBlockSize.h"
#include "engine/NoiseSampleOsc.h"
#include "engine/NoiseSampleRecord.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// One noise-oscillator sample, with the sub-block update every 32 samples: white noise
// (arg 0), or a looped one-second stereo sample played a fifth up with key tracking (arg 1).
static void noiseSampleOscPerSample (benchmark::State& state)
{
    // Stays empty for white noise, where the reader is handed nullptr instead.
    std::vector<unsigned char> record;
    if (state.range (0) == 1)
    {
        std::vector<float> left (44100), right (44100);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = std::sin ((float) i * 0.01f);
            right[i] = std::cos ((float) i * 0.013f);
        }
        // 44100 frames stored at 44.1 kHz make one second of audio, played by an oscillator
        // running at 48 kHz.
        zarvo::storeNoiseSample (record, (int) left.size(), 44100.0f, left.data(), right.data());
    }

    zarvo::NoiseSampleOsc osc;
    osc.setSampleRate (48000.0f);
    osc.setSample (zarvo::readNoiseSampleRecord (state.range (0) == 1 ? &record : nullptr));
    osc.semitones = 7.0f;
    osc.keyTrack = true;
    osc.key = 64.0f;
    osc.offset = 0.3f;
    osc.pan = 0.3f;
    osc.updateBlock (zarvo::kSubBlockSize);
    osc.start();

    constexpr int block = zarvo::kSubBlockSize;
    for (auto _ : state)
    {
        osc.updateBlock (block);
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            float l, r, m;
            osc.render (&l, &r, &m);
            sum += l + r + m;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.counters["time_per_sample"] = benchmark::Counter ((double) state.iterations() * block,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (noiseSampleOscPerSample)->ArgName ("sample")->Arg (0)->Arg (1);
