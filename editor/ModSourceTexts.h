#pragma once

#include "core/ModSourceNames.h"

#include <juce_core/juce_core.h>

namespace zarvo
{

/** The modulation sources' names as the items of a source list, built on first use. */
inline const juce::StringArray& modSourceTexts()
{
    static const juce::StringArray texts = []
    {
        juce::StringArray names;
        for (const char* name : kModSourceNames)
            names.add (name);
        return names;
    }();
    return texts;
}

} // namespace zarvo
