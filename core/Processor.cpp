#include "core/Processor.h"

#include "core/BlockFileRef.h"
#include "core/DataFolder.h"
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
    // Block 0 remembers the main preset last chosen. Hosts may ask from any thread while
    // the browser rewrites the block; the reader never leaves the block's bounds.
    juce::String name;
    if (getNumDataBlocks() > 0)
    {
        BlockFileRef reference (getDataFolder());
        reference.readFromBlock (*getDataBlock (0));
        if (reference.getRelativePath().isNotEmpty())
            name = reference.getFile().getFileNameWithoutExtension();
    }
    return name.isEmpty() ? juce::String ("Default Preset") : name;
}

void Processor::render (float* left, float* right, int numSamples)
{
    // The voices' sum replaces the buffer content: the host's input is discarded.
    juce::FloatVectorOperations::clear (left, numSamples);
    juce::FloatVectorOperations::clear (right, numSamples);
}

} // namespace zarvo
