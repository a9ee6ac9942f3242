// The wavetable and harmonic-filter panels inside the window, on a whole plug-in instance:
// edits reach the engine's blocks as one undo step each, frames move the oscillator's
// position, and the view state brings zoom, scroll and the open panel back.

#include "controls/ComponentLookup.h"
#include "controls/HarmonicFilterView.h"
#include "controls/PresetSelector.h"
#include "controls/WavetableView.h"
#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "core/ParameterIds.h"
#include "core/UndoStack.h"
#include "editor/Editor.h"
#include "editor/HarmonicFilterEditor.h"
#include "editor/OscEditor.h"
#include "editor/TableBlockLink.h"
#include "support/EditorFixture.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

constexpr int oscSplit = 257; // (int) (385 * 0.67)

// Fixture over EditorFixture that adds helpers shared by every test here: opening the window with
// its start-up messages delivered, reading an engine data block back as floats, counting undo
// steps and building mouse events on a harmonic control.
class HarmonicPanels : public EditorFixture
{
protected:
    /** The window, with the messages its opening posted delivered. */
    Editor& open()
    {
        // Opening the window posts asynchronous work, so the pending messages are delivered before
        // the window is returned; otherwise tests would inspect panels that have not yet loaded
        // their blocks or view state.
        EditorFixture::open();
        dispatchPendingMessages();
        return *editor;
    }

    // Copies the engine's data block of the given type into a float vector so tests can compare
    // whole tables with EXPECT_EQ; the count is the byte size divided by sizeof (float), so a
    // trailing partial float is dropped.
    std::vector<float> blockFloats (int type) const
    {
        const auto& data = engine->getDataBlock (type)->getData();
        std::vector<float> values (data.getSize() / sizeof (float));
        // memcpy rather than a cast of the raw pointer, which leaves no alignment or aliasing
        // assumptions about the block's storage.
        std::memcpy (values.data(), data.getData(), values.size() * sizeof (float));
        return values;
    }

    // Tests compare this count before and after a gesture to prove the gesture added exactly one
    // step.
    size_t undoSteps() const { return engine->getUndoStack()->getNumUndoSteps(); }

    static juce::MouseEvent at (HarmonicControl& control, int x, int y, juce::ModifierKeys mods = left)
    {
        return mouseAt (control, (float) x, (float) y, mods);
    }

};

} // namespace

TEST_F (HarmonicPanels, AStrokeWritesTheBlockAtEveryStepAndUndoesAsOneStep)
{
    auto& window = open();
    window.showOscEditor (0);
    auto& panel = *window.getOscEditor();
    auto& control = *panel.getHarmonicControl();
    const auto original = blockFloats (Block::osc1Wavetable);
    const size_t stepsBefore = undoSteps();

    // Harmonic 3 (index 2, pixels 10..14) has a tall bar in the default saw: a low stroke
    // over harmonics 3 to 8 cuts it down to a few pixels.
    const int probeX = 2 * 5 + 1, probeY = 100;
    // Precondition for the later checks: with 5 pixels per harmonic, x = 11 falls in index 2's
    // column (10..14) and y = 100 is inside its bar before any edit.
    ASSERT_EQ (snapshot (control).getPixelAt (probeX, probeY), HarmonicControl::magnitudeColour);

    // The block is compared on press and after each drag step, so the write to the engine happens
    // during the stroke, not only on release.
    control.mouseDown (at (control, 12, 250));
    EXPECT_EQ (blockFloats (Block::osc1Wavetable), panel.getTable().toFlat());
    for (int x : { 20, 30, 42 })
    {
        control.mouseDrag (at (control, x, 250));
        EXPECT_EQ (blockFloats (Block::osc1Wavetable), panel.getTable().toFlat()) << x;
    }
    control.mouseUp (at (control, 42, 250));
    // Several writes during the stroke still add only one undo step in total.
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
    EXPECT_NE (blockFloats (Block::osc1Wavetable), original);

    dispatchPendingMessages(); // the block's listeners: the engine, then the panel reloads
    EXPECT_EQ (snapshot (control).getPixelAt (probeX, probeY), HarmonicControl::backgroundColour);

    // Undo restores the block; the panel only redraws the tall bar after the block's listeners
    // have run, hence the dispatch before the pixel check.
    engine->getUndoStack()->undo();
    dispatchPendingMessages();
    EXPECT_EQ (blockFloats (Block::osc1Wavetable), original);
    EXPECT_EQ (snapshot (control).getPixelAt (probeX, probeY), HarmonicControl::magnitudeColour);
}

TEST_F (HarmonicPanels, EachOscillatorEditsItsOwnBlock)
{
    auto& window = open();
    window.showOscEditor (1);
    auto& control = *window.getOscEditor()->getHarmonicControl();
    // All three blocks are captured first so the test can show that only oscillator 2's block
    // changes.
    const auto first = blockFloats (Block::osc1Wavetable);
    const auto third = blockFloats (Block::osc3Wavetable);
    const auto second = blockFloats (Block::osc2Wavetable);

    clickAt (control, 12, 250);
    EXPECT_NE (blockFloats (Block::osc2Wavetable), second);
    EXPECT_EQ (blockFloats (Block::osc1Wavetable), first);
    EXPECT_EQ (blockFloats (Block::osc3Wavetable), third);
    // Index 1 is the second oscillator, so the panel's preset group and preset-file block follow
    // it as "OSC 2".
    EXPECT_EQ (window.getOscEditor()->getPresetGroup(), "Oscillator/OSC 2");
    EXPECT_EQ (window.getOscEditor()->getPresetFileBlock(), (int) Block::osc2PresetFile);

    // Undo is checked on the edited block, which must return to its state before the click.
    engine->getUndoStack()->undo();
    dispatchPendingMessages();
    EXPECT_EQ (blockFloats (Block::osc2Wavetable), second);
}

TEST_F (HarmonicPanels, ChoosingAFrameMovesTheOscillatorsPosition)
{
    auto& window = open();
    struct Case { int oscillator, frame; float percent; };
    // Frame k of 16 sits k / 15 along "OSCn Pos" (0..100 %).
    const Case cases[] = { { 0, 5, 100.0f * 5 / 15 }, { 0, 0, 0.0f }, { 0, 15, 100.0f }, { 2, 6, 40.0f } };
    for (const auto& c : cases)
    {
        window.showOscEditor (c.oscillator);
        auto& selector = *window.getOscEditor()->getFrameSelector();
        // Each frame cell is 80 pixels wide, so frame * 80 + 40 clicks the centre of the cell;
        // frame 5 is clicked at x = 440.
        clickAt (selector, (float) (c.frame * 80 + 40), 30);
        EXPECT_EQ (window.getOscEditor()->getSelectedFrame(), c.frame);
        EXPECT_NEAR (engine->getParameter (Param::osc1Pos + c.oscillator)->getCurrentValue(), c.percent, 1e-3)
            << c.oscillator << " " << c.frame;
    }
    // No case uses the second oscillator, so its position must still be at its default.
    EXPECT_EQ (engine->getParameter (Param::osc2Pos)->getCurrentValue(),
               engine->getParameter (Param::osc2Pos)->getDefaultValue());
}

TEST_F (HarmonicPanels, ZoomScrollAndOscillatorComeBackWithTheWindow)
{
    {
        auto& window = open();
        window.showOscEditor (2);
        auto& panel = *window.getOscEditor();
        // The zoom slot stores the menu id, 4 here, while the control reports the factor, 8; the
        // checks below depend on that difference.
        panel.getZoomMenu()->menuItemChosen (4); // 8X
        auto& bar = *panel.getScrollBar();
        // A press on the scroll bar far to the right of the thumb pages forward; at 8X that is 16
        // harmonics.
        bar.mouseDown (mouseAt (bar, 1100, 10)); // a page on: 16 harmonics
        EXPECT_EQ (panel.getHarmonicControl()->getScrollOffset(), 16);
    }
    // Destroying the window makes it write zoom id, scroll offset and shown oscillator into the
    // engine's display values, checked next.
    editor.reset();
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::harmonicZoom), 4.0f);
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::harmonicScroll), 16.0f);
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::shownOscillator), 2.0f);

    auto& again = open();
    auto& panel = *again.getOscEditor();
    EXPECT_EQ (panel.getHarmonicControl()->getZoom(), 8);
    EXPECT_EQ (panel.getHarmonicControl()->getScrollOffset(), 16);
    EXPECT_EQ (panel.getOscillator(), 2);
    // Visibility comes back too: the window closed with its oscillator panel open, so the new
    // window opens the panel.
    EXPECT_TRUE (panel.isVisible()); // closed with its panel open, the window opens with it

    // Garbage in the slots is limited: zoom ids 1..4, scroll from 0, oscillators 0..2.
    struct Case { float zoomId, scroll, oscillator; int zoom, offset, shown; };
    // Worked rows: -1 clamps up to zoom 1, offset 0, oscillator 0; 9 clamps to zoom 8 and
    // oscillator 2 while offset 9 fits at 8X; non-finite values fall to the lowest choice, and at
    // 1X even a huge scroll leaves offset 0; at 8X a huge scroll stops at the last page.
    const Case cases[] = {
        { -1.0f, -1.0f, -1.0f, 1, 0, 0 },
        { 9.0f, 9.0f, 9.0f, 8, 9, 2 },
        { std::numeric_limits<float>::quiet_NaN(), 1.0e30f, std::numeric_limits<float>::infinity(), 1, 0, 0 },
        { 4.0f, 1.0e30f, 1.0f, 8, 111, 1 }, // the far end: harmonics 112..127
    };
    for (const auto& c : cases)
    {
        editor.reset(); // a closing window writes its own view state
        // The slots are written after the reset because the closing window's own write would
        // otherwise overwrite them.
        engine->setDisplayValue (DisplayState::harmonicZoom, c.zoomId);
        engine->setDisplayValue (DisplayState::harmonicScroll, c.scroll);
        engine->setDisplayValue (DisplayState::shownOscillator, c.oscillator);
        auto& w = open();
        EXPECT_EQ (w.getOscEditor()->getHarmonicControl()->getZoom(), c.zoom) << c.zoomId;
        EXPECT_EQ (w.getOscEditor()->getHarmonicControl()->getScrollOffset(), c.offset) << c.scroll;
        EXPECT_EQ (w.getOscEditor()->getOscillator(), c.shown) << c.oscillator;
    }
}

TEST_F (HarmonicPanels, ThePanelOpenWhenTheWindowClosesOpensAgainWithTheNextWindow)
{
    enum class Shown { none, oscillator2, filter, oscillatorThenClosed };
    // The oscillator2 case runs first and leaves oscillator 1 in the view state; later cases never
    // choose an oscillator, so their check of oscillator 1 depends on this order.
    for (auto shown : { Shown::oscillator2, Shown::filter, Shown::none, Shown::oscillatorThenClosed })
    {
        SCOPED_TRACE ((int) shown);
        {
            auto& window = open();
            // Starts each pass with no panel shown, since the previous pass's reopened window may
            // have restored one.
            window.hideHarmonicPanels();
            if (shown == Shown::oscillator2 || shown == Shown::oscillatorThenClosed)
                window.showOscEditor (1);
            if (shown == Shown::filter)
                window.showHarmonicFilterEditor();
            if (shown == Shown::oscillatorThenClosed)
                window.getOscEditor()->getCloseButton()->clicked();
        }
        editor.reset();
        // Only a panel still open at closing time is recorded as visible; closing it with its
        // button first records 0.
        EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::oscEditorVisible), shown == Shown::oscillator2 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::harmonicFilterEditorVisible), shown == Shown::filter ? 1.0f : 0.0f);

        auto& again = open();
        EXPECT_EQ (again.getOscEditor()->isVisible(), shown == Shown::oscillator2);
        EXPECT_EQ (again.getHarmonicFilterEditor()->isVisible(), shown == Shown::filter);
        EXPECT_EQ (again.getOscEditor()->getOscillator(), 1);
    }
}

TEST_F (HarmonicPanels, TheViewStateReopensAPanelAndTheTimerDrivesItsReadouts)
{
    engine->setDisplayValue (DisplayState::shownOscillator, 1.0f);
    // Both slots are set before the window opens, so the window must restore the panel from them
    // rather than from a click.
    engine->setDisplayValue (DisplayState::oscEditorVisible, 1.0f);
    auto& window = open();
    auto& panel = *window.getOscEditor();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getOscillator(), 1);
    EXPECT_EQ (panel.getBoundsInParent().getTopLeft(), juce::Point<int> (492, 111));

    // The default saw: harmonic 2 at magnitude 1/2, -6.0 dB (the window is shown at 50 %).
    auto& control = *panel.getHarmonicControl();
    // The readouts follow a mouse position read on each timer tick, not mouse events, so the
    // position is set and the tick is called directly.
    ui.mouse = control.localPointToGlobal (juce::Point<float> (7.0f, 40.0f));
    window.timerCallback();
    EXPECT_EQ (panel.getHarmonicLabel()->getText(), "2");
    // At x = 7 the pointer is in index 1's column (5..9), harmonic 2, whose saw magnitude 1/2
    // gives 20 * log10 (0.5) = -6.02, shown as -6.0dB.
    EXPECT_EQ (panel.getLevelLabel()->getText(), "-6.0dB");

    panel.getCloseButton()->clicked();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::oscEditorVisible), 0.0f);
    ui.mouse = control.localPointToGlobal (juce::Point<float> (12.0f, 40.0f));
    // x = 12 would point at harmonic 3, so an unchanged "2" shows the timer skipped the hidden
    // panel.
    window.timerCallback(); // a hidden panel's readouts stand still
    EXPECT_EQ (panel.getHarmonicLabel()->getText(), "2");
}

TEST_F (HarmonicPanels, TheFilterPanelHidesTheFilterViewAndEditsItsBlock)
{
    auto& window = open();
    juce::Component filterView;
    filterView.setVisible (true);
    // Registered as the window's filter view so its visibility shows what opening and closing the
    // filter panel does to it.
    window.setHarmonicFilterView (&filterView);
    window.showOscEditor (0);

    // Only one harmonic panel is shown at a time: opening the filter panel hides the oscillator
    // panel opened just before.
    window.showHarmonicFilterEditor();
    auto& panel = *window.getHarmonicFilterEditor();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (window.getOscEditor()->isVisible());
    EXPECT_FALSE (filterView.isVisible());
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::harmonicFilterEditorVisible), 1.0f);
    // The filter panel has no frame strip, uses a logarithmic axis and carries a makeup switch
    // bound to the filter's makeup parameter.
    EXPECT_EQ (panel.getFrameSelector(), nullptr);
    EXPECT_TRUE (panel.getHarmonicControl()->hasLogAxis());
    ASSERT_NE (panel.getMakeupSwitch(), nullptr);
    EXPECT_EQ (panel.getMakeupSwitch()->getParameter().getIndex(), (int) Param::harmFilterMakeup);
    EXPECT_EQ (panel.getMakeupSwitch()->getPosition(), juce::Point<int> (1026, 48));

    const auto original = blockFloats (Block::harmonicFilterCurve);
    const size_t stepsBefore = undoSteps();
    auto& control = *panel.getHarmonicControl();
    // The same stroke protocol as the oscillator panel: block written, one undo step, and undo
    // restores the curve.
    control.mouseDown (at (control, 500, 20));
    control.mouseDrag (at (control, 620, 20));
    control.mouseUp (at (control, 620, 20));
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
    EXPECT_EQ (blockFloats (Block::harmonicFilterCurve), panel.getTable().toFlat());
    EXPECT_NE (blockFloats (Block::harmonicFilterCurve), original);
    engine->getUndoStack()->undo();
    dispatchPendingMessages();
    EXPECT_EQ (blockFloats (Block::harmonicFilterCurve), original);

    // Closing the filter panel shows the filter view again and clears its visibility slot.
    panel.getCloseButton()->clicked();
    EXPECT_TRUE (filterView.isVisible());
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::harmonicFilterEditorVisible), 0.0f);
}

TEST_F (HarmonicPanels, ClicksOnTheMainPageViewsOpenThePanels)
{
    auto& window = open();
    auto& filterView = *findComponentById<HarmonicFilterView> (window, "HarmonicFilterView");
    ASSERT_TRUE (filterView.isVisible());

    // The third argument picks among views sharing one id; view 2 belongs to the third oscillator
    // and opens the panel on it.
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 2), 100, 30);
    EXPECT_TRUE (window.getOscEditor()->isVisible());
    EXPECT_EQ (window.getOscEditor()->getOscillator(), 2);

    // The view of the oscillator being edited closes the panel; another one switches it.
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 2), 100, 30);
    EXPECT_FALSE (window.getOscEditor()->isVisible());
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 2), 100, 30);
    EXPECT_TRUE (window.getOscEditor()->isVisible());
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 0), 100, 30);
    EXPECT_TRUE (window.getOscEditor()->isVisible());
    EXPECT_EQ (window.getOscEditor()->getOscillator(), 0);
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::shownOscillator), 0.0f);

    // The filter view opens the filter panel and, told again, closes it.
    window.uiControlChanged (&filterView);
    EXPECT_TRUE (window.getHarmonicFilterEditor()->isVisible());
    window.uiControlChanged (&filterView);
    EXPECT_FALSE (window.getHarmonicFilterEditor()->isVisible());
    EXPECT_TRUE (filterView.isVisible());

    // The oscillator panel is opened first so the click on the filter view must switch panels,
    // hiding the oscillator panel and the view.
    clickAt (*findComponentById<WavetableView> (window, "WavetableView", 0), 100, 30);
    clickAt (filterView, 100, 30);
    EXPECT_TRUE (window.getHarmonicFilterEditor()->isVisible());
    EXPECT_FALSE (window.getOscEditor()->isVisible());
    EXPECT_FALSE (filterView.isVisible());

    window.getHarmonicFilterEditor()->getCloseButton()->clicked();
    EXPECT_TRUE (filterView.isVisible());

    // Reopened from the view state, the filter panel hides the view again.
    editor.reset();
    // Only the slot is set; the reopened window must hide the main-page filter view itself as it
    // restores the panel.
    engine->setDisplayValue (DisplayState::harmonicFilterEditorVisible, 1.0f);
    auto& again = open();
    EXPECT_TRUE (again.getHarmonicFilterEditor()->isVisible());
    EXPECT_FALSE (findComponentById<HarmonicFilterView> (again, "HarmonicFilterView")->isVisible());
}

TEST_F (HarmonicPanels, BlocksOfAnotherSizeAreNeitherReadNorWritten)
{
    // A table of 128 harmonics by 16 frames, filled from a null source so it has a known state to
    // compare against.
    HarmonicTable table (128, 16);
    table.loadFrom (nullptr);
    const auto before = table.toFlat();

    ParameterUuid id {};
    // The block is 4 bytes, one float, shorter than the table's flat form and is filled with ones,
    // so any partial read or write would show up.
    DataBlock shortBlock (0, id, (size_t) table.getFlatBytes() - 4, "Test");
    std::vector<float> ones ((size_t) table.getFlatSize() - 1, 1.0f);
    std::memcpy (shortBlock.getData().getData(), ones.data(), shortBlock.getData().getSize());

    // A size mismatch is refused both ways: the table keeps its values and the block keeps its
    // ones; a null block is refused too.
    EXPECT_FALSE (loadTableFromBlock (table, &shortBlock));
    EXPECT_EQ (table.toFlat(), before);
    EXPECT_FALSE (writeTableToBlock (table, &shortBlock));
    std::vector<float> after (ones.size());
    std::memcpy (after.data(), shortBlock.getData().getData(), shortBlock.getData().getSize());
    EXPECT_EQ (after, ones);
    EXPECT_FALSE (loadTableFromBlock (table, nullptr));
    EXPECT_FALSE (writeTableToBlock (table, nullptr));
}

TEST_F (HarmonicPanels, HostileTablesFromTheEngineLoadAndDraw)
{
    auto& window = open();
    window.showOscEditor (0);
    auto& panel = *window.getOscEditor();

    std::vector<float> flat ((size_t) panel.getTable().getFlatSize(), 0.0f);
    // The flat form is split in two halves; the values written at phases + 1 and phases + 2 land
    // in the upper half.
    const size_t phases = flat.size() / 2;
    // NaN, a huge finite value and negative infinity in the lower half, plus huge values of both
    // signs in the upper half.
    flat[1] = std::numeric_limits<float>::quiet_NaN();
    flat[2] = 1.0e30f;
    flat[3] = -std::numeric_limits<float>::infinity();
    flat[phases + 1] = 1.0e30f;
    flat[phases + 2] = -1.0e30f;
    auto* block = engine->getDataBlock (Block::osc1Wavetable);
    ASSERT_TRUE (block->replaceData (flat.data(), flat.size() * sizeof (float)));
    // replaceData alone leaves the panel unaware; the async update and dispatch make the block's
    // listeners, the panel among them, reload it.
    block->triggerAsyncUpdate();
    dispatchPendingMessages();

    EXPECT_EQ (panel.getTable().getMagnitudes (0)[0], 0.0f);
    // The huge finite value is kept as loaded; limiting it is left to drawing, which the snapshot
    // below exercises.
    EXPECT_EQ (panel.getTable().getMagnitudes (0)[1], 1.0e30f);
    const auto image = snapshot (panel); // clamped bars, no overflowing conversions
    EXPECT_EQ (image.getWidth(), panel.getWidth());

    auto& control = *panel.getHarmonicControl();
    // x = 2, 7 and 12 sit in the columns of indices 0, 1 and 2, where the unusual values were
    // written.
    for (float x : { 2.0f, 7.0f, 12.0f })
    {
        ui.mouse = control.localPointToGlobal (juce::Point<float> (x, 40.0f));
        window.timerCallback();
        EXPECT_FALSE (panel.getLevelLabel()->getText().isEmpty());
        const int degrees = panel.getPhaseLabel()->getText().getIntValue();
        // Even with phases of plus or minus 1e30 the readout stays within 0..360 degrees.
        EXPECT_TRUE (degrees >= 0 && degrees <= 360) << degrees;
    }
}

namespace
{
/** The texts of a menu's items, submenus flattened after their entry. */
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The iterator walks only one level, so each submenu is read by recursion, its texts following
    // its entry.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);
        if (it.getItem().subMenu != nullptr)
            texts.addArray (menuTexts (*it.getItem().subMenu));
    }
    return texts;
}
} // namespace

TEST_F (HarmonicPanels, ARightReleaseOpensTheEditMenuOfThePanel)
{
    auto& window = open();
    window.showOscEditor (0);
    auto& osc = *window.getOscEditor();
    osc.getHarmonicControl()->mouseDown (at (*osc.getHarmonicControl(), 20, 50, right));
    // The menu opens on the right button's release; ui.menus records each menu the window shows
    // instead of displaying it.
    osc.getHarmonicControl()->mouseUp (at (*osc.getHarmonicControl(), 20, 50, right));
    ASSERT_EQ (ui.menus.size(), 1u);
    const auto oscItems = menuTexts (ui.menus.back().menu);
    EXPECT_TRUE (oscItems.contains ("Resonate"));
    EXPECT_TRUE (oscItems.contains ("Import All Frames..."));

    // "Load" > "Sine" on frame 5, chosen from the frame strip's menu: one undo step, and the
    // block holds a key frame with harmonic 1 alone.
    clickAt (*osc.getFrameSelector(), 5 * 80 + 10, 30, right);
    ASSERT_EQ (ui.menus.size(), 2u);
    const size_t stepsBefore = undoSteps();
    ui.answer (7);
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
    dispatchPendingMessages();
    const auto block = blockFloats (Block::osc1Wavetable);
    // Frames follow one another 128 floats apart, so frame 5 starts at index 640.
    const float* frame5 = block.data() + 5 * 128;
    EXPECT_TRUE (osc.getTable().isKeyFrame (5));
    // Index 1 holds the only nonzero value; indices 2..127 must be zero, and index 0 is not
    // checked.
    EXPECT_FLOAT_EQ (frame5[1], 1.0f);
    for (int k = 2; k < 128; ++k)
        ASSERT_EQ (frame5[k], 0.0f) << k;

    window.showHarmonicFilterEditor();
    auto& filter = *window.getHarmonicFilterEditor();
    clickAt (*filter.getHarmonicControl(), 300, 50, right);
    ASSERT_EQ (ui.menus.size(), 3u);
    const auto filterItems = menuTexts (ui.menus.back().menu);
    // The filter menu omits the oscillator-only items yet still offers an import entry of its own.
    EXPECT_FALSE (filterItems.contains ("Resonate"));
    EXPECT_FALSE (filterItems.contains ("Import All Frames (no smoothing)..."));
    EXPECT_TRUE (filterItems.contains ("Import (2048 samples smoothing)..."));

    // Menus that answer after the window closed do nothing.
    auto& zoom = *osc.getZoomMenu();
    zoom.mouseDown (mouseAt (zoom, 5, 5));
    ASSERT_EQ (ui.menus.size(), 4u);
    // The window is destroyed with two menus still pending; answering them afterwards must not
    // touch the destroyed panels, and the test passes by reaching its end.
    editor.reset();
    ui.menus[3].callback (4);
    ui.menus[2].callback (23);
}

namespace
{
/** The level of a sine of that frequency in the signal, by a Hann-windowed DFT (the
    oscillators advance by rotation, not by a sine per sample). */
double levelAt (const std::vector<float>& signal, double hertz, double sampleRate)
{
    const size_t n = signal.size();
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    // Each sample rotates a unit phasor by -2πf / rate instead of calling sin and cos per sample.
    const std::complex<double> step = std::polar (1.0, -twoPi * hertz / sampleRate);
    const std::complex<double> windowStep = std::polar (1.0, twoPi / (double) n);
    std::complex<double> rotor = 1.0, windowRotor = 1.0, sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        // The Hann weight 0.5 - 0.5 cos (2πi / n) is read from a second phasor's real part; the
        // sum is not normalised, which is fine because only ratios of levels are compared.
        sum += (0.5 - 0.5 * windowRotor.real()) * (double) signal[i] * rotor;
        rotor *= step;
        windowRotor *= windowStep;
    }
    return std::abs (sum);
}
} // namespace

TEST_F (HarmonicPanels, LoadingASineThroughThePanelPlaysASineFromTheSavedState)
{
    {
        auto& window = open();
        window.showOscEditor (0);
        auto& control = *window.getOscEditor()->getHarmonicControl();
        clickAt (control, 20, 50, right);
        ASSERT_FALSE (ui.menus.empty());
        ui.answer (7); // "Load" > "Sine" on frame 0, the only key frame: every frame follows
        dispatchPendingMessages();
    }
    // Destroying the window first lets it store its state before getStateInformation captures the
    // plug-in, edited blocks included.
    editor.reset();
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // A new instance from the saved state plays A4 as a host would.
    std::unique_ptr<juce::AudioProcessor> player (createPluginFilter());
    player->setStateInformation (state.getData(), (int) state.getSize());
    dispatchPendingMessages();
    const double rate = 44100.0;
    const int blockSize = 512;
    // No inputs and two outputs, as an instrument host would configure it.
    player->setPlayConfigDetails (0, 2, rate, blockSize);
    player->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> recorded;
    // 62 blocks of 512 samples, with the note-on at the start of the first block.
    for (int block = 0; block < 62; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        buffer.clear();
        player->processBlock (buffer, midi);
        // Blocks 30 to 61 are recorded: 32 * 512 = 16384 samples, skipping the first 15360.
        if (block >= 30) // past the attack: 16384 samples
            recorded.insert (recorded.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    player->releaseResources();

    // The fundamental: the strongest frequency between 100 Hz and 1 kHz, in steps of 1 Hz.
    double fundamental = 100.0, strongest = 0.0;
    // 901 trial frequencies; the strongest one is taken as the fundamental, expected near the
    // note's 440 Hz.
    for (double f = 100.0; f <= 1000.0; f += 1.0)
        if (const double level = levelAt (recorded, f, rate); level > strongest)
        {
            strongest = level;
            fundamental = f;
        }
    ASSERT_GT (strongest, 0.0);
    for (int harmonic = 2; harmonic <= 10; ++harmonic)
    {
        double level = 0.0;
        // The fundamental is only known to about 1 Hz, so each harmonic is searched over plus or
        // minus 2 Hz around its multiple and the largest level is kept.
        for (double d = -2.0; d <= 2.0; d += 1.0)
            level = std::max (level, levelAt (recorded, harmonic * fundamental + d, rate));
        // Every harmonic from 2 to 10 must lie more than 40 dB below the fundamental; the tiny
        // offset keeps log10 away from zero.
        EXPECT_LT (20.0 * std::log10 (level / strongest + 1.0e-30), -40.0) << "harmonic " << harmonic;
    }
}

TEST_F (HarmonicPanels, ThePanelsBrowserFollowsItsOscillatorAndCarriesTablesAcross)
{
    auto& window = open();
    window.showOscEditor (1);
    // The browser pointer is taken once and used again after switching oscillators, so the panel
    // must keep the same browser and re-point it.
    auto* browser = findComponentById<GroupPresetSelector> (*window.getOscEditor(), "GroupPresetSelector");
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getGroupPath(), "Oscillator/OSC 2");
    EXPECT_EQ (browser->getBlockIndex(), (int) Block::osc2PresetFile);

    // A table drawn on oscillator 2, saved through the panel's browser ...
    auto values = blockFloats (Block::osc2Wavetable);
    // Index 0 is left as read; indices 1..127 of the first frame get 0.7 on multiples of 3 and 0
    // elsewhere.
    for (size_t k = 1; k < 128; ++k)
        values[k] = k % 3 == 0 ? 0.7f : 0.0f;
    engine->getDataBlock (Block::osc2Wavetable)->replaceData (values.data(), values.size() * sizeof (float));
    const juce::TemporaryFile file (".zarvo");
    ASSERT_TRUE (browser->savePreset (file.getFile()));

    // ... loads into oscillator 3 from its panel, and oscillator 2 is left alone.
    window.showOscEditor (2);
    EXPECT_EQ (browser->getGroupPath(), "Oscillator/OSC 3");
    EXPECT_EQ (browser->getBlockIndex(), (int) Block::osc3PresetFile);
    ASSERT_TRUE (browser->loadPreset (file.getFile()));
    dispatchPendingMessages();
    EXPECT_EQ (blockFloats (Block::osc3Wavetable), values);
    // Loading into oscillator 3 leaves oscillator 2's drawn table as it was and does not touch
    // oscillator 1.
    EXPECT_EQ (blockFloats (Block::osc2Wavetable), values);
    EXPECT_NE (blockFloats (Block::osc1Wavetable), values);
}
