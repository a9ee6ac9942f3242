#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace zarvo
{

/** A small byte buffer that threads read without a lock while another thread rewrites it.

    Writers take turns on a mutex (never the audio thread) and bump a sequence counter
    before and after each write; a reader copies the bytes and tries again when the counter
    was odd or moved meanwhile, so it only ever returns one whole write. Every byte is kept
    in atomic words, so there is no data race to begin with. */
class SequencedBytes
{
public:
    /** Holds up to capacity bytes; starts empty. */
    explicit SequencedBytes (size_t capacity);

    size_t getCapacity() const noexcept { return capacity; }

    /** Replaces the content with the first min (size, capacity) bytes of source. */
    void write (const void* source, size_t size);

    /** Copies the content (up to destinationSize bytes) and returns its size. Lock-free;
        never sees a write half done. */
    size_t read (void* destination, size_t destinationSize) const noexcept;

    /** One lock-free attempt that never waits (for the audio thread): true with the content
        copied and its size stored in contentSize, false while a write is under way. */
    bool tryRead (void* destination, size_t destinationSize, size_t& contentSize) const noexcept;

private:
    using Word = uint32_t;

    const size_t capacity;
    const size_t numWords;
    std::unique_ptr<std::atomic<Word>[]> words;
    std::atomic<size_t> size { 0 };
    std::atomic<uint32_t> sequence { 0 };
    std::mutex writerLock;
};

} // namespace zarvo
