#pragma once

#include "core/BaseParameter.h"
#include "core/ParameterManager.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zarvo
{

/** The modulated parameter reads of a tick, kept for every reader that shares this cache
    (the voices of a pool, or the settings of the rack and the master stage).

    A parameter no matrix slot aims at reads the same for every reader and every sub-block
    of a tick until something is stored: the first read stores the result and later reads
    take it from here, until the owner counts a change (a new tick, a value stored, a glide
    restarted, a routing changed). A modulated parameter is read in full every time
    (its sum depends on the reader's sources).

    Audio thread only; storage is sized once, at construction. */
class ParameterReadCache
{
public:
    explicit ParameterReadCache (ParameterManager& owner)
        : parameters (owner), entries ((size_t) juce::jmax (0, owner.getNumParameters())),
          numEntries ((uint32_t) entries.size())
    {
    }

    /** A new sub-block: looks at the change count, so that the count, which wraps, is never
        seen to come back to the same number. */
    void beginSubBlock() noexcept { currentGeneration(); }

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

    /** Reads are kept for one generation: it moves on whenever the owner's change count
        moves (a new tick, so a note starting before the sub-block's update reads anew; a
        stored value, so a note started after a mapped controller moved a parameter reads
        its new value). */
    int64_t currentGeneration() noexcept
    {
        const uint32_t changes = parameters.getReadChanges();
        if (changes != lastChanges)
        {
            lastChanges = changes;
            ++generation;
        }
        return generation;
    }

    ParameterManager& parameters;
    std::vector<Entry> entries;
    const uint32_t numEntries;
    uint32_t lastChanges = 0;
    int64_t generation = 0;
};

} // namespace zarvo
