/*
 * Tests SequencedBytes, a fixed-capacity buffer where each write replaces the whole content and
 * each read copies it out, along with DataBlock's shared copy that is built on it. The first test
 * checks truncation to the capacity and the size that read reports. The two threaded tests run one
 * writer that alternates two contents against readers, and count any copy that is not exactly one
 * of those contents. The last test follows a block's shared copy through keep, replace, restore,
 * an in-place edit and an explicit publish.
 */
#include "core/DataBlock.h"
#include "core/SequencedBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zarvo;

TEST (SequencedBytes, ReadsTheLastWriteCutToTheCapacity)
{
    // Capacity 10. A buffer that has never been written reads as zero bytes, so the 16-byte
    // destination stays all zero.
    SequencedBytes bytes (10);
    uint8_t out[16] = {};
    EXPECT_EQ (bytes.read (out, sizeof (out)), 0u);

    const uint8_t longer[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    // Twelve bytes go into a capacity of 10, so only the first 10 are kept and read reports 10,
    // not 12.
    bytes.write (longer, sizeof (longer));
    EXPECT_EQ (bytes.read (out, sizeof (out)), 10u);
    EXPECT_EQ (std::vector<uint8_t> (out, out + 10), std::vector<uint8_t> (longer, longer + 10));

    // A short destination gets what fits; the size reported is still the content's.
    uint8_t small[3] = {};
    EXPECT_EQ (bytes.read (small, sizeof (small)), 10u);
    EXPECT_EQ (std::vector<uint8_t> (small, small + 3), (std::vector<uint8_t> { 1, 2, 3 }));
}

/*  A writer alternates two contents of different sizes and fillings; readers on other
    threads must only ever see one of them whole. The buffer is large so that copies often
    overlap writes. */
TEST (SequencedBytes, ReadersNeverSeeAWriteHalfDone)
{
    constexpr size_t capacity = 1 << 16;
    // The sizes differ (65536 against 32768 + 3 = 32771), so the size alone tells a reader which
    // content it got. The fillings differ too, so a copy that mixes two writes fails the byte
    // comparison.
    const std::vector<uint8_t> first (capacity, 0x11), second (capacity / 2 + 3, 0xEE);
    SequencedBytes bytes (capacity);
    bytes.write (first.data(), first.size());

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back ([&]
        {
            std::vector<uint8_t> out (capacity);
            while (! done.load())
            {
                const size_t size = bytes.read (out.data(), out.size());
                // Any size other than first's is checked against second, so a size that belongs to
                // neither write also counts as torn.
                const auto& expected = size == first.size() ? first : second;
                if (size != expected.size() || ! std::equal (expected.begin(), expected.end(), out.begin()))
                    ++torn;
            }
        });

    for (int i = 0; i < 2000; ++i)
    {
        // Even i writes second and odd i writes first, so consecutive writes always change both
        // the size and the filling.
        const auto& content = (i & 1) != 0 ? first : second;
        bytes.write (content.data(), content.size());
    }
    // This is set only after the last write, so the readers race the writer for the whole loop.
    done = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ (torn.load(), 0);
}

/*  The audio thread's single attempt: it may give up while a write is under way, but what it
    does give is always one whole write. */
TEST (SequencedBytes, SingleAttemptGivesAWholeWriteOrNothing)
{
    constexpr size_t capacity = 1 << 16;
    const std::vector<uint8_t> first (capacity, 0x22), second (capacity / 3, 0xDD);
    SequencedBytes bytes (capacity);
    bytes.write (first.data(), first.size());

    std::atomic<bool> done { false };
    // A plain int is enough here: only the one reader thread increments it, and join orders that
    // before the check.
    int torn = 0;
    std::thread reader ([&]
    {
        std::vector<uint8_t> out (capacity);
        while (! done.load())
        {
            // This is a sentinel. A failed attempt skips the comparison, so a value left behind by
            // a failure is never checked.
            size_t size = 12345;
            if (! bytes.tryRead (out.data(), out.size(), size))
                continue;
            const auto& expected = size == first.size() ? first : second;
            if (size != expected.size() || ! std::equal (expected.begin(), expected.end(), out.begin()))
                ++torn;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        const auto& content = (i & 1) != 0 ? first : second;
        bytes.write (content.data(), content.size());
    }
    done = true;
    reader.join();
    EXPECT_EQ (torn, 0);

    size_t size = 0;
    uint8_t out[4];
    // After join nothing writes. The last write (i = 1999, odd) was first, so size reports 65536
    // while only 4 bytes are copied.
    EXPECT_TRUE (bytes.tryRead (out, sizeof (out), size)); // no writer: the first attempt succeeds
    EXPECT_EQ (size, first.size());
    EXPECT_EQ (out[3], 0x22);
}

TEST (SequencedBytes, ABlockPublishesEveryWholeChangeToItsSharedCopy)
{
    // An 8-byte block. Until keepSharedCopy is called no shared copy exists, so read gives 0 and
    // the single attempt fails.
    DataBlock block (0, {}, 8, "Test");
    uint8_t out[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
    EXPECT_EQ (block.readSharedCopy (out, sizeof (out)), 0u); // none kept yet
    size_t size = 0;
    EXPECT_FALSE (block.tryReadSharedCopy (out, sizeof (out), size));

    // From here on, replaceData and restoreDefault each update the shared copy themselves, as the
    // next two checks show.
    block.keepSharedCopy();
    const uint8_t content[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    ASSERT_TRUE (block.replaceData (content, sizeof (content)));
    ASSERT_EQ (block.readSharedCopy (out, sizeof (out)), 8u);
    EXPECT_EQ (std::vector<uint8_t> (out, out + 8), std::vector<uint8_t> (content, content + 8));
    uint8_t attempt[8] = {};
    ASSERT_TRUE (block.tryReadSharedCopy (attempt, sizeof (attempt), size));
    EXPECT_EQ (size, 8u);
    EXPECT_EQ (std::vector<uint8_t> (attempt, attempt + 8), std::vector<uint8_t> (content, content + 8));

    block.restoreDefault();
    block.readSharedCopy (out, sizeof (out));
    EXPECT_EQ (std::vector<uint8_t> (out, out + 8), std::vector<uint8_t> (8, 0));

    // Writing through getData does not publish, so the shared copy keeps the old 0 until
    // publishSharedCopy runs.
    block.getData()[2] = 42; // in place: visible once published
    block.readSharedCopy (out, sizeof (out));
    EXPECT_EQ (out[2], 0);
    block.publishSharedCopy();
    block.readSharedCopy (out, sizeof (out));
    EXPECT_EQ (out[2], 42);
}
