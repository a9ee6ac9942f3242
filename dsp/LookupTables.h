#pragma once

#include <vector>

namespace zarvo
{

/*  Constant curves shared by the oscillators, spectral effects, modulators, filters and
    editor commands. Each is computed once per process on first use (thread-safely) and read
    without locks afterwards. Lookups by position limit the position to 0..1, and a position
    that is not a number reads the start of the table. */

/** log10 (1 + (10^2.5 - 1) x) / 2.5 over 0..1, rising steeply from 0 to 1. */
struct LogCurve
{
    static constexpr int size = 100003;
    static const float* data() noexcept;
    static std::vector<float> compute();    // a fresh copy; data() is built once from it

    /** Entry (int) (x * 100002), without interpolation. */
    float operator() (float x) const noexcept;
    float operator[] (int index) const noexcept { return data()[index]; }
};

/** x * 100^(x - 1) over 0..1, rising slowly from 0 to 1 (the last three entries are 1). */
struct PowerCurve
{
    static constexpr int size = 100004;
    static const float* data() noexcept;
    static std::vector<float> compute();

    /** Entry (int) (x * 100002), without interpolation. */
    float operator() (float x) const noexcept;
    float operator[] (int index) const noexcept { return data()[index]; }
};

/** One sine cycle over entries 0..1023 (entry 1024 is 0). */
struct SineTable
{
    static constexpr int size = 1025;
    static const float* data() noexcept;
    static std::vector<float> compute();

    /** sin (2 pi t) for t in 0..1, interpolated between entries (int) (t * 1023) and the next. */
    float operator() (float t) const noexcept;
    float operator[] (int index) const noexcept { return data()[index]; }
};

/** A triangle of period 4096: 0 at entry 0, 1 at 1024, 0 at 2048, -1 at 3072, 0 at 4096. */
struct TriangleTable
{
    static constexpr int size = 4097;
    static const float* data() noexcept;
    static std::vector<float> compute();

    float operator[] (int index) const noexcept { return data()[index]; }
};

inline constexpr LogCurve kLogCurve {};
inline constexpr PowerCurve kPowerCurve {};
inline constexpr SineTable kSineTable {};
inline constexpr TriangleTable kTriangleTable {};

} // namespace zarvo
