// What host automation costs: one second of host blocks through the wrapper, with 0, 1, 10 or
// 100 parameters set through the host's parameter objects before every block (a slow triangle
// between 0.3 and 0.7), with 8 notes held ("Max Voices" 16) or none, at 32- and 512-sample
// blocks. One automated parameter is "OSC1 Volume"; 10 and 100 are the first gliding
// parameters in host order. Each iteration is one second after one second of warm-up, so a
// count of instructions (callgrind, --toggle-collect=*playOneSecond*) reads per second too.

#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "plugin/Processor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using namespace zarvo;

constexpr double rate = 44100.0;

struct AutomatedPlugin
{
    AutomatedPlugin (int blockLength, int numVoices, int numAutomated)
        : plugin (createPluginFilter()),
          engine (dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine())),
          buffer (2, blockLength)
    {
        plugin->prepareToPlay (rate, blockLength);
        engine->getParameter (Param::maxVoices)->setValue (16.0f);
        pickAutomated (numAutomated);
        for (int k = 0; k < numVoices; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * k, (juce::uint8) 100), 0);
        playBlocks();
    }

    ~AutomatedPlugin()
    {
        plugin.reset();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    void pickAutomated (int numAutomated)
    {
        if (numAutomated == 1)
        {
            automated.push_back (hostParameterOf (Param::osc1Volume));
            return;
        }
        for (int h = 0; h < engine->getNumHostParameters() && (int) automated.size() < numAutomated; ++h)
            if (engine->getHostParameter (h)->getSmoothingMs() > 0.0f)
                automated.push_back (plugin->getParameters()[h]);
    }

    juce::AudioProcessorParameter* hostParameterOf (int index) const
    {
        return plugin->getParameters()[engine->getParameter (index)->getHostIndex()];
    }

    /** A triangle between 0.3 and 0.7 with a period of four seconds. */
    static float triangle (int64_t sample) noexcept
    {
        const double phase = (double) (sample % (int64_t) (4.0 * rate)) / (4.0 * rate);
        return (float) (0.3 + 0.4 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase));
    }

    /** The measured second (the warm-up plays the same blocks outside it). */
    [[gnu::noinline]] void playOneSecond() { playBlocks(); }

    [[gnu::noinline]] void playBlocks()
    {
        const int blockLength = buffer.getNumSamples();
        for (int done = 0; done < (int) rate; done += blockLength)
        {
            const float value = triangle (position);
            for (auto* parameter : automated)
                parameter->setValue (value);
            plugin->processBlock (buffer, midi);
            midi.clear();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            position += blockLength;
        }
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    Processor* engine;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<juce::AudioProcessorParameter*> automated;
    int64_t position = 0;
};

void hostAutomation (benchmark::State& state)
{
    AutomatedPlugin instance ((int) state.range (0), (int) state.range (1), (int) state.range (2));
    if ((int) instance.automated.size() != (int) state.range (2))
    {
        state.SkipWithError ("not enough gliding parameters");
        return;
    }
    for (auto _ : state)
        instance.playOneSecond();
}
BENCHMARK (hostAutomation)
    ->ArgNames ({ "block", "voices", "automated" })
    ->ArgsProduct ({ { 32, 512 }, { 0, 8 }, { 0, 1, 10, 100 } })
    ->Unit (benchmark::kMillisecond);

} // namespace
