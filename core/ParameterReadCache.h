#pragma once

#include "core/BaseParameter.h"
#include "core/ParameterManager.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zarvo
{

/** The modulated parameter reads of a sub-block, kept for every voice that reads after the
    first one (voices read through a ParameterReader that shares this cache).

    Voices read each parameter once per sub-block, and a parameter no matrix slot aims at
    reads the same for every voice: the first voice to read it in a tick stores the result
    and the others take it from here. A modulated parameter is read in full by each voice
    (its sum depends on that voice's sources). Within a tick every voice sees the same value,
    even when the host moves a parameter while the voices run.

    Audio thread only; storage is sized once, at construction. */
class ParameterReadCache
{
public:
    explicit ParameterReadCache (ParameterManager& owner)
        : parameters (owner), entries ((size_t) juce::jmax (0, owner.getNumParameters())),
          numEntries ((uint32_t) entries.size())
    {
    }

    /** A new sub-block: nothing read before it is taken again. The voice manager calls this
        every sub-block, so a stored read never outlives its sub-block even when the engine's
        tick, which wraps, comes back to the same number. */
    void beginSubBlock() noexcept { ++generation; }

    /** The normalised value, modulated and clamped to 0..1; smoothed or as stored. */
    float normalised (int32_t index, bool smoothed) noexcept
    {
        return read (index, smoothed ? smoothedNormalised : storedNormalised,
                     [this, index, smoothed] { return parameters.getNormalisedParameter (index, smoothed, true); });
    }

    /** The same read in the parameter's own units. */
    float value (int32_t index, bool smoothed) noexcept
    {
        return read (index, smoothed ? smoothedValue : storedValue,
                     [this, index, smoothed] { return parameters.getParameter (index)->denormalise (normalised (index, smoothed)); });
    }

private:
    enum Kind
    {
        smoothedNormalised,
        smoothedValue,
        storedNormalised,
        storedValue,
        numKinds
    };

    // No generation ever equals the mark of an empty entry.
    static constexpr int64_t never = -1;

    struct Entry
    {
        std::array<int64_t, numKinds> stamp { never, never, never, never };
        std::array<float, numKinds> result {};
    };

    // The stored read is taken inline in the voice's own code; a read anew is out of line, so
    // the common path costs a few instructions instead of a call with a full frame.
    template <typename Compute>
    float read (int32_t index, Kind kind, Compute&& compute) noexcept
    {
        if ((uint32_t) index < numEntries)
        {
            const auto& entry = entries[(size_t) index];
            if (entry.stamp[(size_t) kind] == currentGeneration())
                return entry.result[(size_t) kind];
        }
        return readAnew (index, kind, compute);
    }

    template <typename Compute>
    [[gnu::noinline]] float readAnew (int32_t index, Kind kind, Compute& compute) noexcept
    {
        if ((uint32_t) index >= numEntries)
            return compute();

        const int64_t now = currentGeneration();
        const float result = compute();
        if (parameters.getParameter (index)->getModulation() == nullptr)
        {
            auto& entry = entries[(size_t) index];
            entry.stamp[(size_t) kind] = now;
            entry.result[(size_t) kind] = result;
        }
        return result;
    }

    /** Reads are kept for one generation: it moves on with every sub-block and whenever the
        engine's tick changes (a note starting before the sub-block's update reads anew). */
    int64_t currentGeneration() noexcept
    {
        const int32_t tick = parameters.getTick();
        if (tick != lastTick)
        {
            lastTick = tick;
            ++generation;
        }
        return generation;
    }

    ParameterManager& parameters;
    std::vector<Entry> entries;
    const uint32_t numEntries;
    int32_t lastTick = 0;
    int64_t generation = 0;
};

} // namespace zarvo
