#include "dsp/LineBuffer.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace zarvo
{
namespace
{

/** A line's store as plain zeroed memory: what every read of a LineBuffer must match. */
struct ZeroedStore
{
    std::vector<float> slots;
    void clear() { std::fill (slots.begin(), slots.end(), 0.0f); }
};

/** Writes `count` samples from `start` on, wrapping at the end, as a line does; returns the
    slot the next write goes to. */
int writeRun (LineBuffer& buffer, ZeroedStore& store, int start, int count, float firstValue)
{
    int w = start;
    for (int k = 0; k < count; ++k)
    {
        buffer.write (w, firstValue + (float) k);
        store.slots[(size_t) w] = firstValue + (float) k;
        if (++w == buffer.getSize())
            w = 0;
    }
    return w;
}

void expectSameReads (const LineBuffer& buffer, const ZeroedStore& store)
{
    for (int i = 0; i < buffer.getSize(); ++i)
        ASSERT_EQ (buffer.read (i), store.slots[(size_t) i]) << "slot " << i;
}

TEST (LineBuffer, AClearedBufferReadsZeroEverywhereUntilWritten)
{
    LineBuffer buffer;
    buffer.setSize (8);
    ZeroedStore store { std::vector<float> (8, 0.0f) };
    int w = writeRun (buffer, store, 0, 13, 1.0f);   // every slot holds a sample, slot 5 next

    buffer.clear (w);
    store.clear();
    expectSameReads (buffer, store);

    // Three samples from slot 5 on, wrapping past the end: slots 5, 6 and 7 read back.
    w = writeRun (buffer, store, w, 3, 100.0f);
    expectSameReads (buffer, store);
    EXPECT_EQ (buffer.read (6), 101.0f);
    EXPECT_EQ (buffer.read (0), 0.0f);

    // Round past the end to the slot before the start: all written, old samples gone.
    w = writeRun (buffer, store, w, 4, 200.0f);
    expectSameReads (buffer, store);
    EXPECT_EQ (buffer.read (4), 0.0f);
    writeRun (buffer, store, w, 1, 300.0f);
    expectSameReads (buffer, store);
    EXPECT_EQ (buffer.read (4), 300.0f);
}

TEST (LineBuffer, ANewBufferReadsZeroUntilWrittenFromSlotZero)
{
    LineBuffer buffer;
    buffer.setSize (64);
    ZeroedStore store { std::vector<float> (64, 0.0f) };
    expectSameReads (buffer, store);
    writeRun (buffer, store, 0, 10, 1.0f);
    expectSameReads (buffer, store);
    EXPECT_EQ (buffer.read (9), 10.0f);
    EXPECT_EQ (buffer.read (10), 0.0f);
}

TEST (LineBuffer, AWriteBackAtTheClearedStartKeepsWhatWasWrittenBeyondIt)
{
    // A ring that shrinks sends its writes back to slot 0, where the clear started.
    LineBuffer buffer;
    buffer.setSize (10);
    ZeroedStore store { std::vector<float> (10, 0.0f) };
    writeRun (buffer, store, 0, 10, 1.0f);
    buffer.clear (0);
    store.clear();

    writeRun (buffer, store, 0, 6, 10.0f);
    writeRun (buffer, store, 0, 3, 20.0f);
    expectSameReads (buffer, store);
    EXPECT_EQ (buffer.read (5), 15.0f);
    EXPECT_EQ (buffer.read (6), 0.0f);
}

TEST (LineBuffer, MatchesZeroedMemoryOverRandomWritesAndClears)
{
    std::mt19937 random (2024);
    for (int size : { 1, 2, 7, 64, 1000 })
    {
        SCOPED_TRACE (size);
        LineBuffer buffer;
        buffer.setSize (size);
        ZeroedStore store { std::vector<float> ((size_t) size, 0.0f) };
        int w = 0;
        bool clearedAtSlotZero = true;
        float value = 1.0f;
        for (int step = 0; step < 400; ++step)
        {
            switch (random() % 8)
            {
                case 0:     // a clear where the writes stand
                    buffer.clear (w);
                    store.clear();
                    clearedAtSlotZero = w == 0;
                    break;
                case 1:     // a clear that restarts the writes at slot 0
                    w = 0;
                    buffer.clear (w);
                    store.clear();
                    clearedAtSlotZero = true;
                    break;
                case 2:     // a shrinking ring sends the writes back to slot 0
                    if (clearedAtSlotZero)
                        w = 0;
                    break;
                case 3:     // a run of zeros stored at once
                {
                    const int run = (int) (random() % (unsigned) (size + 1));
                    buffer.writeZeros (w, run);
                    for (int k = 0; k < run; ++k)
                        store.slots[(size_t) ((w + k) % size)] = 0.0f;
                    w = (w + run) % size;
                    break;
                }
                default:
                {
                    const int run = (int) (random() % (unsigned) (2 * size + 1));
                    w = writeRun (buffer, store, w, run, value);
                    value += (float) run;
                    break;
                }
            }
            expectSameReads (buffer, store);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST (LineBuffer, ClearReadAndWriteNeverAllocate)
{
    LineBuffer buffer;
    buffer.setSize (4096);
    const test::AllocationCounter counter;
    float sum = 0.0f;
    for (int round = 0; round < 20; ++round)
    {
        buffer.clear (round * 37 % 4096);
        for (int i = 0; i < 4096; ++i)
        {
            sum += buffer.read ((i * 13) % 4096);
            buffer.write ((round * 37 + i) % 4096, (float) i);
        }
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_GT (sum, 0.0f);
}

} // namespace
} // namespace zarvo
