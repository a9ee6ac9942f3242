/*
 * Tests how wheel movement becomes value changes. MouseWheelHandler moves a held value by a tenth
 * of the range per wheel unit and reports whether anything changed. ParameterMouseWheelHandler
 * ties that to a parameter and groups turns into a burst. A burst holds one gesture and one undo
 * step, and it closes after a quiet spell. The fixture moves time only through ui.now and calls
 * timerCallback itself, so a burst closes only through the waits a test passes.
 */
#include "controls/MouseWheelHandler.h"
#include "support/MessagePump.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

TEST (MouseWheelSteps, TenthsOfTheRangeRoundedBeforeAnythingChanges)
{
    // Worked values: 0..100 with 0.5 units gives 0.5 × 10 = 5, so 20 becomes 25. With 3 units, 90
    // + 30 = 120 is clamped to 100. A notch of 50/256 gives 1.953125. On 0..1 one unit takes the
    // value to 0.1 but reports no change.
    struct Case { const char* what; float minimum, maximum; juce::MouseWheelDetails wheel; bool invert; float start; float after; bool changed; };
    const Case cases[] = {
        { "0..100 moves 10 per unit", 0.0f, 100.0f, wheelDelta (0.5f), false, 20.0f, 25.0f, true },
        { "inverted: wheel-up lowers", 0.0f, 100.0f, wheelDelta (1.0f), true, 20.0f, 10.0f, true },
        { "horizontal acts reversed", 0.0f, 100.0f, wheelDelta (0.1f, 0.3f), false, 50.0f, 47.0f, true },
        { "natural scrolling flips", 0.0f, 100.0f, wheelDelta (1.0f, 0.0f, true), false, 50.0f, 40.0f, true },
        { "clamped once it changes", 0.0f, 100.0f, wheelDelta (3.0f), false, 90.0f, 100.0f, true },
        { "small steps add up unclamped", 0.0f, 1.0f, wheelDelta (1.0f), false, 0.0f, 0.1f, false },
        { "X11 notch of 50/256", 0.0f, 100.0f, wheelDelta (50.0f / 256.0f), false, 0.0f, 1.953125f, true },
    };
    for (const auto& c : cases)
    {
        // A fresh handler for each case, so no case inherits another's value.
        MouseWheelHandler handler { c.start, c.minimum, c.maximum };
        EXPECT_EQ (handler.applyWheel (c.wheel, c.invert), c.changed) << c.what;
        EXPECT_NEAR (handler.value, c.after, 1e-4f) << c.what;
    }
}

namespace
{

class WheelBursts : public ::testing::Test
{
protected:
    // Messages queued by a test run here, while the fixture's model still exists.
    ~WheelBursts() override { dispatchPendingMessages(); }

    void turn (ParameterMouseWheelHandler& handler, float delta, juce::ModifierKeys mods = {})
    {
        // A throwaway component only to build the mouse event.
        juce::Component target;
        handler.wheel (mouseAt (target, 0, 0, mods), wheelDelta (delta), false);
    }

    /** Lets time pass on the UI clock and runs the handler's timer once. */
    void wait (ParameterMouseWheelHandler& handler, uint32_t ms)
    {
        ui.now += ms;
        handler.timerCallback();
    }

    TestUiEnvironment ui;
    ControlTestModel model;
    BaseParameter& unit = model.add ("Unit", ParameterCurve::Linear, 0.0f, 1.0f, 0.0f, percentText);
};

} // namespace

TEST_F (WheelBursts, SixthStepOfATenthSetsTheParameterAndTheBurstIsOneGesture)
{
    ParameterMouseWheelHandler handler (&unit);
    for (int i = 0; i < 5; ++i)
    {
        turn (handler, 1.0f);
        wait (handler, 50);
    }
    EXPECT_FLOAT_EQ (unit.getCurrentValue(), 0.0f); // 0.5 still rounds to 0
    turn (handler, 1.0f);
    // The sixth turn moves the wheel value to 0.6, which sets the parameter.
    EXPECT_NEAR (unit.getCurrentValue(), 0.6f, 1e-5f);
    for (int i = 0; i < 4; ++i)
    {
        wait (handler, 100);
        turn (handler, 1.0f);
    }
    EXPECT_TRUE (handler.isBurstOpen());

    wait (handler, 300); // not more than 300 ms yet
    EXPECT_TRUE (handler.isBurstOpen());
    // 300 ms of quiet keeps the burst open; at 400 ms it has closed.
    wait (handler, 100);
    EXPECT_FALSE (handler.isBurstOpen());
    const auto kinds = model.gestureKinds();
    // One begin, one end and one undo step for all ten turns.
    EXPECT_EQ (kinds.front(), 'b');
    EXPECT_EQ (kinds.back(), 'e');
    EXPECT_EQ (std::count (kinds.begin(), kinds.end(), 'b'), 1);
    EXPECT_EQ (model.undo.getNumUndoSteps(), 1u);

    turn (handler, -1.0f); // a new burst, a new gesture
    wait (handler, 400);
    const auto after = model.gestureKinds();
    EXPECT_EQ (std::count (after.begin(), after.end(), 'b'), 2);
}

TEST_F (WheelBursts, BurstClosesAcrossTheMillisecondCounterWrap)
{
    // 256 ms before the counter wraps: 0xffffff00 + 200 wraps to 0xc8, yet the burst still counts
    // 200 ms, and it closes after 400.
    ui.now = 0xffffff00u;
    ParameterMouseWheelHandler handler (&unit);
    turn (handler, 6.0f);
    wait (handler, 200); // the counter wraps to 0x000000c8
    EXPECT_TRUE (handler.isBurstOpen());
    wait (handler, 200);
    EXPECT_FALSE (handler.isBurstOpen());
    EXPECT_FALSE (unit.isGestureOpen());
}

TEST_F (WheelBursts, HeldButtonMovesOnlyTheWheelValueAndLeavesNoUndoStep)
{
    ParameterMouseWheelHandler handler (&unit);
    // With the left button held the gesture opens, but only the handler's value moves to 0.8. No
    // change reaches the parameter, so no undo step is left.
    turn (handler, 8.0f, left);
    EXPECT_TRUE (unit.isGestureOpen());
    EXPECT_FLOAT_EQ (unit.getCurrentValue(), 0.0f);
    EXPECT_NEAR (handler.value, 0.8f, 1e-5f);
    wait (handler, 400);
    EXPECT_FALSE (unit.isGestureOpen());
    EXPECT_EQ (model.undo.getNumUndoSteps(), 0u);
}

TEST_F (WheelBursts, ChangesFromElsewhereMoveTheStartOfTheNextStep)
{
    ParameterMouseWheelHandler handler (&unit);
    unit.setValue (0.4f);
    // The handler sees the change only once pending messages run. Two units from 0.4 then give
    // 0.6.
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (handler.value, 0.4f);
    turn (handler, 2.0f);
    EXPECT_NEAR (unit.getCurrentValue(), 0.6f, 1e-5f);
}

TEST_F (WheelBursts, DeletionOrRebindingMidBurstEndsTheGesture)
{
    BaseParameter& other = model.add ("Other", ParameterCurve::Linear, 0.0f, 10.0f, 5.0f, percentText);
    {
        ParameterMouseWheelHandler handler (&unit);
        turn (handler, 7.0f);
        // Rebinding ends the gesture on "Unit" and takes range 0..10 and value 5 from "Other". One
        // unit is then 1, so "Other" becomes 6.
        handler.setParameter (&other);
        EXPECT_FALSE (unit.isGestureOpen());
        EXPECT_FLOAT_EQ (handler.minimum, 0.0f);
        EXPECT_FLOAT_EQ (handler.maximum, 10.0f);
        EXPECT_FLOAT_EQ (handler.value, 5.0f);

        turn (handler, 1.0f);
        EXPECT_TRUE (other.isGestureOpen());
        EXPECT_FLOAT_EQ (other.getCurrentValue(), 6.0f);
    } // the window closes mid-burst
    EXPECT_FALSE (other.isGestureOpen());
    // One step for the seven units on "Unit" and one for the burst that ended with the handler.
    EXPECT_EQ (model.undo.getNumUndoSteps(), 2u);

    // With no parameter, turning and the timer leave no burst.
    ParameterMouseWheelHandler unbound (nullptr);
    turn (unbound, 5.0f); // nothing to move
    unbound.timerCallback();
    EXPECT_FALSE (unbound.isBurstOpen());
}
