/*
 * Exercises the value-carrying widgets through a test harness that builds colour-coded film
 * strips, fakes mouse events and reads back which frame a widget paints. A shared listener records
 * each notification as its name plus the control's value at that moment, so an expected log shows
 * both the order of calls and what each listener saw. The tests cover UIControl's listener list,
 * click buttons, switches, segmented selectors, image controls and a container panel. They also
 * cover the menu-driven label and button, whose popups a TestUiEnvironment captures and answers
 * when the test says so.
 */
#include "controls/ImageControl.h"
#include "controls/MenuLabel.h"
#include "controls/UIButtons.h"
#include "controls/UISelector.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** Logs each call with the listener's name and the control's value at that moment. */
struct LoggingListener : UICOntrolListener
{
    LoggingListener (std::vector<std::string>& l, std::string n) : log (l), name (std::move (n)) {}
    void uiControlChanged (UIControl* control) override { log.push_back (name + std::to_string (control->getValue())); }
    // Held by reference, so the vector must outlive the listener; every test here declares its log
    // before the listener.
    std::vector<std::string>& log;
    std::string name;
};

} // namespace

// Adding A a second time and adding null leave two entries, so each notification writes exactly
// two lines, B before A. Notifying does not depend on the value changing: the repeated 3 logs
// again. A set with notify false stays silent, and the later sendChange reports the value now
// held, 4.
TEST (UIControlValue, ListenersAreToldLastAddedFirstAndOnEverySetWithNotify)
{
    std::vector<std::string> log;
    LoggingListener a (log, "A"), b (log, "B");
    UIControl control;
    control.addListener (&a);
    control.addListener (&b);
    control.addListener (&a);      // already there
    control.addListener (nullptr); // ignored

    control.setValue (3, true);
    control.setValue (3, true); // the same value notifies again
    control.setValue (4, false);
    control.sendChange();
    EXPECT_EQ (log, (std::vector<std::string> { "B3", "A3", "B3", "A3", "B4", "A4" }));
}

TEST (UIClickButtonClick, PulsesTheValueOnceAndTellsARightClickApart)
{
    std::vector<std::string> log;
    LoggingListener listener (log, "L");
    // Two frames of 20 by 10; the button takes one frame's size at its given position, giving
    // bounds (5, 6, 20, 10).
    const auto strip = makeColourStrip (2, 20, 10);
    UIClickButton button (5, 6, &strip, &listener);
    button.setVisible (true);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, 20, 10));

    // Starts true, so the left-click check can only pass if the probe actually ran and wrote
    // false.
    bool rightSeen = true;
    // Reads the right-click flag from inside the notification, while the click that raised it is
    // still the current one.
    struct RightProbe : UICOntrolListener
    {
        explicit RightProbe (bool& r) : seen (r) {}
        void uiControlChanged (UIControl* c) override { seen = dynamic_cast<UIClickButton*> (c)->wasRightClicked(); }
        bool& seen;
    } probe (rightSeen);
    // Qualified to name UIControl's addListener explicitly, the same list the constructor's
    // listener reports through.
    button.UIControl::addListener (&probe);

    // A click sets the value to 1, notifies, then returns it to 0 without a second notification,
    // so the log holds one L1 and the value reads 0 afterwards.
    clickAt (button, 3, 3);
    EXPECT_EQ (log, (std::vector<std::string> { "L1" })); // 1 during the call, no second call
    EXPECT_EQ (button.getValue(), 0);
    EXPECT_FALSE (rightSeen);

    // A right click notifies as well: the log grows to two and the probe now sees the flag set.
    clickAt (button, 3, 3, right);
    EXPECT_TRUE (rightSeen);
    EXPECT_EQ (log.size(), 2u);
}

TEST (UIClickButtonLook, InactiveButtonGreysOutOnlyWithAThirdFrame)
{
    // With two frames the inactive look reuses frame 0; with three, the normal and over images of
    // an inactive button come from frame 1. The down image of an active button is frame 1 in both
    // cases.
    struct Case { int frames; int activeNormal; int inactiveNormal; };
    for (const Case c : { Case { 2, 0, 0 }, Case { 3, 0, 1 } })
    {
        const auto strip = makeColourStrip (c.frames, 8, 8);
        UIClickButton button (0, 0, &strip, nullptr);
        // Pixel (2, 2) lies inside the 8 by 8 frame, and frameOfColour maps its colour back to the
        // index of the frame it was drawn from.
        EXPECT_EQ (frameOfColour (button.getNormalImage().getPixelAt (2, 2)), c.activeNormal) << c.frames;
        EXPECT_EQ (frameOfColour (button.getDownImage().getPixelAt (2, 2)), 1) << c.frames;
        button.setActive (false);
        EXPECT_EQ (frameOfColour (button.getNormalImage().getPixelAt (2, 2)), c.inactiveNormal) << c.frames;
        EXPECT_EQ (frameOfColour (button.getOverImage().getPixelAt (2, 2)), c.inactiveNormal) << c.frames;

        // Inactive buttons still click.
        std::vector<std::string> log;
        // Deactivation changes only the look: a click on the inactive button still gives one
        // notification.
        LoggingListener listener (log, "L");
        button.UIControl::addListener (&listener);
        button.setVisible (true);
        clickAt (button, 1, 1);
        EXPECT_EQ (log.size(), 1u);
    }

    // Without a strip the button takes fixed bounds rather than a frame's size, and setActive
    // still records the state.
    UIClickButton sizeArea (nullptr); // no strip: the window's size area
    EXPECT_EQ (sizeArea.getBounds(), juce::Rectangle<int> (0, 0, 470, 110));
    sizeArea.setActive (false);
    EXPECT_FALSE (sizeArea.isActive());
}

TEST (UISwitchClicks, LeftTogglesOnMouseDownRightChangesNothing)
{
    std::vector<std::string> log;
    LoggingListener listener (log, "L");
    const auto strip = makeColourStrip (2, 10, 10);
    UISwitch toggle (0, 0, &strip, &listener);
    toggle.setVisible (true);

    // A right press and release leave the value at 0 and call no listener.
    toggle.mouseDown (mouseAt (toggle, 2, 2, right));
    toggle.mouseUp (mouseAt (toggle, 2, 2, right));
    EXPECT_EQ (toggle.getValue(), 0);
    EXPECT_TRUE (log.empty());

    toggle.mouseDown (mouseAt (toggle, 2, 2)); // toggles as the button goes down
    EXPECT_EQ (toggle.getValue(), 1);
    EXPECT_EQ (log, (std::vector<std::string> { "L1" }));
    // The release makes no second toggle or notification, and the switch now paints frame 1,
    // matching its value.
    toggle.mouseUp (mouseAt (toggle, 2, 2));
    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (frameShownAt (toggle, 5, 5), 1);

    // A silent set still repaints from the value, frame 0, while the log stays at one entry.
    toggle.setValue (0, false);
    EXPECT_EQ (frameShownAt (toggle, 5, 5), 0);
    EXPECT_EQ (log.size(), 1u);
}

//==============================================================================
TEST (UISelectorSegments, ClickDragClampAndEqualValue)
{
    std::vector<std::string> log;
    LoggingListener listener (log, "L");
    const auto strip = makeColourStrip (4, 30, 100); // one frame is the whole selector: segments of 25
    UISelector selector (0, 0, &strip, false, &listener);
    ASSERT_EQ (selector.getHeight(), 100);

    // y = 60 over segments of 25 is 2.4, which selects segment 2, and the selector shows frame 2.
    selector.mouseDown (mouseAt (selector, 5, 60));
    EXPECT_EQ (selector.getValue(), 2);
    EXPECT_EQ (frameShownAt (selector, 5, 5), 2);

    // 240 / 25 is 9.6, past the last segment, so the value clamps to 3; each change notified once,
    // giving L2 then L3.
    selector.mouseDrag (mouseAt (selector, 5, 240)); // below the control
    EXPECT_EQ (selector.getValue(), 3);
    EXPECT_EQ (log, (std::vector<std::string> { "L2", "L3" }));

    log.clear();
    selector.setValue (3, true); // equal: silent
    EXPECT_TRUE (log.empty());
    // Unlike the plain UIControl above, the selector skips notifying on an equal value; 1 differs
    // from 3 and notifies, and 9 clamps to 3, which differs from 1, so it notifies too.
    selector.setValue (1, true);
    selector.setValue (9, true); // clamps to 3 and notifies
    EXPECT_EQ (log, (std::vector<std::string> { "L1", "L3" }));
}

TEST (UISelectorSegments, HorizontalAndWheelAndAnEmptyStrip)
{
    const auto strip = makeColourStrip (3, 30, 10); // width 30, segments of 10
    UISelector selector (0, 0, &strip, true, nullptr);
    // x = 25 with segments of 10 falls in the third segment, value 2.
    selector.mouseDown (mouseAt (selector, 25, 5));
    EXPECT_EQ (selector.getValue(), 2);

    // Wheel-up lowers the value by a tenth of the frame count (0.3) per unit: 1.7 still
    // rounds to 2, 1.4 selects 1, 0.7 still rounds to 1.
    selector.mouseWheelMove (mouseAt (selector, 0, 0), wheelDelta (1.0f));
    EXPECT_EQ (selector.getValue(), 2);
    selector.mouseWheelMove (mouseAt (selector, 0, 0), wheelDelta (1.0f));
    EXPECT_EQ (selector.getValue(), 1);
    selector.mouseWheelMove (mouseAt (selector, 0, 0), wheelDelta (1.0f));
    EXPECT_EQ (selector.getValue(), 1);

    // A strip that failed to load: no size, but no division by zero either.
    const FilmStrip empty ("no_such_image_png", 4);
    UISelector broken (0, 0, &empty, false, nullptr);
    EXPECT_EQ (broken.getHeight(), 0);
    // Four frames and zero height: the test expects the press to land on the highest value, 3.
    broken.mouseDown (mouseAt (broken, 0, 3));
    EXPECT_EQ (broken.getValue(), 3);
}

TEST (ImageControlFrames, PositionPicksTheFrame)
{
    const auto strip = makeColourStrip (2, 8, 8);
    // Two frames: the table shows that positions from 0.5 upward pick frame 1, while anything
    // below 0.5, negative, NaN or infinite picks frame 0, both in getShownFrame and in the painted
    // pixel.
    ImageControl light (0, 0, &strip, 0.0f);
    struct Case { float position; int frame; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : { Case { 0.49f, 0 }, Case { 0.5f, 1 }, Case { 1.0f, 1 }, Case { -3.0f, 0 }, Case { nan, 0 }, Case { inf, 0 } })
    {
        light.setPosition (c.position);
        EXPECT_EQ (light.getShownFrame(), c.frame) << c.position;
        EXPECT_EQ (frameShownAt (light, 4, 4), c.frame) << c.position;
    }
}

TEST (ControlContainerPanel, ShowsItsWholeImageBehindLaterControls)
{
    // A one-frame background of 40 by 20 gives the panel that size at (7, 9).
    const auto background = makeColourStrip (1, 40, 20);
    ControlContainer panel (7, 9, &background);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (7, 9, 40, 20));
    const auto strip = makeColourStrip (2, 10, 10);
    UISwitch toggle (20, 5, &strip, nullptr);
    toggle.setValue (1, false);
    // The switch spans x 20 to 30 and y 5 to 15 in panel coordinates, so (25, 10) hits it and
    // shows its frame 1, while (2, 2) shows only the background's frame 0.
    panel.addAndMakeVisible (toggle);
    EXPECT_EQ (frameShownAt (panel, 2, 2), 0);   // the background
    EXPECT_EQ (frameShownAt (panel, 25, 10), 1); // the switch on top
}

//==============================================================================
TEST (MenuLabelSelection, ChoosingTicksThroughSubmenusAndNotifiesOnce)
{
    // The environment records each popup opened and lets the test answer it with an item id, 0
    // meaning dismissed.
    TestUiEnvironment ui;
    std::vector<std::string> log;
    LoggingListener listener (log, "L");
    MenuLabel label;
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1246, 95, 80, 30));
    label.UIControl::addListener (&listener);

    // Ids 1 to 3 sit at the top level and 11 and 12 inside the Zoom submenu, so answers can come
    // from either level.
    juce::PopupMenu zoom;
    zoom.addItem (11, "x1");
    zoom.addItem (12, "x2");
    for (int id = 1; id <= 3; ++id)
        label.getMenu().addItem (id, "Item " + juce::String (id));
    label.getMenu().addSubMenu ("Zoom", zoom);

    label.mouseDown (mouseAt (label, 3, 3));
    ASSERT_EQ (ui.menus.size(), 1u);
    EXPECT_EQ (ui.menus[0].targetComponent, &label);
    ui.answer (0); // dismissed: nothing
    EXPECT_TRUE (log.empty());
    EXPECT_EQ (label.getSelectedId(), -1);

    // A real choice notifies once and sets both the selected id and the label text from the chosen
    // item.
    ui.answer (2);
    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (label.getSelectedId(), 2);
    EXPECT_EQ (label.getText(), "Item 2");

    ui.answer (12); // inside the submenu: the submenu's entry names the choice
    EXPECT_EQ (label.getSelectedId(), 12);
    EXPECT_EQ (label.getText(), "Zoom");
    // After choosing 12, only the Zoom entry is ticked in the top-level menu, none of the plain
    // items.
    const auto items = TestUiEnvironment::itemsOf (label.getMenu());
    for (const auto& item : items)
        EXPECT_EQ (item.isTicked, item.text == "Zoom") << item.text;

    EXPECT_FALSE (label.selectId (99));
    EXPECT_EQ (label.getText(), "Zoom"); // nothing ticked: the text stays
}

TEST (MenuLabelSelection, AnswerAfterTheLabelIsGoneDoesNothing)
{
    TestUiEnvironment ui;
    // Held in a unique_ptr so the label can be destroyed while its popup is still recorded in the
    // environment.
    auto label = std::make_unique<MenuLabel>();
    label->getMenu().addItem (1, "One");
    label->mouseDown (mouseAt (*label, 1, 1));
    label.reset();
    ui.answer (1); // the window closed during the popup
    // The test passes by reaching this line: answering after reset must not touch the destroyed
    // label.
    SUCCEED();
}

TEST (MenuButtonClicks, OpensItsMenuWhileDownAndPopsUpWhenAnswered)
{
    // Builds a one-item menu and records each chosen id before passing it on to MenuButton's own
    // handling, so the test sees every id that reaches the button, including 0.
    struct Settings : MenuButton
    {
        using MenuButton::MenuButton;
        void buildMenu (juce::PopupMenu& menu) override { menu.addItem (4, "Four"); }
        void menuItemChosen (int id) override
        {
            chosen.push_back (id);
            MenuButton::menuItemChosen (id);
        }
        std::vector<int> chosen;
    };

    TestUiEnvironment ui;
    // The menu is anchored at the fake mouse position, giving a 1 by 1 target area at (40, 50).
    ui.mouse = { 40.0f, 50.0f };
    const auto strip = makeColourStrip (2, 12, 12);
    Settings button (1816, 42, &strip);
    button.setVisible (true);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (1816, 42, 12, 12));

    clickAt (button, 3, 3);
    ASSERT_EQ (ui.menus.size(), 1u);
    EXPECT_EQ (ui.menus[0].targetArea, juce::Rectangle<int> (40, 50, 1, 1));
    // The button stays pressed while its menu is open and is released once the answer arrives.
    EXPECT_TRUE (button.getToggleState());
    ui.answer (4);
    EXPECT_EQ (button.chosen, (std::vector<int> { 4 }));
    EXPECT_FALSE (button.getToggleState());

    // The first click opens a second menu; the next click, while that menu is open, closes it
    // without opening a third, so two menus are recorded in all.
    clickAt (button, 3, 3);
    clickAt (button, 3, 3); // a click while the menu is open closes it without a menu
    EXPECT_EQ (ui.menus.size(), 2u);
    EXPECT_FALSE (button.getToggleState());
    ui.answer (0); // the first menu's late dismissal
    // The dismissal still reaches menuItemChosen, with id 0.
    EXPECT_EQ (button.chosen, (std::vector<int> { 4, 0 }));
}
