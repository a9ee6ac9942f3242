#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace zarvo
{

/** Hands whole values from one writer thread to one reader thread without either waiting.

    There are three copies: one the reader holds, one published, one being written. The
    writer fills its copy and publishes it, taking the previously published copy back for
    its next write; the reader takes up the newest published copy when it asks for it and
    keeps reading that copy until it asks again. So a second publish within one read never
    overwrites the copy being read, the reader never waits, and the writer never waits for
    the reader (which may not be running at all). A value published and replaced before the
    reader asked is skipped.

    Writer: beginWrite(), then publish(). Reader: acquire() once per unit of work. */
template <typename T>
class TripleBuffer
{
public:
    /** Every copy starts as the prototype. */
    explicit TripleBuffer (const T& prototype) : copies { prototype, prototype, prototype } {}

    //==============================================================================
    // Writer

    /** The copy to fill next: the reader is not using it. It holds what was published two
        publishes ago (or the prototype), not the latest value. */
    T& beginWrite() noexcept { return copies[(size_t) back]; }

    /** Publishes the copy from beginWrite(). */
    void publish() noexcept
    {
        latest = back;
        back = middle.exchange (back | pendingFlag, std::memory_order_acq_rel) & ~pendingFlag;
    }

    /** The copy published last (the prototype before the first publish). Writer thread only. */
    const T& getLatest() const noexcept { return copies[(size_t) latest]; }

    //==============================================================================
    // Reader

    /** Takes up the newest published copy, if there is one it has not taken yet. The
        reference stays valid until the next acquire(). */
    const T& acquire() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & pendingFlag) != 0)
            front = middle.exchange (front, std::memory_order_acq_rel) & ~pendingFlag;
        return copies[(size_t) front];
    }

    /** The copy taken by the last acquire(), without taking up a newer one. */
    const T& getCurrent() const noexcept { return copies[(size_t) front]; }

private:
    static constexpr int pendingFlag = 4;

    std::array<T, 3> copies;
    std::atomic<int> middle { 1 };      // published copy, with pendingFlag while not yet taken
    int front = 0;                      // reader's copy
    int back = 2;                       // writer's copy
    int latest = 0;                     // writer's last published copy
};

} // namespace zarvo
