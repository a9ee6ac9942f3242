#pragma once

#include "core/IMidiEffect.h"
#include "core/ParameterReader.h"
#include "engine/Arpeggiator.h"

namespace zarvo
{

class BaseProcessor;

/** The arpeggiator as the MIDI effect of the host wrapper's event queue.

    While "Arp Power" is off the queue's events pass untouched. Switched on, it takes every
    event of each host block and the queue dispatches the arpeggiator's notes instead.
    Switching on ends every sounding note (an all-notes-off) and arpeggiates the keys held at
    that moment and after; switching off sends a Reset (which ends every sounding note) and
    forgets the keys.

    Audio thread only, except getShownStep(). */
class CArpEffect : public IMidiEffect
{
public:
    explicit CArpEffect (BaseProcessor& processor) noexcept;
    /** Takes itself out of the wrapper's queue if it is still installed there. */
    ~CArpEffect() override;

    void reset() noexcept override { arpeggiator.forgetHeldKeys(); }
    void process (MidiEventList& events, int numSamples) noexcept override;
    MidiEventList* getOutputEvents() noexcept override { return on ? &arpeggiator.getOutput() : nullptr; }

    bool isOn() const noexcept { return on; }

    /** Any thread: the step playing now while the arpeggiator is on, else 0. */
    int getShownStep() const noexcept { return arpeggiator.getShownStep(); }

    const Arpeggiator& getArpeggiator() const noexcept { return arpeggiator; }

private:
    /** Holds the keys that were down before this block's events (the queue's held keys with
        the block's own note events undone). */
    void holdKeysDownBefore (const MidiEventList& events) noexcept;

    BaseProcessor& processor;
    ParameterReader params;
    Arpeggiator arpeggiator;
    bool on = false;
};

} // namespace zarvo
