#include "editor/Editor.h"

#include "core/JuceProcessorWrapper.h"
#include "core/BaseProcessor.h"

namespace zarvo
{

Editor::Editor (BaseProcessor& p) : juce::AudioProcessorEditor (p.getWrapper()), processor (p)
{
    setSize (1000, 700);
}

Editor::~Editor() = default;

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff16181d));
}

} // namespace zarvo
