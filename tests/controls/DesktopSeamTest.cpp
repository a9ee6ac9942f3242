#include "controls/DesktopLauncher.h"
#include "controls/UiEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

using namespace zarvo;

/*  The opener gets a hostile folder name as one argument, and nothing of it runs. */
TEST (DesktopLauncherTest, HandsTheTargetOverAsOneArgumentWithoutAShell)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-launch", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("a\"$(touch x)\"");
    ASSERT_TRUE (target.createDirectory());
    const auto record = folder.getChildFile ("arguments.txt");
    const auto opener = folder.getChildFile ("opener");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + ".part'\nmv '"
                                         + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory(); // where a "touch x" would land
    {
        DesktopLauncher launcher (opener.getFullPathName());
        ASSERT_TRUE (launcher.open (target.getFullPathName()));
        for (int i = 0; i < 500 && (launcher.getNumRunning() > 0 || ! record.existsAsFile()); ++i)
            juce::Thread::sleep (10);
        EXPECT_EQ (launcher.getNumRunning(), 0); // ended and waited for: no zombie
    }
    previousDirectory.setAsCurrentWorkingDirectory();

    EXPECT_EQ (record.loadFileAsString(), "1\n" + target.getFullPathName() + "\n");
    EXPECT_FALSE (folder.getChildFile ("x").exists());
    EXPECT_FALSE (target.getChildFile ("x").exists());
    folder.deleteRecursively();
}

TEST (ChooserPatternsTest, MatchEveryCaseOfTheirExtension)
{
    juce::WildcardFileFilter filter (withEveryCase ("*.wav"), {}, {});
    for (const char* name : { "Loop.WAV", "loop.wav", "Loop.Wav", "x.wAv" })
        EXPECT_TRUE (filter.isFileSuitable (juce::File ("/tmp").getChildFile (name))) << name;
    for (const char* name : { "Loop.wave", "wav", "Loop.mmap" })
        EXPECT_FALSE (filter.isFileSuitable (juce::File ("/tmp").getChildFile (name))) << name;
    EXPECT_EQ (withEveryCase (""), "");
    EXPECT_EQ (withEveryCase ("*"), "*");
}
