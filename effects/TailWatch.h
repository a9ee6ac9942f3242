#pragma once

#include <algorithm>

namespace zarvo
{

/** Tells an effect with a tail when that tail is over: its input has held only zeros, and
    its wet signal has stayed below `negligible` (200 dB under full scale), for longer than a
    sample can stay inside it. What its lines and filters still hold is then that far down:
    the effect clears them once and sits out silent sub-blocks, instead of running a tail
    that would take minutes to reach exact zero.
    Audio thread only; nothing here allocates. */
class TailWatch
{
public:
    static constexpr float negligible = 1.0e-10f;

    /** How many samples an input can take to show in the wet signal (at least 1). */
    void setMemory (int samples) noexcept { memory = std::max (samples, 1); }

    /** After every processed call: whether its input held only zeros, and the wet signal's
        peak (not a number counts as loud). */
    void processed (bool inputSilent, float wetPeak, int numSamples) noexcept
    {
        if (inputSilent && wetPeak < negligible)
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
    int memory = 1;
    int quietFor = 0;
    bool cleared = false;
};

} // namespace zarvo
