#pragma once

// What zarvo-screenshot needs to show the window's menus open: menus drawn inside the window
// (a menu given a parent component is part of its snapshot), and short generated WAV files
// for the noise sample folder.

#include "controls/UiEnvironment.h"
#include "editor/Editor.h"

namespace screenshot
{

/** Shows every menu inside the window set with setWindow, at the mouse position given. */
class InWindowMenus : public zarvo::UiEnvironment
{
public:
    InWindowMenus() { install (this); }
    ~InWindowMenus() override { install (nullptr); }

    void setWindow (juce::Component* window) noexcept { parent = window; }
    void setMouse (juce::Point<float> position) noexcept { mouse = position; }

    juce::Point<float> getMousePosition() const override { return mouse; }
    void showPopupMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                        std::function<void (int)> callback) override;

private:
    juce::Component* parent = nullptr;
    juce::Point<float> mouse;
};

/** Opens a menu of the window as a click does: "noise" (the noise sample menu),
    "settings-size" (the settings menu with its "GUI Size" submenu open) or "harmonic-edit"
    (the edit menu of the harmonic editor panel on show, right-clicked on its bars). False for
    another name, without that panel or when its menu did not open, and without a display
    (menus place themselves on one: run under Xvfb). */
bool openMenu (zarvo::Editor& window, InWindowMenus& menus, const juce::String& name);

/** Writes a short stereo WAV (half a second of filtered noise, 44.1 kHz, 16 bit). */
bool writeDemoWav (const juce::File& file, int seed);

/** Imports a WAV file as the noise sample, as the noise menu's import does. */
bool importNoiseSample (zarvo::BaseProcessor& engine, const juce::File& file);

} // namespace screenshot
