#include "dsp/RepeatedSum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace zarvo
{
namespace
{

template <typename T>
bool sameBits (T a, T b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}

/** The plain loop addWhileBelow stands for: one rounded addition at a time. */
template <typename T>
int addOneByOne (T& phase, T increment, int count, T bound, bool boundIncluded)
{
    int done = 0;
    for (; done < count; ++done)
    {
        const T next = phase + increment;
        if (! (boundIncluded ? next <= bound : next < bound))
            break;
        phase = next;
    }
    return done;
}

template <typename T>
void expectLikeTheLoop (T phase, T increment, int count, T bound, bool boundIncluded)
{
    T expected = phase, taken = phase;
    const int expectedCount = addOneByOne (expected, increment, count, bound, boundIncluded);
    const int takenCount = addWhileBelow (taken, increment, count, bound, boundIncluded);
    ASSERT_EQ (takenCount, expectedCount) << std::hexfloat << "phase " << phase << ", increment " << increment
                                          << ", bound " << bound << (boundIncluded ? " included" : "");
    ASSERT_TRUE (sameBits (taken, expected)) << std::hexfloat << "phase " << phase << ", increment " << increment
                                             << ": " << taken << " instead of " << expected;
}

template <typename T>
class RepeatedSum : public ::testing::Test {};

using PhaseTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (RepeatedSum, PhaseTypes);

// Phases from far below the increment to just under the bound, increments of LFOs, sweeps
// and step clocks (a few per second up to one per sample), counts across many binades.
TYPED_TEST (RepeatedSum, TakesTheSameAdditionsAsTheLoopToTheLastBit)
{
    using T = TypeParam;
    std::mt19937 random (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int trial = 0; trial < 20000; ++trial)
    {
        const T increment = (T) std::pow (10.0, -7.0 + 7.0 * unit (random));
        const T phase = trial % 7 == 0 ? (T) 0 : (T) std::pow (10.0, -9.0 * unit (random));
        const int count = 1 + (int) (unit (random) * (trial % 3 == 0 ? 100000.0 : 64.0));
        const bool included = trial % 2 == 0;
        const T bound = trial % 5 == 0 ? (T) unit (random) : (T) 1;
        expectLikeTheLoop (phase, increment, count, bound, included);
    }
}

// Increments lying exactly halfway between two multiples of a binade's unit round up and
// down in turn; a phase sitting on the bound; sums that land exactly on the bound.
TYPED_TEST (RepeatedSum, HalfwayIncrementsAndSumsOnTheBound)
{
    using T = TypeParam;
    constexpr int digits = std::numeric_limits<T>::digits;
    const T halfUnitAtHalf = std::ldexp (T (1), -digits - 1);   // half the unit of [0.5, 1)
    for (const T increment : { T (3) * halfUnitAtHalf, T (5) * halfUnitAtHalf, T (0.125), T (0.25), T (1) / T (3) })
        for (const T phase : { T (0.5), T (0.5) + T (2) * halfUnitAtHalf, T (0.75), T (0.25), T (1) })
            for (const bool included : { false, true })
            {
                expectLikeTheLoop (phase, increment, 5000, T (1), included);
                expectLikeTheLoop (phase, increment, 5000, T (0.875), included);
            }
}

// Nothing to add, and increments that leave the phase where it is.
TYPED_TEST (RepeatedSum, StandsStillOrStopsAtOnce)
{
    using T = TypeParam;
    expectLikeTheLoop (T (0.3), T (0), 100, T (1), false);
    expectLikeTheLoop (T (0.9), std::ldexp (T (1), -80), 100, T (1), false);
    expectLikeTheLoop (T (0.9), T (0.2), 100, T (1), false);
    expectLikeTheLoop (T (0.3), T (0.01), 0, T (1), false);
}

} // namespace
} // namespace zarvo
