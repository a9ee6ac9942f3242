#pragma once

#include "dsp/LookupTable.h"

#include <atomic>
#include <limits>

namespace zarvo
{

namespace tableEntries
{
double pitchRatio (int index);
} // namespace tableEntries

/** Note numbers to hertz. The ratios to A4 for notes 0 to 170 are computed once for the
    whole process when the library loads (see LookupTable), so a conversion is one
    interpolated table read and one multiplication.

    The reference tuning (the hertz of A4) is shared by every instance in the process. It is
    written on the message thread or the host's state thread and read on the audio thread,
    so it is held in an atomic. */
struct PitchTable
{
    static constexpr int size = 255000;
    static constexpr float lowestNote = 0.0f;
    static constexpr float highestNote = 170.0f;

    /** Entry i is the frequency ratio to A4 of note 170 * i / (size - 1). */
    using Ratios = LookupTable<size, tableEntries::pitchRatio>;
    static const Ratios ratios;

    /** Hertz of A4; written only through setReferenceTuning. */
    static std::atomic<float> referenceTuning;
};

/** Hertz of a note number (fractional notes allowed). Notes outside 0..170 are limited to
    that range; a note that is not a number counts as note 0. */
float pitchToFrequency (float note) noexcept;

/** Inline: the audio thread's caches compare it often (see TuningWatch). */
inline float getReferenceTuning() noexcept
{
    return PitchTable::referenceTuning.load (std::memory_order_relaxed);
}

/** Stores the tuning only when it lies within 420..460 Hz and returns the argument in every
    case, so callers can pass through whatever they read. */
float setReferenceTuning (float hertz) noexcept;

constexpr float kDefaultReferenceTuning = 440.0f;
constexpr float kMinReferenceTuning = 420.0f;
constexpr float kMaxReferenceTuning = 460.0f;

/** Tells a cache of values worked out from note numbers through pitchToFrequency that the
    reference tuning has moved since it last asked, so that it works them out again: the
    hertz of a note depend on the tuning as much as on the note. One relaxed load and one
    comparison per question, no lock. */
class TuningWatch
{
public:
    /** True when the tuning differs from the one seen at the previous call; true at the
        first call. */
    bool changed() noexcept
    {
        const float now = getReferenceTuning();
        if (now == seen)
            return false;
        seen = now;
        return true;
    }

private:
    float seen = std::numeric_limits<float>::quiet_NaN();
};

/** The hertz of the note last asked for, worked out again only when the note or the
    reference tuning has changed. */
class NoteHertzCache
{
public:
    float hertzOf (float note) noexcept
    {
        const bool retuned = tuning.changed();
        if (retuned || ! (note == cachedNote))           // a note that is not a number never matches
        {
            cachedNote = note;
            hertz = pitchToFrequency (note);
        }
        return hertz;
    }

private:
    TuningWatch tuning;
    float cachedNote = std::numeric_limits<float>::quiet_NaN();
    float hertz = 0.0f;
};

} // namespace zarvo
