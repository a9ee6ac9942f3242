#pragma once

#include "dsp/SubBlockSize.h"

namespace zarvo
{

/** A control value that moves in equal steps towards a target and never overshoots it.
    The first target after construction is taken at once, without a glide. */
struct LinearRamp
{
    float value = 0.0f;
    float step = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    bool first = true;

    /** Aims at target, arriving after numSamples steps. */
    void setTarget (float target, int numSamples) noexcept
    {
        if (first)
        {
            value = target;
            first = false;
        }
        // Standing at the target already: the step stays 0 and next() keeps the value
        // (which lies within the bounds of the glide that brought it here). Most ramps are
        // aimed again at where they stand, every sub-block.
        else if (step == 0.0f && target == value)
            return;
        // A whole sub-block's reciprocal is exact, so the product is the quotient bit for bit
        // and the division (slow, and taken for every ramp of every voice in every
        // sub-block) is left out.
        const float distance = target - value;
        step = numSamples == kSubBlockSize ? distance * (1.0f / (float) kSubBlockSize) : distance / (float) numSamples;
        min = value < target ? value : target;
        max = value < target ? target : value;
    }

    float next() noexcept
    {
        value = heldWithin (value + step, min, max);
        return value;
    }

    /** x clamped to low .. high. The bounds are ordered (low <= high), so clamping to one then
        the other equals the clamp to whichever is passed; written as selects, the compiler
        takes min/max instructions instead of branches (a value that is not a number stays so). */
    static float heldWithin (float x, float low, float high) noexcept
    {
        x = x > high ? high : x;
        return x < low ? low : x;
    }

    /** Whether next() returns the same value from now on, once it has been called (the step is
        0, so the value stays where its first next() leaves it). */
    bool isSettled() const noexcept { return step == 0.0f; }

    /** Whether aiming at target over numSamples steps would leave the value where it is:
        its step is too small to move it (or 0). False before the first target. */
    bool standsStillFor (float target, int numSamples) const noexcept
    {
        return ! first && value + (target - value) / (float) (numSamples > 0 ? numSamples : 1) == value;
    }

    /** count values of next() into out (a settled ramp steps once and repeats that value).
        Always inlined: the oscillators' block render fills three ramps per run, and a call
        there costs more than the fill. */
    [[gnu::always_inline]] void fill (float* out, int count) noexcept
    {
        if (count <= 0)
            return;
        if (isSettled())
        {
            const float v = next();
            for (int i = 0; i < count; ++i)
                out[i] = v;
            return;
        }
        // The same steps as next(), on local copies: the compiler cannot know that out aliases
        // none of the ramp's members, and would load them again after every store.
        float v = value;
        const float s = step, low = min, high = max;
        if (! (low <= v && v <= high))
        {
            fillFromOutsideTheBounds (out, count);
            return;
        }
        // From within the bounds the plain sums move one way only (adding s never moves a
        // float back), and once past the bound they move towards they stay past it: each
        // sum clamped is the clamped step, bit for bit. So the sums wait on one add each
        // instead of an add and two clamps, and only the sums past the bound take a clamp.
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
        {
            v += s;
            out[i] = v;
        }
        value = low <= v && v <= high ? v : clampToBounds (out, count);
    }

    /** count steps of next() whose values nothing reads: the value they leave, as fill
        would (a settled ramp steps once). */
    void skip (int count) noexcept
    {
        if (count <= 0)
            return;
        if (isSettled())
            next();
        else
            skipMoving (count);
    }

private:
    [[gnu::noinline]] void skipMoving (int count) noexcept
    {
        float v = value;
        const float s = step, low = min, high = max;
        if (! (low <= v && v <= high))
        {
            for (int i = 0; i < count; ++i)
                next();
            return;
        }
        // As in fill: the last sum clamped is the last clamped step. Unrolled: the adds wait on
        // each other anyway, and the loop's own count would cost as much as they do.
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i)
            v += s;
        value = heldWithin (v, low, high);
    }

    /** The clamps of fill, over the sums it wrote; gives the last value. The sums move one
        way, so those past a bound (or not a number) are the last ones: the clamps walk back
        from the end to the first sum within the bounds, which a clamp would leave as it is. */
    [[gnu::noinline]] float clampToBounds (float* out, int count) const noexcept
    {
        const float low = min, high = max;
        for (int i = count - 1; i >= 0 && ! (low <= out[i] && out[i] <= high); --i)
            out[i] = heldWithin (out[i], low, high);
        return out[count - 1];
    }

    /** fill from a value outside the bounds (set directly): step by step, as next() does. */
    [[gnu::noinline]] void fillFromOutsideTheBounds (float* out, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            out[i] = next();
    }
};

} // namespace zarvo
