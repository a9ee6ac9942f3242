/*
 * Tests for the editor's modulation knobs, mod-target menus, matrix page layout, arpeggiator tie
 * switches, glitch randomise buttons and step cursors. Each test opens the editor over the engine
 * and plugin from MatrixFixture and finds widgets by parameter index. It drives them with
 * synthetic mouse and wheel events, then checks parameter values, open gestures, undo-step counts,
 * repaints and the menus that TestUiEnvironment records. After matrix or parameter changes the
 * tests call settle() or dispatchPendingMessages() before asserting, so that asynchronous updates
 * have reached the widgets.
 */
#include "controls/ComponentLookup.h"
#include "controls/ModTargetControl.h"
#include "controls/ModulationKnob.h"
#include "controls/ParameterFader.h"
#include "controls/ParameterList.h"
#include "controls/ParameterSwitch.h"
#include "core/BlockIds.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "support/FindWidget.h"
#include "support/MatrixFixture.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** Records whether the component asked to be repainted since the last look. */
class RepaintProbe : public juce::CachedComponentImage
{
public:
    // Draws nothing; the probe exists only to count the invalidations that repaints of its
    // component report to it.
    void paint (juce::Graphics&) override {}
    // Each full or partial invalidation counts as one repaint request.
    bool invalidateAll() override { ++requests; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
    void releaseResources() override {}

    // Reports whether any request came in and resets the count, so a call before a change throws
    // away repaints left over from earlier steps.
    bool take() { const bool asked = requests > 0; requests = 0; return asked; }

    int requests = 0;
};

class KnobsAndPages : public MatrixFixture
{
protected:
    // The plugin's editor must be this project's Editor; if the cast yields null, ASSERT_NE ends
    // SetUp and gtest skips the test body.
    void SetUp() override
    {
        MatrixFixture::SetUp();
        editor.reset (dynamic_cast<Editor*> (plugin->createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    // The editor and its widgets are released before the base fixture's teardown runs; a test that
    // already reset the editor makes this reset a no-op.
    void TearDown() override
    {
        editor.reset();
        MatrixFixture::TearDown();
    }

    // nth picks among several widgets bound to the same parameter; callers check the result
    // against nullptr.
    template <typename Widget>
    Widget* find (int parameterIndex, int nth = 0)
    {
        return findWidget<Widget> (*editor, parameterIndex, nth);
    }

    // Dereferences without a check, so the index must name an existing parameter.
    BaseParameter& param (int index) { return *engine->getParameter (index); }

    /** Aims the first free slot at the parameter as the context menu does (a first depth of
        15 %, downwards near the top) and returns it. */
    int addSlot (int target, int source = ModSource::lfo1)
    {
        // settle() has to run before slotsOf, so the matrix change is visible when the slots are
        // read back; the newest slot is the last one listed, and -1 means none was added.
        engine->getModMatrix().addModulation (target, source);
        settle();
        const auto slots = slotsOf (target);
        return slots.empty() ? -1 : slots.back();
    }

    // Records every popup menu the editor opens, answers them on request, and through ui.pressed
    // fakes which components are under a held mouse button.
    TestUiEnvironment ui;
    std::unique_ptr<Editor> editor;
};

// Ctrl with the left button, or the right button alone, starts a depth drag on a knob.
const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
const juce::ModifierKeys ctrlOnly { juce::ModifierKeys::ctrlModifier };

} // namespace

//==============================================================================
// The ring: a segment from the knob's value to value + amount, amount = 2 x normalised depth - 1.
TEST_F (KnobsAndPages, RingCoversTheAnglesFromTheValueToTheModulatedValue)
{
    // The ring strip is solid magenta, so any pixel of the ring drawn onto the knob reads exactly
    // magenta.
    auto knobStrip = makeColourStrip (2, 60, 60);
    juce::Image ringImage (juce::Image::ARGB, 64, 64, true);
    juce::Graphics (ringImage).fillAll (juce::Colours::magenta);
    auto ringStrip = FilmStrip::fromImage (ringImage);

    setNormalised (Param::osc1Volume, 0.4f);
    ModulationKnob knob (100, 100, &knobStrip, &ringStrip, param (Param::osc1Volume), 2, 2);
    // The knob must sit in the window to find its slot; after it is removed further down, it
    // reports no slot and an amount of 0.
    editor->getMainComponent()->addAndMakeVisible (knob);
    const int slot = addSlot (Param::osc1Volume);
    ASSERT_GE (slot, 0);
    // findSelectedSlot returns the index of the slot's depth parameter, not the slot number.
    EXPECT_EQ (knob.findSelectedSlot(), Param::modMtx01Depth + slot);

    // Whether the ring shows at an angle (degrees clockwise from twelve o'clock), near the rim.
    auto ringAt = [&knob] (float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        // Samples 26 px from the centre (32, 32) of the 64 px ring image; x uses sin and y uses
        // minus cos because screen y grows downwards.
        const float radius = 26.0f;
        const auto pixel = snapshot (knob).getPixelAt (juce::roundToInt (32.0f + radius * std::sin (a)),
                                                       juce::roundToInt (32.0f - radius * std::cos (a)));
        return pixel == juce::Colours::magenta;
    };

    // angle(t) = -133 + 266 t degrees: the knob at 0.4 points at -26.6.
    struct Case { float depthPercent; float degrees; bool ring; };
    // Depth runs from -100 to 100 %: 50 % normalises to 0.75 and gives an amount of 0.5, so
    // 0.4..0.9 spans -26.6..106.4 degrees, which covers 100 but not 120. At -50 % the amount is
    // -0.5 and the range 0.4..-0.1 stops at 0, which is -133 degrees.
    const Case cases[] = {
        { 100.0f, 0.0f, true },   { 100.0f, 120.0f, true },  { 100.0f, -60.0f, false }, // 0.4 .. 1.0
        { 50.0f, 0.0f, true },    { 50.0f, 100.0f, true },   { 50.0f, 120.0f, false },  // amount 0.5: 0.4 .. 0.9
        { 0.0f, 0.0f, false },    { 0.0f, -60.0f, false },   { 0.0f, 120.0f, false },   // amount 0: nothing
        { -50.0f, -60.0f, true }, { -50.0f, -120.0f, true }, { -50.0f, 0.0f, false },   // down to 0: -133 .. -26.6
    };
    for (const auto& c : cases)
    {
        // The value is set each time, so every case stands on its own and none depends on the one
        // before.
        param (Param::modMtx01Depth + slot).setValue (c.depthPercent);
        EXPECT_EQ (ringAt (c.degrees), c.ring) << c.depthPercent << " % at " << c.degrees;
    }

    // A link the parameter does not have shows no ring, and nothing outside a window does.
    param (Param::modMtx01Depth + slot).setValue (100.0f);
    // The knob has a single link, so link 1 selects no slot.
    knob.selectModulationLink (1);
    EXPECT_EQ (knob.findSelectedSlot(), -1);
    EXPECT_FALSE (ringAt (60.0f));
    // A negative link index ends at link 0, which brings the ring back.
    knob.selectModulationLink (-3);
    EXPECT_TRUE (ringAt (60.0f));
    EXPECT_EQ (knob.getSelectedModulationLink(), 0);
    editor->getMainComponent()->removeChildComponent (&knob);
    EXPECT_EQ (knob.findSelectedSlot(), -1);
    EXPECT_FLOAT_EQ (knob.getModulationAmount(), 0.0f);
}

//==============================================================================
TEST_F (KnobsAndPages, DepthDragsMoveOnlyTheDepthAndLeaveOneUndoStep)
{
    auto* knob = find<ModulationKnob> (Param::osc1Volume);
    ASSERT_NE (knob, nullptr);
    const int slot = addSlot (Param::osc1Volume);
    auto& depth = param (Param::modMtx01Depth + slot);
    auto& own = param (Param::osc1Volume);
    const float ownBefore = own.getCurrentValue();

    // Both modifier sets must start depth mode, and each pass must restore the same state through
    // undo.
    for (auto mods : { ctrlLeft, right })
    {
        // Resetting to 15 % gives each pass the same start: amount 0.15, normalised depth 0.575.
        depth.setValue (15.0f);
        const size_t stepsBefore = undoSteps();

        // The slider's default drag is 250 px for the whole range; a depth drag takes 750 px
        // for -2..2, so 75 px up adds 0.4 to the amount (0.15 -> 0.55, depth 55 %).
        knob->mouseDown (mouseAt (*knob, 20, 20, mods));
        EXPECT_TRUE (knob->isInDepthMode());
        // The drag is measured from the press at (20, 20), so a move to y -55 is 75 px upwards.
        knob->mouseDrag (mouseAt (*knob, 20, -55, mods, 1, { 20.0f, 20.0f }));
        EXPECT_NEAR (depth.getCurrentValue(), 55.0f, 0.2f);
        EXPECT_EQ (editor->getStatusBar()->getShownParameter(), &depth);
        EXPECT_TRUE (depth.isGestureOpen());
        EXPECT_FALSE (own.isGestureOpen());

        // Far past the top: the amount stops at +1.
        knob->mouseDrag (mouseAt (*knob, 20, -600, mods, 1, { 20.0f, 20.0f }));
        knob->mouseUp (mouseAt (*knob, 20, -600, mods, 1, { 20.0f, 20.0f }));
        EXPECT_FLOAT_EQ (depth.getCurrentValue(), 100.0f);
        EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);
        EXPECT_FALSE (depth.isGestureOpen());
        EXPECT_FALSE (own.isGestureOpen());
        // The press, both drags and the release together form exactly one undo step, and the
        // knob's own parameter never opens a gesture.
        EXPECT_EQ (undoSteps(), stepsBefore + 1);
        EXPECT_TRUE (ui.menus.empty()) << "no context menu after a depth drag";

        // A plain click afterwards is the knob's own again and changes nothing.
        clickAt (*knob, 20, 20);
        EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);
        EXPECT_EQ (undoSteps(), stepsBefore + 1);

        // Undoing that single step brings the depth back to 15 % and leaves the knob's own value
        // as it was.
        engine->getUndoStack()->undo();
        EXPECT_FLOAT_EQ (depth.getCurrentValue(), 15.0f);
        EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);
    }

    // Outside depth mode a drag moves the knob's own value again (25 px down of 250).
    knob->mouseDown (mouseAt (*knob, 20, 20));
    knob->mouseDrag (mouseAt (*knob, 20, 45, left, 1, { 20.0f, 20.0f }));
    knob->mouseUp (mouseAt (*knob, 20, 45, left, 1, { 20.0f, 20.0f }));
    // 25 px down out of the 250 px full range lowers the normalised value by 0.1.
    EXPECT_NEAR (own.normalise (own.getCurrentValue()), own.normalise (ownBefore) - 25.0f / 250.0f, 1e-3f);
    EXPECT_FLOAT_EQ (depth.getCurrentValue(), 15.0f);
}

TEST_F (KnobsAndPages, AReleaseTheSliderMissedNeverTouchesTheKnobsOwnParameter)
{
    auto* knob = find<ModulationKnob> (Param::osc2Pan);
    ASSERT_NE (knob, nullptr);
    const int slot = addSlot (Param::osc2Pan);
    auto& depth = param (Param::modMtx01Depth + slot);
    auto& own = param (Param::osc2Pan);
    const float ownBefore = own.getCurrentValue();
    const size_t stepsBefore = undoSteps();

    // A Ctrl drag whose release never arrives; the next press ends it.
    knob->mouseDown (mouseAt (*knob, 20, 20, ctrlLeft));
    // 20 px up at 750 px for an amount span of 4 adds about 0.107 to the amount, so the depth goes
    // from 15 to about 25.7 %.
    knob->mouseDrag (mouseAt (*knob, 20, 0, ctrlLeft, 1, { 20.0f, 20.0f }));
    // The new press closes the open depth gesture, which commits its undo step, and then starts an
    // ordinary drag of the knob's own value.
    knob->mouseDown (mouseAt (*knob, 20, 20));
    EXPECT_FALSE (depth.isGestureOpen());
    EXPECT_TRUE (own.isGestureOpen()); // the new press's own drag
    // Releasing without moving leaves the own value unchanged and adds no undo step.
    knob->mouseUp (mouseAt (*knob, 20, 20));
    EXPECT_FALSE (own.isGestureOpen());
    EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);
    EXPECT_EQ (undoSteps(), stepsBefore + 1); // the depth's, nothing for the knob
    EXPECT_GT (depth.getCurrentValue(), 15.0f);
}

TEST_F (KnobsAndPages, ClosingTheWindowMidDepthDragEndsTheDepthGesture)
{
    auto* knob = find<ModulationKnob> (Param::osc1Pos);
    ASSERT_NE (knob, nullptr);
    const int slot = addSlot (Param::osc1Pos);
    auto& depth = param (Param::modMtx01Depth + slot);
    knob->mouseDown (mouseAt (*knob, 20, 20, right));
    knob->mouseDrag (mouseAt (*knob, 20, 0, right, 1, { 20.0f, 20.0f }));
    ASSERT_TRUE (depth.isGestureOpen());
    const size_t stepsBefore = undoSteps();

    // Destroying the editor in the middle of a drag still closes the depth gesture and commits it
    // as one undo step.
    editor.reset();
    EXPECT_FALSE (depth.isGestureOpen());
    EXPECT_FALSE (param (Param::osc1Pos).isGestureOpen());
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
}

TEST_F (KnobsAndPages, RightClickWithoutMovingOpensTheContextMenuAndChangesNothing)
{
    auto* knob = find<ModulationKnob> (Param::fltDrive);
    ASSERT_NE (knob, nullptr);
    auto& own = param (Param::fltDrive);
    const float ownBefore = own.getCurrentValue();

    // The first pass runs with no link on the knob; the second adds one and checks that its depth
    // stays as it was.
    for (bool withSlot : { false, true })
    {
        const int slot = withSlot ? addSlot (Param::fltDrive) : -1;
        const float depthBefore = withSlot ? param (Param::modMtx01Depth + slot).getCurrentValue() : 0.0f;
        const size_t stepsBefore = undoSteps();
        const size_t menusBefore = ui.menus.size();
        knob->mouseDown (mouseAt (*knob, 20, 20, right));
        // A drag to the press point itself moves nothing, so the release counts as a click and
        // opens the menu.
        knob->mouseDrag (mouseAt (*knob, 20, 20, right, 1, { 20.0f, 20.0f }));
        knob->mouseUp (mouseAt (*knob, 20, 20, right));
        EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);
        EXPECT_EQ (undoSteps(), stepsBefore);
        EXPECT_EQ (ui.menus.size(), menusBefore + 1) << "with slot " << withSlot;
        if (withSlot)
        {
            EXPECT_FLOAT_EQ (param (Param::modMtx01Depth + slot).getCurrentValue(), depthBefore);
        }
    }

    // Without a slot a right drag moves nothing either, and its release opens the menu too.
    auto* other = find<ModulationKnob> (Param::noiseOscPitch);
    ASSERT_NE (other, nullptr);
    const float pitchBefore = param (Param::noiseOscPitch).getCurrentValue();
    const size_t menusBefore = ui.menus.size();
    other->mouseDown (mouseAt (*other, 20, 20, right));
    // With no slot to move, even a 220 px right drag changes neither the depth nor the knob's own
    // value.
    other->mouseDrag (mouseAt (*other, 20, -200, right, 1, { 20.0f, 20.0f }));
    other->mouseUp (mouseAt (*other, 20, -200, right, 1, { 20.0f, 20.0f }));
    EXPECT_FLOAT_EQ (param (Param::noiseOscPitch).getCurrentValue(), pitchBefore);
    EXPECT_EQ (ui.menus.size(), menusBefore + 1);
}

TEST_F (KnobsAndPages, TheContextMenuShowsAndSelectsTheKnobsLinks)
{
    auto* knob = find<ModulationKnob> (Param::flt1Resonance);
    ASSERT_NE (knob, nullptr);
    aim (0, Param::flt1Resonance, ModSource::lfo1, 0, 20.0f, true);
    aim (1, Param::flt1Resonance, ModSource::lfo2, 0, -40.0f, true);
    settle();
    // Of two links, the first is the one shown at the start.
    EXPECT_EQ (knob->findSelectedSlot(), Param::modMtx01Depth + 0);

    // Adding "Env 1" on a knob with two links makes the new, third link the one shown.
    ParameterControl::contextMenuItemChosen (ParameterControl::addModulationId + ModSource::env1 - 1, knob);
    settle();
    ASSERT_EQ (slotsOf (Param::flt1Resonance), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (knob->getSelectedModulationLink(), 2);
    EXPECT_EQ (knob->findSelectedSlot(), Param::modMtx01Depth + 2);

    // Choosing the second link shows slot 1's depth.
    ParameterControl::contextMenuItemChosen (ParameterControl::modulationLinkId + 1, knob);
    EXPECT_EQ (knob->findSelectedSlot(), Param::modMtx01Depth + 1);
    // -40 % in -100..100 normalises to 0.3, which gives an amount of -0.4.
    EXPECT_FLOAT_EQ (knob->getModulationAmount(), 2.0f * 0.3f - 1.0f); // -40 % is 0.3 of -100..100
}

TEST_F (KnobsAndPages, CtrlWheelMovesTheDepthOfTheShownLink)
{
    auto* knob = find<ModulationKnob> (Param::osc3Volume);
    ASSERT_NE (knob, nullptr);
    auto& own = param (Param::osc3Volume);
    const float ownBefore = own.getCurrentValue();

    // No slot yet: Ctrl+wheel changes nothing at all.
    knob->mouseWheelMove (mouseAt (*knob, 20, 20, ctrlOnly), wheelDelta (1.0f));
    EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);

    addSlot (Param::osc3Volume);
    const int second = addSlot (Param::osc3Volume);
    // With two links, selecting the second makes the wheel act on the depth of the slot added
    // last.
    knob->selectModulationLink (1);
    auto& depth = param (Param::modMtx01Depth + second);
    const float depthBefore = depth.getCurrentValue();
    knob->mouseWheelMove (mouseAt (*knob, 20, 20, ctrlOnly), wheelDelta (1.0f));
    EXPECT_GT (depth.getCurrentValue(), depthBefore);
    EXPECT_FLOAT_EQ (own.getCurrentValue(), ownBefore);

    // The plain wheel is the knob's own.
    const float depthAfter = depth.getCurrentValue();
    knob->mouseWheelMove (mouseAt (*knob, 20, 20, juce::ModifierKeys()), wheelDelta (-1.0f));
    EXPECT_LT (own.getCurrentValue(), ownBefore);
    EXPECT_FLOAT_EQ (depth.getCurrentValue(), depthAfter);
}

TEST_F (KnobsAndPages, DepthChangesRepaintEveryKnobUnlessAButtonIsHeldElsewhere)
{
    auto* knob = find<ModulationKnob> (Param::osc1Pan);
    auto* unrelated = find<ModulationKnob> (Param::masterPan);
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (unrelated, nullptr);
    const int slot = addSlot (Param::osc1Pan);
    auto* ownDepthList = find<ParameterList> (Param::modMtx01Depth + slot);
    auto* otherDepthList = find<ParameterList> (Param::modMtx01Depth + 20);
    ASSERT_NE (ownDepthList, nullptr);
    ASSERT_NE (otherDepthList, nullptr);

    auto* probe = new RepaintProbe;
    auto* unrelatedProbe = new RepaintProbe;
    // The component takes ownership of each probe, so the raw new needs no delete.
    knob->setCachedComponentImage (probe);
    unrelated->setCachedComponentImage (unrelatedProbe);

    struct Case { const char* held; std::vector<juce::Component*> pressed; bool knobRepaints, unrelatedRepaints; };
    // The knob repaints only when nothing is held, or when only its own depth list is held; any
    // other held component, or empty space (nullptr), holds back repaints of both knobs.
    const Case cases[] = {
        { "nothing (automation, undo, presets)", {}, true, true },
        { "the knob's own depth list", { ownDepthList }, true, false },
        { "another slot's depth list", { otherDepthList }, false, false },
        { "another knob", { unrelated }, false, false },
        { "empty space", { nullptr }, false, false },
        { "its depth list and another knob", { ownDepthList, unrelated }, false, false },
    };
    float value = 10.0f;
    for (const auto& c : cases)
    {
        ui.pressed = c.pressed;
        probe->take();
        unrelatedProbe->take();
        // Adding 5 each time makes every case a real change: 15, 20, 25 and so on.
        param (Param::modMtx01Depth + slot).setValue (value += 5.0f);
        // Repaints arrive through the message queue, so it is drained before the probes are read.
        dispatchPendingMessages();
        EXPECT_EQ (probe->take(), c.knobRepaints) << c.held;
        EXPECT_EQ (unrelatedProbe->take(), c.unrelatedRepaints) << c.held;
    }
    ui.pressed.clear();
}

//==============================================================================
TEST_F (KnobsAndPages, TargetMenuHoldsEveryParameterOnceUnderItsGroups)
{
    const auto& menu = editor->getModTargetMenu();
    std::vector<int> seen ((size_t) engine->getNumParameters(), 0);
    // Recurses into submenus; items with id 1 or less are the "---" entry, separators or headers,
    // and every other id is a parameter index plus 2.
    std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& m)
    {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
                walk (*item.subMenu);
            else if (item.itemID >= 2)
            {
                const int index = item.itemID - 2;
                // Inside a void lambda, a failing ASSERT returns only from the current call of the
                // walk.
                ASSERT_LT (index, engine->getNumParameters());
                EXPECT_EQ (item.text, param (index).getName());
                ++seen[(size_t) index];
            }
        }
    };
    walk (menu);
    // Each parameter must appear exactly once across all groups: a count of 0 means it is missing,
    // and 2 means it is a duplicate.
    for (int i = 0; i < engine->getNumParameters(); ++i)
        EXPECT_EQ (seen[(size_t) i], 1) << param (i).getName();

    const auto top = TestUiEnvironment::itemsOf (menu);
    ASSERT_GE (top.size(), 3u);
    EXPECT_EQ (top[0].itemID, 1);
    EXPECT_EQ (top[0].text, "---");
    EXPECT_TRUE (top[1].isSeparator);
    EXPECT_EQ (top[2].text, "Master");
}

TEST_F (KnobsAndPages, MatrixPageThreeRowNineEditsSlot27)
{
    // Page rows 3, 4 and 5 are the three matrix pages, so index 5 is the third.
    auto* lastPage = findComponentRow (*editor, "Page")[5];
    // Rows start at y 143 and lie 34 px apart, so the ninth row sits at y 415; children within 3
    // px of that count as part of it.
    const int y = 143 + 34 * 8;
    std::vector<int> bound;
    ModTargetControl* target = nullptr;
    for (auto* child : lastPage->getChildren())
    {
        if (child->getY() < y - 3 || child->getY() > y + 3)
            continue;
        if (auto* control = dynamic_cast<ParameterControl*> (child))
            bound.push_back (control->getParameter().getIndex());
        if (auto* t = dynamic_cast<ModTargetControl*> (child))
            target = t;
    }
    // Nine rows per page put page 3, row 9 at zero-based slot 2 * 9 + 8 = 26, which the parameter
    // names call ModMtx27.
    EXPECT_EQ (bound, (std::vector<int> { Param::modMtx01Power + 26, Param::modMtx01Source + 26,
                                          Param::modMtx01Control + 26, Param::modMtx01Depth + 26 }));
    for (int index : bound)
        EXPECT_TRUE (param (index).getName().startsWith ("ModMtx27 ")) << param (index).getName();
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getBounds(), juce::Rectangle<int> (908, y, 340, 28));

    // Menu ids are a parameter index plus 2; choosing one writes that parameter's 16-byte uuid
    // into the slot's target data block.
    target->menuItemChosen (Param::osc1Pitch + 2);
    EXPECT_EQ (std::memcmp (engine->getDataBlock (56)->getData().getData(), param (Param::osc1Pitch).getUuid().data(), 16), 0);
    // The control's text follows the block only after the queued change notice has been delivered.
    dispatchPendingMessages();
    EXPECT_EQ (target->getText(), param (Param::osc1Pitch).getName());

    // Each matrix page carries its page selector, in step with the view state.
    for (int p = 0; p < 3; ++p)
    {
        auto* selector = findComponentById<UISelector> (*editor, "MatrixPageSelector", p);
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getParentComponent(), findComponentRow (*editor, "Page")[(size_t) (3 + p)]);
        // Each matrix page holds its own selector, all of them at the same position.
        EXPECT_EQ (selector->getPosition(), juce::Point<int> (1264, 226));
    }
}

TEST_F (KnobsAndPages, TargetMenuTicksThroughNestedGroupsAndNoTargetClearsTheSlot)
{
    const int slot = addSlot (Param::osc2Volume);
    ASSERT_GE (slot, 0);
    ModTargetControl* target = nullptr;
    // Picks the target control whose text shows the name of the new slot's target.
    for (const auto& control : editor->getControls())
        if (auto* t = dynamic_cast<ModTargetControl*> (control.get()); t != nullptr && t->getText() == param (Param::osc2Volume).getName())
            target = t;
    ASSERT_NE (target, nullptr);

    // Collects the ticked entries, by text, at every level.
    std::function<void (const juce::PopupMenu&, juce::StringArray&)> ticked = [&] (const juce::PopupMenu& m, juce::StringArray& out)
    {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            if (it.getItem().isTicked)
                out.add (it.getItem().text);
            if (it.getItem().subMenu != nullptr)
                ticked (*it.getItem().subMenu, out);
        }
    };

    // A press opens the target menu; the ticked entries must mark the whole path from the group
    // down to the parameter.
    target->mouseDown (mouseAt (*target, 5, 5));
    ASSERT_EQ (ui.menus.size(), 1u);
    juce::StringArray shown;
    ticked (ui.menus.back().menu, shown);
    EXPECT_EQ (shown, (juce::StringArray { "Oscillator", "OSC 2", param (Param::osc2Volume).getName() }));

    // Answer 0 dismisses the menu, and the slot keeps its target.
    ui.answer (0); // dismissed: nothing changes
    EXPECT_EQ (slotsOf (Param::osc2Volume), std::vector<int> { slot });

    ui.answer (1); // "---"
    // Choosing "---" clears all 16 bytes of the slot's target block to zero and removes the slot
    // from the knob's links.
    const auto& data = engine->getDataBlock (Block::modMtx01Target + slot)->getData();
    ASSERT_EQ (data.getSize(), 16u);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (static_cast<const uint8_t*> (data.getData())[i], 0) << i;
    dispatchPendingMessages();
    EXPECT_EQ (target->getText(), "---");
    EXPECT_TRUE (slotsOf (Param::osc2Volume).empty());

    // Now only "---" is ticked, everything nested unticked again.
    target->mouseDown (mouseAt (*target, 5, 5));
    shown.clear();
    ticked (ui.menus.back().menu, shown);
    EXPECT_EQ (shown, juce::StringArray { "---" });

    // An identity no parameter has, and ids no item has.
    const uint8_t stranger[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    // Writing the block directly does not update the control, so blockChanged is called by hand
    // before the text is checked.
    engine->getDataBlock (Block::modMtx01Target + slot)->replaceData (stranger, 16);
    target->blockChanged (nullptr);
    EXPECT_EQ (target->getText(), "---");
    // Each round first picks a valid target, then an id past the last parameter, a far larger one
    // or a negative one; each of these leaves the control with no target.
    for (int id : { engine->getNumParameters() + 2, 5000, -7 })
    {
        target->menuItemChosen (Param::glide + 2);
        target->menuItemChosen (id);
        EXPECT_EQ (target->findTarget(), nullptr) << id;
    }
}

//==============================================================================
TEST_F (KnobsAndPages, TieSwitchesShowTheImageOfTheirPlace)
{
    for (int s = 0; s < 16; ++s)
    {
        auto* tie = find<ParameterSwitch> (Param::arpTie0102 + s);
        ASSERT_NE (tie, nullptr) << s;
        // Ties closing a group of four look apart, and the tie from step 16 back to step 1 too.
        const char* expected = s == 15 ? "arp_tie_3" : (s % 4 == 3 ? "arp_tie_2" : "arp_tie_1");
        const auto& strip = *editor->getFilmStrips().at (expected);
        EXPECT_EQ (tie->getWidth(), strip.getFrameWidth()) << s;
        EXPECT_EQ (tie->getHeight(), strip.getFrameHeight()) << s;
        // Only the centre pixel of the frame for the switch's current value is compared with what
        // the switch draws.
        const auto frame = strip.getFrame (tie->getValue());
        const auto shown = snapshot (*tie);
        const int cx = strip.getFrameWidth() / 2, cy = strip.getFrameHeight() / 2;
        EXPECT_EQ (shown.getPixelAt (cx, cy), frame.getPixelAt (cx, cy)) << s;
        EXPECT_EQ (tie->getParentComponent(), findComponentRow (*editor, "Page")[1]);
        // Steps are 64 px apart, with a 30 px gap after every four and an offset of 142 + 33; for
        // s = 5 that is 142 + 320 + 30 + 33 = 525.
        EXPECT_EQ (tie->getX(), 142 + 64 * s + 30 * (s / 4) + 33);
    }
}

namespace
{
/** A Glitch row as it lies on the page: the first step's parameter and the law of its values. */
struct GlitchRowCase
{
    // Zero-based row number, used both as the nth "GlitchRandomise" button and to pick the value
    // each row starts from.
    int row;
    // The y position on the page shared by the row's button and its first step's filler.
    int y;
    // Index of the step 1 parameter; the row's 16 steps follow it one after another.
    int firstStep;
    // u gives a mean of 1/2, sqrt u gives 2/3 and u squared gives 1/3.
    double meanOfNewValues; // E[law(u)] for u uniform in 0..1
};

const GlitchRowCase glitchRowCases[] = {
    { 0, 178, Param::glitchRpt01, 0.5 },      // u (whole repeats 0..5)
    { 1, 302, Param::glitchLp01, 2.0 / 3.0 }, // sqrt u
    { 2, 334, Param::glitchHp01, 1.0 / 3.0 }, // u^2
    { 3, 366, Param::glitchBt01, 0.5 },       // u: bit crush sits above rate reduction
    { 4, 398, Param::glitchSr01, 1.0 / 3.0 }, // u^2
    { 5, 430, Param::glitchGt01, 0.5 },       // u
};
} // namespace

TEST_F (KnobsAndPages, RandomiseButtonsChangeTheirOwnRowUpToTheStepCount)
{
    // With 12 steps, only steps 1 to 12 of a row may change; steps 13 to 16 must keep their start
    // value.
    engine->getParameter (Param::glitchNumSteps)->setValue (12.0f);
    // Row 0 starts at 0.6 and the other rows at 0.123, so any step that is reset can be told apart
    // from one left untouched.
    auto moveAllRows = [&]
    {
        for (const auto& c : glitchRowCases)
            for (int s = 0; s < 16; ++s)
                setNormalised (c.firstStep + s, c.row == 0 ? 0.6f : 0.123f);
    };

    for (const auto& c : glitchRowCases)
    {
        moveAllRows();
        auto* button = findComponentById<UIClickButton> (*editor, "GlitchRandomise", c.row);
        // The button sits on the row of the bars it changes.
        EXPECT_EQ (button->getY(), c.y);
        ASSERT_NE (find<ParameterFiller> (c.firstStep), nullptr);
        EXPECT_EQ (find<ParameterFiller> (c.firstStep)->getY(), c.y);
        const size_t stepsBefore = undoSteps();

        // A right click resets the row's first 12 steps, and nothing else.
        clickAt (*button, 5, 5, right);
        for (const auto& other : glitchRowCases)
            for (int s = 0; s < 16; ++s)
            {
                auto& step = param (other.firstStep + s);
                const bool reset = other.row == c.row && s < 12;
                if (reset)
                {
                    EXPECT_EQ (step.getCurrentValue(), step.getDefaultValue()) << step.getName();
                }
                else
                {
                    EXPECT_FLOAT_EQ (step.normalise (step.getCurrentValue()), other.row == 0 ? 0.6f : 0.123f) << step.getName();
                }
            }
        // The reset of the whole row is a single undo step, which the undo below reverts.
        EXPECT_EQ (undoSteps(), stepsBefore + 1);

        engine->getUndoStack()->undo();
        EXPECT_FLOAT_EQ (param (c.firstStep).normalise (param (c.firstStep).getCurrentValue()), c.row == 0 ? 0.6f : 0.123f);
    }
}

TEST_F (KnobsAndPages, RandomiseDrawsEachRowThroughItsLaw)
{
    engine->getParameter (Param::glitchNumSteps)->setValue (16.0f);
    constexpr float sentinel = 0.123f;
    // 150 clicks of 16 steps give 2400 draws, so the share changed has a standard deviation of
    // about 0.01 and the 0.04 tolerance is about four of those.
    constexpr int clicks = 150;
    for (const auto& c : glitchRowCases)
    {
        if (c.row == 0)
            continue; // whole repeats: no value marks an untouched step
        double sum = 0.0;
        int changed = 0;
        for (int i = 0; i < clicks; ++i)
        {
            for (int s = 0; s < 16; ++s)
                setNormalised (c.firstStep + s, sentinel);
            clickAt (*findComponentById<UIClickButton> (*editor, "GlitchRandomise", c.row), 5, 5);
            for (int s = 0; s < 16; ++s)
            {
                auto& step = param (c.firstStep + s);
                const float x = step.normalise (step.getCurrentValue());
                ASSERT_GE (x, -1e-5f);
                ASSERT_LE (x, 1.0f + 1e-5f);
                // A step still at the sentinel counts as unchanged, so only new values go into the
                // mean.
                if (std::abs (x - sentinel) > 1e-5f)
                {
                    sum += x;
                    ++changed;
                }
            }
        }
        // About 60 % of the steps take a new value (w > 0.4), spread by the row's law.
        const double total = clicks * 16.0;
        EXPECT_NEAR (changed / total, 0.6, 0.04) << c.row;
        ASSERT_GT (changed, 0);
        EXPECT_NEAR (sum / changed, c.meanOfNewValues, 0.03) << c.row;
    }
}

TEST_F (KnobsAndPages, StepCursorsFollowThePlayingStepOnTheShownPage)
{
    const auto cursors = findComponentRow<ImageControl> (*editor, "GlitchCursor");
    ASSERT_EQ (cursors.size(), 16u);
    ASSERT_EQ (findComponentRow<ImageControl> (*editor, "ArpCursor").size(), 16u);
    // A cursor counts as lit when its position is above 0.5; the result lists the indices of lit
    // cursors.
    auto lit = [] (const std::vector<ImageControl*>& row)
    {
        std::vector<int> on;
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i]->getPosition() > 0.5f)
                on.push_back ((int) i);
        return on;
    };

    // timerCallback is called directly, so each refresh of the cursors is under the test's
    // control.
    editor->timerCallback();
    EXPECT_EQ (lit (cursors), std::vector<int> { 0 }); // no key held: step 0

    plugin->prepareToPlay (44100.0, 512);
    engine->setTempo (120.0f);
    param (Param::glitchPower).setValue (1.0f);
    dispatchPendingMessages();
    std::vector<float> left (32, 0.1f), r (32, 0.1f);
    // Renders 32-sample blocks until the glitch sequencer leaves step 0, giving up after 4000
    // blocks.
    for (int i = 0; i < 4000 && engine->getGlitchStep() == 0; ++i)
    {
        engine->advanceTick();
        engine->updateBlock (32);
        engine->renderAfterVoices (left.data(), r.data(), 32);
    }
    const int step = engine->getGlitchStep();
    ASSERT_GT (step, 0);

    // The engine has moved on, but with no key held the cursor stays on step 0.
    editor->timerCallback();
    EXPECT_EQ (lit (cursors), std::vector<int> { 0 }) << "no key held";

    wrapper->getMidiQueue().updateHeldNotes (60, true);
    // With a key held but the glitch page hidden, the cursor stays where it was.
    findComponentRow (*editor, "Page")[0]->setVisible (false); // another page on show: frozen
    editor->timerCallback();
    EXPECT_EQ (lit (cursors), std::vector<int> { 0 });
    // Once the page is shown again, the cursor jumps to the playing step, while the hidden Arp
    // page lights no cursor at all.
    editor->showPage (0, 0);
    editor->timerCallback();
    EXPECT_EQ (lit (cursors), std::vector<int> { step });
    EXPECT_EQ (lit (findComponentRow<ImageControl> (*editor, "ArpCursor")), std::vector<int> {}); // the Arp page is hidden
}
