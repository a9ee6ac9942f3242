#pragma once

#include "core/IMidiEffect.h"
#include "core/MidiEventList.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace juce { class MidiMessage; }

namespace zarvo
{

/** Turns host MIDI into scaled events, tracks the held keys to mark the first key pressed
    after silence, lets an installed MIDI effect rework each block once, and hands the events
    out in time order for the sub-block dispatch. Events not dispatched in a block are
    carried into the next with their times shifted.

    Everything here runs on the audio thread and never allocates; reset() may also run while
    processing is suspended. */
class MidiEventQueue
{
public:
    /** The held-key list is bounded like the event list: a key beyond it is not tracked. */
    static constexpr int maxHeldKeys = 512;

    MidiEventQueue() = default;

    void setEffect (IMidiEffect* newEffect) noexcept { effect = newEffect; }
    IMidiEffect* getEffect() const noexcept { return effect; }

    /** Converts one raw host message whose sample position in the block is time. */
    void addHostMessage (const uint8_t* bytes, int numBytes, int time) noexcept;
    void addHostMessage (const juce::MidiMessage& message) noexcept;

    /** Note on appends the key and returns true exactly when the list became one key long;
        note off removes the first occurrence of the key and returns false. */
    bool updateHeldNotes (int key, bool isNoteOn) noexcept;

    void runMidiEffect (int numSamples);

    int getNumPending() noexcept { return getActiveList().size(); }

    /** Takes the front event of the active list if its time is below time. */
    bool popEventBefore (MidiEvent& event, int time) noexcept;

    /** Shifts every event left over (own and effect lists) numSamples earlier. */
    void endBlock (int numSamples) noexcept;

    void reset() noexcept;

    // Read access for the engine, the editor and tests.
    const MidiEventList& getOwnEvents() const noexcept { return events; }
    MidiEventList& getOwnEvents() noexcept { return events; }
    /** Any thread: the editor's timer reads it while the audio thread changes the list. */
    int getNumHeldKeys() const noexcept { return numHeldKeys.load (std::memory_order_relaxed); }
    int getHeldKey (int index) const noexcept { return heldKeys[(size_t) index]; }

private:
    MidiEventList& getActiveList() noexcept;

    IMidiEffect* effect = nullptr;
    MidiEventList events;
    std::array<int32_t, maxHeldKeys> heldKeys {};
    std::atomic<int> numHeldKeys { 0 };
};

} // namespace zarvo
