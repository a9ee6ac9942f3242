#include "dsp/LookupTables.h"

#include <cmath>
#include <vector>

namespace zarvo
{

namespace
{
template <typename Fill>
std::vector<float> makeTable (int size, Fill fill)
{
    std::vector<float> table ((size_t) size);
    for (int i = 0; i < size; ++i)
        table[(size_t) i] = (float) fill (i);
    return table;
}

// Index of a position in 0..1 scaled by scale; NaN fails the first test and reads entry 0.
inline int positionIndex (float x, float scale) noexcept
{
    if (! (x > 0.0f))
        return 0;
    if (x >= 1.0f)
        return (int) scale;
    return (int) (x * scale);
}
} // namespace

const float* LogCurve::data() noexcept
{
    static const std::vector<float> table = compute();
    return table.data();
}

std::vector<float> LogCurve::compute()
{
    return makeTable (size, [] (int i) {
        const double top = std::pow (10.0, 2.5) - 1.0;
        return std::log10 (1.0 + top * (double) i / 100002.0) / 2.5;
    });
}

float LogCurve::operator() (float x) const noexcept
{
    return data()[positionIndex (x, 100002.0f)];
}

const float* PowerCurve::data() noexcept
{
    static const std::vector<float> table = compute();
    return table.data();
}

std::vector<float> PowerCurve::compute()
{
    return makeTable (size, [] (int i) {
        if (i > 100000)
            return 1.0;
        const double x = (double) i / 100000.0;
        return x * std::pow (100.0, x - 1.0);
    });
}

float PowerCurve::operator() (float x) const noexcept
{
    return data()[positionIndex (x, 100002.0f)];
}

const float* SineTable::data() noexcept
{
    static const std::vector<float> table = compute();
    return table.data();
}

std::vector<float> SineTable::compute()
{
    return makeTable (size, [] (int i) {
        if (i == 1024)
            return 0.0;
        return std::sin (2.0 * 3.14159265358979323846 * (double) i / 1023.0);
    });
}

float SineTable::operator() (float t) const noexcept
{
    const float position = t > 0.0f ? (t < 1.0f ? t * 1023.0f : 1023.0f) : 0.0f;
    const int i = (int) position;
    const float frac = position - (float) i;
    const float* table = data();
    return (1.0f - frac) * table[i] + frac * table[i + 1];
}

const float* TriangleTable::data() noexcept
{
    static const std::vector<float> table = compute();
    return table.data();
}

std::vector<float> TriangleTable::compute()
{
    return makeTable (size, [] (int i) {
        const double x = (double) i / 1024.0;
        if (i <= 1024)
            return x;
        if (i <= 3072)
            return 2.0 - x;
        return x - 4.0;
    });
}

} // namespace zarvo
