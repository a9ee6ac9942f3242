#pragma once

#include "dsp/DefaultSampleRate.h"
#include "dsp/LookupTables.h"

#include <limits>

namespace zarvo
{

/** The delayed onset of a voice's vibrato or LFO: a level rising from 0 to 1 once per
    sub-block, shaped by the concave log curve.

    Audio thread only; nothing allocates. */
class CFadeIn
{
public:
    /** Sets the rise so that the level reaches 1 after 7 knob^2 + 0.0001 seconds, stepping
        once per sub-block of numSamples. An unusable rate counts as 44.1 kHz. */
    void setTime (float knob, int numSamples, float sampleRate) noexcept
    {
        // Knobs seldom move: the step (a division) is worked out again only when an input has.
        if (knob == lastKnob && numSamples == lastLength && sampleRate == lastRate)
            return;
        lastKnob = knob;
        lastLength = numSamples;
        lastRate = sampleRate;
        const float rate = isUsableSampleRate (sampleRate) ? sampleRate : kDefaultSampleRate;
        step = (float) numSamples / ((7.0f * knob * knob + 0.0001f) * rate);
    }

    /** Starts again from 0 (note start). */
    void restart() noexcept { level = 0.0f; }

    /** One sub-block step; returns the shaped output. */
    float process() noexcept
    {
        level += step;
        // A level that is not a number falls back to 0.
        level = level > 1.0f ? 1.0f : (level > 0.0f ? level : 0.0f);
        output = level * kLogCurve (level);
        return output;
    }

    float getLevel() const noexcept { return level; }
    void setLevel (float newLevel) noexcept { level = newLevel; }
    float getOutput() const noexcept { return output; }

private:
    float level = 0.0f;
    float step = 0.0f;
    float output = 0.0f;
    // The inputs of the step (a not-a-number never matches: the first call works it out).
    float lastKnob = std::numeric_limits<float>::quiet_NaN(), lastRate = 0.0f;
    int lastLength = 0;
};

} // namespace zarvo
