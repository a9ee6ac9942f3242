#pragma once

#include "core/ParameterManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace zarvo
{

/** Keeps filter 2's cutoff, resonance, envelope and output at their distance from filter 1's
    while "FLT Link" is on.

    It runs on the audio thread at the start of every tick, before the glides take their
    step: whoever moves filter 1 (the host, the window, MIDI learn, an undo), filter 2 follows
    in the tick that first sees the move, so what the plug-in plays never depends on when the
    message thread runs. A move of filter 2 itself, or the switch turned on, takes the
    distances anew; a move of filter 1 sets filter 2 to filter 1 plus its distance, held
    inside 0..1, and the distance is then taken from the value set (it shrinks at the limit).

    A state or preset load on another thread is bracketed by beginLoad and endLoad: meanwhile
    the link stands still, and after a load that succeeded it takes the loaded distances, so
    a load never drags filter 2 along. Filter 2 is written only while it still holds the value
    the link last saw, so a value a load or the window stores at the same moment wins. */
class FilterLink
{
public:
    explicit FilterLink (ParameterManager& parameters);

    /** Audio thread, once per tick. Never allocates, locks or waits. */
    void follow() noexcept;

    /** Any thread: a load starts, and ends (having set the parameters, or not). */
    void beginLoad() noexcept { loadsUnderWay.fetch_add (1, std::memory_order_acq_rel); }
    void endLoad (bool loaded) noexcept;

    /** Whether filter 2 follows filter 1, as of the last tick (any thread). */
    bool isOn() const noexcept { return on.load (std::memory_order_relaxed); }

private:
    struct Pair
    {
        BaseParameter* leader;
        BaseParameter* follower;
        float offset = 0.0f;      // normalised distance of the follower from the leader
        float leaderSeen = 0.0f;  // the leader's value when the distance was taken
        float followerSeen = 0.0f; // the follower's value as the link last saw or set it
    };

    static float normalisedValue (const BaseParameter& p) noexcept;
    static float normalisedValue (const BaseParameter& p, float value) noexcept;
    bool switchIsOn() noexcept;
    void takeDistances() noexcept;
    bool followerMoved() const noexcept;
    void moveFollowers() noexcept;

    BaseParameter& linkSwitch;
    std::array<Pair, 4> pairs; // cutoff, resonance, envelope, output
    std::atomic<bool> on { false };
    std::atomic<int> loadsUnderWay { 0 };
    std::atomic<uint32_t> loadsEnded { 0 };
    uint32_t loadsSeen = 0;
    // The switch's value at the last tick and whether it was on: it seldom moves.
    float switchValueSeen = std::numeric_limits<float>::quiet_NaN();
    bool switchOnSeen = false;
};

} // namespace zarvo
