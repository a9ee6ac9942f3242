#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace zarvo
{

/** The component ID of one of a row of like components: "Base/index". */
inline juce::String indexedComponentId (const juce::String& base, int index)
{
    return base + "/" + juce::String (index);
}

/** The first component under the root (depth first, the root itself left out) with that
    component ID, as the type asked for; null when there is none or it is of another type. */
template <typename T = juce::Component>
T* findComponentById (const juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            return dynamic_cast<T*> (child);
        if (auto* found = findComponentById<juce::Component> (*child, id))
            return dynamic_cast<T*> (found);
    }
    return nullptr;
}

template <typename T = juce::Component>
T* findComponentById (const juce::Component& root, const juce::String& base, int index)
{
    return findComponentById<T> (root, indexedComponentId (base, index));
}

/** Every component under the root with that component ID and of that type, depth first. */
template <typename T = juce::Component>
std::vector<T*> findComponentsById (const juce::Component& root, const juce::String& id)
{
    std::vector<T*> found;
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            if (auto* typed = dynamic_cast<T*> (child))
                found.push_back (typed);
        for (auto* below : findComponentsById<T> (*child, id))
            found.push_back (below);
    }
    return found;
}

/** A row of like components: "Base/0", "Base/1" and on, up to the first index not found. */
template <typename T = juce::Component>
std::vector<T*> findComponentRow (const juce::Component& root, const juce::String& base)
{
    std::vector<T*> row;
    while (auto* found = findComponentById<T> (root, base, (int) row.size()))
        row.push_back (found);
    return row;
}

} // namespace zarvo
