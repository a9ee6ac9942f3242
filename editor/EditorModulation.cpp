// The window's part in editing modulation: the parameter context menu on a right release and
// atop every value list's popup, and the modulation sources' link handles.

#include "editor/Editor.h"

#include "controls/ParameterControl.h"

namespace zarvo
{

ModulationLink* Editor::addModulationLink (juce::Component* parent, int x, int y, int source)
{
    auto* link = addControl (parent, std::make_unique<ModulationLink> (x, y, loadFilmStrip ("mod_link", 2), source));
    modulationLinks.push_back (link);
    return link;
}

void Editor::updateModulationLinks()
{
    for (auto* link : modulationLinks)
        link->updateState();
}

void Editor::controlMouseUp (ParameterControl& control, const juce::MouseEvent& event)
{
    // Unlike the other events, a release leaves the status bar alone.
    if (event.mods.isRightButtonDown())
        ParameterControl::showContextMenu (&control);
}

void Editor::expandMenu (ParameterList* list, juce::PopupMenu& menu, bool before)
{
    if (! before || list == nullptr)
        return;
    juce::PopupMenu control;
    list->fillContextMenu (control);
    menu.addSubMenu ("Control", control);
    menu.addSeparator();
}

void Editor::handleMenuResult (ParameterList* list, int id)
{
    ParameterControl::contextMenuItemChosen (id, list);
}

} // namespace zarvo
