#include "core/Processor.h"

#include "core/DataFolder.h"
#include "core/NumberText.h"
#include "editor/Editor.h"
#include "engine/PitchTable.h"

#include <cmath>

namespace zarvo
{

Processor::Processor (JuceProcessorWrapper& w) : BaseProcessor (w)
{
    createParameters();
    finishConstruction();
    loadStartupState();
}

void Processor::loadStartupState()
{
    defaultPresetPath = getDataFolder().getChildFile ("Plug-In Presets").getChildFile ("Default Preset");

    settings->setFile (getDataFolder().getChildFile ("settings"));
    settings->addDefaultString ("defaultMidimap", {});
    settings->addDefaultInt ("guiSize", 1);
    settings->addDefaultInt ("guiScale", 100);
    settings->addDefaultFloat ("referenceTuningFreq", 440.0f);
    settings->addDefaultBool ("polyphonyStealing");
    settings->load();

    const float tuning = settings->getFloat ("referenceTuningFreq");
    if (tuning >= kMinReferenceTuning && tuning <= kMaxReferenceTuning)
        setReferenceTuning (tuning);

    if (const auto mapPath = settings->getString ("defaultMidimap"); juce::File::isAbsolutePath (mapPath))
        midiMap->loadFromFile (juce::File (mapPath));

    setPolyphonyStealing (settings->getBool ("polyphonyStealing"));

    loadInitialState();
}

void Processor::readExtraState (const juce::XmlElement& element)
{
    // A tuning outside the accepted range (or not a number) leaves the tuning as it is; the
    // settings file is not changed.
    const auto tuning = parseNumber (element.getStringAttribute ("referenceTuningFreq"));
    if (tuning >= kMinReferenceTuning && tuning <= kMaxReferenceTuning)
        setReferenceTuning ((float) tuning);

    if (element.hasAttribute ("polyphonyStealing"))
    {
        const auto text = element.getStringAttribute ("polyphonyStealing");
        const auto first = text.isEmpty() ? 0 : text[0];
        setPolyphonyStealing (first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y');
    }
    else
    {
        setPolyphonyStealing (settings->getBool ("polyphonyStealing"));
    }
}

void Processor::writeExtraState (juce::XmlElement& element)
{
    element.setAttribute ("referenceTuningFreq", formatStateNumber (getReferenceTuning()));
    element.setAttribute ("polyphonyStealing", getPolyphonyStealing() ? "1" : "0");
}

bool Processor::loadInitialState()
{
    BaseProcessor::loadInitialState();
    if (! loadPresetFile (defaultPresetPath))
        BaseProcessor::loadInitialState();
    return true;
}

void Processor::resetDefaultPreset()
{
    defaultPresetPath.deleteFile();
    loadInitialState();
}

bool Processor::saveDefaultPreset()
{
    return savePresetFile (defaultPresetPath);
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
