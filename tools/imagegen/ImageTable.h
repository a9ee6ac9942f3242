#pragma once

#include "StripPainters.h"

#include <vector>

namespace zarvo::imagegen
{

/** One image of the skin: its file name (without ".png"), pixel size, frame count and painter. */
struct ImageEntry
{
    juce::String name;
    int width = 0, height = 0, frames = 1;
    FramePainter painter;
};

/** Every image the plug-in embeds, in a fixed order. */
const std::vector<ImageEntry>& imageTable();

/** Draws an entry: every frame in its own rectangle, stacked vertically. */
juce::Image renderImage (const ImageEntry& entry);

} // namespace zarvo::imagegen
