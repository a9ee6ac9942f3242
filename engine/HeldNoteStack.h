#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarvo
{

/** The keys held under the sounding one in mono and legato play, newest on top.

    A fixed 128 entries, so pushing never allocates on the audio thread: when it is full
    (the same key sent again and again without a note off) the oldest entry makes room. */
class HeldNoteStack
{
public:
    struct Note
    {
        int32_t key = 0;
        float velocity = 0.0f;
    };

    static constexpr int capacity = 128;

    void push (Note note) noexcept
    {
        if (count == capacity)
        {
            for (int i = 1; i < count; ++i)
                notes[(size_t) (i - 1)] = notes[(size_t) i];
            --count;
        }
        notes[(size_t) count++] = note;
    }

    void pop() noexcept
    {
        if (count > 0)
            --count;
    }

    const Note& top() const noexcept { return notes[(size_t) (count - 1)]; }

    /** Removes the topmost entry with this key (only one); false when there is none. */
    bool removeTopmost (int key) noexcept
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (notes[(size_t) i].key != key)
                continue;
            for (int j = i + 1; j < count; ++j)
                notes[(size_t) (j - 1)] = notes[(size_t) j];
            --count;
            return true;
        }
        return false;
    }

    void clear() noexcept { count = 0; }
    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    /** Entry i counted from the bottom (0 = oldest). */
    const Note& operator[] (int i) const noexcept { return notes[(size_t) i]; }

private:
    std::array<Note, capacity> notes {};
    int count = 0;
};

} // namespace zarvo
