#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace zarvo
{

/** Per-user settings that are not part of a sound, kept in the file "settings" of the data
    folder. Every value is text; only registered keys are read, written or saved, and every
    change saves the whole file. */
class SettingsStore
{
public:
    SettingsStore() = default;

    void setFile (const juce::File& path) { file = path; }
    const juce::File& getFile() const noexcept { return file; }

    /** Register a key with its default; a key already registered keeps its value. */
    void addDefaultString (const juce::String& key, const juce::String& text);
    void addDefaultInt (const juce::String& key, int value);
    void addDefaultFloat (const juce::String& key, float value);
    /** Booleans are always registered as "true". */
    void addDefaultBool (const juce::String& key);

    void load();
    /** Writes the whole file (a temporary file moved over the old one, so a failed write leaves
        the old file as it was); false when it could not be written. */
    bool save() const;

    juce::String getString (const juce::String& key) const;
    int getInt (const juce::String& key) const;
    float getFloat (const juce::String& key) const;
    bool getBool (const juce::String& key) const;

    /** Each changes a registered key and saves the file; false only when that save failed (the
        value in memory stays changed). A key that is not registered changes nothing. */
    bool setString (const juce::String& key, const juce::String& text);
    bool setInt (const juce::String& key, int value);
    bool setFloat (const juce::String& key, float value);
    bool setBool (const juce::String& key, bool value);

private:
    std::map<juce::String, juce::String> values; // ascending code-point order
    juce::File file;
};

} // namespace zarvo
