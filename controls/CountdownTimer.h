#pragma once

#include "controls/UiEnvironment.h"

#include <cstdint>

namespace zarvo
{

/** A countdown that starts again each time it runs out: a pulse for animations driven by a
    timer. Times are readings of the UI environment's millisecond counter, compared across
    its wrap. */
struct CountdownTimer
{
    float duration = 0.0f;
    uint32_t lastTick = 0;
    float remaining = 0.0f;

    void init (float durationMs, uint32_t now) noexcept
    {
        duration = remaining = durationMs;
        lastTick = now;
    }

    /** Counts the time since the last tick down; true when the countdown ran out and started
        again. */
    bool tick (uint32_t now) noexcept
    {
        remaining -= (float) millisecondsBetween (lastTick, now);
        lastTick = now;
        if (remaining < 0.0f)
        {
            remaining = duration;
            return true;
        }
        return false;
    }

    /** 1 at the start falling to 0 when the countdown runs out (0 without a duration). */
    float fraction() const noexcept { return duration > 0.0f ? remaining / duration : 0.0f; }
};

} // namespace zarvo
