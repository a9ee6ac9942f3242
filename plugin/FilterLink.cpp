/*
 * Keeps filter 2's cutoff, resonance, envelope and output at a fixed normalised distance from
 * filter 1's while the link switch is on. follow does nothing while a load is under way. It
 * retakes the distances after a switch change, a completed load, or any outside change to filter
 * 2, and otherwise moves filter 2 after filter 1.
 */
#include "plugin/FilterLink.h"

#include "core/ParameterIds.h"

#include <cmath>
#include <cstring>

namespace zarvo
{

FilterLink::FilterLink (ParameterManager& parameters)
    : linkSwitch (*parameters.getParameter (Param::fltLink)),
      pairs { { { parameters.getParameter (Param::flt1Cutoff), parameters.getParameter (Param::flt2Cutoff) },
                { parameters.getParameter (Param::flt1Resonance), parameters.getParameter (Param::flt2Resonance) },
                { parameters.getParameter (Param::flt1Envelope), parameters.getParameter (Param::flt2Envelope) },
                { parameters.getParameter (Param::flt1Output), parameters.getParameter (Param::flt2Output) } } }
{
}

float FilterLink::normalisedValue (const BaseParameter& p) noexcept
{
    // The current value, unsmoothed and unmodulated, held inside 0..1: the tick's glide step
    // comes after the link and must see filter 2's new value.
    return normalisedValue (p, p.getCurrentValue());
}

float FilterLink::normalisedValue (const BaseParameter& p, float value) noexcept
{
    const float x = p.normalise (value);
    // Clamps to 0..1, so 1.3 gives 1 and -0.2 gives 0; a NaN fails the first test and becomes 0.
    return x >= 0.0f ? (x > 1.0f ? 1.0f : x) : 0.0f;
}

bool FilterLink::switchIsOn() noexcept
{
    const float value = linkSwitch.getCurrentValue();
    // Compared bit by bit so that a NaN, which never equals itself, is not treated as a change on
    // every call; the switch's threshold is recomputed only when the bits differ.
    if (std::memcmp (&value, &switchValueSeen, sizeof (float)) != 0)
    {
        switchValueSeen = value;
        switchOnSeen = normalisedValue (linkSwitch, value) > 0.5f;
    }
    return switchOnSeen;
}

void FilterLink::endLoad (bool loaded) noexcept
{
    if (loaded)
        loadsEnded.fetch_add (1, std::memory_order_acq_rel);
    loadsUnderWay.fetch_sub (1, std::memory_order_acq_rel);
}

void FilterLink::follow() noexcept
{
    if (loadsUnderWay.load (std::memory_order_acquire) > 0)
        return;

    const bool switchOn = switchIsOn();
    const uint32_t loads = loadsEnded.load (std::memory_order_acquire);
    // A completed load or a switch flip starts again from the values present now, instead of
    // dragging filter 2 toward the old distances.
    if (loads != loadsSeen || switchOn != on.load (std::memory_order_relaxed))
    {
        loadsSeen = loads;
        on.store (switchOn, std::memory_order_relaxed);
        if (switchOn)
            takeDistances();
        return;
    }

    if (! switchOn)
        return;
    // Filter 2 was changed by something other than this class, so its new place becomes the
    // distance to keep.
    if (followerMoved())
        takeDistances();
    else
        moveFollowers();
}

void FilterLink::takeDistances() noexcept
{
    for (auto& pair : pairs)
    {
        pair.leaderSeen = pair.leader->getCurrentValue();
        pair.followerSeen = pair.follower->getCurrentValue();
        pair.offset = normalisedValue (*pair.follower) - normalisedValue (*pair.leader);
    }
}

bool FilterLink::followerMoved() const noexcept
{
    for (const auto& pair : pairs)
    {
        const float value = pair.follower->getCurrentValue();
        if (std::memcmp (&value, &pair.followerSeen, sizeof (float)) != 0)
            return true;
    }
    return false;
}

void FilterLink::moveFollowers() noexcept
{
    for (auto& pair : pairs)
    {
        // Only a leader that moved since its distance was taken moves its follower:
        // recomputing an unmoved pair in float could shift filter 2 by a rounding step.
        const float leaderValue = pair.leader->getCurrentValue();
        if (leaderValue == pair.leaderSeen)
            continue;
        pair.leaderSeen = leaderValue;

        float target = normalisedValue (*pair.leader) + pair.offset;
        target = target < 0.0f ? 0.0f : (target > 1.0f ? 1.0f : target);
        pair.follower->replaceValueFromAudioThread (pair.followerSeen, pair.follower->denormalise (target));
        pair.followerSeen = pair.follower->getCurrentValue();
        // Retaken from the values actually set, so clamping shrinks the distance: a leader at 0.9
        // with offset 0.2 puts filter 2 at 1.0, and the offset becomes 0.1.
        pair.offset = normalisedValue (*pair.follower) - normalisedValue (*pair.leader);
    }
}

} // namespace zarvo
