// The Glitch and Arp pages of the lower page area.

#include "editor/Editor.h"

namespace zarvo
{

void Editor::buildGlitchPage (juce::Component* page)
{
    juce::ignoreUnused (page);
}

void Editor::buildArpPage (juce::Component* page)
{
    juce::ignoreUnused (page);
}

} // namespace zarvo
