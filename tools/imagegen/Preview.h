#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::imagegen
{

/** Mock-ups of the window built from the generated images, placed as the editor places them,
    for judging the skin by eye. */
namespace Preview
{
    juce::Image mainWindow();
    juce::Image lowerPages();
    juce::Image effectSlots();
    juce::Image harmonicEditor();
}

} // namespace zarvo::imagegen
