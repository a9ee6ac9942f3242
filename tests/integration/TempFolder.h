#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

/** A fresh folder under the system's temporary folder, removed with everything in it. */
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("zarvo-integration", "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator[] (const char* name) const { return folder.getChildFile (name); }

    const juce::File folder;
};

} // namespace zarvo
