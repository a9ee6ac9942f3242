/*
 * Keeps registered settings as text in a sorted map and mirrors them to a plain XML file. Keys are
 * registered with their defaults first; load then overwrites only those keys from a matching file,
 * and each set call on a registered key rewrites the whole file through save. The typed getters
 * convert the stored text on every call, and getFloat turns a non-finite result into 0.
 */
#include "core/SettingsStore.h"

#include "core/ChunkFile.h"
#include "core/DataFolder.h"
#include "core/NumberText.h"
#include "core/XmlLookup.h"

#include <cmath>

namespace zarvo
{

void SettingsStore::addDefaultString (const juce::String& key, const juce::String& text)
{
    // emplace leaves an existing entry untouched, so registering a key twice keeps its first
    // default, or a value that was already loaded.
    values.emplace (key, text);
}

void SettingsStore::addDefaultInt (const juce::String& key, int value)
{
    addDefaultString (key, juce::String (value));
}

void SettingsStore::addDefaultFloat (const juce::String& key, float value)
{
    addDefaultString (key, formatSettingNumber (value));
}

void SettingsStore::addDefaultBool (const juce::String& key)
{
    addDefaultString (key, "true");
}

void SettingsStore::load()
{
    const auto root = ChunkFile::loadPlain (file);
    // A missing file, another root tag or an identity that does not match leaves every value as it
    // was.
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("pluginInfo") || ! StateIdentity::matches (*root))
        return;

    const auto* properties = findChildIgnoringCase (*root, "properties");
    if (properties == nullptr)
        return;

    // Only registered keys are looked up, so properties with unknown names are ignored. Names
    // compare case-sensitively, and when a name repeats, the first property wins through the
    // break.
    for (auto& [key, value] : values)
        for (auto* property : properties->getChildIterator())
            if (property->getStringAttribute ("name") == key)
            {
                // A property without a "value" attribute sets the key to an empty string.
                value = property->getStringAttribute ("value");
                break;
            }
}

bool SettingsStore::save() const
{
    juce::XmlElement root ("pluginInfo");
    StateIdentity::write (root);
    auto* properties = root.createNewChildElement ("properties");

    // Visited in ascending order and inserted at the front: the file lists them descending.
    for (const auto& [key, value] : values)
    {
        auto* property = new juce::XmlElement ("property");
        property->setAttribute ("name", key);
        property->setAttribute ("value", value);
        properties->insertChildElement (property, 0);
    }

    // No installer makes the data folder: the first save makes it.
    if (file != juce::File())
        file.getParentDirectory().createDirectory();
    return ChunkFile::savePlain (file, root);
}

juce::String SettingsStore::getString (const juce::String& key) const
{
    const auto found = values.find (key);
    // An unregistered key reads as an empty string, which the typed getters then convert.
    return found != values.end() ? found->second : juce::String();
}

int SettingsStore::getInt (const juce::String& key) const
{
    return parseLeadingInt (getString (key));
}

float SettingsStore::getFloat (const juce::String& key) const
{
    const auto value = (float) parseNumber (getString (key));
    // A NaN or infinite parse is replaced by 0, so callers never receive a non-finite setting.
    return std::isfinite (value) ? value : 0.0f;
}

bool SettingsStore::getBool (const juce::String& key) const
{
    const auto text = getString (key);
    // The text "true" compares case-sensitively; otherwise a leading integer above zero counts, so
    // "2" is true and "0" is not.
    return text == "true" || parseLeadingInt (text) > 0;
}

bool SettingsStore::setString (const juce::String& key, const juce::String& text)
{
    const auto found = values.find (key);
    // Returning true here means nothing needed saving, so an unregistered key is not reported as a
    // failed save.
    if (found == values.end())
        return true;
    found->second = text;
    // Each call rewrites the whole file, so setting three keys saves three times.
    return save();
}

bool SettingsStore::setInt (const juce::String& key, int value)
{
    return setString (key, juce::String (value));
}

bool SettingsStore::setFloat (const juce::String& key, float value)
{
    return setString (key, formatSettingNumber (value));
}

bool SettingsStore::setBool (const juce::String& key, bool value)
{
    return setString (key, value ? "true" : "false");
}

} // namespace zarvo
