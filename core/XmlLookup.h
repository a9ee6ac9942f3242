#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

/** The first child element whose tag name is `tag` compared ignoring case, as every reader
    of stored XML compares tag names; nullptr when there is none. */
inline const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const char* tag)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

} // namespace zarvo
