#pragma once

namespace zarvo
{

/** The sine LFO that the chorus, flanger and phaser share. Its rate is a tempo-synced note
    value or a period in milliseconds; while synced it follows the host's song position, so
    the sweep lands on the same spot of the song every time playback passes it.

    The owning effect forwards its position and transport calls; once per call it asks
    beginCall for the rate (which also realigns the phase when the position moved), then
    advances the phase once per sample. Audio thread only; nothing here allocates. Whatever
    tempo, position or rate it is given, the phase stays finite and within 0..1. */
class CEffectLfo
{
public:
    /** Phases and their offsets are cycles; values come from the shared sine table. */
    static float valueAt (float phase) noexcept;

    /** The right channel's phase offset for a width of 0..1: half a cycle at full width,
        shaped so that most of the travel sits at the top. */
    static float stereoOffset (float width) noexcept;

    /** x - floor (x) for the small sums of phases and offsets (0 <= x < 3). */
    static float wrap (float x) noexcept
    {
        while (x >= 1.0f)
            x -= 1.0f;
        return x;
    }

    /** Called with every song position the host reports (samples): a position other than the
        last one (or one that is not a number) asks for a realignment, which waits for the next
        synced call however often the same position is sent again. */
    void setPosition (float samplePosition) noexcept;

    /** Back to the start of a cycle: at transport start and on reset. */
    void restart() noexcept { phase = 0.0f; }

    /** Sets the step per sample from the rate: synced, the note value of speedIndex at the
        tempo (a whole second for an index above the last note value); free, speedMs. A
        tempo that is not a positive number counts as 120 BPM; a rate that gives no usable
        step holds the phase still. While synced and asked to, the phase then realigns to
        the song position; a position that makes no finite phase leaves it where it is. */
    void beginCall (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate) noexcept;

    /** One sample on: the phase after the step. */
    float advance() noexcept
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= (float) (int) phase;
        return phase;
    }

    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }

private:
    float phase = 0.0f;
    float increment = 0.0f;
    float songPosition = 0.0f;
    bool resync = false;
};

} // namespace zarvo
