/*
 * Locates the per-user data folder, and writes and checks the identity attributes that mark a
 * state XML element as belonging to this plug-in.
 */
#include "core/DataFolder.h"

#include "core/NumberText.h"

namespace zarvo
{

juce::File getDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Kelvane")
        .getChildFile ("Zarvo");
}

namespace StateIdentity
{
    void write (juce::XmlElement& element)
    {
        element.setAttribute ("vendor", vendor);
        element.setAttribute ("id", product);
        element.setAttribute ("version", version);
    }

    bool matches (const juce::XmlElement& element)
    {
        // Only vendor and id are compared, so state written with another version still matches.
        return parseLeadingInt (element.getStringAttribute ("vendor")) == vendor
               && parseLeadingInt (element.getStringAttribute ("id")) == product;
    }
}

} // namespace zarvo
