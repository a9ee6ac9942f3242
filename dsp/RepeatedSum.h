#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace zarvo
{

namespace repeatedsum
{
/** The bit layout of float and double: the binade of a number and powers of two from the
    exponent field alone, cheaper than frexp and ldexp. */
template <typename T>
struct Layout;

template <>
struct Layout<float>
{
    using Bits = uint32_t;
    static constexpr int mantissaBits = 23;
    static constexpr Bits exponentMask = 0xff;
};

template <>
struct Layout<double>
{
    using Bits = uint64_t;
    static constexpr int mantissaBits = 52;
    static constexpr Bits exponentMask = 0x7ff;
};

template <typename T>
typename Layout<T>::Bits exponentField (T x) noexcept
{
    typename Layout<T>::Bits bits;
    std::memcpy (&bits, &x, sizeof (T));
    return (bits >> Layout<T>::mantissaBits) & Layout<T>::exponentMask;
}

/** The power of two whose exponent field is `field` (1 .. the largest finite one). */
template <typename T>
T powerOfTwo (typename Layout<T>::Bits field) noexcept
{
    const typename Layout<T>::Bits bits = field << Layout<T>::mantissaBits;
    T x;
    std::memcpy (&x, &bits, sizeof (T));
    return x;
}
} // namespace repeatedsum

namespace repeatedsum
{
/** A run of additions of increment to p that all stay inside p's binade: how many of the
    remaining additions can be taken at once (0 when the grid does not hold or none fits),
    each adding `step`, the increment rounded to the binade's unit. */
template <typename T, typename Allowed>
int runInsideBinade (T p, T increment, int remaining, T bound, const Allowed& allowed, T& step) noexcept
{
    using Bits = typename Layout<T>::Bits;
    constexpr int mantissaBits = Layout<T>::mantissaBits;
    // The largest exponent field whose binade top is still finite.
    constexpr Bits highestField = Layout<T>::exponentMask - 2;

    // The grid holds for a positive phase whose unit is a normal number, and an increment
    // that keeps each sum within the next binade (so its multiple of the unit is exact).
    const Bits field = exponentField (p);
    if (! (p > T (0) && field > (Bits) mantissaBits && field <= highestField && increment > T (0)))
        return 0;
    const T top = powerOfTwo<T> (field + 1);
    if (! (increment < top))
        return 0;
    const T unit = powerOfTwo<T> (field - (Bits) mantissaBits);
    const T perUnit = powerOfTwo<T> (2 * (Layout<T>::exponentMask >> 1) + (Bits) mantissaBits - field);
    const T multiple = increment * perUnit;  // exact: a power of two apart
    const T whole = (T) (int64_t) multiple;
    const T fraction = multiple - whole;
    if (fraction == T (0.5))
        return 0;

    step = (fraction < T (0.5) ? whole : whole + T (1)) * unit;
    // Addition j (from 0) stays inside the binade when the exact sum p + j step + increment
    // lies below top: it then rounds to p + (j + 1) step. Its results grow: keep those
    // within bound.
    const T s = step;
    const auto inside = [p, s, top, increment] (int j) noexcept { return increment < top - (p + (T) j * s); };
    const auto takes = [&] (int j) noexcept { return inside (j - 1) && allowed (p + (T) j * s); };
    if (takes (remaining))
        return remaining;

    // Estimates first, then exact checks around them.
    const T reach = (top - p - increment) / step + T (1);
    const T limit = (bound - p) / step;
    const T estimate = reach < limit ? reach : limit;
    int run = estimate > T (1) ? (int) (estimate < (T) remaining ? estimate : (T) remaining) : 1;
    while (run > 0 && ! takes (run))
        --run;
    while (run < remaining && takes (run + 1))
        ++run;
    return run;
}
} // namespace repeatedsum

/** Moves a phase on by the same increment again and again exactly as the plain loop
    `phase = phase + increment` does, each sum rounded to T, without taking the additions one
    by one: for clocks and LFOs that must keep running, to the last bit, while their effect
    sleeps.

    Within one binade [2^e, 2^(e+1)) every T is a whole multiple of the binade's unit u, so a
    sum that stays inside the binade rounds the increment alone: each addition adds the
    increment rounded to a multiple of u. A run of additions inside a binade is taken at once;
    additions that cross into the next binade, or whose increment lies exactly halfway between
    two multiples (the rounding then alternates), are taken one by one.

    Takes up to `count` additions while every result stays below `bound` (at most `bound` when
    boundIncluded), and returns how many it took: fewer than count when the next addition would
    reach (pass) the bound, which the caller then takes itself with whatever it does there. */
template <typename T>
int addWhileBelow (T& phase, T increment, int count, T bound, bool boundIncluded) noexcept
{
    static_assert (std::is_floating_point_v<T>, "a floating-point phase");
    const auto allowed = [bound, boundIncluded] (T x) noexcept { return boundIncluded ? x <= bound : x < bound; };

    int done = 0;
    while (done < count)
    {
        const T p = phase;
        // An increment too small to move the phase (or none) leaves it where it is.
        if (p + increment == p)
            return allowed (p) ? count : done;

        T step = 0;
        const int run = repeatedsum::runInsideBinade (p, increment, count - done, bound, allowed, step);
        if (run > 0)
        {
            phase = p + (T) run * step;
            done += run;
            continue;
        }

        const T next = p + increment;
        if (! allowed (next))
            return done;
        phase = next;
        ++done;
    }
    return done;
}

} // namespace zarvo
