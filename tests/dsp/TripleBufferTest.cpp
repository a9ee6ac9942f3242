#include "dsp/TripleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using namespace zarvo;

namespace
{
// A value big enough that a copy torn between two writes would show: every element holds
// the same number.
using Block = std::array<int, 1024>;

Block filled (int value)
{
    Block block;
    block.fill (value);
    return block;
}

bool isWhole (const Block& block)
{
    for (int v : block)
        if (v != block[0])
            return false;
    return true;
}
} // namespace

TEST (TripleBuffer, ReaderTakesTheNewestPublishedCopyAndKeepsIt)
{
    TripleBuffer<Block> buffer (filled (7));
    EXPECT_EQ (buffer.acquire()[0], 7);                 // nothing published: the prototype
    EXPECT_EQ (buffer.getLatest()[0], 7);

    buffer.beginWrite() = filled (1);
    buffer.publish();
    EXPECT_EQ (buffer.getLatest()[0], 1);
    const Block& held = buffer.acquire();
    EXPECT_EQ (held[0], 1);

    // Values published between two reads: the reader skips to the newest, and the copy it
    // held stays as it was while the writer goes on.
    for (int i = 2; i <= 6; ++i)
    {
        buffer.beginWrite() = filled (i);
        buffer.publish();
        EXPECT_NE (&buffer.beginWrite(), &held) << i;
    }
    EXPECT_EQ (held[0], 1);
    EXPECT_EQ (buffer.getCurrent()[0], 1);              // not taken up until asked
    EXPECT_EQ (buffer.acquire()[0], 6);
    EXPECT_EQ (&buffer.acquire(), &buffer.getCurrent()); // nothing new: the same copy
}

TEST (TripleBuffer, AReaderOnAnotherThreadNeverSeesATornOrOlderCopy)
{
    TripleBuffer<Block> buffer (filled (0));
    constexpr int publishes = 20000;
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, backwards { 0 }, reads { 0 };

    std::thread reader ([&] {
        int last = 0;
        while (! done.load())
        {
            const Block& block = buffer.acquire();
            if (! isWhole (block))
                ++torn;
            if (block[0] < last)
                ++backwards;
            last = block[0];
            ++reads;
        }
    });

    for (int i = 1; i <= publishes || reads.load() < 1000; ++i)
    {
        buffer.beginWrite().fill (i);
        buffer.publish();
    }
    done = true;
    reader.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_GE (buffer.acquire()[0], publishes);         // the last publish arrives
}
