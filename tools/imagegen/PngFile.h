#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::imagegen
{

/** Writes an image as a PNG at the strongest zlib setting, without alpha when it is opaque.
    With `palette`, the image is reduced to at most 256 colours (exactly, when it has no more)
    and written as an indexed PNG: one byte per pixel lets the compressor find the repetition
    between neighbouring frames of a long strip. */
bool writePng (const juce::Image& image, const juce::File& file, bool palette = false);

} // namespace zarvo::imagegen
