#include "dsp/LookupTables.h"

#include "dsp/MathConstants.h"

#include <cmath>

namespace zarvo
{

double tableEntries::logCurve (int i)
{
    const double top = std::pow (10.0, 2.5) - 1.0;
    return std::log10 (1.0 + top * (double) i / 100002.0) / 2.5;
}

double tableEntries::powerCurve (int i)
{
    if (i > 100000)
        return 1.0;
    const double x = (double) i / 100000.0;
    return x * std::pow (100.0, x - 1.0);
}

double tableEntries::sine (int i)
{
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
    return x - 4.0;
}

// Filled when the library loads.
const LogCurve kLogCurve;
const PowerCurve kPowerCurve;
const SineTable kSineTable;
const TriangleTable kTriangleTable;

} // namespace zarvo
