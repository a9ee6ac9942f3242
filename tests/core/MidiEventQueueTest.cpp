#include "core/MidiEventQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <vector>

using namespace zarvo;

namespace
{
std::vector<MidiEvent> drain (MidiEventQueue& queue)
{
    std::vector<MidiEvent> out;
    MidiEvent e;
    while (queue.popEventBefore (e, 1 << 20))
        out.push_back (e);
    return out;
}

void add (MidiEventQueue& queue, std::initializer_list<uint8_t> bytes, int time = 0)
{
    std::vector<uint8_t> data (bytes);
    queue.addHostMessage (data.data(), (int) data.size(), time);
}
} // namespace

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
    [] (const auto& info) { return std::string (info.param.name); });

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
