/*
 * Checks a queue that turns raw host MIDI bytes into typed events with normalised values. Along
 * the way it keeps a list of held keys and adds a FirstNoteOn marker when a key goes down after
 * silence. Events come out in order through popEventBefore, up to a sample time. endBlock moves
 * leftover times back by the block length, and the list has a fixed capacity. An installed MIDI
 * effect can rework a block in runMidiEffect and take over as the list events are popped from.
 */
#include "core/MidiEventQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

using namespace zarvo;

namespace
{
// Takes every pending event in pop order. The bound 1 << 20 (1048576 samples) lies past every time
// these tests use, so the loop ends only when popEventBefore returns false.
std::vector<MidiEvent> drain (MidiEventQueue& queue)
{
    std::vector<MidiEvent> out;
    MidiEvent e;
    while (queue.popEventBefore (e, 1 << 20))
        out.push_back (e);
    return out;
}

// Copies the byte list into a vector so addHostMessage gets a contiguous pointer and a length; the
// time defaults to sample 0.
void add (MidiEventQueue& queue, std::initializer_list<uint8_t> bytes, int time = 0)
{
    std::vector<uint8_t> data (bytes);
    queue.addHostMessage (data.data(), (int) data.size(), time);
}
} // namespace

// One row: a raw message and the single event it must become. data is the key or controller
// number, -1 for channel pressure and 0 for pitch bend.
struct StatusCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    MidiEventType type;
    int data;
    float value;
};

class MidiEventQueueStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P (MidiEventQueueStatus, ConvertsHostMessageToOneEvent)
{
    const auto& c = GetParam();
    MidiEventQueue queue;
    // Hold a key first so a note on does not add a first-note marker.
    queue.updateHeldNotes (1, true);
    queue.addHostMessage (c.bytes.data(), (int) c.bytes.size(), 7);
    auto events = drain (queue);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].type, c.type);
    EXPECT_EQ (events[0].time, 7);
    EXPECT_EQ (events[0].data, c.data);
    EXPECT_NEAR (events[0].value, c.value, 1e-6f);
}

// Traced from the bytes: velocity 100 gives 100/127, and a note on with velocity 0 becomes a
// NoteOff with value 0. Channel pressure 64 gives 64/127 = 0.503937 and has no key. Pitch bend
// joins the data bytes low first into 0..16383 around 8192: 0x00 0x40 is 8192, giving 0, 0 gives
// -1, and 16383 gives 8191/8192 = 0.99987793.
INSTANTIATE_TEST_SUITE_P (
    StatusBytes, MidiEventQueueStatus,
    ::testing::Values (
        StatusCase { "NoteOn", { 0x90, 60, 100 }, MidiEventType::NoteOn, 60, 100.0f / 127.0f },
        StatusCase { "NoteOnVelocityZero", { 0x93, 61, 0 }, MidiEventType::NoteOff, 61, 0.0f },
        StatusCase { "NoteOff", { 0x85, 62, 64 }, MidiEventType::NoteOff, 62, 64.0f / 127.0f },
        StatusCase { "KeyPressure", { 0xA0, 72, 127 }, MidiEventType::Aftertouch, 72, 1.0f },
        StatusCase { "ChannelPressure", { 0xD0, 64 }, MidiEventType::Aftertouch, -1, 0.503937f },
        StatusCase { "ControllerChannel10", { 0xB9, 1, 127 }, MidiEventType::Controller, 1, 1.0f },
        StatusCase { "PitchBendCentre", { 0xE0, 0x00, 0x40 }, MidiEventType::PitchBend, 0, 0.0f },
        StatusCase { "PitchBendLowest", { 0xE0, 0x00, 0x00 }, MidiEventType::PitchBend, 0, -1.0f },
        StatusCase { "PitchBendHighest", { 0xE0, 0x7F, 0x7F }, MidiEventType::PitchBend, 0, 0.99987793f }),
    [] (const auto& row) { return std::string (row.param.name); });

// Each message must leave no event and no held key: statuses that are not converted, a bare clock
// byte, data bytes with no status, and messages shorter than their status needs.
TEST (MidiEventQueue, DropsProgramChangeSystemAndTruncatedMessages)
{
    MidiEventQueue queue;
    add (queue, { 0xC0, 5 });              // program change
    add (queue, { 0xF0, 1, 2, 3, 0xF7 });  // system exclusive
    add (queue, { 0xF8 });                 // clock
    add (queue, { 0x40, 0x40 });           // data bytes without status
    add (queue, { 0x90, 60 });             // note on without velocity
    add (queue, { 0xE0 });                 // pitch bend without data
    EXPECT_EQ (queue.getNumPending(), 0);
    EXPECT_EQ (queue.getNumHeldKeys(), 0);
}

//==============================================================================
TEST (MidiEventQueue, NoteOnAfterSilenceIsFollowedByFirstNoteOnWithTheSameTime)
{
    // Pop order puts the note before its marker; both carry time 12, and the marker's data is 0.
    MidiEventQueue queue;
    add (queue, { 0x90, 60, 100 }, 12);
    const auto events = drain (queue);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].type, MidiEventType::NoteOn);
    EXPECT_EQ (events[0].data, 60);
    EXPECT_FLOAT_EQ (events[0].value, 100.0f / 127.0f);
    EXPECT_EQ (events[1].type, MidiEventType::FirstNoteOn);
    EXPECT_EQ (events[1].time, 12);
    EXPECT_EQ (events[1].data, 0);
}

struct HeldKeysCase
{
    const char* name;
    std::vector<std::vector<uint8_t>> messages;
    int expectedFirstNoteOns;
    std::vector<int> expectedHeld;
};

class MidiEventQueueHeldKeys : public ::testing::TestWithParam<HeldKeysCase> {};

TEST_P (MidiEventQueueHeldKeys, MarksOnlyTheFirstKeyAfterSilence)
{
    const auto& c = GetParam();
    MidiEventQueue queue;
    for (const auto& m : c.messages)
        queue.addHostMessage (m.data(), (int) m.size(), 0);

    int firsts = 0;
    for (const auto& e : drain (queue))
        firsts += e.type == MidiEventType::FirstNoteOn ? 1 : 0;
    EXPECT_EQ (firsts, c.expectedFirstNoteOns);

    std::vector<int> held;
    for (int i = 0; i < queue.getNumHeldKeys(); ++i)
        held.push_back (queue.getHeldKey (i));
    EXPECT_EQ (held, c.expectedHeld);
}

// In OverlappingKeys, 64 goes down while 60 is held and 67 while 64 is held, so only 60 is marked.
// A key pressed twice is held twice, so one release leaves one 60. A release of 70, never pressed,
// changes nothing. Status nibbles 3, A and F all feed one key list.
INSTANTIATE_TEST_SUITE_P (
    Sequences, MidiEventQueueHeldKeys,
    ::testing::Values (
        HeldKeysCase { "OverlappingKeys", { { 0x90, 60, 1 }, { 0x90, 64, 1 }, { 0x80, 60, 0 }, { 0x90, 67, 1 } }, 1, { 64, 67 } },
        HeldKeysCase { "SameKeyTwiceReleasedOnce", { { 0x90, 60, 1 }, { 0x90, 60, 1 }, { 0x80, 60, 0 }, { 0x90, 62, 1 } }, 1, { 60, 62 } },
        HeldKeysCase { "SilenceBetweenPhrases", { { 0x90, 60, 1 }, { 0x80, 60, 0 }, { 0x90, 62, 1 } }, 2, { 62 } },
        HeldKeysCase { "VelocityZeroReleases", { { 0x90, 60, 1 }, { 0x90, 60, 0 }, { 0x90, 61, 1 } }, 2, { 61 } },
        HeldKeysCase { "NoteOffForKeyNotHeld", { { 0x90, 60, 1 }, { 0x80, 70, 0 } }, 1, { 60 } },
        HeldKeysCase { "ChannelsAreAlike", { { 0x93, 60, 1 }, { 0x8A, 60, 0 }, { 0x9F, 61, 1 } }, 2, { 61 } }),
    [] (const auto& row) { return std::string (row.param.name); });

// A press returns true only when it finds the list empty. Duplicates are kept in press order 5, 7,
// 5, and a release removes the earliest match, leaving 7, 5.
TEST (MidiEventQueue, UpdateHeldNotesRemovesOnlyTheFirstOccurrence)
{
    MidiEventQueue queue;
    EXPECT_TRUE (queue.updateHeldNotes (5, true));
    EXPECT_FALSE (queue.updateHeldNotes (7, true));
    EXPECT_FALSE (queue.updateHeldNotes (5, true));
    EXPECT_FALSE (queue.updateHeldNotes (5, false));
    ASSERT_EQ (queue.getNumHeldKeys(), 2);
    EXPECT_EQ (queue.getHeldKey (0), 7);
    EXPECT_EQ (queue.getHeldKey (1), 5);
}

TEST (MidiEventQueue, PopEventBeforeTakesOnlyEventsBelowTheTime)
{
    MidiEventQueue queue;
    // Pushes straight into the queue's own list; the braces give type, time, data, value, as the
    // time check of -5 below confirms.
    queue.getOwnEvents().push_back ({ MidiEventType::Controller, 32, 1, 0.5f });
    MidiEvent e;
    // The bound is exclusive: an event at 32 is not taken before 32, so it stays pending.
    EXPECT_FALSE (queue.popEventBefore (e, 32));
    EXPECT_EQ (queue.getNumPending(), 1);

    queue.getOwnEvents().clear();
    queue.getOwnEvents().push_back ({ MidiEventType::Controller, -5, 1, 0.5f });
    EXPECT_TRUE (queue.popEventBefore (e, 32));
    EXPECT_EQ (e.time, -5);
    EXPECT_EQ (queue.getNumPending(), 0);
}

TEST (MidiEventQueue, EndBlockShiftsLeftoverEventsEarlier)
{
    MidiEventQueue queue;
    add (queue, { 0xB0, 7, 10 }, 97);
    // endBlock subtracts the block length from pending times: 97 - 100 = -3, which is below 0 and
    // so pops first in the next block.
    queue.endBlock (100);
    MidiEvent e;
    ASSERT_TRUE (queue.popEventBefore (e, 0));
    EXPECT_EQ (e.time, -3);
}

TEST (MidiEventQueue, QueueIsBoundedAndKeepsTheNewestEvents)
{
    MidiEventQueue queue;
    const int total = MidiEventList::capacity + 100;
    for (int i = 0; i < total; ++i)
    {
        const uint8_t bytes[] = { 0xB0, 1, (uint8_t) (i % 128) };
        queue.addHostMessage (bytes, 3, i);
    }
    EXPECT_EQ (queue.getNumPending(), MidiEventList::capacity);
    MidiEvent e;
    ASSERT_TRUE (queue.popEventBefore (e, total));
    // The 100 oldest events, times 0..99, were dropped, so the oldest one kept is at time 100.
    EXPECT_EQ (e.time, 100);

    // A host that never sends a dispatchable block: times stop at a floor, no overflow.
    for (int block = 0; block < 3000; ++block)
        queue.endBlock (1 << 20);
    // 3000 shifts of 1048576 would total 3,145,728,000, more than a 32-bit int holds, yet the
    // event still pops with a negative time.
    ASSERT_TRUE (queue.popEventBefore (e, 0));
    EXPECT_LT (e.time, 0);
}

namespace
{
/** A MIDI effect that, once switched on, takes every event and outputs them one sample later. */
struct DelayingEffect : IMidiEffect
{
    void reset() override { ++resets; }

    // While inactive only processCalls changes, so the queue keeps its own events. When active,
    // the input list ends empty and each event sits in output with time + 1.
    void process (MidiEventList& events, int) override
    {
        ++processCalls;
        if (! active)
            return;
        while (! events.empty())
        {
            auto e = events.front();
            events.pop_front();
            e.time += 1;
            output.push_back (e);
        }
    }

    // A null output makes the queue keep dispatching its own list; a non-null one becomes the list
    // events are popped from.
    MidiEventList* getOutputEvents() override { return active ? &output : nullptr; }

    bool active = false;
    int resets = 0, processCalls = 0;
    MidiEventList output;
};
} // namespace

TEST (MidiEventQueue, InstalledEffectReworksTheBlockAndBecomesTheDispatchSource)
{
    MidiEventQueue queue;
    DelayingEffect effect;
    queue.setEffect (&effect);

    add (queue, { 0xB0, 1, 0 }, 10);
    queue.runMidiEffect (64);
    EXPECT_EQ (effect.processCalls, 1);
    EXPECT_EQ (queue.getNumPending(), 1); // inactive: the own list is dispatched
    MidiEvent e;
    ASSERT_TRUE (queue.popEventBefore (e, 64));
    EXPECT_EQ (e.time, 10);

    effect.active = true;
    add (queue, { 0xB0, 1, 0 }, 40);
    // The event at 40 moves to output at 41, leaving the own list empty; 41 is not below 41, so
    // nothing pops yet.
    queue.runMidiEffect (64);
    EXPECT_EQ (queue.getOwnEvents().size(), 0);
    EXPECT_FALSE (queue.popEventBefore (e, 41));
    // 41 - 32 = 9, so the output event now pops before 10.
    queue.endBlock (32); // output events are shifted as well
    ASSERT_TRUE (queue.popEventBefore (e, 10));
    EXPECT_EQ (e.time, 9);

    queue.updateHeldNotes (60, true);
    queue.reset();
    EXPECT_EQ (effect.resets, 1);
    EXPECT_EQ (queue.getNumHeldKeys(), 0);
}
