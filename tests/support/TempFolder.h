#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace zarvo::test
{

/** A fresh folder under the test's home folder, deleted with its content when it goes. */
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("zarvo-folder", {}, false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively (false); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    std::filesystem::path path() const { return folder.getFullPathName().toStdString(); }
    juce::File operator[] (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    /** Writes a small file (making its folders); returns it. */
    juce::File write (const juce::String& relativePath, const juce::String& content = "x") const
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content, false, false, "\n");
        return file;
    }

private:
    juce::File folder;
};

} // namespace zarvo::test
