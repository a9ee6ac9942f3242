// What the plug-in costs while nothing sounds: one 512-sample host block at 44.1 kHz through
// the whole plug-in with the default patch, no notes, after every tail has settled. The
// "cores" counter is the share of one core the idle plug-in takes: time per block over the
// block's duration (512 / 44100 s).

#include "core/JuceProcessorWrapper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

void silentBlock (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Thirty seconds of silence first: every ramp, smoother and tail has long settled.
    for (int block = 0; block < (int) (30.0 * sampleRate) / blockSize; ++block)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
    }

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        plugin->processBlock (buffer, midi);
        seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double perBlock = seconds / (double) state.iterations();
    state.counters["us_per_block"] = perBlock * 1.0e6;
    state.counters["cores"] = perBlock / (blockSize / sampleRate);
}
} // namespace

BENCHMARK (silentBlock)->Unit (benchmark::kMicrosecond);
