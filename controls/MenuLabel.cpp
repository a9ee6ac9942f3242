/*
 * A label opens its popup menu on click and shows the text of the ticked item, which is the
 * selection. Choosing an item ticks it through tickId, updates the text and notifies the control
 * listeners. Lookups search the menu and its submenus depth first for the first tick.
 */
#include "controls/MenuLabel.h"

#include "controls/MenuTicks.h"
#include "controls/UiEnvironment.h"

namespace zarvo
{

namespace
{
// Gives the first ticked item's ID, searching a submenu before the items after it; -1 when nothing
// is ticked.
int findTickedId (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            if (const int id = findTickedId (*item.subMenu); id != -1)
                return id;
        }
        else if (item.isTicked)
        {
            return item.itemID;
        }
    }
    return -1;
}
} // namespace

MenuLabel::MenuLabel()
{
    setBounds (1246, 95, 80, 30);
    setJustificationType (juce::Justification::centred);
}

void MenuLabel::mouseDown (const juce::MouseEvent&)
{
    juce::Component::SafePointer<MenuLabel> safeThis (this);
    // The menu is asynchronous, so the callback checks the SafePointer in case the label was
    // deleted while the menu was open.
    UiEnvironment::get().showPopupMenu (menu, juce::PopupMenu::Options().withTargetComponent (this), [safeThis] (int id)
    {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (id);
    });
}

void MenuLabel::menuItemChosen (int id)
{
    // IDs of zero or below, as a dismissed menu gives, change nothing.
    if (id <= 0)
        return;
    selectId (id);
    sendChange();
}

bool MenuLabel::selectId (int id)
{
    const bool found = tickId (menu, id);
    // When the ID is not in the menu, the text stays as it was.
    if (found)
        setText (getSelectedText(), juce::dontSendNotification);
    return found;
}

int MenuLabel::getSelectedId() const
{
    return findTickedId (menu);
}

juce::String MenuLabel::getSelectedText() const
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // When the tick is inside a submenu, the text returned is the submenu's own title, not the
        // ticked item's.
        const bool selected = item.subMenu != nullptr ? findTickedId (*item.subMenu) != -1 : item.isTicked;
        if (selected)
            return item.text;
    }
    return {};
}

} // namespace zarvo
