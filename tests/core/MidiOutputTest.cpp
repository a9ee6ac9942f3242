#include "core/JuceProcessorWrapper.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zarvo;

/*  A block of 100 samples dispatches its events in three sub-blocks and carries those in its
    last four samples into the next block. 400 notes carried over and 400 new ones give 800
    note messages out in one block, far more than the 2048 bytes JUCE's VST3 wrapper reserves
    for its buffer. */
TEST (MidiOutput, CarriedAndNewNotesBeyondTheHostBufferAllocateNothing)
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

    const auto fillNotes = [&midi] (int samplePosition, bool on)
    {
        midi.clear();
        for (int i = 0; i < 400; ++i)
            midi.addEvent (on ? juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100)
                              : juce::MidiMessage::noteOff (1, i % 128, (juce::uint8) 0),
                           samplePosition);
    };

    std::size_t allocations = 0;
    fillNotes (97, true); // all carried into the next block
    {
        test::AllocationCounter counter;
        plugin->processBlock (audio, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (midi.getNumEvents(), 0);

    fillNotes (10, false);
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
