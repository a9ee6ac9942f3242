#include "engine/SpectralCurves.h"

#include <cmath>
#include <cstdint>

namespace zarvo
{

namespace
{
struct CurvePoint
{
    double x, gain;
};

double gainOfDecibels (double decibels)
{
    constexpr double nepersPerDecibel = 0.11512925464970229;  // ln 10 / 20
    return std::exp (decibels * nepersPerDecibel);
}

/** A monotone cubic through points drawn in decibels: each piece rises or falls steadily
    between its end points, turning only at a point that is a peak or a dip (the slope there
    is 0); elsewhere a point's slope is a weighted harmonic mean of the secants beside it.
    Worked out once per curve; the gains at the end points hold beyond them. */
template <size_t n>
class MonotoneCurve
{
public:
    static_assert (n >= 3, "the end slopes look at two pieces");

    explicit MonotoneCurve (const CurvePoint (&p)[n])
    {
        for (size_t i = 0; i < n; ++i)
        {
            x[i] = p[i].x;
            decibels[i] = 20.0 * std::log10 (p[i].gain);
        }

        double width[n - 1], secant[n - 1];
        for (size_t k = 0; k + 1 < n; ++k)
        {
            width[k] = x[k + 1] - x[k];
            secant[k] = (decibels[k + 1] - decibels[k]) / width[k];
        }

        for (size_t i = 1; i + 1 < n; ++i)
        {
            const double before = secant[i - 1], after = secant[i];
            if (before * after <= 0.0)
            {
                slope[i] = 0.0;
                continue;
            }
            const double w1 = 2.0 * width[i] + width[i - 1];
            const double w2 = width[i] + 2.0 * width[i - 1];
            slope[i] = (w1 + w2) / (w1 / before + w2 / after);
        }
        slope[0] = endSlope (width[0], width[1], secant[0], secant[1]);
        slope[n - 1] = endSlope (width[n - 2], width[n - 3], secant[n - 2], secant[n - 3]);
    }

    double gainAt (double at) const
    {
        if (at <= x[0])
            return gainOfDecibels (decibels[0]);
        if (at >= x[n - 1])
            return gainOfDecibels (decibels[n - 1]);

        size_t s = 0;
        while (at >= x[s + 1])
            ++s;

        const double h = x[s + 1] - x[s];
        const double t = (at - x[s]) / h;
        const double t2 = t * t, t3 = t2 * t;
        const double db = (2.0 * t3 - 3.0 * t2 + 1.0) * decibels[s] + (t3 - 2.0 * t2 + t) * slope[s] * h
                        + (-2.0 * t3 + 3.0 * t2) * decibels[s + 1] + (t3 - t2) * slope[s + 1] * h;
        return gainOfDecibels (db);
    }

private:
    /** One-sided three-point slope at an end, kept from overshooting. */
    static double endSlope (double h0, double h1, double d0, double d1)
    {
        const double d = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (d * d0 <= 0.0)
            return 0.0;
        if (d0 * d1 < 0.0 && std::abs (d) > 3.0 * std::abs (d0))
            return 3.0 * d0;
        return d;
    }

    double x[n] {}, decibels[n] {}, slope[n] {};
};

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
    static const MonotoneCurve curve ({ { 0.0, 0.00206 }, { 0.25, 0.0242 }, { 0.5, 0.1327 },
                                        { 0.75, 0.5968 }, { 0.8, 0.7960 }, { 0.85, 0.881 },
                                        { 0.9, 0.7724 }, { 0.95, 0.4271 }, { 1.0, 0.1696 } });
    return curve.gainAt ((double) i / 100003.0);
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
    static const MonotoneCurve curve ({ { 1.0, 0.00098e-4 }, { 100.0, 0.00098 }, { 200.0, 0.0061 },
                                        { 400.0, 0.42 }, { 500.0, 0.975 }, { 700.0, 0.90 },
                                        { 1000.0, 0.34 }, { 2000.0, 0.058 }, { 8000.0, 0.14 } });
    return bin == 0 ? 0.0 : curve.gainAt ((double) bin);
}

double tableEntries::notchCurve (int bin)
{
    static const MonotoneCurve curve ({ { 1.0, 1.0 }, { 100.0, 1.0 }, { 150.0, 0.41 }, { 200.0, 0.093 },
                                        { 400.0, 0.002 }, { 700.0, 0.0006 }, { 1000.0, 0.002 },
                                        { 2000.0, 0.033 }, { 3000.0, 0.31 }, { 4000.0, 0.74 },
                                        { 6000.0, 0.21 }, { 8000.0, 0.0006 } });
    return bin == 0 ? 0.0 : curve.gainAt ((double) bin);
}

// Filled when the library loads.
const ScreamCurve kScreamCurve;
const NoiseTable kNoiseTable;
const WahCurve kWahCurve;
const NotchCurve kNotchCurve;

} // namespace zarvo
