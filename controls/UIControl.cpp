/*
 * Keeps a control's integer value and a list of listener pointers, which sendChange tells in
 * reverse order of addition.
 */
#include "controls/UIControl.h"

#include <algorithm>

namespace zarvo
{

void UIControl::setValue (int32_t newValue, bool notify)
{
    value = newValue;
    if (notify)
        sendChange();
}

int32_t UIControl::getValue() const
{
    return value;
}

void UIControl::addListener (UICOntrolListener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void UIControl::removeListener (UICOntrolListener* listener)
{
    // Removes every copy; an absent listener leaves the list unchanged.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void UIControl::sendChange()
{
    // A copy: a listener may add or remove listeners while it is told.
    const auto toTell = listeners;
    // Reverse iteration tells the last added listener first.
    for (auto it = toTell.rbegin(); it != toTell.rend(); ++it)
        (*it)->uiControlChanged (this);
}

} // namespace zarvo
