#pragma once

#include <array>
#include <atomic>

namespace zarvo
{

/** The engine's display values and the window's view state: 43 floats shared between the
    audio thread (writers of the meters and positions) and the message thread. */
class DisplayState
{
public:
    static constexpr int numValues = 43;

    /** The compressor's gain reduction, written by the effect rack (0 while the effects
        are off). */
    static constexpr int compressorGainReduction = 31;

    float get (int index) const noexcept
    {
        return isValid (index) ? values[(size_t) index].load (std::memory_order_relaxed) : 0.0f;
    }

    void set (int index, float value) noexcept
    {
        if (isValid (index))
            values[(size_t) index].store (value, std::memory_order_relaxed);
    }

private:
    static bool isValid (int index) noexcept { return index >= 0 && index < numValues; }

    std::array<std::atomic<float>, numValues> values {};
};

} // namespace zarvo
