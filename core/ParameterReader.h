#pragma once

#include "core/ModulationTarget.h"
#include "core/ParameterManager.h"
#include "core/ParameterReadCache.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace zarvo
{

/** The engine's reads of its parameters by index, each named for what it gives:

    - raw: the value as stored, in the parameter's own units (no smoothing, no modulation);
    - modulated: as stored, plus the sum of the modulation aimed at it;
    - smoothed: the tick's smoothed value, plus the modulation sum;
    - the ...Normalised forms: the same reads on the 0..1 scale (the sums clamped to it);
    - integer / smoothedInteger: modulated / smoothed, truncated towards zero;
    - isOn: a switch, modulated, above one half;
    - modulationOf: the modulation sum alone, for parameters that act only through it.

    A reader of a voice shares a ParameterReadCache with the other voices of its pool, and the
    rack's, the glitch's and the master stage's readers share one of their own: the modulated
    and smoothed reads of a parameter no matrix slot aims at are then taken once for all of
    them and kept until something can change them (see ParameterReadCache). Audio thread (the
    raw reads also elsewhere); no allocation, no lock. */
class ParameterReader
{
public:
    explicit ParameterReader (ParameterManager& manager, ParameterReadCache* sharedCache = nullptr) noexcept
        : parameters (manager), cache (sharedCache)
    {
    }

    /** From now on, reads through this cache (null: none). Before the reads start. */
    void shareReads (ParameterReadCache* sharedCache) noexcept { cache = sharedCache; }

    float raw (int32_t index) const noexcept
    {
        noteRead (index);
        return parameters.getParameterValue (index, false, false);
    }
    float rawNormalised (int32_t index) const noexcept
    {
        noteRead (index);
        return parameters.getNormalisedParameter (index, false, false);
    }

    // Through the cache, the read group is noted from its kept entry.
    float modulated (int32_t index) const noexcept
    {
        if (cache != nullptr)
            return cache->value (index, false, readGroups);
        noteRead (index);
        return parameters.getParameterValue (index, false, true);
    }
    float modulatedNormalised (int32_t index) const noexcept
    {
        if (cache != nullptr)
            return cache->normalised (index, false, readGroups);
        noteRead (index);
        return parameters.getNormalisedParameter (index, false, true);
    }

    float smoothed (int32_t index) const noexcept
    {
        if (cache != nullptr)
            return cache->value (index, true, readGroups);
        noteRead (index);
        return parameters.getParameterValue (index, true, true);
    }
    float smoothedNormalised (int32_t index) const noexcept
    {
        if (cache != nullptr)
            return cache->normalised (index, true, readGroups);
        noteRead (index);
        return parameters.getNormalisedParameter (index, true, true);
    }

    int integer (int32_t index) const noexcept { return truncate (modulated (index)); }
    int smoothedInteger (int32_t index) const noexcept { return truncate (smoothed (index)); }

    bool isOn (int32_t index) const noexcept { return modulated (index) > 0.5f; }

    /** 0 when nothing modulates the parameter or the sum is not a finite number. */
    float modulationOf (int32_t index) const noexcept
    {
        const auto* parameter = parameters.getParameter (index);
        if (parameter != nullptr)
            noteRead (index);
        const auto* modulation = parameter != nullptr ? parameter->getModulation() : nullptr;
        if (modulation == nullptr)
            return 0.0f;
        const float sum = modulation->sum();
        return std::isfinite (sum) ? sum : 0.0f;
    }

    /** Whether any matrix slot aims at the parameter now. */
    bool isModulated (int32_t index) const noexcept
    {
        const auto* parameter = parameters.getParameter (index);
        if (parameter != nullptr)
            noteRead (index);
        return parameter != nullptr && parameter->getModulation() != nullptr;
    }

    /** Audio thread: the ticks begun so far (see ParameterManager::getTicksStarted). */
    uint64_t getTicksStarted() const noexcept { return parameters.getTicksStarted(); }

    /** The count of changes that can alter a read (see ParameterManager::noteReadChange). */
    uint64_t getReadChanges() const noexcept { return parameters.getReadChanges(); }

    /** Whether a read of these groups, taken when the count stood at `since`, may have changed. */
    bool changedSince (uint64_t since, uint64_t groups) const noexcept { return parameters.changedSince (since, groups); }
    /** The same for the reads of one group, by its bit's position. */
    bool groupChangedSince (uint64_t since, int group) const noexcept { return parameters.groupChangedSince (since, group); }

    /** The read groups of the parameters read since the last take (see ReadStamp), set to none. */
    uint64_t takeReadGroups() const noexcept
    {
        const uint64_t groups = readGroups;
        readGroups = 0;
        return groups;
    }
    /** Counts these groups as read, as when kept reads of them are taken as they stand. */
    void noteReadGroups (uint64_t groups) const noexcept { readGroups |= groups; }

#if ZARVO_CHECK_KEPT_READS
    bool noWriteUnderWay() const noexcept { return parameters.noWriteUnderWay(); }
#endif

    /** Whether reads may be kept by KeptReads: only through a cache, which counts the reads
        of modulated parameters. */
    bool canKeepReads() const noexcept { return cache != nullptr; }

    /** How many reads went to a modulated parameter through the cache (0 without one). */
    uint64_t getModulatedReads() const noexcept { return cache != nullptr ? cache->getModulatedReads() : 0; }

private:
    static int truncate (float v) noexcept
    {
        // A value that is not a number counts as 0.
        return std::isfinite (v) ? (int) v : 0;
    }

    void noteRead (int32_t index) const noexcept { readGroups |= parameters.getReadGroup (index); }

    ParameterManager& parameters;
    ParameterReadCache* cache;
    // The groups read since the last take: what a ReadStamp's reads depend on.
    mutable uint64_t readGroups = 0;
};

//==============================================================================
/** Whether what was worked out from a reader's reads still holds: it does while no
    parameter of the groups it read moved since the reads began (nor a block the engine reads),
    and the reads took no modulated parameter (such a read follows the reader's own sources,
    and is taken again every time). Without a cache nothing counts the modulated reads, and
    nothing is kept.

    KeptReads keeps settings that are plain values with it; the matrix routing and the
    rack's effect settings, which are written into their owners, keep theirs with one of
    their own. The sanitizer build holds KeptReads and the matrix routing against a fresh
    read; the rack's written settings have no such check. */
class ReadStamp
{
public:
    /** Reads that hold count as read again, for a stamp whose reads take these. */
    bool holds (const ParameterReader& reader) const noexcept
    {
        // The count never reaches the mark of reads that are not kept.
        if (reader.getReadChanges() == stamp)
        {
            reader.noteReadGroups (groups);
            return true;
        }
        return holdsAfterChanges (reader);
    }

    /** A look that found a stamp of several groups holding, shared by the readers of a pool
        within one tick. A writer on another thread moves the count before it marks its
        groups, so a look can miss a mark still under way: it is caught by the next tick's
        look, which this one never stands for. */
    struct SharedLook
    {
        uint64_t tick = never, changes = never, stamp = never, groups = 0;
    };

    /** The same, for a reader of a pool, whose readers keep the same stamps: the look at one
        group is taken here too (a value moving every tick makes every look a second one), and
        a look that held in this tick at this count holds for each of them. */
    bool holdsInline (const ParameterReader& reader, SharedLook& shared) const noexcept
    {
        if (reader.getReadChanges() == stamp || (singleGroup >= 0 && ! reader.groupChangedSince (stamp, singleGroup)))
        {
            reader.noteReadGroups (groups);
            return true;
        }
        return singleGroup < 0 && holdsForPool (reader, shared);
    }

    /** What the reads start from: taken before them, so that a change made meanwhile moves
        a stamp past this one and the next look reads again. */
    struct Start
    {
        uint64_t changes, modulatedReads, outerGroups;
    };
    static Start start (const ParameterReader& reader) noexcept
    {
        const uint64_t outer = reader.takeReadGroups();
        return { reader.getReadChanges(), reader.getModulatedReads(), outer };
    }

    /** After the reads: they hold from now on, unless they took a modulated parameter (or
        keep is false: something besides the parameters may still change them). */
    void finish (const ParameterReader& reader, const Start& reads, bool keep = true) noexcept
    {
        keep = keep && reader.canKeepReads() && reader.getModulatedReads() == reads.modulatedReads;
        stamp = keep ? reads.changes : never;
        groups = reader.takeReadGroups();
        singleGroup = keep && groups != 0 && (groups & (groups - 1)) == 0 ? __builtin_ctzll (groups) : -1;
        // Reads around these ones (a stamp begun before) depend on them too.
        reader.noteReadGroups (groups | reads.outerGroups);
    }

    /** Whether the reads are kept and began at this count: while the count stands there, they
        hold with no look at all. */
    bool beganAt (uint64_t changes) const noexcept { return stamp == changes; }

    /** The next look reads again. */
    void forget() noexcept
    {
        stamp = never;
        singleGroup = -1;
    }

private:
    // Out of line: while nothing changes the kept reads take the short path above.
    [[gnu::noinline]] bool holdsAfterChanges (const ParameterReader& reader) const noexcept
    {
        // Reads of one group, most of them, take the shorter look: with a value moving
        // somewhere every tick (a glide, automation) the count always moves.
        if (singleGroup >= 0 ? reader.groupChangedSince (stamp, singleGroup)
                             : stamp == never || reader.changedSince (stamp, groups))
            return false;
        reader.noteReadGroups (groups);
        return true;
    }

    // Out of line as well: the look at several groups, taken once per tick for a pool.
    [[gnu::noinline]] bool holdsForPool (const ParameterReader& reader, SharedLook& shared) const noexcept
    {
        const uint64_t changes = reader.getReadChanges();
        const uint64_t tick = reader.getTicksStarted();
        if (! (shared.changes == changes && shared.stamp == stamp && shared.groups == groups && shared.tick == tick))
        {
            if (stamp == never || reader.changedSince (stamp, groups))
                return false;
            shared = { tick, changes, stamp, groups };
        }
        reader.noteReadGroups (groups);
        return true;
    }

    // The count is 64 bits wide and starts at 0: it never comes back to this mark.
    static constexpr uint64_t never = ~uint64_t {};
    uint64_t stamp = never;
    uint64_t groups = 0;
    int singleGroup = -1; // the position of the one group read, or -1 (several, or nothing kept)
};

//==============================================================================
/** Settings a reader worked out from its parameter reads, kept while those reads cannot give
    anything else: until a parameter of the groups they read moves. Settings whose reads took
    a modulated parameter follow the reader's own sources, so they are read again every time.

    The read is a plain function of the reader and of numbers (a part's index), never a
    lambda that captures: it can reach nothing but the parameters, so nothing else it might
    read can go stale unseen. A reader's own state (a voice's note, its velocity) is applied
    to the settings afterwards. So readers that share a cache read alike, and one may take
    what another read (pooled, in get) while its stamp holds. With ZARVO_CHECK_KEPT_READS
    (the sanitizer build) every kept result is held against a fresh read. */
template <typename Settings>
class PooledReads;

template <typename Settings>
class KeptReads
{
public:
    template <typename... Numbers>
    using ReadFunction = Settings (*) (const ParameterReader&, Numbers...) noexcept;

    /** The settings, read again only when the kept ones may no longer hold. */
    template <typename... Numbers>
    const Settings& get (const ParameterReader& reader, ReadFunction<Numbers...> read,
                         std::common_type_t<Numbers>... numbers) noexcept
    {
        refresh (reader, read, numbers...);
        return settings;
    }

    /** The same for one of several readers that read alike (the voices of a pool): when the
        kept settings no longer hold, those another reader last read into pooled are taken
        while they hold; else the settings are read, and pooled takes them. */
    template <typename... Numbers>
    const Settings& get (const ParameterReader& reader, PooledReads<Settings>& pooled, ReadFunction<Numbers...> read,
                         std::common_type_t<Numbers>... numbers) noexcept
    {
        take (reader, &pooled, read, numbers...);
        return settings;
    }

    /** The same, giving whether the settings were read again (or, the first time, at all). */
    template <typename... Numbers>
    bool refresh (const ParameterReader& reader, ReadFunction<Numbers...> read,
                  std::common_type_t<Numbers>... numbers) noexcept
    {
        return take (reader, nullptr, read, numbers...);
    }

private:
    template <typename... Numbers>
    bool take (const ParameterReader& reader, PooledReads<Settings>* pooled, ReadFunction<Numbers...> read,
               std::common_type_t<Numbers>... numbers) noexcept
    {
        static_assert ((std::is_arithmetic_v<Numbers> && ...), "a kept read takes numbers besides the reader");

        if (pooled != nullptr ? stamp.holdsInline (reader, pooled->sharedLook) : stamp.holds (reader))
        {
#if ZARVO_CHECK_KEPT_READS
            // A value stored by another thread moves its stamps once its write is done.
            if (! (read (reader, numbers...) == settings) && reader.noWriteUnderWay() && stamp.holds (reader))
                keptReadWentStale();
#endif
            return false;
        }
        return takeAnew (reader, pooled, read, numbers...);
    }

    // Out of line: while the kept settings hold, a look at the stamp is all a take costs.
    template <typename... Numbers>
    [[gnu::noinline]] bool takeAnew (const ParameterReader& reader, PooledReads<Settings>* pooled, ReadFunction<Numbers...> read,
                                     std::common_type_t<Numbers>... numbers) noexcept
    {
        // What holds for the pooled reads holds for these: the reads take nothing of the
        // reader's own, and a read that took a modulated parameter is never kept.
        if (pooled != nullptr && pooled->stamp.holds (reader))
        {
            settings = pooled->settings;
            stamp = pooled->stamp;
            return true;
        }

        const auto reads = ReadStamp::start (reader);
        settings = read (reader, numbers...);
        stamp.finish (reader, reads);
        ++readsTaken;
        if (pooled != nullptr)
        {
            pooled->settings = settings;
            pooled->stamp = stamp;
        }
        return true;
    }

public:

    const Settings& getKept() const noexcept { return settings; }
    /** How many times the settings were read (not taken as kept, nor from the pooled reads). */
    uint64_t getReadsTaken() const noexcept { return readsTaken; }

private:
    Settings settings {};
    ReadStamp stamp;
    uint64_t readsTaken = 0;
};

/** The settings the readers of a pool last read, which each of them may take (KeptReads::get),
    with the last look of one of them that found their stamp holding. */
template <typename Settings>
class PooledReads : public KeptReads<Settings>
{
private:
    friend class KeptReads<Settings>;
    ReadStamp::SharedLook sharedLook;
};

} // namespace zarvo
