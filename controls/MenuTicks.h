#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

/** Ticks the item with the id, and every submenu entry on the way to it; unticks the rest.
    Id 0 (separators and headers) ticks nothing. Returns whether the id was found. */
bool tickId (juce::PopupMenu& menu, int id);

} // namespace zarvo
