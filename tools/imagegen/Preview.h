#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::imagegen
{

/** Mock-ups of the window built from the generated images, placed as the editor places them,
    for judging the skin by eye. */
namespace Preview
{
    /** Takes the images from the PNG files in `folder` (as shipped) instead of drawing them. */
    void useImagesFrom (const juce::File& folder);

    juce::Image mainWindow();
    juce::Image lowerPages();
    juce::Image effectSlots();
    juce::Image harmonicEditor();
    juce::Image smallParts();
}

} // namespace zarvo::imagegen
