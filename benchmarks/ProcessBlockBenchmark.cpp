/*
 * Times the whole plug-in's processBlock over one stereo 512-sample buffer at 48 kHz. Argument 0
 * sends no MIDI, and argument 1 sends a note-on and a note-off in every block. Throughput is
 * counted in samples.
 */
#include "core/JuceProcessorWrapper.h"

#include <benchmark/benchmark.h>

#include <memory>

// One 512-sample host block through the whole plug-in, with a few MIDI events in it.
static void processBlock512 (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        midi.clear();
        if (state.range (0) != 0)
        {
            // (block + 23) % 24 is the previous block's key, so at block 5 the note-on is 53 and
            // the note-off releases 52.
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 17);
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block + 23) % 24, (juce::uint8) 0), 300);
        }
        plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        ++block;
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (processBlock512)->ArgName ("midi")->Arg (0)->Arg (1);
