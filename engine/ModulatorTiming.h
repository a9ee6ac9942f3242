#pragma once

#include "dsp/Tempo.h"
#include "dsp/DefaultSampleRate.h"
#include "dsp/NonFinite.h"
#include "dsp/SyncDivisions.h"

#include <cmath>

namespace zarvo
{

/** The tempo and rate guards and the period rule that the LFOs, MSEGs and step modulators
    share, so a host that sends no usable tempo or a voice started before it knows its rate
    never puts an infinite or undefined period into a modulator. */
namespace modulatorTiming
{
constexpr int numSyncDivisions = (int) kSyncDivisionLengths.size();

/** True when the index names a note value (0..29); any other index means "free". */
inline bool isSynced (int syncIndex) noexcept
{
    return syncIndex >= 0 && syncIndex < numSyncDivisions;
}

/** Seconds of one synced period at bpm (guarded), or 1 for a free index: the free rate is
    applied on top by the caller. */
inline float syncedSeconds (int syncIndex, float bpm) noexcept
{
    return isSynced (syncIndex) ? syncDivisionSeconds (syncIndex, usableTempo (bpm)) : 1.0f;
}

/** Steps per sample of an MSEG or step row: one step lasts the note value (sync) or speedMs
    milliseconds. Limited to 0..1: a step shorter than a sample plays as one sample, and a
    length that is not positive stands still. */
inline float stepIncrement (bool sync, int syncIndex, float speedMs, float bpm, float sampleRate) noexcept
{
    const float seconds = sync ? syncedSeconds (syncIndex, bpm) : speedMs * 0.001f;
    const float increment = 1.0f / (seconds * sampleRate);
    return increment >= 0.0f ? (increment < 1.0f ? increment : 1.0f) : 0.0f;
}

/** The output smoother's coefficient: a time constant of 30 smooth^2 milliseconds, 1 (no
    smoothing) at smooth 0. */
inline float smoothingCoefficient (float smooth, float sampleRate) noexcept
{
    const float samples = 30.0f * smooth * smooth * 0.001f * sampleRate;
    return samples > 0.0f ? 1.0f - std::exp (-1.0f / samples) : 1.0f;
}

/** Where a loop of loopLength steps stands at a host position (samples) when it started at
    position 0: 0..loopLength, and 0 for a loop without length. */
inline float loopPosition (float loopLength, float increment, float songPosition) noexcept
{
    if (! (loopLength > 0.0f))
        return 0.0f;
    const float loops = increment * songPosition / loopLength;
    if (! std::isfinite (loops))
        return 0.0f;
    return loopLength * (loops - std::floor (loops));
}

using ::zarvo::limited;

/** The host timing a modulator keeps: a tempo or rate that is not usable never replaces a
    usable one, and a song position sent again unchanged (once per host block, then once per
    sub-block) keeps the "changed" mark until a Mono Sync step has used it. */
struct ModulatorClock
{
    float sampleRate = kDefaultSampleRate;
    float bpm = kFallbackTempo;
    float songPosition = 0.0f;
    bool positionChanged = false;

    void setTempo (float newBpm) noexcept { bpm = usableTempo (newBpm); }

    void setSampleRate (float rate) noexcept
    {
        if (isUsableSampleRate (rate))
            sampleRate = rate;
    }

    /** A position that is not finite counts as 0. */
    void setSongPosition (float samples) noexcept
    {
        const float p = std::isfinite (samples) ? samples : 0.0f;
        if (p != songPosition)
            positionChanged = true;
        songPosition = p;
    }

    /** Takes over another modulator's tempo and position (a legato hand-over); the rate stays. */
    void followTimingOf (const ModulatorClock& other) noexcept
    {
        bpm = other.bpm;
        songPosition = other.songPosition;
        positionChanged = other.positionChanged;
    }
};
} // namespace modulatorTiming

} // namespace zarvo
