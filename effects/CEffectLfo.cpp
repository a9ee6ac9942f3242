#include "effects/CEffectLfo.h"
#include "dsp/Tempo.h"

#include "dsp/LookupTables.h"
#include "dsp/RepeatedSum.h"
#include "dsp/SyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr int lastSyncIndex = (int) kSyncDivisionLengths.size() - 1;

/** Seconds of one cycle. */
float periodSeconds (bool sync, int speedIndex, float speedMs, float tempo) noexcept
{
    if (! sync)
        return speedMs * 0.001f;
    if (speedIndex > lastSyncIndex)
        return 1.0f;
    const float bpm = usableTempo (tempo);
    return syncDivisionSeconds (speedIndex < 0 ? 0 : speedIndex, bpm);
}
} // namespace

float CEffectLfo::valueAt (float p) noexcept
{
    return (kSineTable (p) + 1.0f) * 0.5f;
}

float CEffectLfo::stereoOffset (float width) noexcept
{
    return 0.5f * kPowerCurve (width);
}

void CEffectLfo::setPosition (float samplePosition) noexcept
{
    // The same position arrives again before every sub-block: only a change marks the
    // realignment, and the mark stays until a synced call has used it. NaN differs from
    // everything, itself included.
    if (! (samplePosition == songPosition))
        resync = true;
    songPosition = samplePosition;
}

void CEffectLfo::beginCall (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate) noexcept
{
    takeRate (sync, speedIndex, speedMs, tempo, sampleRate);
    catchUp();
}

void CEffectLfo::skipCall (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate, int numSamples) noexcept
{
    takeRate (sync, speedIndex, speedMs, tempo, sampleRate);
    // Kept well within an int: the phase catches up now and then however long the silence.
    if (pendingSamples > (1 << 24))
        catchUp();
    pendingSamples += std::max (numSamples, 0);
}

void CEffectLfo::takeRate (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate) noexcept
{
    // Settings as last time give the step as last time (a setting that is not a number is
    // never the same and is worked out again).
    if (! (sync == rateTaken.sync && speedIndex == rateTaken.speedIndex && speedMs == rateTaken.speedMs
           && tempo == rateTaken.tempo && sampleRate == rateTaken.sampleRate))
    {
        rateTaken = { sync, speedIndex, speedMs, tempo, sampleRate };
        const float step = 1.0f / (sampleRate * periodSeconds (sync, speedIndex, speedMs, tempo));
        // A cycle shorter than a sample means nothing; one that makes no step stands still.
        const float newIncrement = step > 0.0f ? (step < 1.0f ? step : 1.0f) : 0.0f;
        // Samples skipped so far ran at the old step.
        if (newIncrement != increment)
            catchUp();
        increment = newIncrement;
    }

    if (resync && sync)
    {
        resync = false;
        // In double: positions run to millions of samples, and a float product would lose
        // the fraction that is the phase. Negative positions (pre-roll) still give 0..1.
        const double cycles = (double) increment * (double) songPosition;
        if (std::isfinite (cycles))
        {
            const float p = (float) (cycles - std::floor (cycles));
            phase = p < 1.0f ? p : 0.0f;
            pendingSamples = 0;
        }
    }
}

void CEffectLfo::catchUp() const noexcept
{
    int remaining = pendingSamples;
    pendingSamples = 0;
    while (remaining > 0)
    {
        // Runs below a whole cycle at once; the sample that completes one as advance does.
        remaining -= addWhileBelow (phase, increment, remaining, 1.0f, false);
        if (remaining > 0)
        {
            phase += increment;
            if (phase >= 1.0f)
                phase -= (float) (int) phase;
            --remaining;
        }
    }
}

} // namespace zarvo
