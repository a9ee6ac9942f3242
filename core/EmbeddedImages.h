#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

/** The name under which an image of the skin is embedded: the image name followed by "_png". */
juce::String makeImageResourceName (const juce::String& imageName);

/** The PNG bytes embedded under `resourceName` and their count; null and 0 when the name is null,
    empty or unknown. The bytes live as long as the program and are never freed. */
const char* findEmbeddedResource (const char* resourceName, int& byteCount);

/** Decodes the embedded PNG of that resource name; the empty image when there is none. Any
    thread: it touches nothing but the bytes and the new image. */
juce::Image loadEmbeddedImage (const juce::String& resourceName);

/** The resource names of every embedded image, in the table's order. */
juce::StringArray getEmbeddedResourceNames();

} // namespace zarvo
