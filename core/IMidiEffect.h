#pragma once

#include "core/MidiEventList.h"

namespace zarvo
{

/** A MIDI effect that reworks each host block's events before they are dispatched
    (the arpeggiator).

    Contract: process() is called once per host block, after all host messages of the block
    were queued and before any is dispatched. While active, the effect takes what it needs
    from the list it is given, leaves it empty, and returns its own time-ordered output list
    from getOutputEvents(); while inactive it leaves the list alone and returns nullptr. */
class IMidiEffect
{
public:
    virtual ~IMidiEffect() = default;

    /** Drops the effect's held-note state. */
    virtual void reset() = 0;

    virtual void process (MidiEventList& events, int numSamples) = 0;

    /** The effect's own event list while it is active, nullptr while inactive. */
    virtual MidiEventList* getOutputEvents() = 0;
};

} // namespace zarvo
