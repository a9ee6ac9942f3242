#include "dsp/SameBits.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace zarvo
{
namespace
{

TEST (SameBits, MatchesBitForBitNotByValue)
{
    // A kept result stands for a new one only when its inputs are the very same numbers: a
    // NaN input matches itself (a fresh computation would give the same NaN), 0 and -0 may
    // lead to different results, and equal values compare equal.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float a, b; bool same; };
    const Case cases[] = { { 1.5f, 1.5f, true }, { 1.5f, 1.25f, false }, { nan, nan, true }, { 0.0f, -0.0f, false },
                           { 0.0f, 0.0f, true }, { 1.0e-40f, 1.0e-40f, true }, { 1.0e-40f, 0.0f, false } };
    for (const auto& c : cases)
        EXPECT_EQ (sameBits (c.a, c.b), c.same) << c.a << " and " << c.b;

    // Runs: every element counts, and an empty run matches.
    std::array<float, 9> first { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, second = first;
    EXPECT_TRUE (sameBits (first.data(), second.data(), 9));
    second[8] = -9.0f;
    EXPECT_FALSE (sameBits (first.data(), second.data(), 9));
    EXPECT_TRUE (sameBits (first.data(), second.data(), 8));
    EXPECT_TRUE (sameBits (first.data(), second.data(), 0));
}

} // namespace
} // namespace zarvo
