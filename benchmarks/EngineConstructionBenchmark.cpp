#include "core/JuceProcessorWrapper.h"

#include <juce_events/juce_events.h>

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
