#include "core/Processor.h"

#include "editor/Editor.h"

namespace zarvo
{

Processor::Processor (JuceProcessorWrapper& w) : BaseProcessor (w)
{
    createParameters();
    finishConstruction();
}

Processor::~Processor() = default;

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

juce::String Processor::getProgramName() const
{
    return "Default Preset";
}

void Processor::render (float* left, float* right, int numSamples)
{
    // The voices' sum replaces the buffer content: the host's input is discarded.
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);
}

} // namespace zarvo
