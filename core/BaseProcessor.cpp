#include "core/BaseProcessor.h"

#include "core/JuceProcessorWrapper.h"

#include <cmath>

namespace zarvo
{

BaseProcessor::BaseProcessor (JuceProcessorWrapper& w) : wrapper (w)
{
}

void BaseProcessor::setSampleRate (float rate)
{
    sampleRate = rate;
    activityDecayTime = std::max (activityDecayTime, 1e-6f);
    activityDecay = 1.0f / std::pow (10.0f, 1.0f / (activityDecayTime * rate));
}

void BaseProcessor::reset()
{
    wrapper.getMidiQueue().reset();
}

void BaseProcessor::advanceTick()
{
    tick = tick >= 10000000 ? 0 : tick + 1;
}

void BaseProcessor::updateBlock (int numSamples)
{
    if (std::abs (midiActivity) < 1e-12f)
        midiActivity = 0.0f;
    else
        midiActivity *= std::pow (activityDecay, (float) numSamples);
}

void BaseProcessor::getState (juce::MemoryBlock& destination)
{
    destination.reset();
}

void BaseProcessor::setState (const void*, int)
{
    wrapper.updateHostDisplay();
}

void BaseProcessor::handleController (int controller, float value)
{
    if (controller < 0 || controller > 127)
        return;
    if (controller == 121)
    {
        pitchBendValue = 0.0f;
        std::fill (std::begin (controllerValues), std::end (controllerValues), 0.0f);
    }
    controllerValues[controller] = value;
}

} // namespace zarvo
