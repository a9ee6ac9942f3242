/*
 * Checks the precomputed scream, wah and notch curves and the noise table against stated figures.
 * Each curve is wrapped in a CurveCase with three accessors: by position, by entry and
 * position-to-entry. This lets the two parameterised tests check every curve alike: one checks
 * that it hits each stated point, the other that it runs steadily between them. The remaining
 * tests check the wah and notch ends, where the peaks lie and the noise table's statistics.
 */
#include "engine/SpectralCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

using namespace zarvo;

namespace
{
struct Point
{
    // x is a position in 0..1 for the scream curve and a bin number for wah and notch.
    double x, value;
};

// A curve as the effects read it: by position or by bin.
struct CurveCase
{
    const char* name;
    std::function<float (double)> at;           // value at a point's x
    std::function<float (int)> entry;           // entry by index
    // Scream scales its position by the same factor that the peak check divides by; wah and notch
    // truncate the bin.
    std::function<int (double)> indexOf;        // entry index of a point's x
    std::vector<Point> points;                  // the stated points, in order
};

const std::vector<CurveCase>& curveCases()
{
    // Held in a function-local static so ValuesIn reads one vector that lives for the whole run.
    static const std::vector<CurveCase> cases {
        { "Scream",
          [] (double x) { return kScreamCurve ((float) x); },
          [] (int i) { return kScreamCurve[i]; },
          [] (double x) { return (int) (x * 100003.0); },
          { { 0.0, 0.00206 }, { 0.25, 0.0242 }, { 0.5, 0.1327 }, { 0.75, 0.5968 }, { 0.8, 0.7960 },
            { 0.85, 0.881 }, { 0.9, 0.7724 }, { 0.95, 0.4271 }, { 1.0, 0.1696 } } },
        { "Wah",
          [] (double bin) { return kWahCurve[(int) bin]; },
          [] (int i) { return kWahCurve[i]; },
          [] (double bin) { return (int) bin; },
          { { 100, 0.00098 }, { 200, 0.0061 }, { 400, 0.42 }, { 500, 0.975 }, { 700, 0.90 },
            { 1000, 0.34 }, { 2000, 0.058 }, { 8000, 0.14 } } },
        { "Notch",
          [] (double bin) { return kNotchCurve[(int) bin]; },
          [] (int i) { return kNotchCurve[i]; },
          [] (double bin) { return (int) bin; },
          { { 100, 1.0 }, { 150, 0.41 }, { 200, 0.093 }, { 400, 0.002 }, { 700, 0.0006 },
            { 1000, 0.002 }, { 2000, 0.033 }, { 3000, 0.31 }, { 4000, 0.74 }, { 6000, 0.21 },
            { 8000, 0.0006 } } },
    };
    return cases;
}

class SpectralCurve : public ::testing::TestWithParam<CurveCase> {};
} // namespace

TEST_P (SpectralCurve, PassesThroughEveryStatedPoint)
{
    // Tolerance is relative: 0.2 % of the stated value, so 0.00098 allows about 0.000002.
    for (const auto& p : GetParam().points)
        EXPECT_NEAR (GetParam().at (p.x), p.value, p.value * 2e-3) << "at " << p.x;
}

TEST_P (SpectralCurve, RunsSteadilyBetweenNeighbouringPoints)
{
    // No overshoot and no wobble: between two stated points every entry lies between their
    // values and moves one way only. Peaks and dips sit on the points themselves.
    const auto& c = GetParam();
    for (size_t n = 0; n + 1 < c.points.size(); ++n)
    {
        const int from = c.indexOf (c.points[n].x), to = c.indexOf (c.points[n + 1].x);
        // The band is widened by 0.2 % each way; for wah 400 to 500 it runs from 0.41916 to
        // 0.97695.
        const float low = (float) std::min (c.points[n].value, c.points[n + 1].value) * 0.998f;
        const float high = (float) std::max (c.points[n].value, c.points[n + 1].value) * 1.002f;
        const bool rising = c.points[n + 1].value > c.points[n].value;
        // Inclusive on both ends, so the stated points themselves are held to the band as well.
        for (int i = from; i <= to; ++i)
        {
            ASSERT_GE (c.entry (i), low) << c.name << " entry " << i;
            ASSERT_LE (c.entry (i), high) << c.name << " entry " << i;
            if (i > from)
            {
                // Equal neighbouring values make rising false, so a flat run passes through the <=
                // branch.
                ASSERT_TRUE (rising ? c.entry (i) >= c.entry (i - 1) : c.entry (i) <= c.entry (i - 1))
                    << c.name << " turns at entry " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Curves, SpectralCurve, ::testing::ValuesIn (curveCases()),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (SpectralCurves, WahAndNotchStartAtZeroAndHoldTheirEnds)
{
    EXPECT_LT (kWahCurve[0], 1e-6f);
    EXPECT_LT (kNotchCurve[0], 1e-6f);

    // Near 0 below bin 100 for the wah; the notch passes everything there.
    for (int bin = 1; bin <= 100; ++bin)
    {
        EXPECT_LE (kWahCurve[bin], 0.00098f * 1.002f) << bin;
        // An exact match is checked here, not just closeness: the notch must pass bins 1 to 100
        // unchanged.
        EXPECT_FLOAT_EQ (kNotchCurve[bin], 1.0f) << bin;
    }

    for (int bin = 8000; bin < 8192; ++bin)
    {
        EXPECT_NEAR (kWahCurve[bin], 0.14f, 1e-5f) << bin;
        EXPECT_NEAR (kNotchCurve[bin], 0.0006f, 1e-8f) << bin;
    }

    // The peaks stated "about" lie where stated.
    EXPECT_EQ (std::max_element (kWahCurve.data(), kWahCurve.data() + 8192) - kWahCurve.data(), 500);
    // max_element yields the first highest entry, so a flat top is located at its start.
    const auto screamPeak = std::max_element (kScreamCurve.data(), kScreamCurve.data() + ScreamCurve::size) - kScreamCurve.data();
    EXPECT_NEAR ((double) screamPeak / 100003.0, 0.85, 1e-4);
}

TEST (SpectralCurves, NoiseIsSpreadEvenlyOverMinusOneToOne)
{
    constexpr int n = NoiseTable::size;
    constexpr int bins = 20;
    std::array<int, bins> histogram {};
    double sum = 0.0, lagProduct = 0.0, squares = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const float v = kNoiseTable[i];
        ASSERT_GT (v, -1.0f) << i;
        ASSERT_LT (v, 1.0f) << i;
        // v = 0.3 lands in bin (1.3 * 0.5 * 20) = 13. The min keeps a value rounding to 20 inside
        // the last bin.
        ++histogram[(size_t) std::min (bins - 1, (int) ((v + 1.0f) * 0.5f * bins))];
        sum += v;
        squares += (double) v * v;
        if (i > 0)
            lagProduct += (double) v * kNoiseTable[i - 1];
    }

    EXPECT_NEAR (sum / n, 0.0, 0.01);
    // Values spread evenly over -1..1 have a mean square of 1/3.
    EXPECT_NEAR (squares / n, 1.0 / 3.0, 0.01);             // a uniform spread's power
    // The lag-one sum divided by the sum of squares is the neighbour correlation, near 0 for
    // independent values.
    EXPECT_NEAR (lagProduct / squares, 0.0, 0.02) << "neighbours must not follow each other";
    for (int b = 0; b < bins; ++b)
        EXPECT_NEAR (histogram[(size_t) b], n / bins, n / bins * 0.06) << "bin " << b;

    // Read by position over the whole table.
    EXPECT_EQ (kNoiseTable (0.0f), kNoiseTable[0]);
    // Position 1 reaches the last entry, so the table is read over its full length.
    EXPECT_EQ (kNoiseTable (1.0f), kNoiseTable[n - 1]);
}
