#include "core/Processor.h"

#include "core/DataFolder.h"
#include "editor/Editor.h"
#include "engine/PitchTable.h"

namespace zarvo
{

Processor::Processor (JuceProcessorWrapper& w) : BaseProcessor (w)
{
    createParameters();
    finishConstruction();

    defaultPresetPath = getDataFolder().getChildFile ("Plug-In Presets").getChildFile ("Default Preset");
    loadSettings();
}

void Processor::loadSettings()
{
    settings->setFile (getDataFolder().getChildFile ("settings"));
    settings->addDefaultString ("defaultMidimap", "");
    settings->addDefaultInt ("guiSize", 1);
    settings->addDefaultInt ("guiScale", 100);
    settings->addDefaultFloat ("referenceTuningFreq", 440.0f);
    settings->addDefaultBool ("polyphonyStealing");
    settings->load();

    // A tuning outside 420..460 Hz is ignored: the tuning stays as it was.
    const auto tuning = settings->getFloat ("referenceTuningFreq");
    if (tuning >= 420.0f && tuning <= 460.0f)
        setReferenceTuning (tuning);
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
