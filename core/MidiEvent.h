#pragma once

#include <cstdint>

namespace zarvo
{

/** The kinds of event the MIDI queue hands to the engine. */
enum class MidiEventType : int32_t
{
    Controller = 1,
    NoteOn = 2,
    NoteOff = 3,
    AllNotesOff = 4,
    FirstNoteOn = 5,
    PitchBend = 6,
    Aftertouch = 7,
    Reset = 8
};

/** One queued MIDI event: a plain 16-byte record.
    time is relative to the start of the current host block (negative when carried over). */
struct MidiEvent
{
    MidiEventType type;
    int32_t time;
    int32_t data;  // key, controller number, or -1 for channel pressure
    float value;   // scaled to 0..1 (pitch bend -1..1)
};

static_assert (sizeof (MidiEvent) == 16, "MidiEvent is a 16-byte record");

} // namespace zarvo
