#pragma once

#include <algorithm>

namespace zarvo
{

/** Tells an effect with a tail when that tail is over: the signal entering its tail has held
    only zeros, and what the tail gives out has stayed below a level (by default `negligible`,
    120 dB under full scale), for longer than a sample can stay inside it. What its lines and
    filters still hold is then that far down: the effect clears them once and sits out silent
    sub-blocks, instead of running a tail that would take minutes to reach exact zero, or
    that rounding keeps circling just above it for ever.
    Audio thread only; nothing here allocates. */
class TailWatch
{
public:
    /** -120 dBFS: a tail whose output stays below this is over. */
    static constexpr float negligible = 1.0e-6f;

    explicit TailWatch (float quietLevel = negligible) noexcept : level (quietLevel) {}

    /** How many samples an input can take to show in the output (at least 1). */
    void setMemory (int samples) noexcept { memory = std::max (samples, 1); }
    int getMemory() const noexcept { return memory; }

    /** After every processed call: whether the signal entering the tail held only zeros, and
        the peak of what the tail gave out (not a number counts as loud). */
    void processed (bool inputSilent, float outputPeak, int numSamples) noexcept
    {
        if (inputSilent && outputPeak < level)
            quietFor = std::min (quietFor + numSamples, memory);
        else
            quietFor = 0, cleared = false;
    }

    /** The state was cleared or changed in a way the watch cannot follow: watch afresh. */
    void restart() noexcept
    {
        quietFor = 0;
        cleared = false;
    }

    bool isOver() const noexcept { return quietFor >= memory; }

    /** True the first time it is asked after the tail ended, for the effect to clear what it
        holds; then false until a sound has passed again. */
    bool takeClear() noexcept
    {
        const bool due = isOver() && ! cleared;
        cleared = cleared || due;
        return due;
    }

private:
    float level;
    int memory = 1;
    int quietFor = 0;
    bool cleared = false;
};

} // namespace zarvo
