// What the plug-in costs while nothing sounds: one 512-sample host block at 44.1 kHz through
// the whole plug-in with the default patch, no notes, after every tail has settled. The
// "cores" counter is the share of one core the idle plug-in takes: time per block over the
// block's duration (512 / 44100 s). silentBlockEffectsOn is the same with every insert effect
// switched on, after a short note whose echoes and reverb have died away.

#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

void measureSilentBlocks (benchmark::State& state, bool effectsOn)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    if (effectsOn)
    {
        auto* engine = dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
        namespace Param = zarvo::Param;
        for (int index : { (int) Param::fxPower, (int) Param::distortionPower, (int) Param::loFiPower,
                           (int) Param::chorusPower, (int) Param::phaserPower, (int) Param::flangerPower,
                           (int) Param::delayPower, (int) Param::reverbPower, (int) Param::eqPower,
                           (int) Param::compressorPower })
        {
            auto* p = engine->getParameter (index);
            p->setValue (p->getMaximum());
        }
        // Half a second of a note for the effects to ring with.
        for (int block = 0; block < (int) (0.5 * sampleRate) / blockSize; ++block)
        {
            midi.clear();
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            buffer.clear();
            plugin->processBlock (buffer, midi);
        }
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    }

    // Thirty seconds of silence first: every ramp, smoother and tail has long settled.
    for (int block = 0; block < (int) (30.0 * sampleRate) / blockSize; ++block)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        midi.clear();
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

void silentBlock (benchmark::State& state) { measureSilentBlocks (state, false); }
void silentBlockEffectsOn (benchmark::State& state) { measureSilentBlocks (state, true); }
} // namespace

BENCHMARK (silentBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (silentBlockEffectsOn)->Unit (benchmark::kMicrosecond);
