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
    void restart() noexcept
    {
        phase = 0.0f;
        pendingSamples = 0;
    }

    /** Sets the step per sample from the rate: synced, the note value of speedIndex at the
        tempo (a whole second for an index above the last note value); free, speedMs. A
        tempo that is not a positive number counts as 120 BPM; a rate that gives no usable
        step holds the phase still. While synced and asked to, the phase then realigns to
        the song position; a position that makes no finite phase leaves it where it is. */
    void beginCall (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate) noexcept;

    /** For a call its effect leaves out: beginCall, then numSamples samples on, to the same
        phase as that many calls of advance. The phase moves on only when it is next needed,
        so a run of such calls at one rate costs no more than one. */
    void skipCall (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate, int numSamples) noexcept;

    /** One sample on: the phase after the step. Only after beginCall in the same call. */
    float advance() noexcept
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= (float) (int) phase;
        return phase;
    }

    float getPhase() const noexcept
    {
        catchUp();
        return phase;
    }
    float getIncrement() const noexcept { return increment; }

private:
    /** The rate's step per sample for the call's settings, and the realignment. */
    void takeRate (bool sync, int speedIndex, float speedMs, float tempo, float sampleRate) noexcept;
    /** Moves the phase on by the samples skipped since it last moved. */
    void catchUp() const noexcept;

    // The phase, and the samples it still has to move on by at the current increment.
    mutable float phase = 0.0f;
    mutable int pendingSamples = 0;
    float increment = 0.0f;
    float songPosition = 0.0f;
    bool resync = false;

    // The settings the increment was last worked out from: the same ones give the same step.
    struct Rate
    {
        bool sync = false;
        int speedIndex = -1;
        float speedMs = -1.0f, tempo = -1.0f, sampleRate = -1.0f;
    };
    Rate rateTaken;
};

} // namespace zarvo
