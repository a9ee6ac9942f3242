#pragma once

#include <array>
#include <cstddef>

namespace zarvo
{

/** How a table's operator() reads a position. */
enum class TableRead
{
    byIndex,            // no reading by position, only operator[]
    nearest,            // entry (int) (x * Scale), without interpolation
    interpolated        // between entry (int) (x * Scale) and the next
};

/** A constant table of Size floats shared by the whole process: entry i is Entry (i),
    computed in double and rounded once.

    Every table is one object with static storage, defined in the source file of its
    family, whose static initialiser fills it when the library is loaded: before any
    instance exists, and never on the audio thread. Reads are plain array reads, with no
    first-use check, no lock and no allocation. (So no other static initialiser may read a
    table: it might run first.) A new process-wide table is one more definition of this
    kind; the start-up benchmark builds each to show what loading costs.

    operator() limits the position to 0..1 (position 1 is index Scale) and reads a position
    that is not a number as 0. */
template <int Size, double (*Entry) (int), TableRead read = TableRead::byIndex, int Scale = Size - 1>
class LookupTable
{
public:
    static_assert (Size > 1 && Scale > 0, "a table needs entries");
    static_assert (read != TableRead::nearest || Scale < Size, "position 1 must read an entry");
    static_assert (read != TableRead::interpolated || Scale < Size - 1, "position 1 must have a next entry");

    static constexpr int size = Size;

    LookupTable() noexcept
    {
        for (int i = 0; i < Size; ++i)
            values[(size_t) i] = (float) Entry (i);
    }

    float operator[] (int index) const noexcept { return values[(size_t) index]; }
    const float* data() const noexcept { return values.data(); }

    float operator() (float x) const noexcept
    {
        static_assert (read != TableRead::byIndex, "this table is read by index only");
        constexpr float scale = (float) Scale;

        if constexpr (read == TableRead::nearest)
        {
            // NaN fails the first test and reads entry 0.
            if (! (x > 0.0f))
                return values[0];
            if (x >= 1.0f)
                return values[(size_t) Scale];
            return values[(size_t) (int) (x * scale)];
        }
        else
        {
            const float position = x > 0.0f ? (x < 1.0f ? x * scale : scale) : 0.0f;
            const int i = (int) position;
            const float frac = position - (float) i;
            return (1.0f - frac) * values[(size_t) i] + frac * values[(size_t) i + 1];
        }
    }

private:
    std::array<float, (size_t) Size> values;
};

} // namespace zarvo
