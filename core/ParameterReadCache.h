#pragma once

#include "core/BaseParameter.h"
#include "core/KeptReadCheck.h"
#include "core/ParameterManager.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zarvo
{

/** The modulated parameter reads, kept for every reader that shares this cache (the voices
    of a pool, or the settings of the rack, the glitch and the master stage).

    A parameter no matrix slot aims at reads the same for every reader and every sub-block
    until something changes it: the first read stores the result with the parameter's change
    stamp, and later reads take it from here while that stamp stays the same. The stamp moves
    with a value stored, a glide step, a load's jump and a new modulation target of that
    parameter alone. A modulated parameter is read in full every time (its sum depends on the
    reader's sources).

    Audio thread only; storage is sized once, at construction. */
class ParameterReadCache
{
public:
    /** Keeps reads of the parameters whose changes the manager stamps (those of the sorted
        list); any other is read anew every time. */
    explicit ParameterReadCache (ParameterManager& owner)
        : parameters (owner), entries ((size_t) owner.getNumStampedParameters()),
          numEntries ((uint32_t) entries.size())
    {
    }

    /** The normalised value, modulated and clamped to 0..1; smoothed or as stored. The
        parameter's read group joins groupsRead. */
    float normalised (int32_t index, bool smoothed, uint64_t& groupsRead) noexcept
    {
        return read (index, smoothed ? smoothedNormalised : storedNormalised, groupsRead);
    }

    /** The same read in the parameter's own units. */
    float value (int32_t index, bool smoothed, uint64_t& groupsRead) noexcept
    {
        return read (index, smoothed ? smoothedValue : storedValue, groupsRead);
    }

    /** How many reads went to a modulated parameter (none of them is kept): a reader that
        read none since it last looked may keep what it read while the change count stands. */
    uint64_t getModulatedReads() const noexcept { return modulatedReads; }

private:
    enum Kind
    {
        smoothedNormalised,
        smoothedValue,
        storedNormalised,
        storedValue,
        numKinds
    };

    // The stamps are 64 bits wide and start at 0: they never come back to this mark.
    static constexpr uint64_t never = ~uint64_t {};

    struct Entry
    {
        std::array<uint64_t, numKinds> stamp { never, never, never, never };
        std::array<float, numKinds> result {};
        uint64_t readGroup = 0; // taken with the first read, beside the stamps it goes with
    };

    // A kept read is taken inline in the reader's own code; a read anew is out of line (and
    // marked rare, so that the kept read is the straight path), so the common path costs a
    // few instructions instead of a call with a full frame.
    float read (int32_t index, Kind kind, uint64_t& groupsRead) noexcept
    {
        if ((uint32_t) index < numEntries)
        {
            const auto& entry = entries[(size_t) index];
            if (entry.stamp[(size_t) kind] == parameters.getStampedParameterChanges (index))
            {
                groupsRead |= entry.readGroup;
#if ZARVO_CHECK_KEPT_READS
                // A value stored by another thread moves the stamp once its write is done.
                const float fresh = readFromParameter (index, kind);
                if (std::memcmp (&fresh, &entry.result[(size_t) kind], sizeof (float)) != 0
                    && parameters.noWriteUnderWay()
                    && entry.stamp[(size_t) kind] == parameters.getStampedParameterChanges (index))
                    keptReadWentStale();
#endif
                return entry.result[(size_t) kind];
            }
        }
        groupsRead |= parameters.getReadGroup (index);
        return readAnew (index, kind);
    }

    float readFromParameter (int32_t index, Kind kind) const noexcept
    {
        const bool smoothed = kind == smoothedNormalised || kind == smoothedValue;
        float result = parameters.getNormalisedParameter (index, smoothed, true);
        if (kind == smoothedValue || kind == storedValue)
            result = parameters.getParameter (index)->denormalise (result);
        return result;
    }

    [[gnu::noinline, gnu::cold]] float readAnew (int32_t index, Kind kind) noexcept
    {
        // The stamp is taken before the read: a change made meanwhile leaves the stored read
        // with the older stamp, so the next read takes it anew.
        const uint64_t now = parameters.getParameterChanges (index);
        const float result = readFromParameter (index, kind);

        if (parameters.getParameter (index)->getModulation() != nullptr)
            ++modulatedReads;
        else if ((uint32_t) index < numEntries)
        {
            auto& entry = entries[(size_t) index];
            entry.stamp[(size_t) kind] = now;
            entry.result[(size_t) kind] = result;
            entry.readGroup = parameters.getReadGroup (index);
        }
        return result;
    }

    ParameterManager& parameters;
    std::vector<Entry> entries;
    const uint32_t numEntries;
    uint64_t modulatedReads = 0;
};

} // namespace zarvo
