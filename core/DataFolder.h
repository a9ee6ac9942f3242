#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

/** The plug-in's per-user folder: Documents/Kelvane/Zarvo. It may not exist. */
juce::File getDataFolder();

/** The state XML's identity attributes, shared by every stored form. */
namespace StateIdentity
{
    constexpr int vendor = 0x4b4c564e;  // "KLVN"
    constexpr int product = 0x5a72566f; // "ZrVo"
    constexpr int version = 0x10001;

    void write (juce::XmlElement& element);

    /** True when the element's "vendor" and "id" are ours ("version" is not read). */
    bool matches (const juce::XmlElement& element);
}

} // namespace zarvo
