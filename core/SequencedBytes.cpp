/*
 * A fixed-size byte buffer that one writer at a time fills under a mutex while readers copy it
 * without a lock. The writer moves a sequence count to odd, stores every word, then the size, then
 * an even count. A reader retries while the count is odd or has changed during its copy, so it
 * only returns a whole write.
 */
#include "core/SequencedBytes.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace zarvo
{

SequencedBytes::SequencedBytes (size_t capacity_)
    : capacity (capacity_),
      numWords ((capacity_ + sizeof (Word) - 1) / sizeof (Word)),
      words (std::make_unique<std::atomic<Word>[]> (numWords))
{
    for (size_t i = 0; i < numWords; ++i)
        words[i].store (0, std::memory_order_relaxed);
}

void SequencedBytes::write (const void* source, size_t newSize)
{
    // A null source writes empty content; a longer one is cut to the capacity.
    newSize = source != nullptr ? std::min (newSize, capacity) : 0;
    const std::lock_guard<std::mutex> lock (writerLock);

    // Odd while the write is under way. Each word is stored with release order, so a reader
    // that sees any of them also sees the odd count and tries again.
    const auto start = sequence.load (std::memory_order_relaxed);
    sequence.store (start + 1, std::memory_order_relaxed);

    const auto* bytes = static_cast<const uint8_t*> (source);
    for (size_t i = 0; i < numWords; ++i)
    {
        // Words past the new size are stored as zero, so no bytes of an older, longer content
        // remain.
        Word word = 0;
        const size_t offset = i * sizeof (Word);
        if (offset < newSize)
            std::memcpy (&word, bytes + offset, std::min (sizeof (Word), newSize - offset));
        words[i].store (word, std::memory_order_release);
    }
    // The size is stored before the even count, so a reader that sees the new count also sees the
    // new size.
    size.store (newSize, std::memory_order_release);
    sequence.store (start + 2, std::memory_order_release);
}

size_t SequencedBytes::read (void* destination, size_t destinationSize) const noexcept
{
    size_t contentSize = 0;
    // While a write keeps the count odd this spins, yielding the thread after 16 failed attempts.
    for (int attempt = 0; ! tryRead (destination, destinationSize, contentSize); ++attempt)
        if (attempt >= 16)
            std::this_thread::yield();
    return contentSize;
}

bool SequencedBytes::tryRead (void* destination, size_t destinationSize, size_t& contentSize) const noexcept
{
    const auto before = sequence.load (std::memory_order_acquire);
    if ((before & 1) != 0)
        return false;

    // Acquire loads keep the second look at the counter behind them.
    auto* out = static_cast<uint8_t*> (destination);
    const size_t sizeSeen = size.load (std::memory_order_acquire);
    // A null destination copies nothing but still gives the content size; a short destination gets
    // only its size, with the last word copied in part.
    const size_t toCopy = out != nullptr ? std::min (sizeSeen, destinationSize) : 0;
    for (size_t offset = 0; offset < toCopy; offset += sizeof (Word))
    {
        const Word word = words[offset / sizeof (Word)].load (std::memory_order_acquire);
        std::memcpy (out + offset, &word, std::min (sizeof (Word), toCopy - offset));
    }
    // A moved count means a write overlapped the copy and the bytes may mix two contents.
    if (sequence.load (std::memory_order_relaxed) != before)
        return false;
    contentSize = sizeSeen;
    return true;
}

} // namespace zarvo
