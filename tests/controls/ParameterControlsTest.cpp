/*
 * Drives each parameter widget (knob, fader, filler, switch and list) with synthetic mouse events
 * inside a MainComponent. It checks the parameter value, the host calls, the undo steps and the
 * events forwarded to the owning window. TestUiEnvironment captures popup menus so a test can read
 * their items and answer them, and ControlTestModel records each host call with a kind letter that
 * gestureKinds() lists. The fixture owns the parameters, so every widget built in a test refers to
 * parameters that outlive it. The lookup tests at the top use no fixture and build their own
 * window.
 */
#include "controls/EditorLookups.h"
#include "controls/ParameterFader.h"
#include "controls/ParameterKnob.h"
#include "controls/ParameterList.h"
#include "controls/ParameterSwitch.h"
#include "support/MessagePump.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** A window that records the events its widgets forward, as "down:P0" etc. */
class RecordingWindow : public IControlEditor
{
public:
    // Returning null makes findProcessor from any widget in this window come back empty, which the
    // lookup test checks.
    BaseProcessor* getProcessor() const noexcept override { return nullptr; }
    void controlMouseMove (ParameterControl& c, const juce::MouseEvent&) override { log ("move", c); }
    // The button state picks the event name, so tests can tell the release where a context menu
    // opens ("rightUp") from a plain one.
    void controlMouseUp (ParameterControl& c, const juce::MouseEvent& e) override
    {
        log (e.mods.isRightButtonDown() ? "rightUp" : "up", c);
    }
    void controlMouseDown (ParameterControl& c, const juce::MouseEvent&) override { log ("down", c); }
    void controlMouseDrag (ParameterControl& c, const juce::MouseEvent&) override { log ("drag", c); }

    // Each entry is the event name, a colon and the parameter name, e.g. "down:Level"; tests
    // compare whole sequences, so forwarding order matters.
    std::vector<std::string> events;
    /** What the parameter's host had heard when the window was told. */
    std::vector<size_t> hostCallsSeen;
    // Set by the fixture; it stays null in tests that build their own window, which then record no
    // host-call counts.
    ControlTestModel* model = nullptr;

private:
    // When model is set, each event is paired with the number of host calls made so far, so the
    // two vectors stay index-aligned.
    void log (const char* what, ParameterControl& c)
    {
        events.push_back (std::string (what) + ":" + c.getParameter().getName().toStdString());
        if (model != nullptr)
            hostCallsSeen.push_back (model->host.calls.size());
    }
};

/** Parameters, a window with its main component, and the UI seams. */
class ParameterWidgets : public ::testing::Test
{
protected:
    // The main component is far larger than any widget, so even the fader placed at y 1157 with
    // height 147 (bottom 1304) lies inside its 1400-pixel height.
    ParameterWidgets()
    {
        window.model = &model;
        main.setBounds (0, 0, 2000, 1400);
    }

    // Runs queued asynchronous updates while the parameters and the model still exist; the
    // destructor body runs before any member is destroyed.
    ~ParameterWidgets() override { dispatchPendingMessages(); }

    /** Puts a widget into the window and shows it, as the editor's layout does. */
    template <typename Widget>
    Widget& place (Widget& widget)
    {
        // A widget finds the RecordingWindow through its ancestors; one under any other parent
        // forwards nothing, as WidgetsOutsideAWindowForwardNothing shows.
        main.addAndMakeVisible (widget);
        return widget;
    }

    std::vector<char> gestureKinds() const { return model.gestureKinds(); }

    // Declared first, so it is built before and destroyed after all the other members.
    TestUiEnvironment ui;
    ControlTestModel model;
    RecordingWindow window;
    // Members initialise in declaration order, so window already exists when main is built from
    // it.
    MainComponent main { window };
    // Linear 0..1 with default 0.5, the value a double click resets to.
    BaseParameter& level = model.add ("Level", ParameterCurve::Linear, 0.0f, 1.0f, 0.5f, percentText);
    // Stepped -24..24: 49 whole values, the count the list popup and its item texts use.
    BaseParameter& tune = model.add ("Tune", ParameterCurve::Stepped, -24.0f, 24.0f, 0.0f, integerText);
    // Two states, 0 and 1, for the switch.
    BaseParameter& power = model.add ("Power", ParameterCurve::Stepped, 0.0f, 1.0f, 0.0f, integerText);
    // Four values 0..3, matching the four non-separator texts in the expander test.
    BaseParameter& mode = model.add ("Mode", ParameterCurve::Stepped, 0.0f, 3.0f, 0.0f, integerText);
};

} // namespace

//==============================================================================
TEST (EditorLookup, FindsTheWindowFromAnyDescendantButNotFromTheMainComponent)
{
    RecordingWindow window;
    MainComponent main (window);
    // Carrying this ID is not enough by itself: the impostor case below shows that an ancestor
    // with only the ID is rejected.
    EXPECT_EQ (main.getComponentID(), "MainComponent");
    juce::Component panel, control, outside;
    main.addChildComponent (panel);
    panel.addChildComponent (control);

    // The lookup walks up from the parent, so both a grandchild and a direct child of main resolve
    // to its window.
    EXPECT_EQ (findMainComponent (&control), &window);
    EXPECT_EQ (findMainComponent (&panel), &window);
    EXPECT_EQ (findMainComponent (&main), nullptr); // the search starts at the parent
    // outside has no parent at all.
    EXPECT_EQ (findMainComponent (&outside), nullptr);
    EXPECT_EQ (findMainComponent (nullptr), nullptr);
    // This resolves through the window, whose getProcessor returns null here.
    EXPECT_EQ (findProcessor (&control), nullptr);

    // An ancestor that only carries the ID is not a window's main component.
    juce::Component impostor, inner;
    impostor.setComponentID ("MainComponent");
    impostor.addChildComponent (inner);
    EXPECT_EQ (findMainComponent (&inner), nullptr);
}

// The menu is not shown directly: it goes to the environment, targeted at a 1x1 rectangle at the
// mouse position (300, 200).
TEST (EditorLookup, MenusAtTheMouseGoThroughTheEnvironmentWithAOnePixelTarget)
{
    TestUiEnvironment ui;
    ui.mouse = { 300.0f, 200.0f };
    juce::PopupMenu menu;
    menu.addItem (7, "Seven");
    int chosen = -1;
    showPopupMenuAtMouse (menu, [&chosen] (int id) { chosen = id; });
    ASSERT_EQ (ui.menus.size(), 1u);
    EXPECT_EQ (ui.menus[0].targetArea, juce::Rectangle<int> (300, 200, 1, 1));
    // answer delivers the chosen item id to the callback passed above.
    ui.answer (7);
    EXPECT_EQ (chosen, 7);
}

TEST_F (ParameterWidgets, ComponentIdsNameTheWidgetKind)
{
    const auto strip = makeColourStrip (2, 10, 10);
    ParameterKnob knob (0, 0, &strip, level, 0, 0);
    ParameterFader fader (0, &strip, level);
    ParameterFiller filler (0, 0, true, &strip, level);
    ParameterSwitch toggle (0, 0, &strip, power);
    ParameterList list (0, 0, 60, 32, tune, false, nullptr, false);
    // Every kind's ID is the shared prefix "ParameterControl/" followed by its class name.
    EXPECT_EQ (knob.getComponentID(), "ParameterControl/ParameterKnob");
    EXPECT_EQ (fader.getComponentID(), "ParameterControl/ParameterFader");
    EXPECT_EQ (filler.getComponentID(), "ParameterControl/ParameterFiller");
    EXPECT_EQ (toggle.getComponentID(), "ParameterControl/ParameterSwitch");
    EXPECT_EQ (list.getComponentID(), "ParameterControl/ParameterList");
}

//==============================================================================
TEST_F (ParameterWidgets, FaderTravels117PixelsAltIsTenTimesFinerWithoutAJump)
{
    const auto handle = makeColourStrip (1, 20, 30);
    level.setValue (0.0f);
    // Built on the heap and owned by the unique_ptr on the next line, which deletes it at the end
    // of the test body, before the fixture and main are destroyed.
    auto& fader = place (*new ParameterFader (38, &handle, level));
    std::unique_ptr<ParameterFader> owner (&fader);
    // The fader is its 30-pixel handle plus 117 pixels of travel tall, at x 38, with its top 15
    // pixels (half the handle) above y 1172.
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (38, 1172 - 15, 20, 30 + 117));

    // The press at y 130 is 117 pixels below the drag target at 13, exactly the full travel, so
    // the drag moves 0 to 1.
    fader.mouseDown (mouseAt (fader, 10, 130));
    EXPECT_FLOAT_EQ (level.getCurrentValue(), 0.0f); // a click does not move the handle
    fader.mouseDrag (mouseAt (fader, 10, 13));
    EXPECT_FLOAT_EQ (level.getCurrentValue(), 1.0f);
    fader.mouseUp (mouseAt (fader, 10, 13));
    // The whole press, drag and release is a single undo step.
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);

    level.setValue (0.0f);
    // With Alt, the same 117 pixels cover a tenth of the range: 0 to 0.1.
    fader.mouseDown (mouseAt (fader, 10, 130, leftAlt));
    fader.mouseDrag (mouseAt (fader, 10, 13, leftAlt));
    EXPECT_NEAR (level.getCurrentValue(), 0.1f, 1e-5f);

    // Releasing Alt mid-drag goes on from 0.1: another 11.7 pixels add 0.1.
    fader.mouseDrag (mouseAt (fader, 10, 13, left));
    // Dropping Alt without moving re-anchors the drag, so the value stays 0.1 instead of taking
    // the unmodified value for that position, which would be 1.
    EXPECT_NEAR (level.getCurrentValue(), 0.1f, 1e-5f);
    fader.mouseDrag (mouseAt (fader, 10, 13.0f - 11.7f, left));
    EXPECT_NEAR (level.getCurrentValue(), 0.2f, 0.01f);
    fader.mouseUp (mouseAt (fader, 10, 1, left));

    // The handle sits at the bottom for 0 and at the top for 1.
    EXPECT_EQ (fader.getHandleArea().getY(), (1.0f - level.normalise (level.getCurrentValue())) * 117.0f);
    // The window saw the press first and the release last, both for Level.
    EXPECT_EQ (window.events.front(), "down:Level");
    EXPECT_EQ (window.events.back(), "up:Level");
}

TEST_F (ParameterWidgets, RightButtonDragsNothingButTheGestureAndReleaseStillHappen)
{
    const auto handle = makeColourStrip (1, 20, 30);
    const auto bar = makeColourStrip (1, 20, 100);
    ParameterFader fader (0, &handle, level);
    ParameterFiller filler (0, 0, true, &bar, level);
    // Both widget kinds run the same right-button sequence, each placed in the window first.
    for (juce::Component* widget : { (juce::Component*) &fader, (juce::Component*) &filler })
    {
        place (*widget);
        // Clearing per widget makes the gesture check below cover only this widget's calls.
        model.host.calls.clear();
        window.events.clear();
        widget->mouseDown (mouseAt (*widget, 10, 90, right));
        widget->mouseDrag (mouseAt (*widget, 10, 5, right));
        widget->mouseUp (mouseAt (*widget, 10, 5, right));
        // An 85-pixel drag with the right button leaves the default 0.5 in place.
        EXPECT_FLOAT_EQ (level.getCurrentValue(), 0.5f);
        // A gesture is still opened and closed, with no value call between.
        EXPECT_EQ (gestureKinds(), (std::vector<char> { 'b', 'e' }));
        EXPECT_EQ (window.events.back(), "rightUp:Level"); // where the context menu opens
    }
    // No value changed, so neither widget left an undo step.
    EXPECT_EQ (model.undo.getNumUndoSteps(), 0u);
}

TEST_F (ParameterWidgets, FillerJumpsToTheClickAndGrowsFromTheBottom)
{
    const auto bar = makeColourStrip (1, 20, 100);
    ParameterFiller filler (5, 5, true, &bar, level);
    place (filler);
    // The filler takes the click point at once: y 75 in a 100-pixel bar is 25 pixels above the
    // bottom, so 0.25.
    filler.mouseDown (mouseAt (filler, 10, 75));
    EXPECT_FLOAT_EQ (level.getCurrentValue(), 0.25f);
    filler.mouseDrag (mouseAt (filler, 10, 25)); // 50 of 100 pixels up
    EXPECT_FLOAT_EQ (level.getCurrentValue(), 0.75f);
    filler.mouseUp (mouseAt (filler, 10, 25));
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);

    // At 0.75 the shown part is the bottom 75 pixels starting at y 25, so the pixels above it stay
    // undrawn.
    EXPECT_EQ (filler.getShownArea(), juce::Rectangle<int> (0, 25, 20, 75));
    EXPECT_FALSE (drawnAt (filler, 10, 20));
    EXPECT_TRUE (drawnAt (filler, 10, 30));

    // With false, the filler grows across instead: 0.75 of the 20-pixel width is 15 pixels, at
    // full height.
    ParameterFiller across (0, 0, false, &bar, level);
    EXPECT_EQ (across.getShownArea(), juce::Rectangle<int> (0, 0, 15, 100));
}

TEST_F (ParameterWidgets, DoubleClickResetsAsOneUndoStepAndTheHostHearsTheDefault)
{
    const auto strip = makeColourStrip (8, 10, 10);
    ParameterKnob knob (0, 0, &strip, level, 0, 0);
    ParameterFader fader (0, &strip, level);
    ParameterList list (0, 0, 60, 32, level, false, nullptr, false);
    // This is the same list with the click-opens-menu flag set; it is checked separately at the
    // end.
    ParameterList menuList (0, 0, 60, 32, level, true, nullptr, false);
    int steps = 0;
    for (juce::Component* widget : { (juce::Component*) &knob, (juce::Component*) &fader, (juce::Component*) &list })
    {
        level.setValue (0.9f);
        // Host calls are cleared per widget so that only the reset's calls are counted.
        model.host.calls.clear();
        widget->mouseDoubleClick (mouseAt (*widget, 1, 1, left, 2));
        EXPECT_FLOAT_EQ (level.getCurrentValue(), 0.5f) << widget->getComponentID();
        // The reset makes three host calls, and the middle one is the value call carrying the
        // default 0.5.
        ASSERT_EQ (model.host.calls.size(), 3u) << widget->getComponentID();
        EXPECT_EQ (model.host.calls[1].kind, 'v');
        EXPECT_FLOAT_EQ (model.host.calls[1].value, 0.5f);
        // Each reset adds one step to the shared history, so the count rises 1, 2, 3.
        EXPECT_EQ (model.undo.getNumUndoSteps(), (size_t) ++steps);
    }

    level.setValue (0.9f);
    menuList.mouseDoubleClick (mouseAt (menuList, 1, 1, left, 2)); // two menu clicks, not a reset
    // level is linear and linear lists open no popup, so the two clicks leave 0.9 untouched.
    EXPECT_FLOAT_EQ (level.getCurrentValue(), 0.9f);
}

//==============================================================================
TEST_F (ParameterWidgets, KnobDragIsOneGestureAndSteppedKnobsMoveInWholeSteps)
{
    const auto strip = makeColourStrip (5, 16, 16);
    // The last two arguments, 2 and 2, widen the 16x16 frame by 2 on each side: the bounds start
    // at (98, 48) and are 20 pixels square.
    ParameterKnob knob (100, 50, &strip, mode, 2, 2);
    place (knob);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (98, 48, 20, 20));

    knob.mouseDown (mouseAt (knob, 10, 100));
    // Pressing already opens the gesture, before any movement.
    EXPECT_TRUE (mode.isGestureOpen());
    for (float y = 99.0f; y >= -100.0f; y -= 1.0f) // 200 of the slider's 250 pixels
    {
        // The extra point repeats where the press happened; after every 1-pixel step the stepped
        // value must be whole.
        knob.mouseDrag (mouseAt (knob, 10, y, left, 1, { 10.0f, 100.0f }));
        const float value = mode.getCurrentValue();
        EXPECT_EQ (value, std::round (value)) << y;
    }
    knob.mouseUp (mouseAt (knob, 10, -100));
    EXPECT_FALSE (mode.isGestureOpen());
    EXPECT_FLOAT_EQ (mode.getCurrentValue(), 3.0f);
    // Two hundred drag events still make one undo step inside one gesture.
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);
    EXPECT_EQ (gestureKinds().front(), 'b');
    EXPECT_EQ (gestureKinds().back(), 'e');

    // The frame follows the value: 0..3 over frames 0..4.
    EXPECT_EQ (knob.getShownFrame(), (int) (mode.normalise (mode.getCurrentValue()) * 4.0f));
    // The pixel at the frame's centre comes from the frame the knob reports.
    EXPECT_EQ (frameShownAt (knob, 10, 10), knob.getShownFrame());
    EXPECT_FALSE (drawnAt (knob, 0, 0)); // the margin stays empty

    EXPECT_EQ (window.events.front(), "down:Mode");
    EXPECT_EQ (window.events.back(), "up:Mode");
}

TEST_F (ParameterWidgets, KnobDeletedMidDragEndsItsGesture)
{
    const auto strip = makeColourStrip (5, 16, 16);
    auto knob = std::make_unique<ParameterKnob> (0, 0, &strip, level, 0, 0);
    place (*knob);
    knob->mouseDown (mouseAt (*knob, 8, 8));
    // A 48-pixel drag up changes level, so the open gesture has a change to record.
    knob->mouseDrag (mouseAt (*knob, 8, -40, left, 1, { 8.0f, 8.0f }));
    ASSERT_TRUE (level.isGestureOpen());
    knob.reset(); // the window closes mid-drag
    // Destroying the knob closes its gesture, and the change made before it becomes one undo step.
    EXPECT_FALSE (level.isGestureOpen());
    EXPECT_EQ (gestureKinds().back(), 'e');
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);
}

TEST_F (ParameterWidgets, SwitchLeftClickIsOneGestureRightClickOnlyReachesTheWindow)
{
    const auto strip = makeColourStrip (2, 10, 10);
    ParameterSwitch toggle (0, 0, &strip, power);
    place (toggle);

    // A right click only forwards down and rightUp to the window; the parameter and the host are
    // untouched.
    toggle.mouseDown (mouseAt (toggle, 5, 5, right));
    toggle.mouseUp (mouseAt (toggle, 5, 5, right));
    EXPECT_FLOAT_EQ (power.getCurrentValue(), 0.0f);
    EXPECT_TRUE (model.host.calls.empty());
    EXPECT_EQ (window.events, (std::vector<std::string> { "down:Power", "rightUp:Power" }));

    // A left click toggles 0 to 1 within one gesture of three host calls.
    clickAt (toggle, 5, 5);
    EXPECT_FLOAT_EQ (power.getCurrentValue(), 1.0f);
    EXPECT_EQ (gestureKinds(), (std::vector<char> { 'b', 'v', 'e' }));
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);
    // Frame 1 of the two-frame strip shows the on state.
    EXPECT_EQ (frameShownAt (toggle, 5, 5), 1);
}

TEST_F (ParameterWidgets, AutomationUpdatesEveryDisplayWithoutAGesture)
{
    const auto strip = makeColourStrip (5, 16, 16);
    ParameterKnob knob (0, 0, &strip, mode, 0, 0);
    ParameterList list (0, 0, 60, 32, mode, false, nullptr, false);
    ParameterSwitch toggle (0, 0, &strip, power);
    const auto bar = makeColourStrip (1, 20, 100);
    ParameterFiller filler (0, 0, true, &bar, level);

    // The values are set directly, not by a gesture; flushing the message queue then lets every
    // display catch up.
    mode.setValue (3.0f);
    power.setValue (1.0f);
    level.setValue (0.3f);
    dispatchPendingMessages();

    // The knob's slider runs 0..1, so mode 3 on 0..3 reads 1.0.
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);
    EXPECT_EQ (list.getText(), "3");
    EXPECT_EQ (toggle.getValue(), 1);
    // At 0.3, the 100-pixel filler leaves its top 70 pixels empty.
    EXPECT_EQ (filler.getShownArea().getY(), 70);
    // Neither host calls nor undo steps come from value changes made this way.
    EXPECT_TRUE (model.host.calls.empty());
    EXPECT_EQ (model.undo.getNumUndoSteps(), 0u);
}

//==============================================================================
TEST_F (ParameterWidgets, ListDragCoversTheRangeIn200PixelsMenuListsTheOtherWay)
{
    // The expected values follow 48 units (-24..24) per 200 pixels, reversed when the click opens
    // a menu; with Alt it takes 1600 pixels, so 400 up gives +12.
    struct Case { bool menuOnClick; juce::ModifierKeys mods; float dy; float expected; };
    const juce::ModifierKeys rightAlt { juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier };
    const Case cases[] = {
        { false, left, -100.0f, 24.0f },  // 100 px up: +24
        { false, left, 50.0f, -12.0f },   // 50 px down: -12
        { true, left, -100.0f, -24.0f },  // a drop-down list: up lowers
        { false, leftAlt, -400.0f, 12.0f }, // Alt: 1600 px for the range
        { false, right, 25.0f, -6.0f },
    };
    for (const auto& c : cases)
    {
        // Each case starts from 0 with a fresh list, so no value carries over.
        tune.setValue (0.0f);
        ParameterList list (0, 0, 60, 32, tune, c.menuOnClick, nullptr, false);
        place (list);
        list.mouseDown (mouseAt (list, 10, 200, c.mods));
        list.mouseDrag (mouseAt (list, 10, 200 + c.dy, c.mods));
        EXPECT_FLOAT_EQ (tune.getCurrentValue(), c.expected) << c.dy << " " << c.menuOnClick;
        list.mouseUp (mouseAt (list, 10, 200 + c.dy, c.mods));
        // The release closes the gesture in every case.
        EXPECT_FALSE (tune.isGestureOpen());
    }
}

TEST_F (ParameterWidgets, ReversedPopupListsValuesTopDownTicksAndChooses)
{
    tune.setValue (5.0f);
    // The last argument set to true lists the values from the top down.
    ParameterList list (888, 20, 58, 32, tune, true, nullptr, true);
    place (list);
    window.events.clear();

    list.mouseDown (mouseAt (list, 10, 10));
    list.mouseUp (mouseAt (list, 10, 10));
    EXPECT_TRUE (window.events.empty()); // the popup took the click

    ASSERT_EQ (ui.menus.size(), 1u);
    const auto items = TestUiEnvironment::itemsOf (ui.menus[0].menu);
    // One item per whole value of -24..24: 49 in all.
    ASSERT_EQ (items.size(), 49u);
    for (int i = 0; i < 49; ++i)
    {
        // Ids rise by one per row while the text falls from 24 to -24, and only the current value
        // 5 is ticked.
        EXPECT_EQ (items[(size_t) i].itemID, 99976 + i);
        EXPECT_EQ (items[(size_t) i].text, juce::String (24 - i));
        EXPECT_EQ (items[(size_t) i].isTicked, 24 - i == 5) << i;
    }

    ui.answer (99976); // the first entry: +24
    EXPECT_FLOAT_EQ (tune.getCurrentValue(), 24.0f);
    // Choosing from the popup is one undo step.
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);

    list.mouseDown (mouseAt (list, 10, 10));
    list.mouseUp (mouseAt (list, 10, 10));
    // Reopened, the popup ticks the new value, which is now the first row.
    EXPECT_TRUE (TestUiEnvironment::itemsOf (ui.menus.back().menu)[0].isTicked);

    ui.answer (0); // dismissed
    EXPECT_FLOAT_EQ (tune.getCurrentValue(), 24.0f);
    // A dismissed popup changes nothing and adds no undo step.
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);
}

TEST_F (ParameterWidgets, PopupSeparatorsTakeNoValueAndExpanderIdsGoToTheExpander)
{
    // Adds item 5 after the value items and records every id routed back to it.
    struct Expander : ParameterList::MenuExpander
    {
        void expandMenu (ParameterList*, juce::PopupMenu& menu, bool before) override
        {
            if (! before)
                menu.addItem (5, "Control");
        }
        void handleMenuResult (ParameterList*, int id) override { results.push_back (id); }
        std::vector<int> results;
    } expander;

    // "|" and "-" become separators and take no value, so the four other texts map to mode's
    // values 0..3.
    const juce::StringArray texts { "Off", "|", "Low", "High", "-", "Band" };
    ParameterList list (0, 0, 110, 32, mode, false, &texts, false);
    list.setMenuExpander (&expander);
    place (list);
    list.mouseDown (mouseAt (list, 5, 5, right)); // a right click opens it too
    list.mouseUp (mouseAt (list, 5, 5, right));
    ASSERT_EQ (ui.menus.size(), 1u);

    std::vector<int> ids;
    for (const auto& item : TestUiEnvironment::itemsOf (ui.menus[0].menu))
        ids.push_back (item.isSeparator ? -1 : item.itemID);
    // Value ids run 100000..100003 past the separators, and the expander's item 5 comes last.
    EXPECT_EQ (ids, (std::vector<int> { 100000, -1, 100001, 100002, -1, 100003, 5 }));

    // Id 5 goes only to the expander, so mode stays 0.
    ui.answer (5);
    EXPECT_EQ (expander.results, (std::vector<int> { 5 }));
    EXPECT_FLOAT_EQ (mode.getCurrentValue(), 0.0f);
    // 100003 is the fourth text, Band, so mode becomes 3.
    ui.answer (100003);
    EXPECT_FLOAT_EQ (mode.getCurrentValue(), 3.0f);
}

TEST_F (ParameterWidgets, ContinuousListsBuildNoItemTexts)
{
    // A linear parameter has no whole-value steps to list.
    BaseParameter& speed = model.add ("Speed ms", ParameterCurve::Linear, 1.0f, 10000.0f, 100.0f, integerText);
    ParameterList list (0, 0, 90, 32, speed, true, nullptr, false);
    EXPECT_TRUE (list.getItemTexts().isEmpty());
    list.mouseDown (mouseAt (list, 5, 5));
    list.mouseUp (mouseAt (list, 5, 5));
    EXPECT_TRUE (ui.menus.empty()); // only stepped parameters open a popup

    ParameterList stepped (0, 0, 60, 32, tune, false, nullptr, false);
    // Stepped tune gets one text per value, 49, even though it has no click menu.
    EXPECT_EQ (stepped.getItemTexts().size(), 49);
}

TEST_F (ParameterWidgets, WidgetsOutsideAWindowForwardNothing)
{
    const auto strip = makeColourStrip (2, 10, 10);
    juce::Component loose;
    ParameterSwitch toggle (0, 0, &strip, power);
    // The parent is a plain component, not a MainComponent, so the switch finds no window.
    loose.addAndMakeVisible (toggle);
    clickAt (toggle, 5, 5);
    // The click still toggles the parameter.
    EXPECT_FLOAT_EQ (power.getCurrentValue(), 1.0f);
    EXPECT_TRUE (window.events.empty());
}

TEST_F (ParameterWidgets, KnobAltDragIsFinerAndCtrlLeavesTheDragAlone)
{
    const auto strip = makeColourStrip (5, 16, 16);
    ParameterKnob knob (0, 0, &strip, level, 0, 0);
    place (knob);
    const juce::ModifierKeys leftCtrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

    // Each slot holds how far one modifier's drag moved level from 0.5.
    float moved[3] {};
    int i = 0;
    for (const auto mods : { left, leftCtrl, leftAlt })
    {
        level.setValue (0.5f);
        // The slider is reset along with the parameter so that every drag starts from the same
        // position.
        knob.setValue (0.5, juce::dontSendNotification);
        knob.mouseDown (mouseAt (knob, 8, 100, mods));
        for (float y = 96.0f; y >= 60.0f; y -= 4.0f) // the velocity drag ignores 1-pixel steps
            knob.mouseDrag (mouseAt (knob, 8, y, mods, 1, { 8.0f, 100.0f }));
        knob.mouseUp (mouseAt (knob, 8, 60, mods));
        moved[i++] = level.getCurrentValue() - 0.5f;
    }
    EXPECT_NEAR (moved[0], 40.0f / 250.0f, 1e-3f); // the slider's full range is 250 pixels
    EXPECT_FLOAT_EQ (moved[1], moved[0]);          // Ctrl is not a velocity drag
    EXPECT_GT (moved[2], 0.0f);
    EXPECT_LT (moved[2], moved[0]);                // Alt: the velocity-sensitive drag
    EXPECT_FALSE (level.isGestureOpen());
}
