// The FX page of the lower page area.

#include "editor/Editor.h"

namespace zarvo
{

void Editor::buildFxPage (juce::Component* page)
{
    juce::ignoreUnused (page);
}

} // namespace zarvo
