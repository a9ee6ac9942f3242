#include "core/JuceProcessorWrapper.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zarvo;

/*  400 notes started and 400 ended in one block of 100 samples, the ends in its last four
    samples (dispatched before that rest is rendered): 800 note messages out in one block, far
    more than the 2048 bytes JUCE's VST3 wrapper reserves for its buffer. */
TEST (MidiOutput, NotesBeyondTheHostBufferAllocateNothing)
{
    {
        test::AllocationCounter probe; // the counter must see the C allocator too
        juce::MemoryBlock block (64);
        ASSERT_EQ (probe.count(), 1u);
    }

    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    plugin->prepareToPlay (48000.0, 100);

    juce::AudioBuffer<float> audio (2, 100);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    for (int i = 0; i < 400; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), 10);
    for (int i = 0; i < 400; ++i)
        midi.addEvent (juce::MidiMessage::noteOff (1, i % 128, (juce::uint8) 0), 97);

    std::size_t allocations = 0;
    {
        test::AllocationCounter counter;
        plugin->processBlock (audio, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);

    int noteOns = 0, noteOffs = 0;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        noteOns += message.isNoteOn() ? 1 : 0;
        noteOffs += message.isNoteOff() ? 1 : 0;
    }
    EXPECT_EQ (noteOns, 400);
    EXPECT_EQ (noteOffs, 400);

    plugin.reset();
    test::dispatchPendingMessages();
}
