/*
 * Opens the full editor window on a test engine and checks it from outside: size and scaling from
 * the settings, film strips, view state kept in display slots across reopenings, and visibility
 * that follows sync and mode parameters. It also covers the timer's status updates, teardown
 * during a drag or an open menu, hit testing under the scaled transform, a golden text table of
 * every control on the main page, copy, paste and panic, and the page selector. Each test calls
 * open() and drives controls with synthetic mouse events or by setting parameters and display
 * values. It dispatches pending messages wherever the window reacts asynchronously.
 */
#include "controls/ComponentLookup.h"
#include "controls/OrderControl.h"
#include "controls/ModTargetControl.h"
#include "controls/HarmonicFilterView.h"
#include "controls/NoiseOscMenu.h"
#include "controls/ParameterKnob.h"
#include "controls/ParameterList.h"
#include "controls/UiEnvironment.h"
#include "controls/WavetableView.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "editor/GuiSize.h"
#include "editor/SettingsMenu.h"
#include "support/EditorFixture.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

class EditorWindow : public EditorFixture
{
protected:
    static bool shownOnScreen (juce::Component& c)
    {
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (! p->isVisible())
                return false;
        return true;
    }

};

} // namespace

// Opening must register the window as the engine's open editor, at half its 2000 x 1400 base size.
// Destroying it must unregister it and remove every glide listener it added, counted before open.
TEST_F (EditorWindow, OpensAtTheDefaultSizeAndLeavesNothingBehind)
{
    const int listenersBefore = engine->getParameter (Param::glide)->getListeners().size();
    auto& window = open();
    EXPECT_EQ (window.getWidth(), 1000);
    EXPECT_EQ (window.getHeight(), 700);
    EXPECT_EQ (window.getBaseWidth(), 2000);
    EXPECT_EQ (window.getBaseHeight(), 1400);
    EXPECT_EQ (engine->getOpenEditor(), static_cast<IEditorLink*> (&window));
    ASSERT_NE (window.getStatusBar(), nullptr);

    // Destroying the window here is what must undo the registration and the listeners that open()
    // set up.
    editor.reset();
    EXPECT_EQ (engine->getOpenEditor(), nullptr);
    EXPECT_EQ (engine->getParameter (Param::glide)->getListeners().size(), listenersBefore);
}

// guiSize picks a size step and guiScale a percentage, and every result keeps the base's 10:7
// shape. Size 1 at 100 % gives 1000 x 700, and size 5 at 200 % gives 5600 x 3920. Limits are
// clamped: size 9 gives the factor of size 5, size -3 the factor of size 0, 500 % the factor of
// 200 %, and 10 % that of 50 %. Unreadable strings fall to 380 x 266, the same as size 0 at 50 %.
TEST_F (EditorWindow, GuiSizeInSinglePrecisionWithClampedSettings)
{
    struct Case { const char* size; const char* scale; int width, height; };
    const Case cases[] = {
        { "1", "100", 1000, 700 }, { "5", "200", 5600, 3920 }, { "2", "100", 1330, 931 },
        { "0", "50", 380, 266 },   { "9", "100", 2800, 1960 }, { "-3", "100", 760, 532 },
        { "1", "500", 2000, 1400 }, { "1", "10", 500, 350 },   { "big", "x", 380, 266 },
    };
    auto& window = open();
    for (const auto& c : cases)
    {
        engine->getSettings().setString ("guiSize", c.size);
        engine->getSettings().setString ("guiScale", c.scale);
        window.applyGuiSize();
        EXPECT_EQ (window.getWidth(), c.width) << c.size << " " << c.scale;
        EXPECT_EQ (window.getHeight(), c.height) << c.size << " " << c.scale;
    }
    // scaleFor is measured against the 2000 x 1400 base: 5600 / 2000 = 2.8.
    EXPECT_FLOAT_EQ (GuiSize::scaleFor (5, 200), 2.8f);
    // The main component carries the scale as its transform. After the last case, the unreadable
    // strings, it must equal scaleFor (0, 50).
    EXPECT_EQ (window.getMainComponent()->getTransform(), juce::AffineTransform::scale (GuiSize::scaleFor (0, 50)));
}

// Each named strip must load and split into whole frames of positive height. An image height that
// is not a multiple of the frame count would cut frames apart.
TEST_F (EditorWindow, EveryStripIsLoadedOnceWithWholeFrames)
{
    auto& window = open();
    ASSERT_FALSE (window.getFilmStrips().empty());
    for (const auto& [name, strip] : window.getFilmStrips())
    {
        ASSERT_TRUE (strip->getImage().isValid()) << name;
        EXPECT_EQ (strip->getImage().getHeight() % strip->getFrameCount(), 0) << name;
        EXPECT_GT (strip->getFrameHeight(), 0) << name;
    }
}

// LFO tab, MSEG tab and MSEG lock live in the engine's display slots, so a second window opened on
// the same engine shows them. Reading them back also checks the panels that each selector value
// makes visible.
TEST_F (EditorWindow, ViewStateComesBackWhenTheWindowOpensAgain)
{
    auto& first = open();
    EXPECT_TRUE (findComponentRow (first, "LfoPanel")[0]->isVisible()); // a new instance starts on LFO 1
    // A click 2 px inside the right edge lands in the last segment, and the click writes that
    // segment's index, 2, straight into the lfoTab slot.
    clickAt (*findComponentById<UISelector> (first, "LfoTabSelector"), (float) findComponentById<UISelector> (first, "LfoTabSelector")->getWidth() - 2.0f, 5); // the third segment
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::lfoTab), 2.0f);
    // The lock is hidden unless an MSEG is in curve mode, so it is made visible by hand before the
    // press.
    findComponentById<UISwitch> (first, "MsegLock")->setVisible (true);
    findComponentById<UISwitch> (first, "MsegLock")->mouseDown (mouseAt (*findComponentById<UISwitch> (first, "MsegLock"), 3, 3));
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::msegLock), 1.0f);
    // Written straight to the slot with no click. The reopened window must still show MSEG tab 1.
    engine->setDisplayValue (DisplayState::msegTab, 1.0f);

    auto& second = open();
    EXPECT_EQ (findComponentById<UISelector> (second, "LfoTabSelector")->getValue(), 2);
    EXPECT_FALSE (findComponentRow (second, "LfoPanel")[0]->isVisible());
    EXPECT_TRUE (findComponentRow (second, "LfoPanel")[2]->isVisible()); // Vibrato
    EXPECT_EQ (findComponentById<UISelector> (second, "MsegTabSelector")->getValue(), 1);
    EXPECT_EQ (findComponentById<UISwitch> (second, "MsegLock")->getValue(), 1);
    EXPECT_TRUE (findComponentRow (second, "MsegPanel")[3]->isVisible()); // MSEG 2 in step mode (the default)

    engine->setDisplayValue (DisplayState::lfoTab, std::numeric_limits<float>::quiet_NaN());
    engine->setDisplayValue (DisplayState::msegTab, 7.0f);
    // Against these slots, the new selectors read 0 for the NaN LFO value and 1 for the MSEG value
    // of 7.
    auto& third = open(); // garbage in the slots: the first tabs
    EXPECT_EQ (findComponentById<UISelector> (third, "LfoTabSelector")->getValue(), 0);
    EXPECT_EQ (findComponentById<UISelector> (third, "MsegTabSelector")->getValue(), 1);
}

TEST_F (EditorWindow, SyncSwitchesShowTheSyncedOrTheFreeRate)
{
    // A knob and a list for each rate: once on an LFO panel, twice for an MSEG (its curve and
    // its step panel), three times for an effect (one panel in each FX column).
    struct Row { int syncSwitch, synced, free, widgets; };
    const Row rows[] = {
        { Param::lfo1Sync, Param::lfo1Speed, Param::lfo1SpeedMs, 4 },
        { Param::lfo2Sync, Param::lfo2Speed, Param::lfo2SpeedMs, 4 },
        { Param::mseg1Sync, Param::mseg1Speed, Param::mseg1SpeedMs, 8 },
        { Param::mseg2Sync, Param::mseg2Speed, Param::mseg2SpeedMs, 8 },
        { Param::chorusSync, Param::chorusSpeed, Param::chorusSpeedMs, 12 },
        { Param::phaserSync, Param::phaserSpeed, Param::phaserSpeedMs, 12 },
        { Param::flangerSync, Param::flangerSpeed, Param::flangerSpeedMs, 12 },
    };
    auto& window = open();
    // Each switch is set off and then on. Every control bound to either rate is visited, and its
    // component must show exactly when its rate matches the switch: the synced one when on, the
    // free one when off. checked must equal the row's widget count, so a missing or an extra
    // registration fails.
    for (const auto& row : rows)
    {
        for (float on : { 0.0f, 1.0f })
        {
            // 0 and 1 are plain switch values, and on > 0.5 counts as synced.
            engine->getParameter (row.syncSwitch)->setValue (on);
            dispatchPendingMessages();
            int checked = 0;
            for (auto* control : window.getSyncVisibilityControls())
            {
                const int bound = control->getParameter().getIndex();
                if (bound == row.synced || bound == row.free)
                {
                    EXPECT_EQ (control->getControlComponent().isVisible(), (bound == row.synced) == (on > 0.5f))
                        << control->getParameter().getName() << " on " << on;
                    ++checked;
                }
            }
            EXPECT_EQ (checked, row.widgets) << engine->getParameter (row.syncSwitch)->getName();
        }
    }
}

TEST_F (EditorWindow, MsegModeSwapsThePanelOfTheShownMsegOnly)
{
    auto& window = open();
    const auto panels = findComponentRow (window, "MsegPanel"); // MSEG 1 curve, MSEG 2 curve, MSEG 1 steps, MSEG 2 steps
    // Step mode is the default, so MSEG 1's step panel shows first and the lock stays hidden.
    EXPECT_TRUE (panels[2]->isVisible());
    EXPECT_FALSE (findComponentById<UISwitch> (window, "MsegLock")->isVisible());

    engine->getParameter (Param::mseg1Mode)->setValue (1.0f); // Curve
    dispatchPendingMessages();
    EXPECT_TRUE (panels[0]->isVisible());
    EXPECT_FALSE (panels[2]->isVisible());
    EXPECT_TRUE (findComponentById<UISwitch> (window, "MsegLock")->isVisible());

    engine->getParameter (Param::mseg2Mode)->setValue (1.0f); // not shown: nothing changes
    dispatchPendingMessages();
    EXPECT_TRUE (panels[0]->isVisible());
    EXPECT_FALSE (panels[1]->isVisible());
    EXPECT_TRUE (findComponentById<UISwitch> (window, "MsegLock")->isVisible());

    // A click near the right edge picks MSEG 2, whose curve panel now shows because its mode was
    // set to curve above.
    clickAt (*findComponentById<UISelector> (window, "MsegTabSelector"), findComponentById<UISelector> (window, "MsegTabSelector")->getWidth() - 2, 5);
    EXPECT_TRUE (panels[1]->isVisible());
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::msegTab), 1.0f);
}

// The timer is what refreshes the Undo and Redo buttons, the MIDI light and the voice count, so
// each of those checks follows a timerCallback.
TEST_F (EditorWindow, TimerShowsActivityVoicesUndoStateAndMappedControllers)
{
    auto& window = open();
    window.timerCallback();
    EXPECT_FALSE (findComponentById<UIClickButton> (window, "Undo")->isActive());
    EXPECT_FALSE (findComponentById<UIClickButton> (window, "Redo")->isActive());
    EXPECT_EQ (findComponentById<juce::Label> (window, "VoiceCount")->getText(), "0");

    engine->setMidiActivity (1.0f);
    auto* glide = engine->getParameter (Param::glide);
    // The gesture around the set makes the change one undo step, which the next tick shows on the
    // Undo button.
    glide->beginGesture();
    glide->setValue (50.0f);
    glide->endGesture (true);
    window.timerCallback();
    EXPECT_EQ (findComponentById<ImageControl> (window, "MidiLight")->getShownFrame(), 1);
    EXPECT_TRUE (findComponentById<UIClickButton> (window, "Undo")->isActive());

    // Undo puts glide back to 0, and the status bar names glide at once, before any tick. The next
    // tick turns Undo off and Redo on.
    clickAt (*findComponentById<UIClickButton> (window, "Undo"), 3, 3);
    EXPECT_FLOAT_EQ (glide->getCurrentValue(), 0.0f);
    EXPECT_EQ (window.getStatusBar()->getShownParameter(), glide); // the undo shows what it undid
    window.timerCallback();
    EXPECT_FALSE (findComponentById<UIClickButton> (window, "Undo")->isActive());
    EXPECT_TRUE (findComponentById<UIClickButton> (window, "Redo")->isActive());

    // A NaN activity level must not light the MIDI light: frame 0 must be shown.
    engine->setMidiActivity (std::numeric_limits<float>::quiet_NaN());
    window.timerCallback();
    EXPECT_EQ (findComponentById<ImageControl> (window, "MidiLight")->getShownFrame(), 0);

    // A controller mapped to "Master Volume" moves it on the audio thread.
    engine->getMidiMap().setLearnTarget (Param::masterVolume, true);
    // The controller arriving while learn is armed moves Master Volume. The status bar shows it
    // only after the next timer tick.
    engine->getMidiMap().handleController (7, 0.5f);
    window.timerCallback();
    EXPECT_EQ (window.getStatusBar()->getShownParameter(), engine->getParameter (Param::masterVolume));
}

// A knob drag opens a gesture on glide, and a click on the master tune list opens a menu that the
// harness leaves unanswered. Destroying the window must close both gestures. An answer that comes
// afterwards must leave master tune where it was.
TEST_F (EditorWindow, ClosingMidDragOrDuringAPopupLeavesNoGestureAndNoCrash)
{
    auto& window = open();
    auto* knob = find<ParameterKnob> (Param::glide);
    ASSERT_NE (knob, nullptr);
    knob->mouseDown (mouseAt (*knob, 10, 10));
    // Dragging from the press point at (10, 10) up to y = -60 moves far enough to open the
    // gesture.
    knob->mouseDrag (mouseAt (*knob, 10, -60, left, 1, { 10.0f, 10.0f }));
    ASSERT_TRUE (engine->getParameter (Param::glide)->isGestureOpen());

    auto* tune = find<ParameterList> (Param::masterTune);
    ASSERT_NE (tune, nullptr);
    ASSERT_TRUE (tune->isMenuOnClick());
    tune->mouseDown (mouseAt (*tune, 5, 5));
    ASSERT_EQ (ui.menus.size(), 1u);
    juce::ignoreUnused (window);

    const float tuneBefore = engine->getParameter (Param::masterTune)->getCurrentValue();
    editor.reset();
    EXPECT_FALSE (engine->getParameter (Param::glide)->isGestureOpen());
    EXPECT_FALSE (engine->getParameter (Param::masterTune)->isGestureOpen());
    // Whatever item this answer names, it arrives with no window to receive it, so the tune must
    // stay unchanged.
    ui.answer (100000); // the menu answers after the window is gone
    EXPECT_FLOAT_EQ (engine->getParameter (Param::masterTune)->getCurrentValue(), tuneBefore);
}

TEST_F (EditorWindow, ParameterControlUnderTheMouse)
{
    auto& window = open();
    auto* knob = find<ParameterKnob> (Param::masterVolume);
    ASSERT_NE (knob, nullptr);
    // The window is scaled to 50 %: the mouse sits at half the knob's unscaled position.
    ui.mouse = window.getMainComponent()->localPointToGlobal (knob->getBounds().getCentre().toFloat());
    EXPECT_EQ (window.getParameterControlUnderMouse(), knob);
    ui.mouse = { 5.0f, 700.0f }; // the background
    EXPECT_EQ (window.getParameterControlUnderMouse(), nullptr);
}

namespace
{
/** One line per control of the main page: kind, parameter (or what it is), bounds in the
    unscaled window, and the panel it sits on. */
juce::String describeMainPage (Editor& window)
{
    auto* main = window.getMainComponent();
    juce::StringArray lines;
    for (const auto& control : window.getControls())
    {
        // Controls that match none of the cases below keep the kind Label and the bound "-". The
        // chain is tested in order, and the first match decides the kind.
        juce::String kind = "Label", bound = "-";
        // Any ParameterControl names its parameter here. Its kind is settled separately by the
        // chain that follows.
        if (auto* p = dynamic_cast<ParameterControl*> (control.get()))
            bound = p->getParameter().getName();
        if (dynamic_cast<ParameterKnob*> (control.get()) != nullptr) kind = "Knob";
        else if (dynamic_cast<ParameterList*> (control.get()) != nullptr) kind = "List";
        else if (control->getComponentID() == "ParameterControl/ParameterSwitch") kind = "Switch";
        else if (control->getComponentID() == "ParameterControl/ParameterFader") kind = "Fader";
        else if (control->getComponentID() == "ParameterControl/ParameterFiller") kind = "Filler";
        else if (auto* target = dynamic_cast<ModTargetControl*> (control.get())) { kind = "Target"; bound = target->getText(); }
        else if (dynamic_cast<UIClickButton*> (control.get()) != nullptr) kind = "Button";
        else if (dynamic_cast<UISelector*> (control.get()) != nullptr) kind = "Selector";
        else if (dynamic_cast<UISwitch*> (control.get()) != nullptr) kind = "UISwitch";
        else if (dynamic_cast<ImageControl*> (control.get()) != nullptr) kind = "Light";
        else if (dynamic_cast<ControlContainer*> (control.get()) != nullptr) kind = "Panel";
        else if (dynamic_cast<VersionLabel*> (control.get()) != nullptr) kind = "Version";
        else if (dynamic_cast<MsegControl*> (control.get()) != nullptr) kind = "MsegCurve";
        else if (dynamic_cast<StepperControl*> (control.get()) != nullptr) kind = "StepRow";
        else if (dynamic_cast<OrderControl*> (control.get()) != nullptr) kind = "Order";
        else if (dynamic_cast<DecibelMeter*> (control.get()) != nullptr) kind = "Meter";
        else if (auto* link = dynamic_cast<ModulationLink*> (control.get()); link != nullptr)
        {
            kind = "Link";
            // A modulation link is identified by its source index, since it has no parameter of
            // its own.
            bound = "source " + juce::String (link->getSourceIndex());
        }
        else if (dynamic_cast<WavetableView*> (control.get()) != nullptr) kind = "WaveView";
        else if (dynamic_cast<HarmonicFilterView*> (control.get()) != nullptr) kind = "FilterView";
        else if (dynamic_cast<SettingsMenu*> (control.get()) != nullptr) kind = "Settings";
        else if (dynamic_cast<NoiseOscMenu*> (control.get()) != nullptr) kind = "NoiseMenu";
        else if (auto* presets = dynamic_cast<PresetSelector*> (control.get()))
        {
            kind = "Presets";
            // A group selector shows its group path, and any other PresetSelector counts as the
            // whole preset. Both add the folder name and the block index.
            auto* group = dynamic_cast<GroupPresetSelector*> (presets);
            bound = (group != nullptr ? group->getGroupPath() : juce::String ("whole preset")) + " in \""
                    + presets->getPresetFolder().getFileName() + "\", block " + juce::String (presets->getBlockIndex());
        }
        else if (auto* label = dynamic_cast<juce::Label*> (control.get()); label != nullptr && label->getText().isNotEmpty())
            bound = label->getText();

        // getLocalArea maps the bounds from the control's parent into main's own coordinates, so
        // nested controls report positions on the unscaled main page.
        const auto area = main->getLocalArea (control->getParentComponent(), control->getBounds());
        // Controls placed directly on main say "main". Others name their parent by its position,
        // which tells panels apart without needing names.
        const juce::String on = control->getParentComponent() == main ? "main" : "panel@" + juce::String (control->getParentComponent()->getX()) + "," + juce::String (control->getParentComponent()->getY());
        lines.add (kind + " | " + bound + " | " + juce::String (area.getX()) + "," + juce::String (area.getY()) + " "
                   + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + " | " + on);
    }
    // The trailing newline makes the text end the same way as a file written from it.
    return lines.joinIntoString ("\n") + "\n";
}
} // namespace

TEST_F (EditorWindow, MainPageMatchesItsReviewedTable)
{
    // Reviewed by reading against the layout tables. After a deliberate layout change, write
    // it anew with ZARVO_WRITE_GOLDEN=1 and read the difference before committing it.
    const juce::File golden (juce::String (ZARVO_TEST_FIXTURES) + "/editor-main-page.txt");
    // The table is built from a freshly opened window on every run.
    const auto table = describeMainPage (open());
    // With the variable set to 1, the file is rewritten first, so the comparison then passes and
    // the new text has to be read by hand.
    if (juce::SystemStats::getEnvironmentVariable ("ZARVO_WRITE_GOLDEN", {}) == "1")
        golden.replaceWithText (table);
    const auto expected = golden.loadFileAsString();
    // A missing or empty file loads as an empty string and fails here, instead of passing with
    // nothing compared.
    ASSERT_TRUE (expected.isNotEmpty()) << golden.getFullPathName();

    juce::StringArray want, got;
    want.addLines (expected);
    got.addLines (table);
    // The loop runs to the longer list and reports each differing line with its number. An index
    // past the end of a StringArray reads as an empty string, so added or missing lines show up as
    // well.
    for (int i = 0; i < juce::jmax (want.size(), got.size()); ++i)
        EXPECT_EQ (got[i], want[i]) << "line " << (i + 1);
}

TEST_F (EditorWindow, CopyPasteButtonsMoveOscillatorSettingsAndPanicIsHandedOver)
{
    auto& window = open();
    auto* volume2 = engine->getParameter (Param::osc2Volume);
    const float before = volume2->getCurrentValue();

    clickAt (*findComponentById<UIClickButton> (window, "PasteButton", 1), 3, 3); // nothing copied yet: nothing changes
    EXPECT_FLOAT_EQ (volume2->getCurrentValue(), before);

    // setValue takes plain values, so 0.9 is mapped through denormalise first.
    engine->getParameter (Param::osc1Volume)->setValue (engine->getParameter (Param::osc1Volume)->denormalise (0.9f));
    clickAt (*findComponentById<UIClickButton> (window, "CopyButton", 0), 3, 3);
    // Copying oscillator 1 and pasting into oscillator 2 makes osc 2's volume equal osc 1's, which
    // differs from where it began.
    clickAt (*findComponentById<UIClickButton> (window, "PasteButton", 1), 3, 3);
    EXPECT_FLOAT_EQ (volume2->getCurrentValue(), engine->getParameter (Param::osc1Volume)->getCurrentValue());
    EXPECT_NE (volume2->getCurrentValue(), before);

    // The panic waits for the audio thread: a note held now is gone after the next block.
    wrapper->getMidiQueue().updateHeldNotes (60, true);
    // The click only queues a reset. The key stays held until takeResetRequest runs, as the audio
    // thread would run it at its next block.
    clickAt (*findComponentById<UIClickButton> (window, "Panic"), 3, 3);
    EXPECT_TRUE (engine->isKeyHeld());
    engine->takeResetRequest();
    EXPECT_FALSE (engine->isKeyHeld());
}

TEST_F (EditorWindow, PageSelectorShowsOnePageAndRemembersIt)
{
    auto& first = open();
    // Six pages share a four-segment selector. The fourth segment shows the matrix page chosen by
    // the matrixPage slot, so matrixPage 2 shows page 3 + 2 = 5.
    const auto pages = findComponentRow (first, "Page");
    ASSERT_EQ (pages.size(), 6u);
    // Collects the indices of the visible pages, so each check can demand exactly one.
    auto shownPages = [&pages]
    {
        std::vector<int> shown;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->isVisible())
                shown.push_back ((int) i);
        return shown;
    };
    EXPECT_EQ (shownPages(), std::vector<int> { 0 }); // a new instance starts on Glitch

    auto* selector = findComponentById<UISelector> (first, "PageSelector");
    // Clicks at 2.5 and 3.5 segment widths land in the middle of segments 2 and 3.
    const float segment = (float) selector->getWidth() / 4.0f;
    clickAt (*selector, segment * 2.5f, 5); // FX
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::lowerPage), 2.0f);
    EXPECT_EQ (shownPages(), std::vector<int> { 2 });

    engine->setDisplayValue (DisplayState::matrixPage, 2.0f);
    clickAt (*selector, segment * 3.5f, 5); // the matrix, on its last page
    EXPECT_EQ (shownPages(), std::vector<int> { 5 });

    auto& second = open();
    // The reopened window keeps the selector on segment 3 and the matrix on page 5.
    EXPECT_EQ (findComponentById<UISelector> (second, "PageSelector")->getValue(), 3);
    const auto again = findComponentRow (second, "Page");
    EXPECT_TRUE (again[5]->isVisible());
    EXPECT_FALSE (again[3]->isVisible());

    // NaN in lowerPage and a negative matrixPage must still open on page 0.
    engine->setDisplayValue (DisplayState::lowerPage, std::numeric_limits<float>::quiet_NaN());
    engine->setDisplayValue (DisplayState::matrixPage, -4.0f);
    auto& third = open(); // garbage in the slots: the first page
    EXPECT_TRUE (findComponentRow (third, "Page")[0]->isVisible());
}
