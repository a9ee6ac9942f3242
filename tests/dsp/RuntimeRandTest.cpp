/*
 * Checks runtimeRand from fresh threads. Each new thread must start with the listed unseeded
 * sequence. Values must stay within 0..kRuntimeRandMax and reach both ends over 2^20 draws.
 * Drawing must not allocate. Every draw runs on its own std::thread, so draws made on other
 * threads cannot shift what a test reads.
 */
#include "dsp/RuntimeRand.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

using namespace zarvo;

namespace
{
// The first values an unseeded C runtime of that generator hands out.
constexpr std::array<int, 10> firstValues { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464 };

std::array<int, 10> firstValuesOnANewThread()
{
    std::array<int, 10> values {};
    // The lambda writes into values, and the caller reads them only after join, so the array needs
    // no other synchronisation.
    std::thread ([&values] {
        for (auto& v : values)
            v = runtimeRand();
    }).join();
    return values;
}
} // namespace

TEST (RuntimeRand, EveryThreadStartsWithTheUnseededSequence)
{
    EXPECT_EQ (firstValuesOnANewThread(), firstValues);
    // A second new thread must see the same ten values, which proves the sequence state is not
    // carried over from the first thread.
    EXPECT_EQ (firstValuesOnANewThread(), firstValues) << "a second thread shares the first one's state";
}

TEST (RuntimeRand, StaysWithinItsRangeAndCoversIt)
{
    // lowest starts at the top of the range and highest at 0, so the first draw replaces both.
    int lowest = kRuntimeRandMax, highest = 0;
    std::thread ([&] {
        for (int i = 0; i < 1 << 20; ++i)
        {
            const int v = runtimeRand();
            ASSERT_GE (v, 0);
            ASSERT_LE (v, kRuntimeRandMax);
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }
    }).join();
    EXPECT_EQ (lowest, 0);
    EXPECT_EQ (highest, kRuntimeRandMax);
}

TEST (RuntimeRand, AllocatesNothing)
{
    std::thread ([] {
        const test::AllocationCounter counter;
        for (int i = 0; i < 1000; ++i)
            runtimeRand();
        EXPECT_EQ (counter.count(), 0u);
    }).join();
}
