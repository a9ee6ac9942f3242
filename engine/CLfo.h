#pragma once

#include "dsp/DefaultSampleRate.h"
#include "engine/ModulatorTiming.h"

namespace zarvo
{

/** One of a voice's two LFOs: nine shapes, free-running at a rate in milliseconds or synced to
    the host tempo at a note value, unipolar or bipolar, with a phase offset and three trigger
    modes.

    The voice sets it once per sub-block (shape, trigger, polarity, on, then setSync) and runs
    process once per sample. In "Mono" the voice hands it the shared phase (setPhase) every
    sub-block; in "Mono Sync" a synced LFO realigns itself to the host position at the first
    sample after the position changed.

    Audio thread only; nothing allocates, and no input (tempo, rate, position, offset) makes the
    phase or the output anything but a finite number. */
class CLfo
{
public:
    enum Shape { sine, triangle, square, sawUp, sawDown, fadeDown, fadeUp, randomStep, randomSlide, numShapes };
    enum Trigger { poly, mono, monoSync };

    /** The sync index that means "free": the rate then comes from process's freeRate. */
    static constexpr int freeIndex = 30;

    /** One sample. freeRate (1000 / milliseconds per cycle) scales the advance while free and
        is ignored while synced; phaseOffset (0..1) moves the read position only. Returns the
        output: -1..1 when bipolar, 0..1 otherwise, 0 while off. */
    float process (float freeRate, float phaseOffset) noexcept
    {
        // Inline: every voice runs both LFOs every sample, in use or not (the phase shows and
        // restarts count). The rare steps stay out of line.
        const bool synced = modulatorTiming::isSynced (syncIndex);

        if (clock.positionChanged && synced && trigger == monoSync)
            realign();

        const float value = on ? shapedOutput (phaseOffset) : 0.0f;

        phase += (double) ((synced ? 1.0f : freeRate) * increment);
        if (! (phase >= 0.0 && phase <= 1.0))
            wrapPhase();

        output = value;
        return value;
    }

    /** count samples of an LFO that is off, as count calls of process (each returning 0)
        up to the rounding of the phase: it moves on by count steps at once and wraps, and
        nothing else is worked out. */
    void advanceWhileOff (float freeRate, int count) noexcept
    {
        if (count <= 0)
            return;

        const bool synced = modulatorTiming::isSynced (syncIndex);
        // A realignment clears its own mark: only the first sample can take it.
        if (clock.positionChanged && synced && trigger == monoSync)
            realign();

        // One step of the sum of count advances: its rounding differs from count additions
        // by far less than a float phase resolves.
        const double advance = (double) ((synced ? 1.0f : freeRate) * increment);
        phase += (double) count * advance;
        if (! (phase >= 0.0 && phase <= 1.0))
            wrapPhase();
        output = 0.0f;
    }

    /** Stores the note value (0..29; any other index runs free) and recomputes the increment. */
    void setSync (int index) noexcept;
    /** Stores the tempo (anything not positive and finite counts as 120 bpm) and recomputes the
        increment. */
    void setTempo (float bpm) noexcept;
    /** Note start: a rate that is not positive and finite keeps the one before (44.1 kHz at
        first). Recomputes the increment. */
    void setSampleRate (float rate) noexcept;

    /** Note start: back to phase 0 (or a random phase), fresh random values, and a pending
        realignment for "Mono Sync". */
    void retrigger() noexcept;

    /** The host position in samples (not finite counts as 0). A new value marks the LFO for
        realignment; the mark stays until a "Mono Sync" sample has used it, however often the
        same value is sent again meanwhile. */
    void setSongPosition (float samples) noexcept;

    /** Legato hand-over: phase, song position and its mark, tempo and output. */
    void copyState (const CLfo& other) noexcept;

    /** A shape outside 0..8 counts as Triangle. "Rnd Step" and "Rnd Slide" run at twice the set
        rate, so the increment is recomputed. */
    void setShape (int newShape) noexcept;
    void setTrigger (int newTrigger) noexcept { trigger = newTrigger; }
    void setOn (bool shouldBeOn) noexcept { on = shouldBeOn; }
    void setBipolar (bool shouldBeBipolar) noexcept { bipolar = shouldBeBipolar; }
    void setRandomPhase (bool shouldStartRandom) noexcept { randomPhase = shouldStartRandom; }
    /** The shared "Mono" phase; wrapped into 0..1, not finite counts as 0. */
    void setPhase (float newPhase) noexcept;

    bool isOn() const noexcept { return on; }
    int getShape() const noexcept { return shape; }
    int getTrigger() const noexcept { return trigger; }
    /** The un-offset phase (what the display slot and the "Mono" sharing carry). */
    float getPhase() const noexcept { return (float) phase; }
    float getOutput() const noexcept { return output; }
    /** Phase advance per sample before the free-rate factor. */
    float getIncrement() const noexcept { return increment; }
    float getBpm() const noexcept { return clock.bpm; }
    bool isRealignmentPending() const noexcept { return clock.positionChanged; }

private:
    void updateIncrement() noexcept;
    /** "Mono Sync": the phase from the host position. */
    void realign() noexcept;
    /** The output while on, read at the offset phase. */
    float shapedOutput (float phaseOffset) const noexcept;
    /** The phase back into 0..1; a running LFO draws its next random value. */
    void wrapPhase() noexcept;
    float shapeValue (float p) const noexcept;
    void drawRandom() noexcept;

    bool on = true;
    int shape = triangle;
    int syncIndex = freeIndex;
    int trigger = poly;
    bool randomPhase = false;
    bool bipolar = false;
    float increment = 1.0f / kDefaultSampleRate;
    // Kept in double: a float phase adding 1/117600 per sample would run a synced period
    // 0.1 % short.
    double phase = 0.0;
    float output = 0.0f;
    modulatorTiming::ModulatorClock clock;
    float random = 0.0f;
    float previousRandom = 0.0f;
};

} // namespace zarvo
