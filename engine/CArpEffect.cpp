#include "engine/CArpEffect.h"

#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"

#include <algorithm>
#include <array>

namespace zarvo
{

CArpEffect::CArpEffect (BaseProcessor& p) noexcept : processor (p), params (p), arpeggiator (p) {}

CArpEffect::~CArpEffect()
{
    auto& queue = processor.getWrapper().getMidiQueue();
    if (queue.getEffect() == this)
        queue.setEffect (nullptr);
}

void CArpEffect::process (MidiEventList& events, int numSamples) noexcept
{
    const bool shouldBeOn = params.isOn (Param::arpPower);
    if (shouldBeOn != on)
    {
        on = shouldBeOn;
        if (on)
        {
            // The notes played so far end; the keys down when the switch comes, and those
            // pressed in this block (which the arpeggiator takes below), play the pattern.
            arpeggiator.restartAll();
            holdKeysDownBefore (events);
        }
        else
        {
            // The queue dispatches its own list again, starting with this Reset.
            events.clear();
            arpeggiator.forgetHeldKeys();
            arpeggiator.clearShownStep();
            events.push_back ({ MidiEventType::Reset, 0, 0, 0.0f });
        }
    }

    if (on)
    {
        arpeggiator.process (events, numSamples);
        events.clear();
    }
}

void CArpEffect::holdKeysDownBefore (const MidiEventList& events) noexcept
{
    // The queue's held keys include this block's own presses and releases: undo them, last
    // first, to find the keys that were down when the block began.
    const auto& queue = processor.getWrapper().getMidiQueue();
    std::array<int, MidiEventQueue::maxHeldKeys> keys {};
    int count = std::min (queue.getNumHeldKeys(), MidiEventQueue::maxHeldKeys);
    for (int i = 0; i < count; ++i)
        keys[(size_t) i] = queue.getHeldKey (i);

    for (int e = events.size() - 1; e >= 0; --e)
    {
        const auto& event = events[e];
        if (event.type == MidiEventType::NoteOn)
        {
            for (int i = count - 1; i >= 0; --i)
                if (keys[(size_t) i] == event.data)
                {
                    std::copy (keys.begin() + i + 1, keys.begin() + count, keys.begin() + i);
                    --count;
                    break;
                }
        }
        else if (event.type == MidiEventType::NoteOff && count < MidiEventQueue::maxHeldKeys)
        {
            keys[(size_t) count++] = event.data;
        }
    }

    for (int i = 0; i < count; ++i)
        arpeggiator.holdKey (keys[(size_t) i]);
}

} // namespace zarvo
