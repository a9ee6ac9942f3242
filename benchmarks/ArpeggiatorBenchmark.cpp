#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "engine/CArpEffect.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zarvo;

// One host block of the arpeggiator with 32 keys held in Poly mode (a 32-note chord per
// step, over four octaves). Arguments: the block length and the tempo; 1e30 bpm gives the
// shortest step (5 samples), the most work a host can ask for.
static void arpeggiatorPolyBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& engine = *dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine();
    engine.setSampleRate (44100.0f);
    engine.setTempo (state.range (1) != 0 ? 1.0e30f : 120.0f);
    engine.getParameter (Param::arpPower)->setValueWithoutGlide (1.0f);
    engine.getParameter (Param::arpMode)->setValueWithoutGlide ((float) ArpMode::poly);
    engine.getParameter (Param::arpNumOctaves)->setValueWithoutGlide (3.0f);

    CArpEffect arp (engine);
    MidiEventList events;
    arp.process (events, 0); // switch on
    for (int k = 0; k < 32; ++k)
        events.push_back ({ MidiEventType::NoteOn, 0, 40 + k, 1.0f });

    for (auto _ : state)
    {
        arp.process (events, blockSize);
        benchmark::DoNotOptimize (arp.getOutputEvents()->size());
        arp.getOutputEvents()->clear();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (arpeggiatorPolyBlock)->ArgNames ({ "block", "fastest" })->Args ({ 512, 0 })->Args ({ 8192, 0 })->Args ({ 8192, 1 });
