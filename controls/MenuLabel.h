#pragma once

#include "controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

/** A label that opens its own menu when clicked and shows the text of the chosen entry (the
    submenu's entry when the choice lies inside a submenu). Owners fill getMenu() and read
    getSelectedId(); the UIControl value is unused. */
class MenuLabel : public juce::Label,
                  public UIControl
{
public:
    MenuLabel();

    using UIControl::addListener;
    using juce::Label::addListener;
    using UIControl::removeListener;
    using juce::Label::removeListener;

    juce::PopupMenu& getMenu() noexcept { return menu; }

    void mouseDown (const juce::MouseEvent& event) override;
    /** Nothing for id <= 0 (dismissed); else selects the id and tells the listeners. */
    void menuItemChosen (int id);

    /** Ticks the item of that id and the submenu entries that lead to it, unticks everything
        else, and shows the selected text when anything was ticked. Returns whether it was found. */
    bool selectId (int id);
    /** The first ticked item that is not a submenu entry, depth first; -1 when none. */
    int getSelectedId() const;
    /** The text of the first top-level entry that is ticked or leads to a ticked item. */
    juce::String getSelectedText() const;

private:
    juce::PopupMenu menu;
};

} // namespace zarvo
