#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

/** The window's fonts and colours. */
struct EditorSkin
{
    /** "Arial" when installed, else "Liberation Sans" (the same metrics), else the default
        sans: JUCE on Linux matches family names exactly and ignores fontconfig's aliases. */
    static juce::String chooseTypeface();

    EditorSkin();

    /** Sets the look-and-feel colours of menus and popups (on the default look and feel). */
    static void applyLookAndFeelColours();

    juce::String typeface;
    juce::Font listFont;        // value lists, 22
    juce::Font presetFont;      // the main preset view, 24
    juce::Font versionFont;     // 16
    juce::Font labelFont;       // status bar, captions, group preset views, 22

    static inline const juce::Colour listText = juce::Colours::black;
    static inline const juce::Colour whiteText = juce::Colours::white;
    static inline const juce::Colour captionText = juce::Colours::white.withAlpha ((juce::uint8) 150);
    static inline const juce::Colour groupPresetText { 80, 174, 255 };
    static inline const juce::Colour versionText { 40, 40, 40 };
};

} // namespace zarvo
