/*
 * Tests a queue that carries host parameter changes from a producer to a consumer, which drains
 * them through a callback. Changes sit in a ring of ringCapacity entries; once it is full, each
 * parameter keeps only its newest value, handed over after the ring. The tests check ordering,
 * dropping of out-of-range indices, pushes without allocation, that an older value never overtakes
 * a newer one, and that two threads lose no final value.
 */
#include "core/HostGestureQueue.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{
using Change = HostGestureQueue::Change;

// Drains once into (index, value) pairs, so a whole drain can be checked with one expectation.
std::vector<std::pair<int, float>> drained (HostGestureQueue& queue)
{
    std::vector<std::pair<int, float>> out;
    queue.drain ([&out] (const Change& c) { out.push_back ({ c.hostIndex, c.value }); });
    return out;
}
} // namespace

TEST (HostGestureQueue, HandsOnChangesInOrderOnce)
{
    HostGestureQueue queue;
    queue.setNumParameters (4);
    queue.push (2, 0.5f);
    queue.push (0, 0.25f);
    queue.push (2, 0.75f);
    queue.push (4, 1.0f);  // no such parameter
    queue.push (-1, 1.0f); // no such parameter
    // The ring gives back push order, both changes of parameter 2 included; indices 4 and -1 lie
    // outside 0..3 and vanish.
    EXPECT_EQ (drained (queue), (std::vector<std::pair<int, float>> { { 2, 0.5f }, { 0, 0.25f }, { 2, 0.75f } }));
    // Each change is handed over once; a second drain finds nothing.
    EXPECT_TRUE (drained (queue).empty());
}

TEST (HostGestureQueue, AFullRingKeepsTheNewestValueOfEachParameter)
{
    HostGestureQueue queue;
    queue.setNumParameters (3);
    const int capacity = HostGestureQueue::ringCapacity;

    // The counter must stay at zero through every push, overflow included, so pushing never
    // allocates.
    zarvo::test::AllocationCounter counter;
    for (int i = 0; i < capacity; ++i)
        queue.push (0, (float) i / (float) capacity);
    // Beyond the ring: only the newest of each parameter survives.
    queue.push (1, 0.1f);
    queue.push (1, 0.2f);
    queue.push (0, 0.9f);
    queue.push (2, 0.3f);
    queue.push (1, 0.4f);
    EXPECT_EQ (counter.count(), 0u);

    // After the capacity ring entries, overflow comes out in parameter-index order rather than
    // push order: parameter 0 with 0.9, parameter 1 with 0.4, which replaced 0.1 and 0.2, then
    // parameter 2 with 0.3.
    const auto out = drained (queue);
    ASSERT_EQ (out.size(), (size_t) capacity + 3);
    for (int i = 0; i < capacity; ++i)
        ASSERT_EQ (out[(size_t) i], (std::pair<int, float> { 0, (float) i / (float) capacity }));
    EXPECT_EQ (out[(size_t) capacity], (std::pair<int, float> { 0, 0.9f }));
    EXPECT_EQ (out[(size_t) capacity + 1], (std::pair<int, float> { 1, 0.4f }));
    EXPECT_EQ (out[(size_t) capacity + 2], (std::pair<int, float> { 2, 0.3f }));

    // The ring works again afterwards.
    queue.push (2, 0.6f);
    // A drain that emptied both ring and overflow leaves the queue accepting changes as before.
    EXPECT_EQ (drained (queue), (std::vector<std::pair<int, float>> { { 2, 0.6f } }));
}

TEST (HostGestureQueue, AnOlderValueNeverFollowsANewerOneOfTheSameParameter)
{
    HostGestureQueue queue;
    queue.setNumParameters (2);
    const int capacity = HostGestureQueue::ringCapacity;
    for (int i = 0; i < capacity; ++i)
        queue.push (1, 0.0f);
    // The ring is full of parameter 1, so 0.1 for parameter 0 can only go to overflow.
    queue.push (0, 0.1f); // overflows into parameter 0's slot

    // The consumer drains the ring; meanwhile the producer, finding room, pushes a newer value.
    std::vector<std::pair<int, float>> out;
    queue.drain ([&] (const Change& c)
    {
        // Only on the first callback: one ring entry has been taken, so 0.2 may enter the ring
        // while 0.1 still waits in overflow.
        if (out.empty())
            queue.push (0, 0.2f);
        out.push_back ({ c.hostIndex, c.value });
    });
    const auto rest = drained (queue);
    out.insert (out.end(), rest.begin(), rest.end());

    std::vector<float> forZero;
    for (const auto& [index, value] : out)
        if (index == 0)
            forZero.push_back (value);
    ASSERT_FALSE (forZero.empty());
    EXPECT_EQ (forZero.back(), 0.2f);
    // Strictly rising values for parameter 0 show the stale 0.1 was never handed over after 0.2.
    for (size_t i = 1; i < forZero.size(); ++i)
        EXPECT_GT (forZero[i], forZero[i - 1]);
}

TEST (HostGestureQueue, AProducerAndAConsumerOnTwoThreadsLoseNoFinalValue)
{
    HostGestureQueue queue;
    constexpr int parameters = 8, pushes = 200000;
    queue.setNumParameters (parameters);
    std::atomic<bool> done { false };
    std::vector<float> last (parameters, -1.0f);
    bool increasing = true;

    std::thread producer ([&]
    {
        // Value i goes to parameter i % 8, so each parameter's values rise; all stay below 2^24
        // and are exact as floats.
        for (int i = 0; i < pushes; ++i)
            queue.push (i % parameters, (float) i);
        done.store (true);
    });

    auto take = [&] (const Change& c)
    {
        // last starts at -1 so the first value, at least 0, passes; last and increasing are only
        // touched on this thread.
        increasing = increasing && c.value > last[(size_t) c.hostIndex];
        last[(size_t) c.hostIndex] = c.value;
    };
    while (! done.load())
        queue.drain (take);
    producer.join();
    // One more drain after join picks up changes pushed between the final loop drain and the done
    // flag.
    queue.drain (take);

    EXPECT_TRUE (increasing);
    for (int p = 0; p < parameters; ++p)
        EXPECT_EQ (last[(size_t) p], (float) (pushes - parameters + p)) << p;
}
