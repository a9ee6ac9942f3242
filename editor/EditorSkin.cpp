/*
 * Chooses the window's typeface once, builds the four fonts from it, and sets menu and popup
 * colours on the default look and feel.
 */
#include "editor/EditorSkin.h"

namespace zarvo
{

juce::String EditorSkin::chooseTypeface()
{
    // The lambda runs once per process; every later call returns the cached name.
    static const juce::String chosen = []
    {
        const auto installed = juce::Font::findAllTypefaceNames();
        for (const char* name : { "Arial", "Liberation Sans" })
            if (installed.contains (name))
                return juce::String (name);
        return juce::Font::getDefaultSansSerifFontName();
    }();
    return chosen;
}

EditorSkin::EditorSkin()
    : typeface (chooseTypeface()),
      listFont (typeface, 22.0f, juce::Font::plain),
      presetFont (typeface, 24.0f, juce::Font::plain),
      versionFont (typeface, 16.0f, juce::Font::plain),
      labelFont (typeface, 22.0f, juce::Font::plain)
{
}

void EditorSkin::applyLookAndFeelColours()
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    const juce::Colour panelGrey (82, 80, 80);
    // Each listed colour id gets the same grey.
    for (int id : { 0x1000700, 0x1000200, 0x1001800, 0x1000100, 0x1006501, 0x1000500, 0x1005700,
                    0x1000b00, 0x1000d00, 0x1002800, 0x1004011, 0x1001300, 0x1001310 })
        lookAndFeel.setColour (id, panelGrey);
    lookAndFeel.setColour (0x1000900, juce::Colour (30, 30, 30)); // highlighted menu item
}

} // namespace zarvo
