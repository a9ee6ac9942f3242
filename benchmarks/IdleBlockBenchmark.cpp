// What the plug-in costs while nothing sounds: one 512-sample host block at 44.1 kHz through
// the whole plug-in with the default patch, no notes, after every tail has settled. The
// "cores" counter is the share of one core the idle plug-in takes: time per block over the
// block's duration (512 / 44100 s). silentBlockEffectsOn is the same with every insert effect
// switched on, after a short note whose echoes and reverb have died away.
//
// The benchmarks of the sleeping effects time their instance and an instance of the default
// patch block by block in turn, so that both see the same machine; "vsIdle" is the ratio of
// their times, "firstSecondVsIdle" the same over the first second measured alone.

#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <memory>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

using Plugin = std::unique_ptr<juce::AudioProcessor>;

Plugin preparedPlugin()
{
    Plugin plugin (createPluginFilter());
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

void switchOn (juce::AudioProcessor& plugin, std::initializer_list<int> indices)
{
    auto* engine = dynamic_cast<zarvo::JuceProcessorWrapper&> (plugin).getEngine();
    for (int index : indices)
    {
        auto* p = engine->getParameter (index);
        p->setValue (p->getMaximum());
    }
}

void switchOnEveryEffect (juce::AudioProcessor& plugin)
{
    namespace Param = zarvo::Param;
    switchOn (plugin, { Param::fxPower, Param::distortionPower, Param::loFiPower, Param::chorusPower,
                        Param::phaserPower, Param::flangerPower, Param::delayPower, Param::reverbPower,
                        Param::eqPower, Param::compressorPower });
}

/** Seconds one host block of silence takes, no MIDI. */
double timeBlock (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto start = std::chrono::steady_clock::now();
    plugin.processBlock (buffer, midi);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** Times the plug-in's silent blocks, each next to one of an idle default patch. */
void measureAgainstIdle (benchmark::State& state, juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer)
{
    auto idle = preparedPlugin();
    juce::AudioBuffer<float> idleBuffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < (int) (2.0 * sampleRate) / blockSize; ++block)
        timeBlock (*idle, idleBuffer, midi);

    const int blocksPerSecond = (int) sampleRate / blockSize;
    double seconds = 0.0, idleSeconds = 0.0, firstSecond = 0.0, idleFirstSecond = 0.0;
    int block = 0;
    for (auto _ : state)
    {
        const double took = timeBlock (plugin, buffer, midi);
        const double idleTook = timeBlock (*idle, idleBuffer, midi);
        seconds += took;
        idleSeconds += idleTook;
        if (block++ < blocksPerSecond)
            firstSecond += took, idleFirstSecond += idleTook;
        state.SetIterationTime (took);
    }
    const double perBlock = seconds / (double) state.iterations();
    state.counters["us_per_block"] = perBlock * 1.0e6;
    state.counters["idle_us_per_block"] = idleSeconds / (double) state.iterations() * 1.0e6;
    state.counters["vsIdle"] = seconds / idleSeconds;
    state.counters["firstSecondVsIdle"] = firstSecond / idleFirstSecond;
    state.counters["cores"] = perBlock / (blockSize / sampleRate);
}

void measureSilentBlocks (benchmark::State& state, bool effectsOn)
{
    auto plugin = preparedPlugin();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    if (effectsOn)
    {
        switchOnEveryEffect (*plugin);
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

// The glitch switched on (every row, as the default patch sets them) with no note ever played.
void silentBlockGlitchOn (benchmark::State& state)
{
    auto plugin = preparedPlugin();
    switchOn (*plugin, { zarvo::Param::glitchPower });
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < (int) (2.0 * sampleRate) / blockSize; ++block)
        timeBlock (*plugin, buffer, midi);
    measureAgainstIdle (state, *plugin, buffer);
}

// Every insert effect and the glitch on, "Reverb Mode" Plate (arg 0) or Space (arg 1): a
// four-note chord released after half a second, then silence, measured over the five seconds
// from two seconds after the output fell below -120 dBFS. The output is the effects' (ahead of the master
// stage) when the second arg is 0: the default master stage lowers it by 32 dB (pre-gain
// -20 dB, "Master Volume" 25 % -12 dB), so the plug-in's output is read against -152 dBFS.
// With the second arg 1 it is the plug-in's output itself, against -120 dBFS: the effects'
// tails are then still some 30 dB above their own -120 dBFS.
void silentBlockAfterChord (benchmark::State& state)
{
    auto plugin = preparedPlugin();
    switchOnEveryEffect (*plugin);
    switchOn (*plugin, { zarvo::Param::glitchPower });
    auto* engine = dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
    engine->getParameter (zarvo::Param::reverbMode)->setValue ((float) state.range (0));
    const float level = state.range (1) == 0 ? 2.5e-8f : 1.0e-6f;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int release = (int) (0.5 * sampleRate) / blockSize, twoSeconds = (int) (2.0 * sampleRate) / blockSize;
    int lastLoud = 0, block = 0;
    for (; block < (int) (300.0 * sampleRate) / blockSize && (block <= release || block < lastLoud + twoSeconds); ++block)
    {
        midi.clear();
        for (int k = 0; k < 4; ++k)
        {
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 4 * k, (juce::uint8) 100), 0);
            if (block == release)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + 4 * k), 0);
        }
        buffer.clear();
        plugin->processBlock (buffer, midi);
        if (! (buffer.getMagnitude (0, blockSize) < level))
            lastLoud = block;
    }
    state.counters["belowFromSeconds"] = (lastLoud + 1) * blockSize / sampleRate;
    measureAgainstIdle (state, *plugin, buffer);
}
} // namespace

BENCHMARK (silentBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (silentBlockEffectsOn)->Unit (benchmark::kMicrosecond);
BENCHMARK (silentBlockGlitchOn)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (silentBlockAfterChord)->ArgNames ({ "space", "pluginOutput" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Args ({ 1, 1 })
    ->Iterations ((int64_t) (5.0 * sampleRate) / blockSize)->UseManualTime()->Unit (benchmark::kMicrosecond);
