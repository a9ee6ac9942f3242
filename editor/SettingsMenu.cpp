/*
 * Builds and handles the settings pop-up: help links, the default preset, the MIDI map, reference
 * tuning, polyphony stealing, oscillator oversampling and GUI size. buildMenu fills the menu from
 * the engine's current state, and menuItemChosen first routes size and scale ids to
 * applyGuiSizeItem, then dispatches the id through its switch and finally passes it to the base
 * MenuButton. File choosers, the tuning dialog and the separate size menu answer through callbacks
 * that hold a SafePointer and return when the menu is gone. Settings writes go through
 * reportIfNotSaved, which shows an alert naming the settings file when a write fails.
 */
#include "editor/SettingsMenu.h"

#include "controls/EditorLookups.h"
#include "controls/UiEnvironment.h"
#include "core/BaseProcessor.h"
#include "core/DataFolder.h"
#include "core/MainPresetUndoItem.h"
#include "core/NumberText.h"
#include "core/ParameterIds.h"
#include "dsp/PitchTable.h"
#include "editor/Editor.h"

#include <charconv>

namespace zarvo
{

namespace
{
// The guiSize setting stores an index into this list.
const char* const sizeNames[SettingsMenu::numSizes] = { "Small", "Normal", "Intermediate", "Large", "Huge", "Giant" };

// Scale item i stands for 75 + 5 × i percent: item 0 is 75%, item 5 is 100%.
constexpr int firstScalePercent = 75;
constexpr int scaleStepPercent = 5;
// Used for the chooser patterns and, on saving, passed to saveTargetWithExtension.
constexpr const char* midiMapExtension = ".mmap";
} // namespace

SettingsMenu::SettingsMenu (Editor& e, int x, int y, const FilmStrip* buttonStrip) : MenuButton (x, y, buttonStrip), editor (e)
{
}

SettingsMenu::~SettingsMenu() = default;

juce::String SettingsMenu::formatFixed (double value, int decimals)
{
    char text[64];
    // std::to_chars writes no terminator, so the string is built from the returned end pointer;
    // 440.0 with 4 decimals gives "440.0000", and a result that does not fit in 64 characters
    // gives an empty string.
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? juce::String (text, (size_t) (result.ptr - text)) : juce::String();
}

juce::String SettingsMenu::tuningItemText (float hertz)
{
    return "Set Reference Tuning Frequency [" + formatFixed (hertz, 4) + "]...";
}

//==============================================================================
void SettingsMenu::buildMenu (juce::PopupMenu& menu)
{
    auto& engine = editor.getEngine();

    menu.addItem (Item::openManual, "Open User Manual...");
    menu.addItem (Item::openWebSite, "Open Zarvo Web Site...");
    menu.addSeparator();
    menu.addItem (Item::saveDefaultPreset, "Use Current Settings as Default Preset");
    menu.addItem (Item::resetDefaultPreset, "Reset Default Preset");
    menu.addItem (Item::unlockAllParameters, "Unlock All Parameters");
    menu.addSeparator();
    menu.addItem (Item::loadMidiMap, "Load MIDI Map...");
    menu.addItem (Item::saveMidiMap, "Save MIDI Map...");
    menu.addItem (Item::resetMidiMap, "Reset MIDI Map");
    menu.addSeparator();
    // The item text shows the tuning in force when the menu is built.
    menu.addItem (Item::setReferenceTuning, tuningItemText (getReferenceTuning()));
    // The tick marks mirror the engine's state; oversampling counts as on above 0.5, and a missing
    // oversampling parameter shows it unticked.
    menu.addItem (Item::optimizePolyphony, "Optimize Polyphony", true, engine.getPolyphonyStealing());
    auto* oversampling = engine.getParameter (Param::oscOversampling);
    menu.addItem (Item::oscOversampling, "OSC Oversampling", true,
                  oversampling != nullptr && oversampling->getCurrentValue() > 0.5f);
    menu.addSeparator();

    juce::PopupMenu sizes;
    addGuiSizeItems (sizes);
    menu.addSubMenu ("GUI Size", sizes);
}

void SettingsMenu::addGuiSizeItems (juce::PopupMenu& menu) const
{
    auto& settings = editor.getEngine().getSettings();
    // A size item is ticked when its index equals guiSize, a scale item only when its percent
    // equals guiScale exactly, so a scale off the 5-percent grid ticks none.
    const int size = settings.getInt ("guiSize");
    const int scale = settings.getInt ("guiScale");

    for (int i = 0; i < numSizes; ++i)
        menu.addItem (Item::firstSize + i, sizeNames[i], true, size == i);
    menu.addSeparator();

    juce::PopupMenu scales;
    for (int i = 0; i < numScales; ++i)
    {
        // E.g. i = 3 gives 90%.
        const int percent = firstScalePercent + scaleStepPercent * i;
        scales.addItem (Item::firstScale + i, juce::String (percent) + "%", true, scale == percent);
    }
    menu.addSubMenu ("Scale", scales);
}

void SettingsMenu::applyGuiSizeItem (int id)
{
    auto& settings = editor.getEngine().getSettings();
    // Starting from the stored values means an id in neither range writes them back unchanged.
    int size = settings.getInt ("guiSize");
    int scale = settings.getInt ("guiScale");

    // Picking a size resets the scale to 100 percent: firstSize + 2 sets size 2, "Intermediate",
    // at 100%.
    if (id >= Item::firstSize && id < Item::firstSize + numSizes)
    {
        size = id - Item::firstSize;
        scale = 100;
    }
    else if (id >= Item::firstScale && id < Item::firstScale + numScales)
    {
        // A scale keeps the current size: firstScale + 4 gives 95%.
        scale = firstScalePercent + scaleStepPercent * (id - Item::firstScale);
    }

    // Both are written whatever the first write did; a failure is told once.
    const bool sizeSaved = settings.setInt ("guiSize", size);
    const bool scaleSaved = settings.setInt ("guiScale", scale);
    reportIfNotSaved (sizeSaved && scaleSaved);
    // The editor applies the size after both writes, whether or not they were saved.
    editor.applyGuiSize();
}

void SettingsMenu::showGuiSizeMenu()
{
    juce::PopupMenu menu;
    // A disabled header item, since this menu is shown at the mouse on its own rather than as a
    // submenu.
    menu.addItem (Item::guiSizeHeader, "GUI Size", false);
    menu.addSeparator();
    addGuiSizeItems (menu);

    // The pop-up may close after this component is deleted; the SafePointer then makes the
    // callback do nothing.
    juce::Component::SafePointer<SettingsMenu> safeThis (this);
    showPopupMenuAtMouse (menu, [safeThis] (int id)
                          {
                              if (safeThis != nullptr)
                                  safeThis->applyGuiSizeItem (id);
                          });
}

//==============================================================================
void SettingsMenu::menuItemChosen (int id)
{
    // Ids 17 and 39 to 78 are in no menu; they rewrite the size settings as they are.
    if ((id >= 11 && id <= 17) || (id >= 28 && id <= 78))
        applyGuiSizeItem (id);

    auto& engine = editor.getEngine();
    auto& ui = UiEnvironment::get();

    switch (id)
    {
        case Item::openManual:
            // The manual opens only when that file exists in the data folder; otherwise nothing
            // happens.
            if (const auto manual = getDataFolder().getChildFile (manualFileName); manual.existsAsFile())
                ui.openExternally (manual.getFullPathName());
            break;
        case Item::openWebSite:
            ui.openExternally (webSiteAddress);
            break;
        case Item::loadMidiMap:
            chooseMidiMapToLoad();
            break;
        case Item::saveMidiMap:
            chooseMidiMapToSave();
            break;
        case Item::resetMidiMap:
            engine.getMidiMap().clear();
            // Clearing the map also empties the stored defaultMidimap path.
            reportIfNotSaved (engine.getSettings().setString ("defaultMidimap", {}));
            break;
        case Item::setReferenceTuning:
            openTuningDialog();
            break;
        case Item::optimizePolyphony:
        {
            // Toggles from the engine's current state and stores the new state as
            // polyphonyStealing.
            const bool on = ! engine.getPolyphonyStealing();
            engine.setPolyphonyStealing (on);
            reportIfNotSaved (engine.getSettings().setBool ("polyphonyStealing", on));
            break;
        }
        case Item::saveDefaultPreset:
            saveAsDefaultPreset();
            break;
        case Item::resetDefaultPreset:
            resetToDefaultPreset();
            break;
        case Item::unlockAllParameters:
            engine.unlockAll();
            break;
        case Item::oscOversampling:
            toggleOscOversampling();
            break;
        default:
            break;
    }

    // The base class receives every id, including those handled above.
    MenuButton::menuItemChosen (id);
}

void SettingsMenu::toggleOscOversampling()
{
    // A plain value change: no host gesture and no undo step.
    if (auto* parameter = editor.getEngine().getParameter (Param::oscOversampling))
        parameter->setValue (parameter->getCurrentValue() <= 0.5f ? 1.0f : 0.0f);
}

void SettingsMenu::saveAsDefaultPreset()
{
    auto& engine = editor.getEngine();
    // On failure the alert names the path of the default preset file.
    if (! engine.saveDefaultPreset())
        UiEnvironment::get().showAlert ("Default Preset",
                                        "The default preset could not be saved as " + engine.getDefaultPresetFile().getFullPathName());
}

void SettingsMenu::resetToDefaultPreset()
{
    // The sound it replaces stays one undo step away.
    auto& engine = editor.getEngine();
    // Without an undo stack the reset still happens, with no undo step.
    if (auto* undo = engine.getUndoStack())
        undo->add (std::make_unique<MainPresetUndoItem> (engine));
    engine.resetDefaultPreset();
}

void SettingsMenu::chooseMidiMapToLoad()
{
    UiEnvironment::FileRequest request;
    request.mode = UiEnvironment::FileRequest::Mode::openFile;
    request.title = "Load MIDI Map...";
    request.start = getDataFolder();
    request.patterns = makeChooserPatterns (midiMapExtension);
    // The request opens in the data folder, filtered to MIDI map files, with this menu as its
    // owner.
    request.owner = this;

    juce::Component::SafePointer<SettingsMenu> safeThis (this);
    UiEnvironment::get().chooseFile (request, [safeThis] (const juce::File& file)
                                     {
                                         // An empty File, as a cancelled chooser gives, ends the
                                         // callback.
                                         if (safeThis == nullptr || file == juce::File())
                                             return;
                                         auto& engine = safeThis->editor.getEngine();
                                         // The remembered map path changes only after a successful
                                         // load, so a failed load keeps the old one.
                                         if (! engine.getMidiMap().loadFromFile (file))
                                         {
                                             UiEnvironment::get().showAlert ("Load MIDI Map", "The MIDI map could not be loaded from " + file.getFullPathName());
                                             return;
                                         }
                                         safeThis->reportIfNotSaved (engine.getSettings().setString ("defaultMidimap", file.getFullPathName()));
                                     });
}

void SettingsMenu::chooseMidiMapToSave()
{
    // Nothing installs the data folder: the chooser opens on it, made now.
    getDataFolder().createDirectory();

    UiEnvironment::FileRequest request;
    request.mode = UiEnvironment::FileRequest::Mode::saveFile;
    request.title = "Save MIDI Map...";
    request.start = getDataFolder();
    request.patterns = makeChooserPatterns (midiMapExtension);
    request.warnAboutOverwriting = true;
    request.owner = this;

    juce::Component::SafePointer<SettingsMenu> safeThis (this);
    UiEnvironment::get().chooseFile (request, [safeThis] (const juce::File& chosen)
                                     {
                                         if (safeThis == nullptr || chosen == juce::File())
                                             return;
                                         // An empty File back from saveTargetWithExtension ends
                                         // the save without writing anything.
                                         const auto file = saveTargetWithExtension (chosen, midiMapExtension, "Save MIDI Map...");
                                         if (file == juce::File())
                                             return;
                                         auto& engine = safeThis->editor.getEngine();
                                         if (! engine.getMidiMap().saveToFile (file))
                                         {
                                             UiEnvironment::get().showAlert ("Save MIDI Map", "The MIDI map could not be saved as " + file.getFullPathName());
                                             return;
                                         }
                                         // A saved map becomes the remembered default map, as a
                                         // loaded one does.
                                         safeThis->reportIfNotSaved (engine.getSettings().setString ("defaultMidimap", file.getFullPathName()));
                                     });
}

void SettingsMenu::reportIfNotSaved (bool saved)
{
    // Only a failed write is reported, with the settings file's full path.
    if (! saved)
        UiEnvironment::get().showAlert ("Settings not saved",
                                        "The settings could not be written to this file; the change holds until the plug-in closes:\n"
                                            + editor.getEngine().getSettings().getFile().getFullPathName());
}

//==============================================================================
void SettingsMenu::openTuningDialog()
{
    UiEnvironment::TextRequest request;
    request.title = "Reference Tuning Frequency";
    // The limits are shown truncated to whole hertz.
    request.message = "Please enter the frequency between " + juce::String ((int) kMinReferenceTuning) + " and "
                      + juce::String ((int) kMaxReferenceTuning) + " Hertz";
    request.fieldName = "Reference Tuning Frequency";
    // The field starts with the current tuning to four decimals, and only tuningCharacters may be
    // typed.
    request.text = formatFixed (getReferenceTuning(), 4);
    request.allowedCharacters = tuningCharacters;
    request.owner = this;

    juce::Component::SafePointer<SettingsMenu> safeThis (this);
    UiEnvironment::get().askForText (request, [safeThis] (int result, const juce::String& entered)
                                     {
                                         // The dialog may close after this component is deleted;
                                         // the SafePointer then skips the handler.
                                         if (safeThis != nullptr)
                                             safeThis->tuningDialogClosed (result, entered);
                                     });
}

void SettingsMenu::tuningDialogClosed (int result, const juce::String& entered)
{
    // A result of 0 returns without changing or writing anything.
    if (result == 0)
        return;

    // Commas count as decimal points, so "440,5" parses as 440.5; an entry outside the range
    // leaves the tuning as it was.
    const double hertz = parseNumber (entered.replaceCharacter (',', '.'));
    if (hertz >= kMinReferenceTuning && hertz <= kMaxReferenceTuning)
        setReferenceTuning ((float) hertz);

    // The tuning in force is written either way: an entry out of range rewrites the old one.
    if (findMainComponent (this) != nullptr)
        reportIfNotSaved (editor.getEngine().getSettings().setFloat ("referenceTuningFreq", getReferenceTuning()));
}

} // namespace zarvo
