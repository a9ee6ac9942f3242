#pragma once

#include "controls/PresetScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace zarvo
{

/** The name of the current preset, centred; a click opens the browser's menu: the default
    item, save, save as, show the folder, refresh, then the presets of the scanner's tree.
    Loading and saving are the listener's business; a load that fails leaves the name shown
    as it was.

    Message thread only. Menus and choosers answer asynchronously and do nothing once the
    view is gone. */
class PresetView : public juce::Label,
                   public PresetScanner::Listener
{
public:
    class PresetListener
    {
    public:
        virtual ~PresetListener() = default;
        /** Each returns whether it succeeded; on failure the listener tells the user. */
        virtual bool loadPreset (const juce::File& file) = 0;
        virtual bool savePreset (const juce::File& file) = 0;
        virtual bool loadDefaultPreset() = 0;
    };

    /** Menu flags, all on at first: the items a view offers. */
    enum MenuFlag
    {
        presetListSeparator, // counts only for the separator before the presets
        defaultItem,
        saveCurrentItem,
        saveAsItem,
        showFolderItem,
        refreshItem,
        numMenuFlags
    };

    /** Menu item ids; the presets follow from firstPresetId on. */
    enum MenuId
    {
        defaultId = 1,
        saveCurrentId,
        saveAsId,
        showFolderId,
        refreshId,
        noPresetsId,
        firstPresetId
    };

    /** Bounds (x, 0, width, height); the view registers itself as the scanner's listener. */
    PresetView (int x, int width, int height, PresetScanner& scanner);
    ~PresetView() override;

    void setPresetListener (PresetListener* newListener) noexcept { listener = newListener; }
    void setDefaultText (const juce::String& text);
    const juce::String& getDefaultText() const noexcept { return defaultText; }

    /** Turns one flag off (values outside 0..5 are ignored). */
    void disableMenuItem (int flag);
    bool isMenuItemEnabled (int flag) const noexcept { return flag >= 0 && flag < numMenuFlags && flags[(size_t) flag]; }

    /** Shows the name of the scanner's current path, or the default text for none. */
    void refreshText();

    void buildMenu (juce::PopupMenu& menu);
    void menuItemChosen (int id);
    void saveNewPresetAs();

    /** The tree entry whose name is shown, or null (the default, or a file outside the tree). */
    const PresetScanner::Node* getShownEntry() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void presetSelected (const PresetScanner::Node* node) override;

private:
    PresetScanner& scanner;
    PresetListener* listener = nullptr;
    juce::String defaultText { "Default" };
    std::array<bool, numMenuFlags> flags;
    // The path whose name is shown: the scanner's current path after every load that
    // succeeded, so a failed load leaves it on the sound that is still playing.
    juce::String shownPath;
};

} // namespace zarvo
