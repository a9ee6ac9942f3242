#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarvo
{

/** Hands parameter changes made on the audio thread, as (host index, normalised value), to
    the message thread, which tells the host inside a gesture there.

    One producer (the audio thread) and one consumer (the message thread). Pushing never
    allocates, locks or waits: a fixed ring takes the changes in order; when it is full, a
    change goes to a slot of its own parameter instead, which keeps only the newest value.
    Every change carries a sequence number, so the consumer never hands the host an older
    value of a parameter after a newer one. */
class HostGestureQueue
{
public:
    static constexpr int ringCapacity = 256;

    struct Change
    {
        int32_t hostIndex;
        float value;
    };

    /** Message thread, before the audio thread runs: one overflow slot per host parameter. */
    void setNumParameters (int numHostParameters);

    /** Audio thread. Indices outside 0 .. numHostParameters - 1 are dropped. */
    void push (int hostIndex, float normalisedValue) noexcept;

    /** Message thread: hands every waiting change, oldest first, to the callback. */
    template <typename Callback>
    void drain (Callback&& callback)
    {
        Change change;
        uint32_t sequence = 0;
        while (popRing (change, sequence))
            if (isNewest (change.hostIndex, sequence))
                callback (change);

        if (! overflowed.exchange (false, std::memory_order_acquire))
            return;
        for (int i = 0; i < numSlots; ++i)
            if (takeSlot (i, change, sequence) && isNewest (i, sequence))
                callback (change);
    }

private:
    struct Entry
    {
        int32_t hostIndex;
        float value;
        uint32_t sequence;
    };

    bool popRing (Change& change, uint32_t& sequence) noexcept;
    bool takeSlot (int hostIndex, Change& change, uint32_t& sequence) noexcept;
    /** True when the sequence is later than the last one handed on for this parameter. */
    bool isNewest (int hostIndex, uint32_t sequence) noexcept;

    std::array<Entry, ringCapacity> ring {};
    std::atomic<uint32_t> writeCount { 0 }, readCount { 0 };
    uint32_t nextSequence = 1; // producer only

    // Overflow slots: the sequence in the high half, the value's bits in the low half; 0 is empty.
    std::unique_ptr<std::atomic<uint64_t>[]> slots;
    std::vector<uint32_t> lastHandedOn; // consumer only
    int numSlots = 0;
    std::atomic<bool> overflowed { false };
};

} // namespace zarvo
