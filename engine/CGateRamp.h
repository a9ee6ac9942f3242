#pragma once

#include "dsp/DefaultSampleRate.h"

namespace zarvo
{

/** The click-free gate of a voice: opens it at note start (at once, or over 5 ms with a
    smooth attack) and fades it out over 10 ms when the voice is killed. The voice multiplies
    its output by the level.

    Audio thread only; nothing allocates. */
class CGateRamp
{
public:
    enum State { attack = 0, release = 1, open = 2, closed = 3 };

    /** Opens from 0: in one sample, or over 5 ms with a smooth attack. Also sets the 10 ms
        fade a later kill uses. An unusable rate counts as 44.1 kHz. */
    void start (float sampleRate, bool smoothAttack) noexcept
    {
        const float rate = isUsableSampleRate (sampleRate) ? sampleRate : kDefaultSampleRate;
        attackStep = smoothAttack ? 1.0f / (0.005f * rate) : 1.0f;
        releaseStep = 1.0f / (0.01f * rate);
        level = 0.0f;
        state = attack;
    }

    /** Fades out from the current level. */
    void kill() noexcept { state = release; }

    float process() noexcept
    {
        switch (state)
        {
            case attack:
                level += attackStep;
                if (level > 1.0f)
                {
                    // Held at 1, so a kill on the next sample fades from full level, not
                    // from above it.
                    level = 1.0f;
                    state = open;
                    return 1.0f;
                }
                return level;

            case open:
                level = 1.0f;
                return 1.0f;

            case release:
                level -= releaseStep;
                if (level > 0.0f)
                    return level;
                state = closed;
                level = 0.0f;
                return 0.0f;

            case closed:
            default:
                level = 0.0f;
                return 0.0f;
        }
    }

    /** count values of process() into out. */
    void fill (float* out, int count) noexcept
    {
        if (state == open)
        {
            level = 1.0f;
            for (int i = 0; i < count; ++i)
                out[i] = 1.0f;
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = process();
    }

    State getState() const noexcept { return state; }
    bool isClosed() const noexcept { return state == closed; }

    /** The next process and every one after it return 0: closed, or killed with the fade
        about to end (a voice killed before its first sample is silent from the start). */
    bool staysSilent() const noexcept
    {
        return state == closed || (state == release && ! (level - releaseStep > 0.0f));
    }

private:
    State state = attack;
    float attackStep = 1.0f;
    float releaseStep = 1.0f / 441.0f;
    float level = 0.0f;
};

} // namespace zarvo
