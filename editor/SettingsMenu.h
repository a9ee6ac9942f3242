#pragma once

#include "controls/UIButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

class Editor;

/** The settings button in the window's header and its menu: the user manual and web site,
    the default preset, parameter locks, MIDI maps, the reference tuning, voice stealing,
    oscillator oversampling, and the window's size and scale. The size items also open on their
    own from the window's size area (showGuiSizeMenu).

    Every setting an item changes is written to the settings file at once. Menus, choosers and
    the tuning dialog answer asynchronously; their callbacks do nothing once the button is
    gone. Message thread only. */
class SettingsMenu : public MenuButton
{
public:
    /** The menu's item ids. */
    struct Item
    {
        enum Id : int
        {
        openManual = 1,
        openWebSite = 2,
        loadMidiMap = 3,
        saveMidiMap = 4,
        resetMidiMap = 5,
        setReferenceTuning = 6,
        optimizePolyphony = 7,
        saveDefaultPreset = 8,
        resetDefaultPreset = 9,
        unlockAllParameters = 10,
        firstSize = 11,  // "Small" .. "Giant": 11 to 16
        oscOversampling = 24,
        firstScale = 28, // 75 % .. 125 %: 28 to 38
        guiSizeHeader = -1
        };
    };

    static constexpr int numSizes = 6;
    static constexpr int numScales = 11;
    static constexpr int tuningDialogOk = 1;
    static constexpr const char* webSiteAddress = "https://www.kelvane.com/zarvo";
    static constexpr const char* manualFileName = "Zarvo User Manual.pdf";
    static constexpr const char* tuningCharacters = "0123456789,.+-";

    SettingsMenu (Editor& editor, int x, int y, const FilmStrip* strip);
    ~SettingsMenu() override;

    void buildMenu (juce::PopupMenu& menu) override;
    void menuItemChosen (int id) override;

    /** The six sizes, a separator and the "Scale" submenu, ticked from the settings. */
    void addGuiSizeItems (juce::PopupMenu& menu) const;
    /** Stores a size or scale choice (any other id, 0 too, rewrites both unchanged) and lets
        the window apply them. */
    void applyGuiSizeItem (int id);
    /** The size items on their own under a disabled "GUI Size" header, at the mouse; the
        chosen id, or 0 when dismissed, goes to applyGuiSizeItem. */
    void showGuiSizeMenu();

    /** The tuning dialog's answer: OK with a number from 420 to 460 (a "," read as ".") sets
        the reference tuning; OK stores the tuning in force either way; Cancel does nothing. */
    void tuningDialogClosed (int result, const juce::String& entered);

    /** "Set Reference Tuning Frequency [440.0000]...", whatever the locale. */
    static juce::String tuningItemText (float hertz);
    /** A number with a fixed count of decimals and a full stop, whatever the locale. */
    static juce::String formatFixed (double value, int decimals);

private:
    void openTuningDialog();
    void chooseMidiMapToLoad();
    void chooseMidiMapToSave();
    void toggleOscOversampling();
    void saveAsDefaultPreset();
    void resetToDefaultPreset();
    /** One alert naming the settings file when a change of this menu could not be written. */
    void reportIfNotSaved (bool saved);

    Editor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsMenu)
};

} // namespace zarvo
