#include "engine/SpectralCurves.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace zarvo
{

namespace
{
struct CurvePoint
{
    double x, gain;
};

double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

/** Slope at point i of the monotone cubic through the points (x, decibels): 0 where the
    curve turns or is flat on one side, otherwise a weighted harmonic mean of the two
    neighbouring secants, so no piece overshoots its end points. */
template <size_t n>
double slopeAt (const CurvePoint (&p)[n], size_t i)
{
    auto width = [&] (size_t k) { return p[k + 1].x - p[k].x; };
    auto secant = [&] (size_t k) { return (toDecibels (p[k + 1].gain) - toDecibels (p[k].gain)) / width (k); };

    if (n == 2)
        return secant (0);

    auto endSlope = [] (double h0, double h1, double d0, double d1) {
        const double d = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (d * d0 <= 0.0)
            return 0.0;
        if (d0 * d1 < 0.0 && std::abs (d) > 3.0 * std::abs (d0))
            return 3.0 * d0;
        return d;
    };

    if (i == 0)
        return endSlope (width (0), width (1), secant (0), secant (1));
    if (i == n - 1)
        return endSlope (width (n - 2), width (n - 3), secant (n - 2), secant (n - 3));

    const double before = secant (i - 1), after = secant (i);
    if (before * after <= 0.0)
        return 0.0;
    const double w1 = 2.0 * width (i) + width (i - 1);
    const double w2 = width (i) + 2.0 * width (i - 1);
    return (w1 + w2) / (w1 / before + w2 / after);
}

/** The gain at x on the monotone cubic through the points, drawn in decibels; the end
    points' gains hold beyond them. */
template <size_t n>
double monotoneCurve (const CurvePoint (&p)[n], double x)
{
    if (x <= p[0].x)
        return p[0].gain;
    if (x >= p[n - 1].x)
        return p[n - 1].gain;

    size_t s = 0;
    while (x >= p[s + 1].x)
        ++s;

    const double h = p[s + 1].x - p[s].x;
    const double t = (x - p[s].x) / h;
    const double y0 = toDecibels (p[s].gain), y1 = toDecibels (p[s + 1].gain);
    const double d0 = slopeAt (p, s) * h, d1 = slopeAt (p, s + 1) * h;

    const double t2 = t * t, t3 = t2 * t;
    const double decibels = (2.0 * t3 - 3.0 * t2 + 1.0) * y0 + (t3 - 2.0 * t2 + t) * d0
                          + (-2.0 * t3 + 3.0 * t2) * y1 + (t3 - t2) * d1;
    return std::pow (10.0, decibels / 20.0);
}

/** A 64-bit mix of the index with a fixed seed (the finaliser of the SplitMix64 generator):
    independent of any library's random engines, so the noise is the same everywhere. */
uint64_t noiseHash (uint64_t index)
{
    constexpr uint64_t seed = 0x5a6172766f4e6f69ull;
    uint64_t z = seed + (index + 1) * 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

double tableEntries::screamCurve (int i)
{
    static constexpr CurvePoint points[] {
        { 0.0, 0.00206 }, { 0.25, 0.0242 }, { 0.5, 0.1327 },  { 0.75, 0.5968 }, { 0.8, 0.7960 },
        { 0.85, 0.881 },  { 0.9, 0.7724 },  { 0.95, 0.4271 }, { 1.0, 0.1696 }
    };
    return monotoneCurve (points, (double) i / 100003.0);
}

double tableEntries::noise (int i)
{
    // The top 24 bits, centred in their steps: evenly spread over -1..1, never reaching either.
    const double unit = ((double) (noiseHash ((uint64_t) i) >> 40) + 0.5) / 16777216.0;
    return 2.0 * unit - 1.0;
}

double tableEntries::wahCurve (int bin)
{
    // Below bin 100 the skirt falls as the square of the bin (bin 1 is 10^-4 of bin 100).
    static constexpr CurvePoint points[] {
        { 1.0, 0.00098e-4 }, { 100.0, 0.00098 }, { 200.0, 0.0061 }, { 400.0, 0.42 },   { 500.0, 0.975 },
        { 700.0, 0.90 },     { 1000.0, 0.34 },   { 2000.0, 0.058 }, { 8000.0, 0.14 }
    };
    return bin == 0 ? 0.0 : monotoneCurve (points, (double) bin);
}

double tableEntries::notchCurve (int bin)
{
    static constexpr CurvePoint points[] {
        { 1.0, 1.0 },       { 100.0, 1.0 },     { 150.0, 0.41 },   { 200.0, 0.093 },
        { 400.0, 0.002 },   { 700.0, 0.0006 },  { 1000.0, 0.002 }, { 2000.0, 0.033 },
        { 3000.0, 0.31 },   { 4000.0, 0.74 },   { 6000.0, 0.21 },  { 8000.0, 0.0006 }
    };
    return bin == 0 ? 0.0 : monotoneCurve (points, (double) bin);
}

// Filled when the library loads.
const ScreamCurve kScreamCurve;
const NoiseTable kNoiseTable;
const WahCurve kWahCurve;
const NotchCurve kNotchCurve;

} // namespace zarvo
