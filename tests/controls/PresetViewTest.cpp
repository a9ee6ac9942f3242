/*
 * Tests the preset picker's popup menu, how menu choices reach a recording listener, the
 * folder-opening command, and that a menu or chooser answered after the view is gone does nothing.
 * The fixture writes two presets into a temporary folder, rescans, and builds the view over that
 * scanner. The menu must be built before ids are chosen, since building it gives the presets their
 * ids. The last test checks that launchDetached passes its argument literally, with no shell
 * expanding it.
 */
#include "controls/DesktopLauncher.h"
#include "controls/PresetView.h"

#include "support/TempFolder.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvo::test
{
namespace
{

/** A menu as text, one entry per item: "id:text", "-" for a separator, "[x]" ticked, "(off)"
    disabled, "{...}" a submenu's entries. */
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A separator shows as "-" with no id, and every other item shows its id and text, so
        // ticks and disabled marks follow that text.
        juce::String text = item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + ":" + item.text;
        // Submenus recurse into braces, so the Pads folder reads "0:Pads{7:Warm}", with the
        // folder's own id before its entries.
        if (item.subMenu != nullptr)
            text << "{" << describe (*item.subMenu) << "}";
        if (item.isTicked)
            text << "[x]";
        if (! item.isEnabled)
            text << "(off)";
        parts.add (text);
    }
    return parts.joinIntoString (" ");
}

struct RecordingPresetListener : PresetView::PresetListener
{
    // Each callback records its call and returns succeed, so one flag makes every load, save or
    // default request fail.
    bool loadPreset (const juce::File& file) override { calls.add ("load " + file.getFileName()); return succeed; }
    bool savePreset (const juce::File& file) override { calls.add ("save " + file.getFileName()); return succeed; }
    bool loadDefaultPreset() override { calls.add ("default"); return succeed; }

    juce::StringArray calls;
    bool succeed = true;
};

class PresetViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write ("Bass.zarvo");
        folder.write ("Pads/Warm.zarvo");
        // The rescan must follow the writes so the scanner sees both files; Pads/ then becomes a
        // submenu.
        scanner.rescan();
        view = std::make_unique<PresetView> (10, 200, 30, scanner);
        view->setPresetListener (&listener);
    }

    juce::String menuText()
    {
        juce::PopupMenu menu;
        view->buildMenu (menu);
        return describe (menu);
    }

    TestUiEnvironment ui;
    TempFolder folder;
    PresetScanner scanner { folder.get(), ".zarvo" };
    RecordingPresetListener listener;
    // Members are destroyed in reverse order, so the view goes before the listener, scanner and UI
    // environment it points at.
    std::unique_ptr<PresetView> view;
};

TEST_F (PresetViewTest, MenuWithEveryItemThenWithOnlyTheDefaultAndThePresets)
{
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (10, 0, 200, 30));
    EXPECT_EQ (view->getText(), "Default");
    // The presets get ids after the command ids, with the folder listed before the loose file;
    // "Default" is ticked while no preset is selected.
    EXPECT_EQ (menuText(), "1:Default[x] - 2:Save Current Preset 3:Save New Preset As... - 4:Show in Explorer... 5:Refresh - "
                           "0:Pads{7:Warm} 8:Bass");

    scanner.selectPath (folder["Pads/Warm.zarvo"].getFullPathName());
    view->refreshText();
    EXPECT_EQ (view->getText(), "Warm");
    // These flags drop the save, folder and refresh commands and their separators; the tick
    // follows Warm and also marks its folder.
    for (int flag : { 2, 3, 4, 5, 6, -1 })
        view->disableMenuItem (flag);
    EXPECT_EQ (menuText(), "1:Default - 0:Pads{7:Warm[x]}[x] 8:Bass");

    view->disableMenuItem (1);
    view->disableMenuItem (0);
    EXPECT_EQ (menuText(), "0:Pads{7:Warm[x]}[x] 8:Bass");
}

TEST_F (PresetViewTest, ChoicesReachTheListenerAndAFailedLoadKeepsTheNameShown)
{
    menuText(); // gives the presets their ids
    // Only 8 is a preset: 0 is the folder entry, and -3 and 99 match nothing, so exactly one load
    // reaches the listener.
    view->menuItemChosen (8);
    view->menuItemChosen (0);
    view->menuItemChosen (-3);
    view->menuItemChosen (99);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "load Bass.zarvo" }));
    EXPECT_EQ (view->getText(), "Bass");

    listener.succeed = false;
    // The failed load leaves "Bass" shown, although the scanner now stands on Warm.
    view->menuItemChosen (7);
    EXPECT_EQ (view->getText(), "Bass");
    // The scanner stands on the file that failed, so stepping moves past it.
    scanner.selectNext();
    // The third call comes from selectNext: after Warm the next preset is Bass, and its load goes
    // through the view to the listener.
    EXPECT_EQ (listener.calls, juce::StringArray ({ "load Bass.zarvo", "load Warm.zarvo", "load Bass.zarvo" }));

    listener.succeed = true;
    view->menuItemChosen (1);
    EXPECT_EQ (listener.calls[3], "default");
    EXPECT_EQ (view->getText(), "Default");
}

TEST_F (PresetViewTest, ShowInExplorerOpensTheShownEntrysFolderOrThePresetFolder)
{
    TempFolder data;
    const auto missing = data["Not Yet/Presets"];
    PresetScanner fresh (missing, ".zarvo");
    PresetView freshView (0, 100, 20, fresh);
    // The folder does not exist yet; the harness records the opened path instead of launching
    // anything.
    freshView.menuItemChosen (PresetView::showFolderId);
    ASSERT_EQ (ui.opened.size(), 1);
    EXPECT_EQ (ui.opened[0], missing.getFullPathName());
    EXPECT_TRUE (missing.isDirectory()); // made first: nothing installs it

    scanner.selectPath (folder["Pads/Warm.zarvo"].getFullPathName());
    view->refreshText();
    // With Warm shown, the command opens the folder holding it rather than the preset root.
    view->menuItemChosen (PresetView::showFolderId);
    EXPECT_EQ (ui.opened[1], folder["Pads"].getFullPathName());
}

TEST_F (PresetViewTest, MenuAndChooserAnsweredAfterTheViewIsGoneDoNothing)
{
    view->mouseDown (mouseAt (*view, 5.0f, 5.0f));
    view->menuItemChosen (PresetView::saveAsId);
    ASSERT_EQ (ui.menus.size(), 1u);
    ASSERT_EQ (ui.choosers.size(), 1u);

    // Both the menu and the chooser are still pending here; answering them after the view is
    // destroyed must reach no listener.
    view.reset();
    ui.answer (8);
    ui.answerChooser (folder["New.zarvo"]);
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (scanner.getListener(), nullptr);
}

TEST (DesktopLauncherTest, TheTargetArrivesAsOneArgumentAndNoShellRunsIt)
{
    TempFolder temp;
    // The script writes to a .tmp file and renames it, so the record appears only once it is whole
    // and the polling loop never reads half of it.
    const auto record = temp["arguments.txt"];
    const auto marker = temp["ran"];
    // A harmless stand-in for the desktop's opener: it writes each argument on a line.
    const auto program = temp.write ("opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.getFullPathName()
                                                   + ".tmp\"\nmv \"" + record.getFullPathName() + ".tmp\" \"" + record.getFullPathName() + "\"\n");
    ASSERT_EQ (chmod (program.getFullPathName().toRawUTF8(), 0755), 0);

    // The argument holds a double quote and a $(touch ...) command; if a shell evaluated it, the
    // marker file would exist.
    const juce::String hostile = temp.get().getFullPathName() + "/a\"$(touch " + marker.getFullPathName() + ")\"";
    ASSERT_TRUE (launchDetached (program.getFullPathName(), { hostile }));
    // No child of ours is left to reap: the opener belongs to the system.
    EXPECT_EQ (waitpid (-1, nullptr, WNOHANG), -1);

    // The opener runs on its own: wait for its record, never for it.
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    // The loop above waits at most 500 × 10 ms = 5 s; the record must hold the argument unchanged,
    // on one line.
    EXPECT_EQ (record.loadFileAsString(), hostile + "\n");
    EXPECT_FALSE (marker.exists());

    EXPECT_FALSE (launchDetached ("zarvo-no-such-program", { "x" }));
}

} // namespace
} // namespace zarvo::test
