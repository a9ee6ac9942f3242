/*
 * Sets every tick of a menu tree, depth first: on only where an entry is the id or leads to it;
 * with no early exit, older ticks clear.
 */
#include "controls/MenuTicks.h"

namespace zarvo
{

bool tickId (juce::PopupMenu& menu, int id)
{
    bool found = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        bool holds = false;
        if (item.subMenu != nullptr)
            holds = tickId (*item.subMenu, id);
        else
            holds = item.itemID == id && id != 0;
        item.isTicked = holds;
        found = found || holds;
    }
    return found;
}

} // namespace zarvo
