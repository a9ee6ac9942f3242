// The three modulation matrix pages of the lower page area.

#include "editor/Editor.h"

namespace zarvo
{

void Editor::buildMatrixPages (const std::array<juce::Component*, 3>& pages)
{
    juce::ignoreUnused (pages);
}

} // namespace zarvo
