#include "engine/LfoShapeTables.h"

#include "dsp/MathConstants.h"

#include <cmath>
#include <cstddef>

namespace zarvo
{

namespace
{
constexpr int period = 4096;

struct Node
{
    double x, y;
};

/** The slope at a node of a shape-preserving cubic: 0 at a peak or dip (so the curve never
    overshoots its nodes), else a weighted harmonic mean of the neighbouring chord slopes. */
double nodeSlope (double hBefore, double slopeBefore, double hAfter, double slopeAfter)
{
    if (slopeBefore * slopeAfter <= 0.0)
        return 0.0;
    const double w1 = 2.0 * hAfter + hBefore;
    const double w2 = hAfter + 2.0 * hBefore;
    return (w1 + w2) / (w1 / slopeBefore + w2 / slopeAfter);
}

/** A smooth periodic curve through nodes given over one period (ascending x from 0), read at
    entry i: a piecewise cubic that keeps the nodes' rises and falls (no ripples between them). */
template <size_t N>
double periodicCurve (const Node (&nodes)[N], int i)
{
    const double x = (double) (i % period);
    auto node = [&nodes] (long k) {
        const long n = (long) N;
        const long wraps = k < 0 ? -1 : k / n;
        const Node& base = nodes[(size_t) (k - wraps * n)];
        return Node { base.x + (double) wraps * period, base.y };
    };
    auto chord = [&node] (long k) {
        const Node a = node (k), b = node (k + 1);
        return (b.y - a.y) / (b.x - a.x);
    };

    long k = (long) N - 1;
    for (size_t j = 0; j + 1 < N; ++j)
        if (x < nodes[j + 1].x)
        {
            k = (long) j;
            break;
        }

    const Node a = node (k), b = node (k + 1);
    const double h = b.x - a.x;
    const double ma = nodeSlope (a.x - node (k - 1).x, chord (k - 1), h, chord (k));
    const double mb = nodeSlope (h, chord (k), node (k + 2).x - b.x, chord (k + 1));

    const double t = (x - a.x) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2.0 * t3 - 3.0 * t2 + 1.0) * a.y + (t3 - 2.0 * t2 + t) * h * ma
         + (-2.0 * t3 + 3.0 * t2) * b.y + (t3 - t2) * h * mb;
}

// The square's first half; the second half is its negative. Each half is symmetric about
// entry 1021.5, so the nodes come in mirrored pairs (i and 2043 - i).
constexpr Node squareHalf[] {
    { 0, 0.0279 },    { 59, 0.633 },    { 64, 0.657 },    { 128, 0.8838 },  { 256, 0.9867 },
    { 512, 0.9998 },  { 1019, 1.0 },   { 1024, 1.0 },    { 1531, 0.9998 }, { 1787, 0.9867 },
    { 1915, 0.8838 }, { 1979, 0.657 },  { 1984, 0.633 },  { 2043, 0.0279 }
};

constexpr Node fadeNodes[] {
    { 0, -1.0 },      { 128, -0.8675 }, { 256, -0.3826 }, { 384, 0.2712 },  { 512, 0.8067 },
    { 670, 1.0 },     { 1024, 0.9505 }, { 2048, 0.7481 }, { 3072, 0.4127 }, { 3584, 0.0727 },
    { 3712, -0.224 }, { 3840, -0.6001 }, { 3968, -0.8868 }
};

struct SquareNodes
{
    Node nodes[2 * std::size (squareHalf)];

    constexpr SquareNodes() : nodes()
    {
        constexpr size_t half = std::size (squareHalf);
        for (size_t j = 0; j < half; ++j)
        {
            nodes[j] = squareHalf[j];
            nodes[j + half] = { squareHalf[j].x + period / 2, -squareHalf[j].y };
        }
    }
};
constexpr SquareNodes squareNodes;
} // namespace

double lfoShapeEntries::sine (int i)
{
    return std::sin (kTwoPi * (double) (i % period) / (double) period);
}

double lfoShapeEntries::saw (int i)
{
    // The jump from -1 to 1 passes through 0 over two entries.
    constexpr double halfStep = 0.49982604;
    if (i % period == 0)
        return 0.0;
    if (i == 1)
        return halfStep;
    if (i == period - 1)
        return -halfStep;
    return 1.0 - (double) i / 2048.0;
}

double lfoShapeEntries::square (int i)
{
    return periodicCurve (squareNodes.nodes, i);
}

double lfoShapeEntries::fade (int i)
{
    return periodicCurve (fadeNodes, i);
}

// Filled when the library loads.
const LfoSineTable kLfoSineTable;
const LfoSawTable kLfoSawTable;
const LfoSquareTable kLfoSquareTable;
const LfoFadeTable kLfoFadeTable;

} // namespace zarvo
