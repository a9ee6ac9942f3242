#include "controls/PresetFolderTree.h"
#include "controls/PresetScanner.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace zarvo::test
{
namespace
{

/** Waits until changes made so far lie far enough back for a scan to be trusted. */
void letTheFolderSettle()
{
    std::this_thread::sleep_for (std::chrono::seconds (PresetFolderTree::settleSeconds) + std::chrono::milliseconds (200));
}

TEST (PresetFolderTreeTest, BrowsersOfOneFolderShareOneScanUntilSomethingInItChanges)
{
    TempFolder library;
    library.write ("Bank/Deep/Bass.zarvo");
    library.write ("Lead.zarvo");

    // Just written: a change in the same instant could carry the same time stamp as the scan
    // saw, so such a folder is read again on every request.
    EXPECT_NE (PresetFolderTree::get (library.get(), ".zarvo"), PresetFolderTree::get (library.get(), ".zarvo"));

    letTheFolderSettle();
    const auto shared = PresetFolderTree::get (library.get(), ".zarvo");
    EXPECT_EQ (PresetFolderTree::get (library.get(), ".zarvo"), shared);
    EXPECT_EQ (PresetFolderTree::get (library.get(), ".ZARVO"), shared); // extensions compare without case
    EXPECT_TRUE (shared->isUpToDate());

    PresetScanner oscillator1 (library.get(), ".zarvo"), oscillator2 (library.get(), ".zarvo");
    EXPECT_EQ (&oscillator1.getRoot(), &shared->getRoot());
    EXPECT_EQ (&oscillator2.getRoot(), &shared->getRoot());
    oscillator1.selectPath (library["Lead.zarvo"].getFullPathName());
    oscillator1.rescan(); // nothing changed: the same tree, the same current entry
    EXPECT_EQ (&oscillator1.getRoot(), &shared->getRoot());
    ASSERT_NE (oscillator1.getCurrent(), nullptr);
    EXPECT_EQ (oscillator1.getCurrent()->file, library["Lead.zarvo"]);

    // A file added two folders down is seen by the next rescan; the other browser keeps its
    // snapshot until it rescans itself.
    library.write ("Bank/Deep/Pad.zarvo");
    EXPECT_FALSE (shared->isUpToDate());
    oscillator1.rescan();
    EXPECT_NE (oscillator1.findByPath (library["Bank/Deep/Pad.zarvo"].getFullPathName()), nullptr);
    EXPECT_EQ (oscillator2.findByPath (library["Bank/Deep/Pad.zarvo"].getFullPathName()), nullptr);
    ASSERT_NE (oscillator1.getCurrent(), nullptr);
    EXPECT_EQ (oscillator1.getCurrent()->file, library["Lead.zarvo"]);
    oscillator2.rescan();
    EXPECT_NE (oscillator2.findByPath (library["Bank/Deep/Pad.zarvo"].getFullPathName()), nullptr);
}

TEST (PresetFolderTreeTest, AFolderThatComesIntoBeingOrALinkThatComesToLifeIsSeen)
{
    TempFolder home;
    const auto missing = home["Presets"];
    const auto empty = PresetFolderTree::get (missing, ".zarvo");
    EXPECT_EQ (PresetFolderTree::get (missing, ".zarvo"), empty); // nothing there to change
    EXPECT_EQ (empty->getNodes().size(), 1u);

    home.write ("Presets/Keys.zarvo");
    const auto made = PresetFolderTree::get (missing, ".zarvo");
    ASSERT_EQ (made->getNodes().size(), 2u);

    // A link whose folder does not exist yet, then does: its folder's entries are unchanged.
    ASSERT_EQ (symlink (home["Elsewhere"].getFullPathName().toRawUTF8(), home["Presets/Linked"].getFullPathName().toRawUTF8()), 0);
    letTheFolderSettle();
    const auto settled = PresetFolderTree::get (missing, ".zarvo");
    ASSERT_TRUE (settled->isUpToDate());
    home.write ("Elsewhere/Strings.zarvo");
    EXPECT_FALSE (settled->isUpToDate());
    const auto linked = PresetFolderTree::get (missing, ".zarvo");
    EXPECT_NE (linked, settled);
    EXPECT_EQ (linked->getNodes().size(), 4u); // the root, Linked, Strings, Keys
}

} // namespace
} // namespace zarvo::test
