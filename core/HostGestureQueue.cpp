/*
 * Moves parameter changes from the audio thread to the message thread without locks. push appends
 * to the ring while it has room; once the ring is full, it overwrites the parameter's overflow
 * slot and raises a flag. The header's drain empties the ring and takes the slots only when the
 * flag was up. isNewest drops any change that is not later than the last one handed on for its
 * parameter.
 */
#include "core/HostGestureQueue.h"

#include <cstring>

namespace zarvo
{

namespace
{
    uint64_t packSlot (uint32_t sequence, float value) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        // The sequence is never 0, so a filled slot never reads as empty, even for the value 0.0f.
        return ((uint64_t) sequence << 32) | bits;
    }
}

void HostGestureQueue::setNumParameters (int numHostParameters)
{
    numSlots = numHostParameters > 0 ? numHostParameters : 0;
    slots = std::make_unique<std::atomic<uint64_t>[]> ((size_t) numSlots);
    for (int i = 0; i < numSlots; ++i)
        slots[(size_t) i].store (0, std::memory_order_relaxed);
    lastHandedOn.assign ((size_t) numSlots, 0);
}

void HostGestureQueue::push (int hostIndex, float normalisedValue) noexcept
{
    if (hostIndex < 0 || hostIndex >= numSlots)
        return;

    // Sequence 0 marks an empty slot, so the counter skips it when it wraps.
    const uint32_t sequence = nextSequence;
    nextSequence = nextSequence == UINT32_MAX ? 1 : nextSequence + 1;

    const uint32_t written = writeCount.load (std::memory_order_relaxed);
    // Unsigned subtraction keeps the count right across wrapping: written 2 and read 4294967294
    // give 4 held.
    if (written - readCount.load (std::memory_order_acquire) < (uint32_t) ringCapacity)
    {
        ring[written % ringCapacity] = { hostIndex, normalisedValue, sequence };
        writeCount.store (written + 1, std::memory_order_release);
        return;
    }

    slots[(size_t) hostIndex].store (packSlot (sequence, normalisedValue), std::memory_order_relaxed);
    // The flag is set after the slot, so a drain that sees the flag also sees the value.
    overflowed.store (true, std::memory_order_release);
}

bool HostGestureQueue::popRing (Change& change, uint32_t& sequence) noexcept
{
    const uint32_t read = readCount.load (std::memory_order_relaxed);
    if (read == writeCount.load (std::memory_order_acquire))
        return false;
    const auto& entry = ring[read % ringCapacity];
    change = { entry.hostIndex, entry.value };
    sequence = entry.sequence;
    readCount.store (read + 1, std::memory_order_release);
    return true;
}

bool HostGestureQueue::takeSlot (int hostIndex, Change& change, uint32_t& sequence) noexcept
{
    const uint64_t packed = slots[(size_t) hostIndex].exchange (0, std::memory_order_acquire);
    if (packed == 0)
        return false;
    const auto bits = (uint32_t) packed;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    change = { hostIndex, value };
    sequence = (uint32_t) (packed >> 32);
    return true;
}

bool HostGestureQueue::isNewest (int hostIndex, uint32_t sequence) noexcept
{
    if (hostIndex < 0 || hostIndex >= numSlots)
        return false;
    auto& last = lastHandedOn[(size_t) hostIndex];
    // Wrap-aware: a sequence within half the counter's range after the last one is newer.
    if (last != 0 && (int32_t) (sequence - last) <= 0)
        return false;
    last = sequence;
    return true;
}

} // namespace zarvo
