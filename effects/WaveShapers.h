#pragma once

#include <algorithm>

namespace zarvo
{

/*  The memoryless curves of the distortion's drive stages. */

namespace shaperCurve
{
/** A cubic falling from 0.18 at lo through 0 to -1.5 at hi: the tube stage's transfer. */
inline float shape (float u) noexcept
{
    return ((0.38944033f * u - 0.71108556f) * u - 0.79618573f) * u;
}

/** The cubic's turning points and its values there; bounded() holds it flat beyond them. */
constexpr float lo = -0.4169926f;
constexpr float hi = 1.6342703f;
constexpr float shapeAtLo = 0.1801205f;
constexpr float shapeAtHi = -1.5005202f;

inline float bounded (float u) noexcept
{
    if (u < lo)
        return shapeAtLo;
    if (u > hi)
        return shapeAtHi;
    return shape (u);
}

/** u (u^2 + 27) / (9 u^2 + 27) on u limited to -3..3: slope 1 at 0, reaching +-1 at +-3. */
inline float rational (float u) noexcept
{
    u = std::clamp (u, -3.0f, 3.0f);
    const float u2 = u * u;
    return u * (u2 + 27.0f) / (9.0f * u2 + 27.0f);
}

/** rational() inside -1..1, held at its value there (7/9) beyond. */
inline float clipRational (float u) noexcept
{
    if (u < -1.0f)
        return -0.7777778f;
    if (u > 1.0f)
        return 0.7777778f;
    return rational (u);
}
} // namespace shaperCurve

/** The sine of x cycles, read from the shared sine table. Any x is safe: a value that is
    infinite or not a number gives 0. */
float fastSin (float x) noexcept;

/** A triangle of period 1 cycle (0, 1 at a quarter, 0, -1 at three quarters), read from the
    shared triangle table. Any x is safe: a value that is infinite or not a number gives 0. */
float fastTriangle (float x) noexcept;

} // namespace zarvo
