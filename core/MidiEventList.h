#pragma once

#include "core/MidiEvent.h"

#include <array>
#include <cstddef>

namespace zarvo
{

/** A first-in first-out list of MIDI events with a fixed capacity.

    It lives on the audio thread, so it never allocates. When it is full, appending drops
    the oldest event: a host that never sends a block long enough for dispatch cannot make
    it grow without limit, and the newest events (the most recent note offs) survive. */
class MidiEventList
{
public:
    static constexpr int capacity = 4096;

    int size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    void clear() noexcept { head = count = 0; }

    /** Appends at the back; returns false when the oldest event had to be dropped for it. */
    bool push_back (const MidiEvent& event) noexcept
    {
        const bool fits = count < capacity;
        if (! fits)
            pop_front();
        slots[(size_t) wrap (head + count)] = event;
        ++count;
        return fits;
    }

    /** Inserts before the event at position index (0 = front); false when full and dropped. */
    bool insert (int index, const MidiEvent& event) noexcept
    {
        if (index >= count)
            return push_back (event);
        bool fits = true;
        if (count == capacity)
        {
            pop_front();
            fits = false;
            index = index > 0 ? index - 1 : 0;
        }
        for (int i = count; i > index; --i)
            (*this)[i] = (*this)[i - 1];
        ++count;
        (*this)[index] = event;
        return fits;
    }

    void pop_front() noexcept
    {
        if (count == 0)
            return;
        head = wrap (head + 1);
        --count;
    }

    /** Removes the event at position index, keeping the order of the rest. */
    void erase (int index) noexcept
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i + 1 < count; ++i)
            (*this)[i] = (*this)[i + 1];
        --count;
    }

    const MidiEvent& front() const noexcept { return slots[(size_t) head]; }
    MidiEvent& operator[] (int index) noexcept { return slots[(size_t) wrap (head + index)]; }
    const MidiEvent& operator[] (int index) const noexcept { return slots[(size_t) wrap (head + index)]; }

private:
    static int wrap (int position) noexcept { return position % capacity; }

    std::array<MidiEvent, capacity> slots {};
    int head = 0;
    int count = 0;
};

} // namespace zarvo
