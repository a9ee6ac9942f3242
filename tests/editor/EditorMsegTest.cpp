/*
 * Drives the two MSEG editors of an open plug-in window through EditorFixture and checks what
 * reaches the engine: the curve-point and step-row data blocks, the step-count parameter, the undo
 * stack and the display slots. Edits are made with synthetic mouse events and read back through
 * each block's shared copy, which is the data the voices read. Changes that start in the engine
 * reach the editors only after pending messages are dispatched, so each such check dispatches
 * first. The tests cover an edit that changes nothing, a point added and undone, a step edit,
 * outside updates including a NaN row, the shared lock switch and the timer-driven playheads.
 */
#include "controls/ComponentLookup.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "engine/CMseg.h"
#include "engine/CVoice.h"
#include "engine/MsegBlocks.h"
#include "support/EditorFixture.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** The window over a whole plug-in, with the MSEG editors at hand. */
class MsegEditing : public EditorFixture
{
protected:
    // Copies a data block's current bytes, so a test can compare them before and after an edit or
    // against the block's defaults.
    juce::MemoryBlock blockBytes (int type) const { return engine->getDataBlock (type)->getData(); }

    /** The curve the voices read: through the block's shared copy. */
    MsegPoints pointsPlayed (int mseg) const
    {
        // The buffer holds one whole point block, and readMsegPoints parses exactly the byte count
        // that readSharedCopy reports. If parsing fails, the test fails and the zeroed points are
        // returned.
        uint8_t bytes[msegBlockLayout::pointBlockSize];
        const size_t size = engine->getDataBlock (Block::mseg1Points + mseg)->readSharedCopy (bytes, sizeof (bytes));
        MsegPoints points {};
        EXPECT_TRUE (readMsegPoints (bytes, size, points));
        return points;
    }

    // Same as pointsPlayed, but for the step-row block of the given MSEG.
    StepRow stepsPlayed (int mseg) const
    {
        uint8_t bytes[msegBlockLayout::stepBlockSize];
        const size_t size = engine->getDataBlock (Block::mseg1Steps + mseg)->readSharedCopy (bytes, sizeof (bytes));
        StepRow row {};
        EXPECT_TRUE (readStepRow (bytes, size, row));
        return row;
    }

    /** Sets the parameter and lets the window hear of it. */
    void setNormalised (int index, float x)
    {
        // Dispatching right after the set runs the window's listeners now, so the next assertion
        // sees the refreshed editors.
        EditorFixture::setNormalised (index, x);
        dispatchPendingMessages();
    }

};

} // namespace

// Each editor must sit in its own slot of the MsegPanel row: the curves at 0 and 1, the step rows
// at 2 and 3. Sending a change with no edit must rewrite both blocks byte for byte as their
// defaults and leave the step count at 16.
TEST_F (MsegEditing, DefaultBlocksSurviveAnEditFreeRoundTripByteForByte)
{
    auto& window = open();
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE (findComponentById<MsegControl> (window, "MsegEditor", i), nullptr);
        ASSERT_NE (findComponentById<StepperControl> (window, "StepEditor", i), nullptr);
        EXPECT_EQ (findComponentById<MsegControl> (window, "MsegEditor", i)->getParentComponent(), findComponentRow (window, "MsegPanel")[(size_t) i]);
        EXPECT_EQ (findComponentById<StepperControl> (window, "StepEditor", i)->getParentComponent(), findComponentRow (window, "MsegPanel")[(size_t) i + 2]);

        findComponentById<MsegControl> (window, "MsegEditor", i)->sendChange(); // as after an edit that changed nothing
        findComponentById<StepperControl> (window, "StepEditor", i)->sendChange();
        dispatchPendingMessages();
        for (int type : { Block::mseg1Points + i, Block::mseg1Steps + i })
            EXPECT_EQ (blockBytes (type), engine->getDataBlock (type)->getDefaultData()) << type;
        EXPECT_EQ (engine->getParameter (Param::mseg1NumSteps + i)->getCurrentValue(), 16.0f);
    }
    // The default curve of MSEG 1 has three points, which the later edit test counts from.
    EXPECT_EQ (findComponentById<MsegControl> (window, "MsegEditor", 0)->getNumPoints(), 3);
}

TEST_F (MsegEditing, CurveEditReachesTheVoicesAndOneUndoStepTakesItBack)
{
    auto& window = open();
    auto* curve = findComponentById<MsegControl> (window, "MsegEditor", 1);
    const auto before = blockBytes (Block::mseg2Points);
    const int undoBefore = engine->getUndoStack()->getNumUndoSteps();

    // Selects the MSEG 2 tab before the click lands on that editor.
    engine->setDisplayValue (DisplayState::msegTab, 1.0f);
    // A right press and release at one spot adds a single point. It follows the three defaults as
    // point 3, and slot 4 keeps time -1, the mark the other MSEG's untouched slot 3 also shows.
    curve->mouseDown (mouseAt (*curve, 100, 87, right));
    curve->mouseUp (mouseAt (*curve, 100, 87, right));

    const auto played = pointsPlayed (1);
    EXPECT_EQ (played[3].time, 2.5f);
    EXPECT_EQ (played[3].level, 0.25f); // the level shown, squared
    EXPECT_EQ (played[3].curve, 0.0f);
    EXPECT_EQ (played[4].time, -1.0f);
    EXPECT_EQ (pointsPlayed (0)[3].time, -1.0f); // MSEG 1 untouched
    // The whole click, press and release together, counts as one undo step.
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), undoBefore + 1);

    dispatchPendingMessages(); // the block's notification comes back into the editor
    // The editor's own point count catches up only through that notification, not through the
    // click itself.
    EXPECT_EQ (curve->getNumPoints(), 4);

    // Undo must restore the block's earlier bytes exactly. After dispatch, the editor drops back
    // to three points.
    engine->getUndoStack()->undo();
    dispatchPendingMessages();
    EXPECT_EQ (blockBytes (Block::mseg2Points), before);
    EXPECT_EQ (curve->getNumPoints(), 3);
}

// Dragging along the header at y = 5 sets the step count, 2 after release at x = 100, without
// opening a host gesture. A click at y = 87 in step 0 then sets only that step. The other steps
// and MSEG 2 keep level 1, and the ends run 1..16.
TEST_F (MsegEditing, StepEditWritesTheRowAndTheStepCountWithoutAGesture)
{
    auto& window = open();
    auto* steps = findComponentById<StepperControl> (window, "StepEditor", 0);
    auto* count = engine->getParameter (Param::mseg1NumSteps);

    steps->mouseDown (mouseAt (*steps, 10, 5)); // the header
    steps->mouseDrag (mouseAt (*steps, 100, 5));
    // Checked mid-drag: the count is written without a gesture, so none may be open even before
    // the mouse is released.
    EXPECT_FALSE (count->isGestureOpen());
    steps->mouseUp (mouseAt (*steps, 100, 5));
    EXPECT_EQ (count->getCurrentValue(), 2.0f);

    steps->mouseDown (mouseAt (*steps, 20, 87)); // step 0 drawn at half height
    steps->mouseUp (mouseAt (*steps, 20, 87));
    // The block still holds all 16 entries with only two steps counted, so the last entry still
    // ends at 16.
    const auto row = stepsPlayed (0);
    EXPECT_EQ (row[0].level, 0.25f);
    EXPECT_EQ (row[0].end, 1.0f);
    EXPECT_EQ (row[1].level, 1.0f);
    EXPECT_EQ (row[15].end, 16.0f);
    EXPECT_EQ (stepsPlayed (1)[0].level, 1.0f);

    dispatchPendingMessages();
    // Count and level in the editor update only after the dispatch, not at mouse-up.
    EXPECT_EQ (steps->getStepCount(), 2);
    EXPECT_FLOAT_EQ (steps->getStepLevel (0), 0.25f);
}

TEST_F (MsegEditing, ParametersAndBlocksFromOutsideRefreshTheEditors)
{
    auto& window = open();
    // The tension bends the picture as the voices bend the sound: -0.5 at the default 0 %.
    EXPECT_FLOAT_EQ (findComponentById<MsegControl> (window, "MsegEditor", 0)->getTensionOffset(), CMseg::tensionFromKnob (0.5f));
    // Normalised 1.0 gives a tension offset of +0.5, the mirror of the default.
    setNormalised (Param::mseg1Tension, 1.0f);
    EXPECT_FLOAT_EQ (findComponentById<MsegControl> (window, "MsegEditor", 0)->getTensionOffset(), 0.5f);

    // Shuffle is per MSEG: MSEG 2's value reaches both of its editors and leaves MSEG 1's step
    // editor at 0.
    setNormalised (Param::mseg2Shuffle, 0.5f);
    EXPECT_FLOAT_EQ (findComponentById<MsegControl> (window, "MsegEditor", 1)->getShuffle(), 0.5f);
    EXPECT_FLOAT_EQ (findComponentById<StepperControl> (window, "StepEditor", 1)->getShuffle(), 0.5f);
    EXPECT_EQ (findComponentById<StepperControl> (window, "StepEditor", 0)->getShuffle(), 0.0f);

    // setValue takes a plain step count here, not a normalised value. The editor shows 5 once the
    // change is dispatched.
    engine->getParameter (Param::mseg2NumSteps)->setValue (5.0f);
    dispatchPendingMessages();
    EXPECT_EQ (findComponentById<StepperControl> (window, "StepEditor", 1)->getStepCount(), 5);

    // A hostile row from a preset or a host: shown checked, nothing bad written back.
    StepRow row = defaultStepRow();
    // Step 2 gets a NaN and a negative value, which writeStepRow puts straight into block bytes.
    row[2] = { std::numeric_limits<float>::quiet_NaN(), -4.0f };
    uint8_t bytes[msegBlockLayout::stepBlockSize];
    writeStepRow (row, bytes);
    auto* block = engine->getDataBlock (Block::mseg2Steps);
    // The bytes go into the block directly, and its async update is triggered and dispatched so
    // the editor reloads from them.
    ASSERT_TRUE (block->replaceData (bytes, sizeof (bytes)));
    block->triggerAsyncUpdate();
    dispatchPendingMessages();
    // The editor shows the bad step at position 0. Sending its state back writes 0 for both fields
    // instead of the NaN and -4.
    EXPECT_EQ (findComponentById<StepperControl> (window, "StepEditor", 1)->getStepPosition (2), 0.0f);
    findComponentById<StepperControl> (window, "StepEditor", 1)->sendChange();
    const auto back = stepsPlayed (1);
    EXPECT_EQ (back[2].end, 0.0f);
    EXPECT_EQ (back[2].level, 0.0f);
}

TEST_F (MsegEditing, TheLockSwitchLocksBothCurveEditors)
{
    auto& window = open();
    EXPECT_FALSE (findComponentById<MsegControl> (window, "MsegEditor", 0)->isLocked());
    setNormalised (Param::mseg1Mode, 1.0f); // the lock shows with a curve
    // One press on the single lock switch reaches both curve editors, including MSEG 2's, which is
    // not on screen.
    auto* lock = findComponentById<UISwitch> (window, "MsegLock");
    lock->mouseDown (mouseAt (*lock, 3, 3));
    EXPECT_TRUE (findComponentById<MsegControl> (window, "MsegEditor", 0)->isLocked());
    EXPECT_TRUE (findComponentById<MsegControl> (window, "MsegEditor", 1)->isLocked());

    auto& again = open(); // the lock is view state: it comes back
    EXPECT_TRUE (findComponentById<MsegControl> (again, "MsegEditor", 0)->isLocked());
    EXPECT_TRUE (findComponentById<MsegControl> (again, "MsegEditor", 1)->isLocked());
}

// The window's timer copies each MSEG's position slot into the playhead of the editor on screen,
// and only while a key is held. MSEG 2's hidden editor stays at 0, an open oscillator overlay
// keeps the last playhead, and a NaN position resets to 0. In step mode, the step slot drives the
// step editor instead.
TEST_F (MsegEditing, TimerMovesThePlayheadsOfShownEditorsWhileAKeyIsHeld)
{
    auto& window = open();
    setNormalised (Param::mseg1Mode, 1.0f); // MSEG 1 shows its curve
    auto* curve = findComponentById<MsegControl> (window, "MsegEditor", 0);
    auto* hiddenCurve = findComponentById<MsegControl> (window, "MsegEditor", 1);

    // Slot msegPositionSlot + 1 belongs to MSEG 2. Its 7.0 must never appear, because that editor
    // is hidden.
    engine->setDisplayValue (CVoice::msegPositionSlot, 2.5f);
    engine->setDisplayValue (CVoice::msegPositionSlot + 1, 7.0f);
    window.timerCallback();
    EXPECT_EQ (curve->getPlayhead(), 0.0f); // no key held: at the start

    // Marks note 60 as held in the MIDI queue, which is what lets the timer move the playheads.
    wrapper->getMidiQueue().updateHeldNotes (60, true);
    window.timerCallback();
    EXPECT_EQ (curve->getPlayhead(), 2.5f);
    EXPECT_EQ (hiddenCurve->getPlayhead(), 0.0f);

    engine->setDisplayValue (DisplayState::oscEditorVisible, 1.0f); // an overlay freezes them
    engine->setDisplayValue (CVoice::msegPositionSlot, 3.0f);
    window.timerCallback();
    EXPECT_EQ (curve->getPlayhead(), 2.5f);
    engine->setDisplayValue (DisplayState::oscEditorVisible, 0.0f);

    // A NaN position must put the playhead back at the start rather than reach the editor.
    engine->setDisplayValue (CVoice::msegPositionSlot, std::numeric_limits<float>::quiet_NaN());
    window.timerCallback();
    EXPECT_EQ (curve->getPlayhead(), 0.0f);

    setNormalised (Param::mseg1Mode, 0.0f); // the step row now
    engine->setDisplayValue (CVoice::stepPositionSlot, 3.5f);
    window.timerCallback();
    EXPECT_EQ (findComponentById<StepperControl> (window, "StepEditor", 0)->getPlayingStep(), 3.5f);
    EXPECT_EQ (findComponentById<StepperControl> (window, "StepEditor", 1)->getPlayingStep(), 0.0f);
}
