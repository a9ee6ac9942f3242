/*
 * Checks the plug-in entry point as a host would use it. createPluginFilter must hand back a
 * JuceProcessorWrapper that has an engine, an editor, and one automatable parameter for each of
 * the engine's host parameters. Its first processBlock must silence a buffer whose input was full
 * scale. A second test counts heap allocations on this thread during each processBlock after a
 * warm-up and expects none at all.
 */
#include "core/JuceProcessorWrapper.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zarvo;

/*  The plug-in as a host creates it: the entry builds the whole synthesizer, and its process
    call allocates nothing once running. */
TEST (PluginEntry, CreatePluginFilterBuildsTheSynthesizer)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* wrapper = dynamic_cast<JuceProcessorWrapper*> (plugin.get());
    ASSERT_NE (wrapper, nullptr);
    ASSERT_NE (wrapper->getEngine(), nullptr);
    EXPECT_TRUE (wrapper->hasEditor());
    const auto& parameters = wrapper->getParameters();
    ASSERT_EQ (parameters.size(), wrapper->getEngine()->getNumHostParameters());
    // Indices outside the array yield nullptr rather than a read past either end.
    EXPECT_EQ (parameters[-1], nullptr);
    EXPECT_EQ (parameters[parameters.size()], nullptr);
    for (auto* parameter : parameters)
        EXPECT_TRUE (parameter->isAutomatable());

    // Silence for now, whatever the input held.
    wrapper->prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    for (int i = 0; i < 128; ++i)
        buffer.setSample (0, i, 1.0f);
    juce::MidiBuffer midi;
    wrapper->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
}

TEST (WrapperAllocations, ProcessBlockAllocatesNothingInTheSteadyState)
{
    {
        // If the allocation hooks were not linked in, every later count would read zero and the
        // final check would pass without proving anything.
        zarvo::test::AllocationCounter probe; // the counter itself must see allocations
        auto p = std::make_unique<int> (1);
        ASSERT_EQ (probe.count(), 1u);
    }

    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto fillMidi = [&midi] (int block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (2, 60 + block % 12, (juce::uint8) 100), 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, block % 128), 100);
        midi.addEvent (juce::MidiMessage::pitchWheel (2, 0x2100), 200);
        midi.addEvent (juce::MidiMessage::noteOff (2, 60 + block % 12, (juce::uint8) 0), 500);
    };

    for (int block = 0; block < 8; ++block) // warm-up: buffers reach their working size
    {
        fillMidi (block);
        plugin->processBlock (buffer, midi);
    }

    std::size_t allocations = 0;
    // Note and controller values vary per block, for example block 13 plays note 61 with
    // controller value 13.
    for (int block = 0; block < 200; ++block)
    {
        fillMidi (block);
        // Made after fillMidi, so the MidiBuffer's own allocations are not counted, only those of
        // processBlock.
        zarvo::test::AllocationCounter counter;
        plugin->processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}
