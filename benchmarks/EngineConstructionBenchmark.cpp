#include "core/JuceProcessorWrapper.h"

#include <juce_events/juce_events.h>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace juce
{
// The message loop's single step, as JUCE's own dispatch loop uses it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Hosts create many instances while they scan for plug-ins: one whole plug-in instance,
// created and deleted (the parameter table, the data blocks and the settings read included).
static void createAndDeletePlugin (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
        benchmark::DoNotOptimize (plugin.get());
        plugin.reset();
        // Deliver the change notifications the instance posted, as a host's message loop would.
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
}
BENCHMARK (createAndDeletePlugin)->Unit (benchmark::kMillisecond);

// What a host waits for before an instance plays: created, then prepared at 44.1 kHz with
// 512-sample blocks, then deleted.
static void createPrepareAndDeletePlugin (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
        plugin->prepareToPlay (44100.0, 512);
        benchmark::DoNotOptimize (plugin.get());
        plugin.reset();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }
}
BENCHMARK (createPrepareAndDeletePlugin)->Unit (benchmark::kMillisecond);

// The same on pages the process has not touched yet, as when a host adds an instance beside
// others that are playing: the freed heap goes back to the system before each instance, so
// every page the instance fills is faulted in afresh.
static void createAndPreparePluginOnFreshPages (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> plugin;
    for (auto _ : state)
    {
        state.PauseTiming();
        plugin.reset();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        malloc_trim (0);
        state.ResumeTiming();

        plugin.reset (createPluginFilter());
        plugin->prepareToPlay (44100.0, 512);
        benchmark::DoNotOptimize (plugin.get());
    }
    plugin.reset();
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}
BENCHMARK (createAndPreparePluginOnFreshPages)->Unit (benchmark::kMillisecond);
