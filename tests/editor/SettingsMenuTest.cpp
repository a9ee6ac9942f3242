/*
 * Tests the editor's settings menu without a real display, through a recording UI environment. The
 * fixture builds the plug-in's editor, finds the SettingsMenu inside it, and each test opens the
 * menu with a simulated click, then answers the menu, text dialog or file chooser that the
 * environment captured. Results are checked against the engine, the window and the "settings" file
 * in the data folder, which `stored` reads back. Most steps delete that file first, so a value
 * found afterwards must have been written by that step. FullDisk narrows the process's file-size
 * limit to make writes fail.
 */
#include "controls/ComponentLookup.h"
#include "core/ChunkFile.h"
#include "core/DataFolder.h"
#include "core/EngineStateSupport.h"
#include "core/ParameterIds.h"
#include "dsp/PitchTable.h"
#include "editor/Editor.h"
#include "editor/SettingsMenu.h"
#include "support/PluginFixture.h"
#include "support/TempHome.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** An item as the tests compare it: id, text, tick, enabled, and whether it opens a submenu. */
struct Row
{
    int id;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    bool submenu = false;

    bool operator== (const Row& o) const
    {
        return id == o.id && text == o.text && ticked == o.ticked && enabled == o.enabled && submenu == o.submenu;
    }
};

std::ostream& operator<< (std::ostream& os, const Row& r)
{
    return os << "{" << r.id << " \"" << r.text << "\"" << (r.ticked ? " ticked" : "") << (r.enabled ? "" : " disabled")
              << (r.submenu ? " submenu" : "") << "}";
}

// Matches every separator that `rowsOf` produces: id 0, empty text, and the default flags
// (unticked, enabled, no submenu).
const Row separator { 0, {} };

std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    // Separators get empty text and count as enabled, so they always compare equal to `separator`,
    // whatever text or flag the menu stores for them.
    for (const auto& item : TestUiEnvironment::itemsOf (menu))
        rows.push_back ({ item.itemID, item.isSeparator ? juce::String() : item.text, item.isTicked, item.isSeparator || item.isEnabled,
                          item.subMenu != nullptr });
    return rows;
}

// Searches this level only, and returns the first item with that text. The result is null when no
// item matches or when the matching item has no submenu.
const juce::PopupMenu* subMenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

class SettingsMenuTest : public PluginFixture
{
protected:
    // The members, including the temporary home, are constructed before SetUp runs. A failed
    // assertion here skips the test body.
    void SetUp() override
    {
        PluginFixture::SetUp();
        window.reset (dynamic_cast<Editor*> (plugin->createEditor()));
        ASSERT_NE (window, nullptr);
        menu = findComponentById<SettingsMenu> (*window, "SettingsMenu");
        ASSERT_NE (menu, nullptr);
    }

    void TearDown() override
    {
        // The editor is destroyed first, before the base fixture's teardown runs.
        window.reset();
        PluginFixture::TearDown();
    }

    /** Clicks the settings button; the menu it shows. */
    const juce::PopupMenu& openMenu()
    {
        // Counting before the click lets the check confirm that exactly one new menu was shown.
        const auto before = ui.menus.size();
        clickAt (*menu, 3, 3);
        EXPECT_EQ (ui.menus.size(), before + 1);
        EXPECT_TRUE (menu->getToggleState()); // pressed while open
        // The menu that was shown is the newest one the environment recorded.
        return ui.menus.back().menu;
    }

    /** Opens the menu and answers it with an id. */
    void choose (int id)
    {
        openMenu();
        // Delivers the id as the menu's result, as if the user had picked it. An id of 0 is a
        // dismissal.
        ui.answer (id);
        EXPECT_FALSE (menu->getToggleState()); // released whatever was chosen
    }

    static juce::File settingsFile() { return getDataFolder().getChildFile ("settings"); }

    /** A setting as the file on disk holds it; "<none>" without the file or the key. */
    static juce::String stored (const juce::String& key)
    {
        const auto root = ChunkFile::loadPlain (settingsFile());
        if (root == nullptr)
            return "<none>";
        if (auto* properties = root->getChildByName ("properties"))
            for (auto* property : properties->getChildIterator())
                if (property->getStringAttribute ("name") == key)
                    return property->getStringAttribute ("value");
        return "<none>";
    }

    TempHome home; // before the plug-in, so its data folder lies here
    TuningGuard tuning;
    // Records each menu, text dialog, chooser, alert and opened link instead of showing it, and
    // lets the test answer them later.
    TestUiEnvironment ui;
    std::unique_ptr<Editor> window;
    // Belongs to the window's components; it must not be used once `window` is reset.
    SettingsMenu* menu = nullptr;
};

} // namespace

TEST_F (SettingsMenuTest, SitsInTheHeaderAndListsEveryItemInOrderWithItsTicks)
{
    EXPECT_EQ (menu->getBounds().getPosition(), juce::Point<int> (1816, 42));
    EXPECT_EQ (menu->getParentComponent(), window->getMainComponent());

    // Ids do not follow the display order. For example, the preset items 8 to 10 come before the
    // MIDI map items 3 to 5.
    const std::vector<Row> expected {
        { 1, "Open User Manual..." },
        { 2, "Open Zarvo Web Site..." },
        separator,
        { 8, "Use Current Settings as Default Preset" },
        { 9, "Reset Default Preset" },
        { 10, "Unlock All Parameters" },
        separator,
        { 3, "Load MIDI Map..." },
        { 4, "Save MIDI Map..." },
        { 5, "Reset MIDI Map" },
        separator,
        { 6, "Set Reference Tuning Frequency [440.0000]..." },
        { 7, "Optimize Polyphony", true }, // stealing is on in a new instance
        { 24, "OSC Oversampling", false },
        separator,
        { 0, "GUI Size", false, true, true },
    };
    const auto& shown = openMenu();
    EXPECT_EQ (rowsOf (shown), expected);

    const auto* sizes = subMenuOf (shown, "GUI Size");
    ASSERT_NE (sizes, nullptr);
    const std::vector<Row> expectedSizes {
        { 11, "Small" }, { 12, "Normal", true }, { 13, "Intermediate" }, { 14, "Large" }, { 15, "Huge" }, { 16, "Giant" },
        separator,       { 0, "Scale", false, true, true },
    };
    EXPECT_EQ (rowsOf (*sizes), expectedSizes);
    const auto* scales = subMenuOf (*sizes, "Scale");
    ASSERT_NE (scales, nullptr);
    const auto scaleRows = rowsOf (*scales);
    ASSERT_EQ (scaleRows.size(), 11u);
    // Each scale item has id 28+i and shows 75+5i percent. For example, i=0 gives 28 "75%", i=5
    // gives 33 "100%" (the only ticked one), and i=10 gives 38 "125%".
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (scaleRows[(size_t) i], (Row { 28 + i, juce::String (75 + 5 * i) + "%", 75 + 5 * i == 100 }));
    // Dismissing the menu changes nothing, so the second round starts from the same state.
    ui.answer (0);

    // Built afresh on every click: the ticks and the tuning follow the instance.
    setReferenceTuning (441.5f);
    // Each line changes one thing the menu shows. Scale 80 is the second scale item, id 28+1 = 29.
    engine->setPolyphonyStealing (false);
    engine->getParameter (Param::oscOversampling)->setValue (1.0f);
    engine->getSettings().setInt ("guiScale", 80);
    const auto& again = openMenu();
    const auto rows = rowsOf (again);
    // Indices count separators too: 11, 12 and 13 are the tuning, polyphony and oversampling rows.
    EXPECT_EQ (rows[11], (Row { 6, "Set Reference Tuning Frequency [441.5000]..." }));
    EXPECT_EQ (rows[12], (Row { 7, "Optimize Polyphony", false }));
    EXPECT_EQ (rows[13], (Row { 24, "OSC Oversampling", true }));
    const auto* scalesAgain = subMenuOf (*subMenuOf (again, "GUI Size"), "Scale");
    for (const auto& row : rowsOf (*scalesAgain))
        EXPECT_EQ (row.ticked, row.id == 29) << row;
}

TEST_F (SettingsMenuTest, SizeAndScaleChoicesReachTheSettingsFileAndTheWindow)
{
    struct Step
    {
        const char* what;
        int id;            // chosen in the settings menu; -1: the size area's menu, dismissed
        const char* size;  // the file's "guiSize" and "guiScale" afterwards
        const char* scale;
        int width;         // the window's width at that size
    };
    // Widths follow size times scale. Normal at 110% gives 1100, so Normal is 1000 wide. Large is
    // 1700 at 100% and 1870 at 110%. Small is 760, and 760 × 0.75 gives 570. Id 35 is 28+7, which
    // is 110%. Id 17 lies outside both the size range 11–16 and the scale range 28–38.
    const Step steps[] = {
        { "110% from Normal", 35, "1", "110", 1100 },
        { "Large resets the scale", 14, "3", "100", 1700 },
        { "110% keeps Large", 35, "3", "110", 1870 },
        { "an id in no menu rewrites both", 17, "3", "110", 1870 },
        { "dismissed size menu", -1, "3", "110", 1870 },
        { "Small", 11, "0", "100", 760 },
        { "75%", 28, "0", "75", 570 },
    };
    for (const auto& step : steps)
    {
        // With the file gone, the values read after the step must have come from that step.
        settingsFile().deleteFile();
        // The width check then passes only if the step applied the size to the window again.
        window->setSize (10, 10); // so a re-apply shows
        if (step.id >= 0)
        {
            choose (step.id);
        }
        else
        {
            // The size area's own menu opens with a disabled "GUI Size" header of id -1 and a
            // separator, followed by the size items from 11 on.
            clickAt (*findComponentById<UIClickButton> (*window, "GuiSizeArea"), 5, 5);
            ASSERT_FALSE (ui.menus.empty());
            const auto rows = rowsOf (ui.menus.back().menu);
            ASSERT_GE (rows.size(), 3u);
            EXPECT_EQ (rows[0], (Row { -1, "GUI Size", false, false })) << step.what;
            EXPECT_EQ (rows[1], separator);
            EXPECT_EQ (rows[2].id, 11);
            // Even though this is a dismissal, the file is expected to hold both values again
            // afterwards.
            ui.answer (0);
        }
        EXPECT_EQ (stored ("guiSize"), step.size) << step.what;
        EXPECT_EQ (stored ("guiScale"), step.scale) << step.what;
        EXPECT_EQ (window->getWidth(), step.width) << step.what;
    }
}

TEST_F (SettingsMenuTest, TuningDialogSetsTheTuningOnlyWithinRangeAndStoresItEitherWay)
{
    choose (6);
    ASSERT_EQ (ui.textDialogs.size(), 1u);
    const auto& request = ui.textDialogs.back().request;
    EXPECT_EQ (request.title, "Reference Tuning Frequency");
    EXPECT_EQ (request.message, "Please enter the frequency between 420 and 460 Hertz");
    EXPECT_EQ (request.fieldName, "Reference Tuning Frequency");
    // The field starts with the current tuning to four decimals.
    EXPECT_EQ (request.text, "440.0000");
    EXPECT_EQ (request.allowedCharacters, "0123456789,.+-");
    EXPECT_EQ (request.owner, menu);

    struct Case
    {
        juce::String entry;
        float tuning;         // in force afterwards
        const char* stored;   // the file's "referenceTuningFreq"
    };
    // Both a comma and a point are accepted as the decimal mark, so "441,5" gives 441.5. The
    // bounds 420 and 460 are inclusive. Values out of range, empty, doubly separated or overlong
    // keep the previous tuning, but that tuning is still written back. The stored text has no
    // trailing zeros, so 460.0 is saved as "460".
    const Case cases[] = {
        { "441,5", 441.5f, "441.5" },
        { "470", 441.5f, "441.5" },      // out of range: unchanged, rewritten
        { "", 441.5f, "441.5" },
        { "+-", 441.5f, "441.5" },
        { "4,4,0", 441.5f, "441.5" },
        { juce::String::repeatedString ("4", 400), 441.5f, "441.5" },
        { "420", 420.0f, "420" },
        { "+460.0", 460.0f, "460" },
        { "419.99", 460.0f, "460" },
    };
    for (const auto& c : cases)
    {
        settingsFile().deleteFile();
        // Answers the dialog recorded last with button 1, which is OK. Every case goes to the same
        // dialog.
        ui.answerText (1, c.entry);
        EXPECT_FLOAT_EQ (getReferenceTuning(), c.tuning) << c.entry;
        EXPECT_EQ (stored ("referenceTuningFreq"), c.stored) << c.entry;
    }

    settingsFile().deleteFile();
    // Cancel neither changes the tuning nor writes the file.
    ui.answerText (0, "430"); // Cancel
    EXPECT_FLOAT_EQ (getReferenceTuning(), 460.0f);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (SettingsMenuTest, StealingAndOversamplingToggles)
{
    // A new instance starts with stealing on, so each choice of 7 flips it and writes "true" or
    // "false".
    ASSERT_TRUE (engine->getPolyphonyStealing());
    choose (7);
    EXPECT_FALSE (engine->getPolyphonyStealing());
    EXPECT_EQ (stored ("polyphonyStealing"), "false");
    choose (7);
    EXPECT_TRUE (engine->getPolyphonyStealing());
    EXPECT_EQ (stored ("polyphonyStealing"), "true");

    // Oversampling flips as a plain value change: no undo step, no host gesture.
    auto& oversampling = *engine->getParameter (Param::oscOversampling);
    ASSERT_EQ (oversampling.getIndex(), 8);
    const auto undoSteps = engine->getUndoStack()->getNumUndoSteps();
    // Starting from 0, three choices toggle the value to 1, 0, and 1.
    for (float expected : { 1.0f, 0.0f, 1.0f })
    {
        choose (24);
        EXPECT_EQ (oversampling.getCurrentValue(), expected);
    }
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), undoSteps);
}

TEST_F (SettingsMenuTest, MidiMapSaveResetLoadAndCancel)
{
    auto& map = engine->getMidiMap();
    map.clear();
    // Only slot 20 is mapped, to glide, so one slot tells a loaded map apart from a reset one.
    auto slots = MidiMap::Slots();
    slots.fill (-1);
    slots[20] = Param::glide;
    map.setSlots (slots);

    // Save: the chooser's settings; a name without extension gets ".mmap".
    choose (4);
    ASSERT_EQ (ui.choosers.size(), 1u);
    const auto& save = ui.choosers.back().request;
    EXPECT_EQ (save.mode, UiEnvironment::FileRequest::Mode::saveFile);
    EXPECT_EQ (save.title, "Save MIDI Map...");
    EXPECT_EQ (save.start, getDataFolder());
    EXPECT_EQ (save.patterns, "*.mmap;*.MMAP");
    EXPECT_TRUE (save.warnAboutOverwriting);
    ASSERT_TRUE (getDataFolder().createDirectory());
    // The chosen name lacks the extension, so ".mmap" is added before writing.
    ui.answerChooser (getDataFolder().getChildFile ("Knobs"));
    const auto saved = getDataFolder().getChildFile ("Knobs.mmap");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (stored ("defaultMidimap"), saved.getFullPathName());

    // "Knobs" again: the chooser warned about "Knobs" only, so "Knobs.mmap" is left alone.
    const auto savedBytes = saved.loadFileAsString();
    const auto alertsBefore = ui.alerts.size();
    choose (4);
    ui.answerChooser (getDataFolder().getChildFile ("Knobs"));
    // The second save raises one alert and leaves the earlier file byte for byte as it was.
    EXPECT_EQ (ui.alerts.size(), alertsBefore + 1);
    EXPECT_EQ (saved.loadFileAsString(), savedBytes);

    choose (5); // reset: no map, and the next instance starts without one
    EXPECT_EQ (map.getSlot (20), -1);
    EXPECT_EQ (stored ("defaultMidimap"), "");
    {
        // A fresh instance reads the emptied "defaultMidimap" setting, so it starts without the
        // map.
        std::unique_ptr<juce::AudioProcessor> next (createPluginFilter());
        EXPECT_EQ (dynamic_cast<JuceProcessorWrapper&> (*next).getEngine()->getMidiMap().getSlot (20), -1);
    }

    choose (3);
    const auto& load = ui.choosers.back().request;
    EXPECT_EQ (load.mode, UiEnvironment::FileRequest::Mode::openFile);
    EXPECT_EQ (load.title, "Load MIDI Map...");
    EXPECT_EQ (load.start, getDataFolder());
    EXPECT_EQ (load.patterns, "*.mmap;*.MMAP");
    // An empty File is how the environment reports a cancelled chooser.
    ui.answerChooser (juce::File()); // cancelled: nothing changes
    EXPECT_EQ (map.getSlot (20), -1);
    EXPECT_EQ (stored ("defaultMidimap"), "");

    // Answers the same recorded load chooser a second time, now with the saved file.
    ui.answerChooser (saved);
    EXPECT_EQ (map.getSlot (20), Param::glide);
    EXPECT_EQ (stored ("defaultMidimap"), saved.getFullPathName());
    {
        std::unique_ptr<juce::AudioProcessor> next (createPluginFilter());
        EXPECT_EQ (dynamic_cast<JuceProcessorWrapper&> (*next).getEngine()->getMidiMap().getSlot (20), Param::glide);
    }

    // A file that is no MIDI map: told, and neither the map nor the setting changes.
    const auto foreign = getDataFolder().getChildFile ("foreign.mmap");
    ASSERT_TRUE (foreign.replaceWithText ("not a map"));
    ui.alerts.clear();
    choose (3);
    // The file has the right extension but holds no map. The alert names the file, and the earlier
    // load stays in force.
    ui.answerChooser (foreign);
    EXPECT_EQ (map.getSlot (20), Param::glide);
    EXPECT_EQ (stored ("defaultMidimap"), saved.getFullPathName());
    ASSERT_EQ (ui.alerts.size(), 1u);
    EXPECT_TRUE (ui.alerts.back().message.contains (foreign.getFullPathName()));
}

TEST_F (SettingsMenuTest, SavingAMidiMapMakesTheMissingDataFolder)
{
    // The fixture's temporary home starts empty, so the first save has to create the folder.
    ASSERT_FALSE (getDataFolder().exists()); // nothing installs it, and nothing has written it yet
    auto& map = engine->getMidiMap();
    auto slots = MidiMap::Slots();
    slots.fill (-1);
    slots[7] = Param::masterVolume;
    map.setSlots (slots);

    choose (4);
    ui.answerChooser (getDataFolder().getChildFile ("Knobs"));
    const auto saved = getDataFolder().getChildFile ("Knobs.mmap");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (ui.alerts.empty());
    EXPECT_EQ (stored ("defaultMidimap"), saved.getFullPathName());

    // A chosen folder that is not there yet is made too.
    const auto nested = getDataFolder().getChildFile ("Maps/Live/pads.mmap");
    // Saving also creates the missing "Maps/Live" folders. Loading the file back proves it was
    // written.
    ASSERT_TRUE (map.saveToFile (nested));
    map.clear();
    ASSERT_TRUE (map.loadFromFile (nested));
    EXPECT_EQ (map.getSlot (7), Param::masterVolume);
}

namespace
{
/** Files of this process cannot grow past a few bytes while it lives, as on a full disk. */
class FullDisk
{
public:
    FullDisk()
    {
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending
        // the process.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        getrlimit (RLIMIT_FSIZE, &previous);
        auto limited = previous;
        // Only the soft limit drops, to 16 bytes. The limit applies to every file this process
        // writes while the object lives.
        limited.rlim_cur = 16;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FullDisk()
    {
        // Restores the limit before the signal handler, so no write past the limit can raise the
        // signal while it is ignored.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (SettingsMenuTest, ASettingsFileThatCannotBeWrittenIsToldOnceAndKeepsItsOldContent)
{
    // Choosing a size writes the file, so there is content to compare against.
    choose (12); // "Normal": the file exists
    juce::MemoryBlock before;
    ASSERT_TRUE (settingsFile().loadFileAsData (before));

    {
        FullDisk full;
        // Large writes both the size and the scale. Both writes fail, yet only one alert is
        // raised.
        choose (14); // "Large": two settings written, both fail
    }
    ASSERT_EQ (ui.alerts.size(), 1u);
    EXPECT_TRUE (ui.alerts[0].message.contains (settingsFile().getFullPathName())) << ui.alerts[0].message;
    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_EQ (after, before);
    // Large at 100% is 1700 wide, so the window and the engine keep the choice even though saving
    // it failed.
    EXPECT_EQ (window->getWidth(), 1700); // the choice holds for this session
    EXPECT_EQ (engine->getSettings().getInt ("guiSize"), 3);

    // A data folder that cannot be made: a file has its name.
    ui.alerts.clear();
    getDataFolder().deleteRecursively();
    // A plain file with the folder's name means the folder cannot be created, so writing the
    // settings fails.
    ASSERT_TRUE (getDataFolder().replaceWithText ("not a folder"));
    const bool stealing = engine->getPolyphonyStealing();
    choose (7);
    // The toggle still takes effect in the engine, and only the write raises the alert.
    EXPECT_EQ (engine->getPolyphonyStealing(), ! stealing);
    EXPECT_EQ (ui.alerts.size(), 1u);

    // Writable again: no alert.
    ASSERT_TRUE (getDataFolder().deleteFile());
    choose (7);
    EXPECT_EQ (ui.alerts.size(), 1u);
    // Two toggles restore the starting value, and that value is what the file now holds.
    EXPECT_EQ (stored ("polyphonyStealing"), stealing ? "true" : "false");
}

TEST_F (SettingsMenuTest, DefaultPresetSaveAndResetWithAnUndoStep)
{
    auto& glide = *engine->getParameter (Param::glide);
    // Sets glide to the value at three quarters of its normalised range, so it differs from its
    // default.
    glide.setValue (glide.denormalise (0.75f));
    const float custom = glide.getCurrentValue();

    // No data folder yet: saving makes it.
    ASSERT_FALSE (getDataFolder().exists());
    // Saving the default preset creates the missing data folder without raising an alert.
    choose (8);
    EXPECT_TRUE (engine->getDefaultPresetFile().existsAsFile());
    EXPECT_TRUE (ui.alerts.empty());

    const auto steps = engine->getUndoStack()->getNumUndoSteps();
    choose (9);
    EXPECT_FALSE (engine->getDefaultPresetFile().exists());
    EXPECT_EQ (glide.getCurrentValue(), glide.getDefaultValue());
    // The reset is recorded as exactly one undo step, and undoing it brings back the custom glide
    // value.
    ASSERT_EQ (engine->getUndoStack()->getNumUndoSteps(), steps + 1);
    engine->getUndoStack()->undo();
    EXPECT_EQ (glide.getCurrentValue(), custom);

    // Where the file cannot be written, the user is told which file it was.
    engine->getDefaultPresetFile().getParentDirectory().deleteRecursively();
    // A file in place of the preset's folder makes the save fail.
    ASSERT_TRUE (engine->getDefaultPresetFile().getParentDirectory().replaceWithText ("a file where the folder goes"));
    choose (8);
    ASSERT_EQ (ui.alerts.size(), 1u);
    EXPECT_TRUE (ui.alerts.back().message.contains (engine->getDefaultPresetFile().getFullPathName()));
}

TEST_F (SettingsMenuTest, UnlockAllManualAndWebSite)
{
    engine->getParameter (Param::glide)->setLocked (true);
    engine->getDataBlock (0)->setLocked (true);
    choose (10);
    EXPECT_FALSE (engine->getParameter (Param::glide)->isLocked());
    EXPECT_FALSE (engine->getDataBlock (0)->isLocked());

    // Without the manual file in the data folder, nothing is opened.
    choose (1); // no manual: nothing opens
    EXPECT_TRUE (ui.opened.isEmpty());
    const auto manual = getDataFolder().getChildFile ("Zarvo User Manual.pdf");
    ASSERT_TRUE (getDataFolder().createDirectory());
    // Any file with the manual's name is enough to be opened.
    ASSERT_TRUE (manual.replaceWithText ("%PDF"));
    choose (1);
    choose (2);
    ASSERT_EQ (ui.opened.size(), 2);
    EXPECT_EQ (ui.opened[0], manual.getFullPathName());
    // The second choice opens the web site, which is expected to be an https link.
    EXPECT_TRUE (ui.opened[1].startsWith ("https://"));
}

TEST_F (SettingsMenuTest, ClosingTheWindowDismissesItsDialogsAndLateAnswersDoNothing)
{
    choose (6);
    choose (3);
    const int before = ui.dismissals;
    // With both the tuning dialog and the chooser open, deleting the window raises the dismissal
    // count by one.
    window.reset();
    EXPECT_EQ (ui.dismissals, before + 1);

    // Answers arriving anyway reach nothing.
    settingsFile().deleteFile();
    // These answers arrive after the window is gone. The tuning stays 440 and no settings file is
    // written.
    ui.answerText (1, "450");
    ui.answerChooser (getDataFolder().getChildFile ("x.mmap"));
    EXPECT_FLOAT_EQ (getReferenceTuning(), 440.0f);
    EXPECT_FALSE (settingsFile().exists());
}
