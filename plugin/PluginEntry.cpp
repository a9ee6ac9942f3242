// The entry every plug-in format calls once per instance: the host wrapper with the
// synthesizer engine bound to it.

#include "core/JuceProcessorWrapper.h"
#include "plugin/Processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* wrapper = new zarvo::JuceProcessorWrapper();
    wrapper->setEngine (std::make_unique<zarvo::Processor> (*wrapper));
    return wrapper;
}
