/*
 * Tests the editor's modulation links and the widgets they reach, plus the countdown that paces
 * the drag overlay's pulse. The fixture opens a real editor on the plug-in, checks that all ten
 * links are seated and clears the undo history, so each test counts only its own steps. Tests fill
 * matrix slots with aim and settle, then drive the links through the window's timer, their menus,
 * presses and drags. Results are read back as parameter values, slot lists and undo counts. The ui
 * member supplies the global mouse position and the clock, records every menu that opens and
 * answers it on request.
 */
#include "controls/ComponentLookup.h"
#include "controls/CountdownTimer.h"
#include "controls/ModulationLink.h"
#include "controls/ParameterFader.h"
#include "controls/ParameterList.h"
#include "editor/Editor.h"
#include "support/MatrixFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
using Rows = std::vector<std::string>;

/** An open window on a whole plug-in whose matrix the test sets. */
class ModulationEditing : public MatrixFixture
{
protected:
    void SetUp() override
    {
        MatrixFixture::SetUp();
        // dynamic_cast gives null when the created editor is not an Editor, and the assertion
        // below then stops the test before any use of the window.
        window.reset (dynamic_cast<Editor*> (plugin->createEditor()));
        ASSERT_NE (window, nullptr);
        // Ten is the six sources plus MSEG 1 and 2 seated twice, once on the curve panels and once
        // on the step panels.
        ASSERT_EQ (findComponentsById<ModulationLink> (*window, ModulationLink::componentId).size(), 10u);
        // Cleared last, so a test's undo count starts from zero whatever setting up the plug-in
        // and window put on the stack.
        engine->getUndoStack()->clear();
    }

    void TearDown() override
    {
        // The window was created from the plug-in, so it is destroyed here, ahead of the base
        // teardown.
        window.reset();
        MatrixFixture::TearDown();
    }

    /** The links in the order the window seats them: Amp Env, Env 1, Env 2, LFO 1, LFO 2,
        Vibrato, then MSEG 1 and 2 on the curve panels and again on the step panels. */
    ModulationLink& link (int source) { return *findComponentsById<ModulationLink> (*window, ModulationLink::componentId)[(size_t) source - 1]; }

    // Walks the window's controls in order and returns the first whose type is Widget and whose
    // parameter has the index; null when none matches.
    template <typename Widget>
    Widget* find (int parameterIndex)
    {
        for (const auto& control : window->getControls())
            if (auto* widget = dynamic_cast<Widget*> (control.get()); widget != nullptr && widget->getParameter().getIndex() == parameterIndex)
                return widget;
        return nullptr;
    }

    /** Puts the UI environment's mouse over the middle of a component of the window. */
    void moveMouseTo (juce::Component& component)
    {
        // The centre is taken in the component's own coordinates and turned into a global point,
        // because ui.mouse is kept in global coordinates.
        ui.mouse = component.localPointToGlobal (component.getLocalBounds().getCentre().toFloat());
    }

    // Fills a fresh menu the way the link would and flattens it with menuRows, so tests compare
    // plain strings such as "1 FLT1 Cutoff [15.00] [x]".
    Rows linkMenu (ModulationLink& l)
    {
        juce::PopupMenu menu;
        l.fillMenu (menu);
        return menuRows (menu);
    }

    /** Drags the link: press, the mouse moved over the target (or a window point), release. */
    void dragLinkTo (ModulationLink& l, juce::Point<float> globalMouse)
    {
        // Both events carry the same link-local point (5, 5), so the drop target is decided by
        // ui.mouse, which is set between the press and the release.
        l.mouseDown (mouseAt (l, 5, 5));
        ui.mouse = globalMouse;
        l.mouseUp (mouseAt (l, 5, 5));
    }

    // Declared before window, so even without TearDown the window would be destroyed before the
    // environment it uses.
    TestUiEnvironment ui;
    std::unique_ptr<Editor> window;
};
} // namespace

//==============================================================================
TEST (CountdownTimer, CountsDownAcrossTheClocksWrapAndStartsAgain)
{
    // Each row is a tick time, the remaining milliseconds expected after that tick and whether
    // that tick reports a restart.
    struct Step { uint32_t now; float remaining; bool wrapped; };
    // Unsigned arithmetic wraps, so start + 100 is 0 and every step from start + 250 on lies past
    // the wrap.
    const uint32_t start = std::numeric_limits<uint32_t>::max() - 99; // wraps 100 ms later
    CountdownTimer pulse;
    pulse.init (500.0f, start);
    EXPECT_FLOAT_EQ (pulse.fraction(), 1.0f);
    // Traced with a 500 ms span: at +500 the remaining time is 0 with no restart; at +501 the
    // countdown restarts and reports true; at +751, 250 ms after that restart, 250 remain.
    const Step steps[] = { { start + 50, 450.0f, false }, { start + 250, 250.0f, false }, // past the wrap
                           { start + 500, 0.0f, false }, { start + 501, 500.0f, true }, { start + 751, 250.0f, false } };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.now);
        EXPECT_EQ (pulse.tick (s.now), s.wrapped);
        EXPECT_FLOAT_EQ (pulse.remaining, s.remaining);
        EXPECT_FLOAT_EQ (pulse.fraction(), s.remaining / 500.0f);
    }
}

// A link built alone on a two-frame strip draws frame 0 when off and frame 1 when on. With no
// window above it, updateState clears the toggle, the menu stays empty and a press attaches no
// overlay.
TEST (ModulationLinkAlone, DrawsItsStateAndOutsideAWindowNeverLightsNorActs)
{
    TestUiEnvironment ui;
    const auto strip = makeColourStrip (2, 36, 36);
    ModulationLink link (10, 20, &strip, ModSource::lfo1);
    EXPECT_EQ (link.getBounds(), juce::Rectangle<int> (10, 20, 36, 36));
    EXPECT_EQ (frameShownAt (link, 18, 18), 0);
    link.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (frameShownAt (link, 18, 18), 1);

    link.updateState();
    EXPECT_FALSE (link.getToggleState());
    juce::PopupMenu menu;
    link.fillMenu (menu);
    EXPECT_EQ (menu.getNumItems(), 0);
    link.mouseDown (mouseAt (link, 5, 5));
    EXPECT_EQ (link.getOverlay().getParentComponent(), nullptr);
    link.mouseUp (mouseAt (link, 5, 5));
    // No expectation follows: with no window, Remove All only has to return.
    link.applyMenuResult (ModulationLink::removeAllId);
}

//==============================================================================
TEST_F (ModulationEditing, LinksLightOnTheTimerWhileTheirSourceReachesAParameter)
{
    // aim's arguments, as used here, are slot, target, source, control, depth and power. Slot 0 is
    // powered off yet lights both LFO 1 and Env 2, so a link lights whenever its source is a
    // slot's source or control, whatever the power.
    aim (0, Param::flt1Cutoff, ModSource::lfo1, ModSource::env2, 20.0f, false); // Env 2 as control, powered off
    aim (1, Param::flt1Cutoff, ModSource::env1, 0, 20.0f, true);
    setTargetBytes (1, { 1, 2, 3 }); // no parameter has it
    aim (2, -1, ModSource::vibrato, 0, 20.0f, true); // no target
    settle();
    // Link states change only on the window's timer, so it is run by hand after the matrix is
    // settled.
    window->timerCallback();

    for (int source = ModSource::ampEnv; source <= ModSource::mseg2; ++source)
    {
        SCOPED_TRACE (source);
        // Env 1's slot names target bytes no parameter has, and Vibrato's slot has no target, so
        // neither of them lights.
        const bool lit = source == ModSource::lfo1 || source == ModSource::env2;
        EXPECT_EQ (link (source).getToggleState(), lit);
    }
    // Both MSEG links of a source (curve and step panel) follow it.
    aim (3, Param::flt1Resonance, ModSource::mseg2, 0, 20.0f, true);
    window->timerCallback();
    // Indices 7 and 9 are the MSEG 2 links on the curve and step panels, following the seating
    // order given on link.
    EXPECT_TRUE (findComponentsById<ModulationLink> (*window, ModulationLink::componentId)[7]->getToggleState());
    EXPECT_TRUE (findComponentsById<ModulationLink> (*window, ModulationLink::componentId)[9]->getToggleState());

    // A click never toggles a link.
    clickAt (link (ModSource::ampEnv), 5, 5);
    EXPECT_FALSE (link (ModSource::ampEnv).getToggleState());
}

// Menu items are numbered 1, 2, … in listing order, not by slot. Only slots whose target is a
// known parameter are listed, whether the source is the slot's source or its control; a tick marks
// a powered slot. Disable All appears only when some listed slot is on, Enable All only when some
// is off.
TEST_F (ModulationEditing, LinkMenuListsTargetsWithDepthsAndTheAllItemsTheyNeed)
{
    EXPECT_EQ (linkMenu (link (ModSource::env1)), (Rows { "1 [No parameters assigned] (off)" }));

    aim (1, Param::flt1Cutoff, ModSource::env1, 0, 15.0f, true);
    aim (2, Param::flt1Resonance, ModSource::env2, 0, 5.0f, true); // another source
    aim (4, Param::flt1Resonance, ModSource::lfo1, ModSource::env1, -50.0f, false); // Env 1 as control
    // Slots 6 and 7 both use Env 1 but name no known parameter, since slot 7's target bytes are
    // overwritten after aim, so neither shows in the menu.
    setTargetBytes (6, {});
    aim (6, -1, ModSource::env1, 0, 10.0f, true);
    aim (7, Param::flt1Cutoff, ModSource::env1, 0, 10.0f, true);
    setTargetBytes (7, { 9, 9, 9 });
    settle();
    EXPECT_EQ (linkMenu (link (ModSource::env1)),
               (Rows { "1 FLT1 Cutoff [15.00] [x]", "2 FLT1 Resonance [-50.00]", "---", "10000 Disable All", "10001 Enable All", "10002 Remove All" }));
    EXPECT_EQ (linkMenu (link (ModSource::env2)), (Rows { "1 FLT1 Resonance [5.00] [x]", "---", "10000 Disable All", "10002 Remove All" }));

    // With slot 4 powered, every Env 1 slot is on, so Enable All drops out and five rows remain.
    set (MatrixSlot::power (4), 1.0f);
    EXPECT_EQ (linkMenu (link (ModSource::env1)).back(), "10002 Remove All");
    EXPECT_EQ (linkMenu (link (ModSource::env1))[3], "10000 Disable All");
    EXPECT_EQ (linkMenu (link (ModSource::env1)).size(), 5u);
}

TEST_F (ModulationEditing, ARightPressOpensTheMenuAndItemsToggleTheirOwnSlot)
{
    aim (1, Param::flt1Cutoff, ModSource::env1, 0, 15.0f, true);
    aim (4, Param::flt1Resonance, ModSource::env1, 0, -50.0f, false);
    aim (5, Param::flt1Resonance, ModSource::env2, 0, 30.0f, false);
    settle();

    auto& l = link (ModSource::env1);
    l.mouseDown (mouseAt (l, 5, 5, right));
    l.mouseUp (mouseAt (l, 5, 5, right));
    ASSERT_EQ (ui.menus.size(), 1u);
    // Six rows: the two Env 1 slots, a separator, and Disable All, Enable All and Remove All.
    EXPECT_EQ (menuRows (ui.menus[0].menu).size(), 6u);
    EXPECT_EQ (window->getChildren().indexOf (&l.getOverlay()), -1); // no overlay on the right button

    // Item 2 is slot 4, the second listed Env 1 slot; only its power flips. Slot 5 belongs to Env
    // 2 and stays off.
    ui.answer (2);
    EXPECT_EQ (get (MatrixSlot::power (1)), 1.0f);
    EXPECT_EQ (get (MatrixSlot::power (4)), 1.0f);
    EXPECT_EQ (get (MatrixSlot::power (5)), 0.0f);
    EXPECT_EQ (undoSteps(), 1u);

    l.applyMenuResult (2);
    EXPECT_EQ (get (MatrixSlot::power (4)), 0.0f);
    // 10000, 10001 and 10002 are the Disable All, Enable All and Remove All ids; they touch only
    // the slots of this link's source.
    l.applyMenuResult (10000);
    EXPECT_EQ (get (MatrixSlot::power (1)), 0.0f);
    l.applyMenuResult (10001);
    EXPECT_EQ (get (MatrixSlot::power (1)), 1.0f);
    EXPECT_EQ (get (MatrixSlot::power (4)), 1.0f);
    EXPECT_EQ (get (MatrixSlot::power (5)), 0.0f);
    // Four steps: the answered menu plus three direct results, each counted once.
    EXPECT_EQ (undoSteps(), 4u);

    // Even a choice that changes nothing is one undo step; no choice is none.
    l.applyMenuResult (77);
    EXPECT_EQ (undoSteps(), 5u);
    l.applyMenuResult (0);
    EXPECT_EQ (undoSteps(), 5u);
}

// LFO 2 is the source of slot 1 and the control of slot 3. Remove All frees both in one undo step
// and leaves Env 2's slot 4 alone. Undoing it brings back both slots, their targets and slot 1's
// power of 0.
TEST_F (ModulationEditing, RemoveAllFreesEverySlotOfTheSourceAsOneUndoStep)
{
    aim (1, Param::flt1Cutoff, ModSource::lfo2, 0, 15.0f, false);
    aim (3, Param::flt1Resonance, ModSource::env1, ModSource::lfo2, -50.0f, true);
    aim (4, Param::flt1Resonance, ModSource::env2, 0, 30.0f, true);
    settle();
    window->timerCallback();
    ASSERT_TRUE (link (ModSource::lfo2).getToggleState());

    link (ModSource::lfo2).applyMenuResult (10002);
    EXPECT_EQ (undoSteps(), 1u);
    for (int slot : { 1, 3 })
    {
        SCOPED_TRACE (slot);
        EXPECT_EQ (get (MatrixSlot::power (slot)), 1.0f);
        EXPECT_EQ (get (MatrixSlot::source (slot)), engine->getParameter (MatrixSlot::source (slot))->getDefaultValue());
        EXPECT_EQ (get (MatrixSlot::control (slot)), engine->getParameter (MatrixSlot::control (slot))->getDefaultValue());
        EXPECT_EQ (get (MatrixSlot::depth (slot)), engine->getParameter (MatrixSlot::depth (slot))->getDefaultValue());
        const auto& target = engine->getDataBlock (MatrixSlot::targetBlock (slot))->getData();
        // A freed slot's target block reads as sixteen zero bytes.
        EXPECT_EQ (target, juce::MemoryBlock (16, true));
    }
    EXPECT_EQ (slotsOf (Param::flt1Resonance), (std::vector<int> { 4 }));
    window->timerCallback();
    EXPECT_FALSE (link (ModSource::lfo2).getToggleState());
    EXPECT_TRUE (link (ModSource::env2).getToggleState());

    engine->getUndoStack()->undo();
    // Settled and timed again after the undo, so both the slot lists and the link lights reflect
    // the restored matrix.
    settle();
    window->timerCallback();
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 1 }));
    EXPECT_EQ (slotsOf (Param::flt1Resonance), (std::vector<int> { 3, 4 }));
    EXPECT_EQ (get (MatrixSlot::power (1)), 0.0f);
    EXPECT_TRUE (link (ModSource::lfo2).getToggleState());
}

//==============================================================================
TEST_F (ModulationEditing, DroppingALinkAddsTheSourceToTheWidgetUnderTheMouse)
{
    auto* cutoffKnob = find<ParameterControl> (Param::flt1Cutoff);
    auto* attackFader = find<ParameterFader> (Param::ampEnvAttack);
    ASSERT_NE (cutoffKnob, nullptr);
    ASSERT_NE (attackFader, nullptr);

    auto& lfo = link (ModSource::lfo1);
    moveMouseTo (cutoffKnob->getControlComponent());
    dragLinkTo (lfo, ui.mouse);
    // Each drop takes the lowest free slot: slot 0 here, then slot 1 for the Amp Env drop on the
    // fader.
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 0 }));
    EXPECT_EQ (get (MatrixSlot::source (0)), (float) ModSource::lfo1);
    EXPECT_EQ (undoSteps(), 1u);

    moveMouseTo (*attackFader);
    dragLinkTo (link (ModSource::ampEnv), ui.mouse);
    EXPECT_EQ (slotsOf (Param::ampEnvAttack), (std::vector<int> { 1 }));
    EXPECT_EQ (get (MatrixSlot::source (1)), (float) ModSource::ampEnv);

    // The background, and a plain click on the link itself: nothing changes.
    dragLinkTo (lfo, window->getMainComponent()->localPointToGlobal (juce::Point<float> (5.0f, 700.0f)));
    clickAt (lfo, 5, 5);
    EXPECT_EQ (undoSteps(), 2u);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff).size() + slotsOf (Param::ampEnvAttack).size(), 2u);
}

// Slots 0 and 2 already aim at the cutoff, so the MSEG 1 drop fills slot 1. The knob's selection
// still moves to 2, the last of its links.
TEST_F (ModulationEditing, ADropOnAKnobShowingLinksSelectsTheNewLastOne)
{
    aim (0, Param::flt1Cutoff, ModSource::env1, 0, 15.0f, true);
    aim (2, Param::flt1Cutoff, ModSource::env2, 0, 15.0f, true);
    auto* main = window->getMainComponent();
    LinkShowingKnob knob (*engine->getParameter (Param::flt1Cutoff));
    knob.setBounds (900, 500, 60, 60);
    main->addAndMakeVisible (knob);
    knob.selected = 0;

    moveMouseTo (knob);
    dragLinkTo (link (ModSource::mseg1), ui.mouse);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (knob.selected, 2);

    // With every slot in use nothing is added, and the knob still goes to its last link.
    for (int slot = 3; slot < MatrixSlot::count; ++slot)
        aim (slot, Param::flt1Resonance, ModSource::lfo2, 0, 10.0f, true);
    // Reset first, so the check after the failed drop shows the drop moved the selection again.
    knob.selected = 0;
    dragLinkTo (link (ModSource::mseg2), ui.mouse);
    // Every slot is now taken by resonance links, so the drop adds no cutoff slot.
    EXPECT_EQ (slotsOf (Param::flt1Cutoff).size(), 3u);
    EXPECT_EQ (knob.selected, 2);
    main->removeChildComponent (&knob);
}

// A left press puts the overlay on the window as its last, topmost child, covering the whole
// window. Because it does not take clicks, hit testing still finds the widgets under it; only the
// left release takes it off.
TEST_F (ModulationEditing, TheOverlaySpansTheWindowWhileTheLeftButtonIsDown)
{
    auto& l = link (ModSource::ampEnv);
    auto& overlay = l.getOverlay();
    l.mouseDown (mouseAt (l, 5, 5));
    EXPECT_EQ (overlay.getParentComponent(), window.get());
    EXPECT_EQ (window->getChildren().getLast(), &overlay);
    EXPECT_EQ (overlay.getBounds(), window->getLocalBounds());
    bool catchesClicks = true, childrenCatchClicks = true;
    overlay.getInterceptsMouseClicks (catchesClicks, childrenCatchClicks);
    EXPECT_FALSE (catchesClicks); // the widgets under it stay reachable

    // A right press or release in between changes nothing.
    l.mouseUp (mouseAt (l, 5, 5, right));
    EXPECT_EQ (overlay.getParentComponent(), window.get());

    l.mouseUp (mouseAt (l, 5, 5));
    EXPECT_EQ (overlay.getParentComponent(), nullptr);
}

TEST_F (ModulationEditing, TheOverlayDrawsAPulsingDotOnTheTarget)
{
    // A target level with the Amp Env link, so the line runs flat and leaves the pixels above
    // the dot's centre to the dot alone.
    auto& l = link (ModSource::ampEnv);
    auto* main = window->getMainComponent();
    const auto linkCentre = l.getBounds().getCentre();
    LinkShowingKnob knob (*engine->getParameter (Param::flt1Cutoff));
    // The knob's centre sits 400 pixels right of the link's centre at the same height.
    knob.setBounds (linkCentre.x + 400 - 30, linkCentre.y - 30, 60, 60);
    main->addAndMakeVisible (knob);
    moveMouseTo (knob);

    auto& overlay = l.getOverlay();
    l.mouseDown (mouseAt (l, 5, 5));
    ASSERT_EQ (overlay.getParentComponent(), window.get());
    const auto dot = overlay.getLocalPoint (main, knob.getBounds().getCentre());

    auto drawnAbove = [&] (int pixels)
    {
        // The snapshot is not clipped to the overlay's bounds and is taken at scale 1, so pixel
        // coordinates match the overlay's local ones.
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f);
        return image.getPixelAt (dot.x, dot.y - pixels).getAlpha() != 0;
    };

    // Fresh pulse: 2 pixels wide; a quarter second on: (1 - 0.5) x 14 + 2 = 9 pixels.
    EXPECT_TRUE (drawnAbove (0));
    EXPECT_FALSE (drawnAbove (3));
    // The clock moves 250 ms and the overlay's timer ticks its pulse. The fraction of 0.5 gives a
    // dot 9 pixels across, reaching about 4.5 pixels from its centre: 3 above is drawn, 6 is not.
    ui.now += 250;
    overlay.timerCallback();
    EXPECT_FLOAT_EQ (overlay.getPulse().fraction(), 0.5f);
    EXPECT_TRUE (drawnAbove (3));
    EXPECT_FALSE (drawnAbove (6));

    l.mouseUp (mouseAt (l, 5, 5));
    main->removeChildComponent (&knob);
}

// Two menus are left open along with the overlay: Env 1's, opened by the right press alone, and
// the resonance knob's, opened by its right release. Both callbacks are then answered after the
// window is gone. Neither may touch the matrix or the undo history.
TEST_F (ModulationEditing, ClosingTheWindowWithAMenuOrTheOverlayOpenDropsTheirCallbacks)
{
    aim (1, Param::flt1Cutoff, ModSource::env1, 0, 15.0f, true);
    settle();

    auto& env = link (ModSource::env1);
    env.mouseDown (mouseAt (env, 5, 5, right));
    auto& lfo = link (ModSource::lfo1);
    lfo.mouseDown (mouseAt (lfo, 5, 5)); // the overlay is up
    auto* knob = find<ParameterControl> (Param::flt1Resonance);
    ASSERT_NE (knob, nullptr);
    auto& knobComponent = knob->getControlComponent();
    knobComponent.mouseUp (mouseAt (knobComponent, 5, 5, right));
    ASSERT_EQ (ui.menus.size(), 2u);

    window.reset();
    // The Add Modulation ids count from 1000 in link order: 1000 is Amp Env, 1003 LFO 1, 1005
    // Vibrato.
    ui.menus[1].callback (1000); // would add Amp Env to the resonance
    ui.menus[0].callback (10002); // would remove the Env 1 slot
    EXPECT_TRUE (slotsOf (Param::flt1Resonance).empty());
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 1 }));
    EXPECT_EQ (undoSteps(), 0u);
}

//==============================================================================
TEST_F (ModulationEditing, ARightReleaseOverAWidgetOpensItsContextMenu)
{
    auto* knob = find<ParameterControl> (Param::flt1Cutoff);
    ASSERT_NE (knob, nullptr);
    auto& component = knob->getControlComponent();

    // A left press and release opens nothing; only a right release opens the context menu.
    component.mouseDown (mouseAt (component, 5, 5));
    component.mouseUp (mouseAt (component, 5, 5));
    EXPECT_TRUE (ui.menus.empty());

    component.mouseDown (mouseAt (component, 5, 5, right));
    component.mouseUp (mouseAt (component, 5, 5, right));
    ASSERT_EQ (ui.menus.size(), 1u);
    EXPECT_EQ (menuRows (ui.menus[0].menu), (Rows { "sub:Add Modulation", "---", "3004 Start Midi Learn", "3006 Lock" }));
    ui.answer (1005);
    // Choosing Vibrato from Add Modulation puts it in the first free slot, slot 0.
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 0 }));
    EXPECT_EQ (get (MatrixSlot::source (0)), (float) ModSource::vibrato);
}

TEST_F (ModulationEditing, EveryValueListPopupCarriesTheControlSubmenuOnTop)
{
    auto* list = find<ParameterList> (Param::flt1Mode);
    ASSERT_NE (list, nullptr);
    // A value list's popup opens on the press and holds the Control submenu, a separator and then
    // the values from id 100000, with the current one ticked.
    list->mouseDown (mouseAt (*list, 5, 5));
    ASSERT_EQ (ui.menus.size(), 1u);
    const auto rows = menuRows (ui.menus[0].menu);
    ASSERT_GE (rows.size(), 3u);
    EXPECT_EQ (rows[0], "sub:Control");
    EXPECT_EQ (rows[1], "---");
    EXPECT_EQ (rows[2], "100000 Off [x]");
    EXPECT_EQ (menuRows (subMenuOf (ui.menus[0].menu, "Control")),
               (Rows { "sub:Add Modulation", "---", "3004 Start Midi Learn", "3006 Lock" }));

    ui.answer (3006);
    EXPECT_TRUE (engine->getParameter (Param::flt1Mode)->isLocked());
    // Each press is finished with a release before the next one, so the second press opens a fresh
    // popup.
    list->mouseUp (mouseAt (*list, 5, 5));

    list->mouseDown (mouseAt (*list, 5, 5));
    ui.answer (1003);
    EXPECT_EQ (slotsOf (Param::flt1Mode), (std::vector<int> { 0 }));
    EXPECT_EQ (get (MatrixSlot::source (0)), (float) ModSource::lfo1);
    list->mouseUp (mouseAt (*list, 5, 5));
}
