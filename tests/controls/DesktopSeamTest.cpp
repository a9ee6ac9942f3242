/*
 * Checks that launchDetached gives a path to a program as one argument with no shell in between.
 * The opener is a shell script in a temporary folder that writes its argument count and arguments
 * to a file. The test expects a count of 1, the path unchanged, and no file "x" from the "$(touch
 * x)" in the folder name.
 */
#include "controls/DesktopLauncher.h"
#include "controls/UiEnvironment.h"
#include "support/TempFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace zarvo;

/*  The opener gets a hostile folder name as one argument, and nothing of it runs. */
TEST (DesktopLauncherTest, HandsTheTargetOverAsOneArgumentWithoutAShell)
{
    const test::TempFolder temp;
    const auto& folder = temp.get();
    const auto target = folder.getChildFile ("a\"$(touch x)\"");
    ASSERT_TRUE (target.createDirectory());
    const auto record = folder.getChildFile ("arguments.txt");
    const auto opener = folder.getChildFile ("opener");
    // The script writes to ".part" and then renames it, so the loop below never reads a
    // half-written record.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + ".part'\nmv '"
                                         + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    // The working directory is process-wide, so it is restored before the file checks.
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory(); // where a "touch x" would land
    ASSERT_TRUE (launchDetached (opener.getFullPathName(), { target.getFullPathName() }));
    EXPECT_EQ (waitpid (-1, nullptr, WNOHANG), -1); // no child of ours left to become a zombie
    // The opener runs detached after launchDetached has returned, so this waits up to 500 × 10 ms
    // = 5 s for the record.
    for (int i = 0; i < 500 && ! record.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    previousDirectory.setAsCurrentWorkingDirectory();

    // The first line is "$#": one argument, not the name split at its quotes.
    EXPECT_EQ (record.loadFileAsString(), "1\n" + target.getFullPathName() + "\n");
    EXPECT_FALSE (folder.getChildFile ("x").exists());
    EXPECT_FALSE (target.getChildFile ("x").exists());
}
