#include "engine/CArpEffect.h"

#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"

namespace zarvo
{

CArpEffect::CArpEffect (BaseProcessor& p) noexcept : processor (p), arpeggiator (p) {}

CArpEffect::~CArpEffect()
{
    auto& queue = processor.getWrapper().getMidiQueue();
    if (queue.getEffect() == this)
        queue.setEffect (nullptr);
}

void CArpEffect::process (MidiEventList& events, int numSamples) noexcept
{
    const bool shouldBeOn = processor.getParameterValue (Param::arpPower, false, true) > 0.5f;
    if (shouldBeOn != on)
    {
        on = shouldBeOn;
        events.clear();
        if (on)
        {
            arpeggiator.restartAll();
        }
        else
        {
            // The queue dispatches its own list again, starting with this Reset.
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

} // namespace zarvo
