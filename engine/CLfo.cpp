/*
 * Holds the LFO's out-of-line steps. Each rate setter recomputes the per-sample phase increment
 * from the synced period, the tempo and the sample rate. The shapes read lookup tables; the two
 * random shapes use values drawn at each wrap while on. Mono Sync realignment turns the host
 * position into a phase.
 */
#include "engine/CLfo.h"

#include "dsp/RuntimeRand.h"
#include "engine/LfoShapeTables.h"
#include "engine/ModulatorTiming.h"

#include <cmath>

namespace zarvo
{

namespace
{
float randomUnit() noexcept
{
    return (float) runtimeRand() / (float) kRuntimeRandMax;
}

/** x reduced to 0..1 by its floor when outside; not finite gives 0. */
template <typename Float>
Float wrapUnit (Float x) noexcept
{
    if (x >= Float (0) && x <= Float (1))
        return x;
    if (! std::isfinite (x))
        return Float (0);
    // Example: 1.25 gives 0.25 and -0.25 gives 0.75; exactly 1 is kept as it is.
    return x - std::floor (x);
}
} // namespace

void CLfo::updateIncrement() noexcept
{
    const float seconds = modulatorTiming::syncedSeconds (syncIndex, clock.bpm);
    // Example: a 0.5 s period at 48 kHz gives an increment of 1/24000, so one cycle per period.
    increment = 1.0f / (seconds * clock.sampleRate);
    if (shape == randomStep || shape == randomSlide)
        increment *= 2.0f;
}

void CLfo::setSync (int index) noexcept
{
    // Set every sub-block: the increment only changes with the index.
    const int newIndex = modulatorTiming::isSynced (index) ? index : freeIndex;
    if (newIndex == syncIndex)
        return;
    syncIndex = newIndex;
    updateIncrement();
}

void CLfo::setTempo (float newBpm) noexcept
{
    clock.setTempo (newBpm);
    updateIncrement();
}

void CLfo::setSampleRate (float rate) noexcept
{
    clock.setSampleRate (rate);
    updateIncrement();
}

void CLfo::setShape (int newShape) noexcept
{
    // A shape that did not change skips recomputing the increment.
    const int valid = newShape >= 0 && newShape < numShapes ? newShape : triangle;
    if (valid == shape)
        return;
    shape = valid;
    updateIncrement();
}

void CLfo::setPhase (float newPhase) noexcept
{
    phase = wrapUnit ((double) newPhase);
}

void CLfo::drawRandom() noexcept
{
    previousRandom = randomUnit();
    random = randomUnit();
}

void CLfo::retrigger() noexcept
{
    // Sets the mark so that a Mono Sync LFO realigns on its first sample.
    phase = randomPhase ? (double) randomUnit() : 0.0;
    clock.positionChanged = true;
    drawRandom();
}

void CLfo::setSongPosition (float samples) noexcept
{
    clock.setSongPosition (samples);
}

void CLfo::copyState (const CLfo& other) noexcept
{
    phase = other.phase;
    clock.followTimingOf (other.clock);
    output = other.output;
    // The copied clock may carry a different tempo or rate; this LFO's own shape and sync index
    // stay, so the increment is recomputed.
    updateIncrement();
}

float CLfo::shapeValue (float p) const noexcept
{
    switch (shape)
    {
        case sine:        return kLfoSineTable (p);
        case square:      return kLfoSquareTable (p);
        case sawUp:       return -kLfoSawTable (p);
        case sawDown:     return kLfoSawTable (p);
        // t times |t| squares the size and keeps the sign.
        case fadeDown:    { const float t = kLfoFadeTable (p); return t * std::abs (t); }
        case fadeUp:      { const float t = kLfoFadeTable (p); return -t * std::abs (t); }
        case randomStep:  return 2.0f * random - 1.0f;
        // A straight line from the previous value to the new one across the cycle, mapped onto
        // -1..1.
        case randomSlide: return 2.0f * (previousRandom + (random - previousRandom) * p) - 1.0f;
        case triangle:
        default:          return kTriangleTable (p);
    }
}

void CLfo::realign() noexcept
{
    // Example: 36000 samples at increment 1/24000 gives 1.5, which wraps to phase 0.5.
    phase = wrapUnit ((double) clock.songPosition * (double) increment);
    clock.positionChanged = false;
}

float CLfo::shapedOutput (float phaseOffset) const noexcept
{
    // The offset moves the read position only.
    const float p = wrapUnit (phaseOffset + (float) phase);
    float value = shapeValue (p);
    // Clamped first, so the unipolar mapping takes -1 to 0 and 1 to 1.
    value = value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
    if (! bipolar)
        value = (value + 1.0f) * 0.5f;
    return value;
}

void CLfo::wrapPhase() noexcept
{
    phase = wrapUnit (phase);
    // While off, the random values stay frozen, so the values seen after switching on are the old
    // ones until the next wrap.
    if (on)
    {
        previousRandom = random;
        random = randomUnit();
    }
}

} // namespace zarvo
