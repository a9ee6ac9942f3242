#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace zarvo::test
{

/** A fresh, empty home folder for as long as it lives (the data folder lies inside it, not
    yet made), then the previous one again. Create it before the plug-in: the engine finds its
    data folder when it is made. */
class TempHome
{
public:
    TempHome()
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-home", "");
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
    juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (TempHome)
};

} // namespace zarvo::test
