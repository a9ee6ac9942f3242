// Under a real X display (Xvfb in the test command): a popup menu, a file chooser and the
// tuning dialog, each still open while the window is deleted.

#include "controls/ComponentLookup.h"
#include "core/DataFolder.h"
#include "core/EngineStateSupport.h"
#include "dsp/PitchTable.h"
#include "editor/Editor.h"
#include "editor/SettingsMenu.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"
#include "support/TempHome.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
/** Runs the message loop for a while, so late answers and deletions have their turn. */
void runMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
}

int numModal()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

TEST (RealWindowTest, MenuChooserAndTuningDialogLeftOpenWhileTheWindowCloses)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (the test command runs Xvfb)";

    TempHome home;
    TuningGuard tuning;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& desktop = juce::Desktop::getInstance();
    const int desktopWindowsBefore = desktop.getNumComponents();
    {
        std::unique_ptr<Editor> window (dynamic_cast<Editor*> (plugin->createEditor()));
        ASSERT_NE (window, nullptr);
        window->addToDesktop (0);
        window->setVisible (true);
        runMessagesFor (50);
        // No window manager gives focus: take it, or the menu closes as if another program had it.
        window->grabKeyboardFocus();
        runMessagesFor (50);
        auto* menu = findComponentById<SettingsMenu> (*window, "SettingsMenu");

        // The settings menu itself, as a click on the button opens it.
        const int beforeMenu = desktop.getNumComponents();
        menu->setToggleState (true, juce::dontSendNotification);
        menu->clicked();
        runMessagesFor (100);
        EXPECT_GT (desktop.getNumComponents(), beforeMenu);

        // The MIDI map chooser and the tuning dialog, as the desktop shows them.
        menu->menuItemChosen (SettingsMenu::Item::loadMidiMap);
        menu->menuItemChosen (SettingsMenu::Item::setReferenceTuning);
        runMessagesFor (100);
        EXPECT_EQ (numModal(), 3);
        EXPECT_EQ (desktop.getNumComponents(), desktopWindowsBefore + 4); // the window, menu, chooser and dialog
    }
    // The window is gone: its menu, chooser and dialog went with it, and nothing answers late.
    runMessagesFor (300);
    EXPECT_EQ (desktop.getNumComponents(), desktopWindowsBefore);
    EXPECT_EQ (numModal(), 0);
    EXPECT_FLOAT_EQ (getReferenceTuning(), 440.0f);
    EXPECT_FALSE (getDataFolder().getChildFile ("settings").exists());
}
