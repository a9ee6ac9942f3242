/*
 * Defines the entry functions of the shared curve tables and the table objects themselves. Each
 * object's static initialiser calls its function once per index when the library loads, and the
 * table rounds each double result to float once.
 */
#include "dsp/LookupTables.h"

#include "dsp/MathConstants.h"

#include <cmath>
#include <iterator>

namespace zarvo
{

double tableEntries::logCurve (int i)
{
    const double top = std::pow (10.0, 2.5) - 1.0;
    // Entry 0 gives 0, and entry 100002 gives log10 (10^2.5) / 2.5 = 1.
    return std::log10 (1.0 + top * (double) i / 100002.0) / 2.5;
}

double tableEntries::expCurve (int i)
{
    const double top = std::pow (10.0, 2.5) - 1.0;
    return (std::pow (10.0, 2.5 * (double) i / 100002.0) - 1.0) / top;
}

double tableEntries::powerCurve (int i)
{
    // Indices past 100000 would give x above 1, so they are held at 1.
    if (i > 100000)
        return 1.0;
    const double x = (double) i / 100000.0;
    return x * std::pow (100.0, x - 1.0);
}

double tableEntries::sine (int i)
{
    // Entry 1023 already ends the cycle; entry 1024 is read only with weight 0 at position 1.
    if (i == 1024)
        return 0.0;
    return std::sin (kTwoPi * (double) i / 1023.0);
}

double tableEntries::triangle (int i)
{
    const double x = (double) i / 1024.0;
    if (i <= 1024)
        return x;
    if (i <= 3072)
        return 2.0 - x;
    // Example: i = 3072 gives 3 - 4 = -1, and i = 4096 gives 0.
    return x - 4.0;
}

double tableEntries::fade (int i)
{
    // The rise, as measured in six digits; past it the weight stays 1.
    static constexpr double rise[] {
        0.0,      0.005264, 0.009112, 0.014506, 0.020691, 0.029162, 0.041099, 0.055273, 0.070456, 0.08722,
        0.106478, 0.127517, 0.14962,  0.173134, 0.198526, 0.225256, 0.252788, 0.281341, 0.311188, 0.341871,
        0.37293,  0.404523, 0.436826, 0.469413, 0.501859, 0.534304, 0.566891, 0.599194, 0.630787, 0.661847,
        0.692529, 0.722376, 0.750929, 0.778461, 0.805191, 0.830583, 0.854098, 0.8762,   0.897239, 0.916498,
        0.933262, 0.948445, 0.962619, 0.974555, 0.983026, 0.989238, 0.994677, 0.998534, 1.0
    };
    static_assert (std::size (rise) == 49);
    // rise[48] is already 1, so the weight is continuous at entry 49.
    return i < 49 ? rise[i] : 1.0;
}

// Filled when the library loads.
const LogCurve kLogCurve;
const ExpCurve kExpCurve;
const PowerCurve kPowerCurve;
const SineTable kSineTable;
const TriangleTable kTriangleTable;
const FadeCurve kFadeCurve;

} // namespace zarvo
