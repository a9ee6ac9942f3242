/*
 * Implements the label that shows the current preset's name and its click menu. refreshText copies
 * the scanner's current path into shownPath and shows that file's name, or the default text when
 * there is none. As the scanner's listener, the view receives every notified selection in
 * presetSelected. There it asks its PresetListener to load the file or the default, and updates
 * the name only when the load succeeds. Each click builds a new menu from the flags and the
 * scanner's tree. The chosen id arrives asynchronously in menuItemChosen, guarded by a
 * SafePointer. A successful save rescans and selects the saved path without reloading it.
 */
#include "controls/PresetView.h"

#include "controls/UiEnvironment.h"

namespace zarvo
{

PresetView::PresetView (int x, int width, int height, PresetScanner& s)
    : scanner (s)
{
    // Every item, and the separator before the preset list, is offered until disableMenuItem turns
    // it off.
    flags.fill (true);
    setBounds (x, 0, width, height);
    setJustificationType (juce::Justification::centred);
    // Takes the scanner's single listener slot and replaces any earlier listener.
    scanner.setListener (this);
    refreshText();
}

PresetView::~PresetView()
{
    // The slot is cleared only if it still points here, since another view may have taken it.
    if (scanner.getListener() == this)
        scanner.setListener (nullptr);
}

void PresetView::setDefaultText (const juce::String& text)
{
    defaultText = text;
    refreshText();
}

void PresetView::disableMenuItem (int flag)
{
    if (flag >= 0 && flag < numMenuFlags)
        flags[(size_t) flag] = false;
}

void PresetView::refreshText()
{
    shownPath = scanner.getCurrentPath();
    // For example, ".../Bright.zarvo" shows "Bright". An empty path or empty name falls back to
    // the default text.
    const auto name = shownPath.isNotEmpty() ? juce::File::createFileWithoutCheckingPath (shownPath).getFileNameWithoutExtension()
                                             : juce::String();
    setText (name.isNotEmpty() ? name : defaultText, juce::dontSendNotification);
}

const PresetScanner::Node* PresetView::getShownEntry() const
{
    // Looks up shownPath rather than the scanner's current entry, so after a failed load the save
    // items target the file that is still playing.
    return scanner.findByPath (shownPath);
}

//==============================================================================
void PresetView::buildMenu (juce::PopupMenu& menu)
{
    if (flags[defaultItem])
    {
        // The default item is ticked when no file name is shown.
        menu.addItem (defaultId, defaultText, true, shownPath.isEmpty());
        menu.addSeparator();
    }

    if (flags[saveCurrentItem])
        menu.addItem (saveCurrentId, "Save Current Preset");
    if (flags[saveAsItem])
        menu.addItem (saveAsId, "Save New Preset As...");
    if (flags[saveCurrentItem] || flags[saveAsItem])
        menu.addSeparator();

    if (flags[showFolderItem])
        menu.addItem (showFolderId, "Show in Explorer...");
    if (flags[refreshItem])
        menu.addItem (refreshId, "Refresh");

    // presetListSeparator is one of the flags, so any flag still on adds the separator. Only all
    // six off leaves none.
    for (bool flag : flags)
    {
        if (flag)
        {
            menu.addSeparator();
            break;
        }
    }

    // noPresetsId (6) is the firstId, so file items are numbered from firstPresetId (7) and cannot
    // clash with the fixed ids.
    scanner.addToMenu (menu, noPresetsId);
}

void PresetView::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    buildMenu (menu);
    juce::Component::SafePointer<PresetView> safeThis (this);
    showPopupMenuAtMouse (menu, [safeThis] (int id)
    {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (id);
    });
}

void PresetView::menuItemChosen (int id)
{
    // 0, which a dismissed popup menu returns, and any negative id do nothing.
    if (id <= 0)
        return;

    switch (id)
    {
        case defaultId:
            scanner.select (nullptr);
            break;

        case saveCurrentId:
            if (auto* entry = getShownEntry())
            {
                // Overwrites the file shown without asking, as its item promises.
                if (listener == nullptr || listener->savePreset (entry->file))
                    refreshText();
            }
            else
            {
                // With no shown entry (the default, or a path outside the tree) there is no file
                // to overwrite, so this falls back to asking for one.
                saveNewPresetAs();
            }
            break;

        case saveAsId:
            saveNewPresetAs();
            break;

        case showFolderId:
        {
            const auto* entry = getShownEntry();
            // The shown file's own folder, else the scanner's root folder.
            const auto folder = entry != nullptr ? entry->file.getParentDirectory() : scanner.getRootFolder();
            folder.createDirectory(); // nothing installs the data folder
            UiEnvironment::get().openExternally (folder.getFullPathName());
            break;
        }

        case refreshId:
            scanner.rescan();
            refreshText();
            break;

        default:
            // Any other id is a file item from the last menu. An unknown id finds no node and does
            // nothing.
            if (auto* node = scanner.findById (id))
                scanner.select (node);
            break;
    }
}

void PresetView::saveNewPresetAs()
{
    // Nothing installs the data folder: the chooser opens on the preset folder, made now.
    scanner.getRootFolder().createDirectory();

    UiEnvironment::FileRequest request;
    request.mode = UiEnvironment::FileRequest::Mode::saveFile;
    request.title = "Save New Preset As...";
    const auto* entry = getShownEntry();
    request.start = entry != nullptr ? entry->file : scanner.getRootFolder();
    request.patterns = makeChooserPatterns (scanner.getExtension());
    request.warnAboutOverwriting = true;
    request.owner = this;

    juce::Component::SafePointer<PresetView> safeThis (this);
    UiEnvironment::get().chooseFile (request, [safeThis] (const juce::File& chosen)
    {
        // An empty File means the chooser was cancelled.
        if (safeThis == nullptr || chosen == juce::File())
            return;
        auto& view = *safeThis;
        // An empty result from saveTargetWithExtension stops the save before the listener is
        // asked.
        const auto file = saveTargetWithExtension (chosen, view.scanner.getExtension(), "Save New Preset As...");
        if (file == juce::File())
            return;
        if (view.listener == nullptr || view.listener->savePreset (file))
        {
            // The rescan puts the new file in the tree so selectPath finds it. selectPath sends no
            // notification, so the saved preset is not loaded again.
            view.scanner.rescan();
            view.scanner.selectPath (file.getFullPathName());
            view.refreshText();
        }
    });
}

void PresetView::presetSelected (const PresetScanner::Node* node)
{
    bool loaded = true;
    // A null node means the default was chosen. Without a listener the selection is simply shown.
    if (listener != nullptr)
        loaded = node != nullptr ? listener->loadPreset (node->file) : listener->loadDefaultPreset();
    if (loaded)
        refreshText();
}

} // namespace zarvo
