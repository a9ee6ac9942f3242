#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::imagegen
{

/** Writes an image as a PNG at the strongest zlib setting, without alpha when it is opaque. */
bool writePng (const juce::Image& image, const juce::File& file);

} // namespace zarvo::imagegen
