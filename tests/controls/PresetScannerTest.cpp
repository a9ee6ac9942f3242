/*
 * Builds one temporary folder of presets, near-miss names, hidden entries, empty folders and
 * symbolic links. It then checks how PresetScanner lists that folder as a popup menu, finds
 * entries by path and id, steps through the files, and keeps its current path across rescans.
 * describe() flattens a menu to one string, so a single comparison checks order, ids, ticks and
 * disabled state. RecordingListener captures each node announced by a select call. Sub-folders
 * come before files, each sorted without case, and ids start one past the given first id, with the
 * files under a folder's sub-folders numbered before its own files.
 */
#include "controls/PresetScanner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace zarvo::test
{
namespace
{

/** A menu as text: "name=id" per item, "name>[...]" per submenu, "*" after a ticked entry,
    "!" after a disabled one, "|" for a separator. */
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // The iterator walks only this menu's own items, and submenus are described by recursion,
    // which gives the nested brackets.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String text;
        if (item.isSeparator)
            text = "|";
        else if (item.subMenu != nullptr)
            text = item.text + ">[" + describe (*item.subMenu) + "]";
        else
            text = item.text + "=" + juce::String (item.itemID);
        // Ticks and disabled marks follow any item kind, so "B>[...]*" is a ticked submenu.
        if (item.isTicked)
            text << "*";
        if (! item.isEnabled)
            text << "!";
        parts.add (text);
    }
    return parts.joinIntoString (" ");
}

// Keeps every announced node in order, including null when nothing is selected.
struct RecordingListener : PresetScanner::Listener
{
    void presetSelected (const PresetScanner::Node* node) override { selected.push_back (node); }
    std::vector<const PresetScanner::Node*> selected;
};

/** One tree with every case the scanner must tell apart, its files created in an order the
    listing does not sort for us. */
class PresetScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each name tests one rule: an upper-case extension that still counts, a folder ending in
        // the extension, a file and a folder both named A, another final extension, names starting
        // with a dot, a non-preset file and a hidden folder.
        for (const char* path : { "Lead.ZARVO", "a.zarvo", "x.zarvo/z.zarvo", "A/x.zarvo", "A.zarvo", "A/B/y.zarvo",
                                  "Lead.zarvo.bak", ".hidden.zarvo", ".Lead.zarvo-temp.zarvo", "notes.txt",
                                  ".Hidden Folder/h.zarvo" })
            tree.write (path);
        // This folder holds only an empty folder, so it must stay out of the menu.
        tree["empty/inner"].createDirectory();
        // A link back to the root and one to a folder already scanned.
        ASSERT_EQ (symlink (tree.get().getFullPathName().toRawUTF8(), tree["loop"].getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (symlink (tree["A"].getFullPathName().toRawUTF8(), tree["Also A"].getFullPathName().toRawUTF8()), 0);
    }

    // Gives the absolute path of an entry below the temporary root, the form that selectPath and
    // findByPath are given.
    juce::String path (const char* relative) const { return tree[relative].getFullPathName(); }

    TempFolder tree;
};

TEST_F (PresetScannerTest, MenuListsSubFoldersFirstThenFilesSortedWithoutCaseAndLeavesOutWhatIsNotAPreset)
{
    PresetScanner scanner (tree.get(), ".zarvo");
    juce::PopupMenu menu;
    // 6 is the first id; the files get 7 onward.
    scanner.addToMenu (menu, 6);

    // Files below a folder's sub-folders are numbered before its own; the empty folders,
    // the link loop, the link to "A", hidden entries and other extensions are absent.
    EXPECT_EQ (describe (menu), "A>[B>[y=7] x=8] x.zarvo>[z=9] A=10 a=11 Lead=12");
    // Id 8 is A/x.zarvo, the same node the path lookup returns.
    EXPECT_EQ (scanner.findById (8), scanner.findByPath (path ("A/x.zarvo")));
    // Neither 6 itself nor 13, one past the last file at 12, names a node.
    EXPECT_EQ (scanner.findById (6), nullptr);
    EXPECT_EQ (scanner.findById (13), nullptr);

    // Ids are given afresh each time.
    juce::PopupMenu second;
    second.addItem (1, "first");
    scanner.addToMenu (second, 100);
    // Starting at 100 renumbers the files from 101, after the existing item.
    EXPECT_EQ (describe (second), "first=1 A>[B>[y=101] x=102] x.zarvo>[z=103] A=104 a=105 Lead=106");
}

TEST_F (PresetScannerTest, MenuTicksTheCurrentFileAndEverySubmenuLeadingToIt)
{
    PresetScanner scanner (tree.get(), ".zarvo");
    scanner.selectPath (path ("A/B/y.zarvo"));
    juce::PopupMenu menu;
    scanner.addToMenu (menu, 6);
    // The current file is ticked, and so is each submenu on its way, B and A.
    EXPECT_EQ (describe (menu), "A>[B>[y=7*]* x=8]* x.zarvo>[z=9] A=10 a=11 Lead=12");

    scanner.selectPath (path ("a.zarvo"));
    juce::PopupMenu other;
    scanner.addToMenu (other, 6);
    // Selecting another file clears the earlier ticks.
    EXPECT_EQ (describe (other), "A>[B>[y=7] x=8] x.zarvo>[z=9] A=10 a=11* Lead=12");
}

TEST_F (PresetScannerTest, PathsCompareWithCaseAndExtensionsWithout)
{
    PresetScanner scanner (tree.get(), ".zarvo");
    auto* lower = scanner.findByPath (path ("a.zarvo"));
    auto* upper = scanner.findByPath (path ("A.zarvo"));
    ASSERT_NE (lower, nullptr);
    ASSERT_NE (upper, nullptr);
    // a.zarvo and A.zarvo are separate nodes because paths compare with case.
    EXPECT_NE (lower, upper);
    EXPECT_NE (scanner.findByPath (path ("Lead.ZARVO")), nullptr);
    // The name's case differs from Lead.ZARVO, so nothing matches.
    EXPECT_EQ (scanner.findByPath (path ("lead.zarvo")), nullptr);
    EXPECT_EQ (scanner.findByPath (path ("A")), nullptr); // folders never match
    EXPECT_EQ (scanner.findByPath (""), nullptr);
}

// A start file, a direction, and the file expected after one step.
struct StepCase
{
    const char* from; // "" : nothing current
    bool forward;
    const char* expected;
};

class PresetScannerStepTest : public PresetScannerTest,
                              public ::testing::WithParamInterface<StepCase>
{
};

TEST_P (PresetScannerStepTest, StepsOverFilesOnlyAndWrapsAround)
{
    const auto& step = GetParam();
    PresetScanner scanner (tree.get(), ".zarvo");
    RecordingListener listener;
    scanner.setListener (&listener);
    // An empty from string means nothing is selected.
    scanner.selectPath (*step.from != 0 ? path (step.from) : juce::String());

    if (step.forward)
        scanner.selectNext();
    else
        scanner.selectPrevious();

    // Each step notifies once, and the current entry and path follow the announced node.
    ASSERT_EQ (listener.selected.size(), 1u);
    ASSERT_NE (listener.selected[0], nullptr);
    EXPECT_EQ (listener.selected[0]->file.getFullPathName(), path (step.expected));
    EXPECT_EQ (scanner.getCurrent(), listener.selected[0]);
    EXPECT_EQ (scanner.getCurrentPath(), path (step.expected));
}

// The file order is A/B/y, A/x, x.zarvo/z, A, a, Lead.ZARVO. From nothing, forward gives the first
// file and backward the last, and stepping past either end wraps around.
INSTANTIATE_TEST_SUITE_P (Order, PresetScannerStepTest,
                          ::testing::Values (StepCase { "", true, "A/B/y.zarvo" },
                                             StepCase { "", false, "Lead.ZARVO" },
                                             StepCase { "A/B/y.zarvo", true, "A/x.zarvo" },
                                             StepCase { "A/B/y.zarvo", false, "Lead.ZARVO" },
                                             StepCase { "Lead.ZARVO", true, "A/B/y.zarvo" },
                                             StepCase { "A/x.zarvo", true, "x.zarvo/z.zarvo" },  // over "empty"
                                             StepCase { "x.zarvo/z.zarvo", false, "A/x.zarvo" },
                                             StepCase { "A.zarvo", true, "a.zarvo" },
                                             StepCase { "a.zarvo", false, "A.zarvo" },
                                             // a file outside the tree counts as nothing current
                                             StepCase { "../elsewhere.zarvo", true, "A/B/y.zarvo" }));

TEST_F (PresetScannerTest, RescanKeepsTheCurrentFileAndSeesNewOnes)
{
    PresetScanner scanner (tree.get(), ".zarvo");
    RecordingListener listener;
    scanner.setListener (&listener);
    scanner.selectPath (path ("A/x.zarvo"));
    // The file is written after the scan, so only a rescan can see it.
    tree.write ("A/New.zarvo");

    scanner.rescan();

    ASSERT_NE (scanner.getCurrent(), nullptr);
    EXPECT_EQ (scanner.getCurrent()->file.getFullPathName(), path ("A/x.zarvo"));
    EXPECT_NE (scanner.findByPath (path ("A/New.zarvo")), nullptr);
    EXPECT_TRUE (listener.selected.empty()); // neither rescan nor selectPath notifies

    // A current file that vanished stays the current path, without an entry.
    tree["A/x.zarvo"].deleteFile();
    scanner.rescan();
    EXPECT_EQ (scanner.getCurrent(), nullptr);
    EXPECT_EQ (scanner.getCurrentPath(), path ("A/x.zarvo"));
}

TEST_F (PresetScannerTest, PathOutsideTheTreeIsKeptWithoutAnEntryAndAFolderPathShowsNothing)
{
    PresetScanner scanner (tree.get(), ".zarvo");
    // A preset path one level above the root, outside the tree.
    const auto outside = tree.get().getParentDirectory().getChildFile ("Elsewhere/Pad.zarvo").getFullPathName();
    scanner.selectPath (outside);
    EXPECT_EQ (scanner.getCurrent(), nullptr);
    EXPECT_EQ (scanner.getCurrentPath(), outside);

    // A folder path is not kept: the current path becomes empty.
    scanner.selectPath (path ("A"));
    EXPECT_EQ (scanner.getCurrent(), nullptr);
    EXPECT_EQ (scanner.getCurrentPath(), "");

    RecordingListener listener;
    scanner.setListener (&listener);
    // Selecting null still notifies, with null, and clears the path.
    scanner.select (nullptr);
    ASSERT_EQ (listener.selected.size(), 1u);
    EXPECT_EQ (listener.selected[0], nullptr);
    EXPECT_EQ (scanner.getCurrentPath(), "");
}

TEST (PresetScannerEmptyTest, MissingOrEmptyRootOffersOnlyTheDisabledPlaceholderAndSelectsNothing)
{
    TempFolder home;
    // Empty holds only a non-preset file two folders down, so, like the missing folder, it has no
    // presets.
    home.write ("Empty/sub/readme.txt");
    for (const auto& root : { home["Missing"], home["Empty"] })
    {
        PresetScanner scanner (root, ".zarvo");
        RecordingListener listener;
        scanner.setListener (&listener);

        juce::PopupMenu menu;
        menu.addItem (1, "Default");
        menu.addSeparator();
        scanner.addToMenu (menu, 6);
        // The placeholder takes the given first id 6, is disabled, and follows the existing items.
        EXPECT_EQ (describe (menu), "Default=1 | [No presets...]=6!");

        scanner.selectNext();
        scanner.selectPrevious();
        // With no files, each step still notifies, with null.
        EXPECT_EQ (listener.selected, (std::vector<const PresetScanner::Node*> { nullptr, nullptr }));
    }
}

} // namespace
} // namespace zarvo::test
