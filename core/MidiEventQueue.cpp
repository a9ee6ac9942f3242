/*
 * Converts raw host channel messages into scaled MidiEvents on the own list, and keeps the
 * held-key list in step so that the first key pressed after silence adds a FirstNoteOn event. Per
 * block, the engine runs the installed effect once and then takes events through popEventBefore
 * from the active list: the effect's output list when it offers one, otherwise the own list.
 * endBlock then moves every leftover event earlier by the block length, so times stay relative to
 * the next block's start. reset empties the own list, zeroes the held count and resets the effect.
 */
#include "core/MidiEventQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace zarvo
{

namespace
{
    // Number of bytes each channel message needs, by the status byte's high nibble.
    int messageLength (int highNibble) noexcept
    {
        // Program change and channel pressure carry one data byte; every other channel message
        // carries two.
        return (highNibble == 0xC || highNibble == 0xD) ? 2 : 3;
    }

    // Events that wait for a very long time (a host sending only short blocks) keep
    // their order but stop at this floor instead of overflowing.
    constexpr int64_t earliestTime = -(int64_t (1) << 30);

    // The channel-mode controllers that end every note.
    constexpr int allSoundOff = 120, allNotesOff = 123;

    // Clamping at earliestTime keeps the int32 time from wrapping; for example, time 100 after a
    // 256-sample block becomes -156.
    void shiftTimes (MidiEventList& list, int numSamples) noexcept
    {
        for (int i = 0; i < list.size(); ++i)
            list[i].time = (int32_t) std::max<int64_t> (earliestTime, (int64_t) list[i].time - numSamples);
    }
}

void MidiEventQueue::addHostMessage (const juce::MidiMessage& message) noexcept
{
    addHostMessage (message.getRawData(), message.getRawDataSize(), (int) message.getTimeStamp());
}

void MidiEventQueue::addHostMessage (const uint8_t* bytes, int numBytes, int time) noexcept
{
    if (bytes == nullptr || numBytes < 1)
        return;

    const int status = bytes[0];
    const int highNibble = status >> 4;
    if (highNibble < 8 || highNibble == 15)
        return; // data bytes without status, and system messages

    if (numBytes < messageLength (highNibble))
        return; // truncated message: nothing trustworthy to convert

    // bytes[1] exists because every kept status needs at least two bytes; bytes[2] falls back to 0
    // only for the one-data-byte kinds.
    const int data1 = bytes[1];
    const int data2 = numBytes > 2 ? bytes[2] : 0;

    switch (highNibble)
    {
        case 8:
        {
            const int key = data1 & 0x7F;
            events.push_back ({ MidiEventType::NoteOff, time, key, (float) (data2 & 0x7F) / 127.0f });
            updateHeldNotes (key, false);
            break;
        }
        case 9:
        {
            const int key = data1 & 0x7F;
            const int velocity = data2 & 0x7F;
            // A note on with velocity 0 counts as a note off, and it also removes the key from the
            // held list.
            events.push_back ({ velocity > 0 ? MidiEventType::NoteOn : MidiEventType::NoteOff,
                                time, key, (float) velocity / 127.0f });
            // FirstNoteOn follows the note on, at the same time, only when this key made the held
            // list one key long.
            if (updateHeldNotes (key, velocity > 0))
                events.push_back ({ MidiEventType::FirstNoteOn, time, 0, 0.0f });
            break;
        }
        case 10:
            events.push_back ({ MidiEventType::Aftertouch, time, data1 & 0x7F, (float) (data2 & 0x7F) / 127.0f });
            break;
        case 11:
            events.push_back ({ MidiEventType::Controller, time, data1, (float) data2 / 127.0f });
            if (data1 == allSoundOff || data1 == allNotesOff)
            {
                // A panic from the host or a keyboard: every key counts as released.
                numHeldKeys.store (0, std::memory_order_relaxed);
                events.push_back ({ MidiEventType::AllNotesOff, time, 0, 0.0f });
            }
            break;
        case 13:
            events.push_back ({ MidiEventType::Aftertouch, time, -1, (float) data1 / 127.0f });
            break;
        case 14:
            events.push_back ({ MidiEventType::PitchBend, time, 0,
                                (float) ((data2 * 128 + data1) - 8192) / 8192.0f });
            break;
        default: // 12: program change
            break;
    }
}

bool MidiEventQueue::updateHeldNotes (int key, bool isNoteOn) noexcept
{
    // Only the audio thread writes the count; the editor's timer reads it.
    int count = numHeldKeys.load (std::memory_order_relaxed);

    if (isNoteOn)
    {
        // When the list is full, the key goes untracked and gives no FirstNoteOn.
        if (count == maxHeldKeys)
            return false;
        heldKeys[(size_t) count++] = key;
        numHeldKeys.store (count, std::memory_order_relaxed);
        return count == 1;
    }

    // Only the first match goes, and later keys shift down to keep press order; an untracked key
    // changes nothing.
    for (int i = 0; i < count; ++i)
    {
        if (heldKeys[(size_t) i] == key)
        {
            for (int j = i; j + 1 < count; ++j)
                heldKeys[(size_t) j] = heldKeys[(size_t) j + 1];
            numHeldKeys.store (count - 1, std::memory_order_relaxed);
            break;
        }
    }
    return false;
}

void MidiEventQueue::runMidiEffect (int numSamples)
{
    if (effect != nullptr)
        effect->process (events, numSamples);
}

MidiEventList& MidiEventQueue::getActiveList() noexcept
{
    if (effect != nullptr)
        if (auto* output = effect->getOutputEvents())
            return *output;
    return events;
}

bool MidiEventQueue::popEventBefore (MidiEvent& event, int time) noexcept
{
    auto& list = getActiveList();
    // Only the front is checked, so this relies on the list being in time order; an event at or
    // after time waits for a later sub-block or block.
    if (list.empty() || list.front().time >= time)
        return false;
    event = list.front();
    list.pop_front();
    return true;
}

void MidiEventQueue::endBlock (int numSamples) noexcept
{
    shiftTimes (events, numSamples);
    if (effect != nullptr)
        if (auto* output = effect->getOutputEvents())
            if (output != &events)
                shiftTimes (*output, numSamples);
}

void MidiEventQueue::reset() noexcept
{
    events.clear();
    numHeldKeys.store (0, std::memory_order_relaxed);
    if (effect != nullptr)
        effect->reset();
}

} // namespace zarvo
