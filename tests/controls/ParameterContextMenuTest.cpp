/*
 * Checks the rows a parameter control's context menu builds from the modulation matrix, the MIDI
 * map and the lock flag, and what each chosen id does to them, undo steps included. menuRows gives
 * rows as "id text", "---" for separators and "sub:" for submenus, with a trailing "[x]" for a
 * tick. Tests call the static contextMenuItemChosen directly with an id and a component. This
 * reaches ids no row carries and widgets of the wrong kind. Through showContextMenu it also
 * reaches a widget destroyed before the answer arrives. Slots are set with the fixture's aim and
 * read back with slotsOf.
 */
#include "core/ModSourceNames.h"
#include "support/MatrixFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
using Rows = std::vector<std::string>;

/** A widget that calls itself a modulation knob without being one. */
class ImpostorKnob : public ParameterKnob
{
public:
    // An ordinary ParameterKnob given a modulation knob's component ID; the tests show that this
    // ID alone earns no menu rows and no effect.
    explicit ImpostorKnob (BaseParameter& p) : ParameterKnob (0, 0, nullptr, p, 0, 0)
    {
        setComponentID ("ParameterControl/ModulationKnob");
    }
};

class ParameterContextMenu : public MatrixFixture
{
protected:
    BaseParameter& cutoff() { return *engine->getParameter (Param::flt1Cutoff); }

    Rows rowsOf (ParameterControl& control)
    {
        settle();
        juce::PopupMenu menu;
        control.fillContextMenu (menu);
        return menuRows (menu);
    }

    /** Two slots on the cutoff (Env 1 at +15 % switched off, then Amp Env at -50 %), and
        slots that must not be listed: one aimed elsewhere, one without a source or control,
        one aimed at an identity no parameter has. */
    void twoSlotsOnCutoff (bool secondPowered)
    {
        // Slot 0 aims at the resonance, so the cutoff's menu must skip it.
        aim (0, Param::flt1Resonance, ModSource::env1, 0, 30.0f, true);
        // Slot 1 has neither source nor amount control; it is not listed, and later tests treat it
        // as the first free slot.
        aim (1, Param::flt1Cutoff, 0, 0, 40.0f, true);
        // Slot 2 is switched off, so its row ends in "Disabled".
        aim (2, Param::flt1Cutoff, ModSource::env1, 0, 15.0f, false);
        aim (3, -1, ModSource::lfo1, 0, 20.0f, true);
        // The bytes overwrite slot 3's target with an identity no parameter has.
        setTargetBytes (3, { 0xde, 0xad });
        // Slot 4 stays empty; rows 2000 and 2001 are slots 2 and 5, so row ids follow list order,
        // not slot numbers.
        aim (5, Param::flt1Cutoff, ModSource::ampEnv, 0, -50.0f, secondPowered);
    }
};
} // namespace

TEST_F (ParameterContextMenu, AddModulationListsEverySourceButNoneInTheirGroups)
{
    // The submenu is flat: sources from 1000 upward in order, with separators between groups
    // instead of nested menus.
    ParameterKnob knob (0, 0, nullptr, cutoff(), 0, 0);
    juce::PopupMenu menu;
    knob.fillContextMenu (menu);
    const Rows expected { "1000 Amp Env", "1001 Env 1", "1002 Env 2", "---",
                          "1003 LFO 1", "1004 LFO 2", "1005 Vibrato", "---",
                          "1006 MSEG 1", "1007 MSEG 2", "---",
                          "1008 Vibrato Env", "1009 LFO1 Env", "1010 LFO2 Env", "---",
                          "1011 ModWheel", "1012 PitchWheel", "1013 Aftertouch", "1014 Sustain", "1015 Breath", "1016 Expression", "---",
                          "1017 KeyFollow", "1018 Velocity", "1019 Gate", "1020 Random" };
    EXPECT_EQ (menuRows (subMenuOf (menu, "Add Modulation")), expected);
}

TEST_F (ParameterContextMenu, ItemsFollowTheParametersState)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        Rows expected;
    };
    // The cases show "Disable All" while any listed slot is on and "Enable All" once none is; the
    // MIDI learn item reads "Stop" only when this parameter is the target.
    const std::vector<Case> cases {
        { "no modulation", [] {},
          { "sub:Add Modulation", "---", "3004 Start Midi Learn", "3006 Lock" } },
        { "one of two slots on", [this] { twoSlotsOnCutoff (true); },
          { "sub:Add Modulation", "---", "2000 Env 1 [+15.00%], Disabled", "2001 Amp Env [-50.00%]", "---",
            "3001 Disable All Modulations", "3002 Remove All Modulations", "---", "3004 Start Midi Learn", "3006 Lock" } },
        { "both slots off", [this] { twoSlotsOnCutoff (false); },
          { "sub:Add Modulation", "---", "2000 Env 1 [+15.00%], Disabled", "2001 Amp Env [-50.00%], Disabled", "---",
            "3000 Enable All Modulations", "3002 Remove All Modulations", "---", "3004 Start Midi Learn", "3006 Lock" } },
        { "an amount control alone, depth rounded", [this] { aim (4, Param::flt1Cutoff, 0, ModSource::modWheel, 0.004f, true); },
          { "sub:Add Modulation", "---", "2000 --- [+0.00%]", "---",
            "3001 Disable All Modulations", "3002 Remove All Modulations", "---", "3004 Start Midi Learn", "3006 Lock" } },
        { "learning this parameter", [this] { engine->getMidiMap().setLearnTarget (Param::flt1Cutoff, true); },
          { "sub:Add Modulation", "---", "3003 Stop Midi Learn", "3006 Lock" } },
        { "learning another parameter", [this] { engine->getMidiMap().setLearnTarget (Param::flt1Resonance, true); },
          { "sub:Add Modulation", "---", "3004 Start Midi Learn", "3006 Lock" } },
        { "controllers 74 and 20 mapped", [this]
          {
              MidiMap::Slots slots;
              slots.fill (-1);
              // Two controllers map to the cutoff, yet one MidiCC row appears, naming CC20.
              slots[74] = slots[20] = Param::flt1Cutoff;
              engine->getMidiMap().setSlots (slots);
          },
          { "sub:Add Modulation", "---", "3004 Start Midi Learn", "1 MidiCC [CC20] (off)", "3005 Clear MidiCC", "3006 Lock" } },
        { "locked", [this] { cutoff().setLocked (true); },
          { "sub:Add Modulation", "---", "3004 Start Midi Learn", "3006 Lock [x]" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a fresh set-up, and the lock is cleared as well so the locked case
        // cannot carry over.
        SetUp();
        cutoff().setLocked (false);
        c.setUp();
        ParameterKnob knob (0, 0, nullptr, cutoff(), 0, 0);
        EXPECT_EQ (rowsOf (knob), c.expected);
    }
}

TEST_F (ParameterContextMenu, AKnobShowingLinksTicksItsLinkAndAnImpostorGetsNothing)
{
    twoSlotsOnCutoff (true);
    LinkShowingKnob knob (cutoff());
    // selected counts listed links, so 1 ticks the second row, slot 5.
    knob.selected = 1;
    const auto rows = rowsOf (knob);
    ASSERT_GE (rows.size(), 4u);
    EXPECT_EQ (rows[2], "2000 Env 1 [+15.00%], Disabled");
    EXPECT_EQ (rows[3], "2001 Amp Env [-50.00%] [x]");

    ImpostorKnob impostor (cutoff());
    EXPECT_TRUE (rowsOf (impostor).empty());
    // Id 1000 would add Amp Env; for the impostor, slots stay 2 and 5.
    ParameterControl::contextMenuItemChosen (1000, &impostor);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 2, 5 }));
}

TEST_F (ParameterContextMenu, AddingASourceFillsTheFirstFreeSlotAndSelectsItsPlace)
{
    twoSlotsOnCutoff (true);
    LinkShowingKnob knob (cutoff());
    const auto stepsBefore = undoSteps();

    // Adding is one undo step and fills slot 1, the lowest slot with neither source nor control.
    ParameterControl::contextMenuItemChosen (1001, &knob); // Env 1
    // Slot 1 has neither source nor control: the first free one.
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 1, 2, 5 }));
    EXPECT_EQ (get (MatrixSlot::source (1)), (float) ModSource::env1);
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
    // The selection takes the count before the add: the new slot's place when it comes last.
    EXPECT_EQ (knob.selected, 2);

    ParameterKnob plain (0, 0, nullptr, cutoff(), 0, 0);
    ParameterControl::contextMenuItemChosen (1020, &plain);
    // Slot 3 holds a source and a target (one no parameter has), so the next free is 4.
    EXPECT_EQ (get (MatrixSlot::source (4)), (float) ModSource::random);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff).size(), 4u);
}

TEST_F (ParameterContextMenu, IdsNoItemCarriesChangeNothing)
{
    twoSlotsOnCutoff (true);
    LinkShowingKnob knob (cutoff());
    knob.selected = 1;
    const auto stepsBefore = undoSteps();

    // 1021 and 1022 would name sources past Random.
    for (int id : { 0, 1, 2, 999, 1021, 1022, 1999, 2028, 2999, 3007, 9999, 100000, -5 })
    {
        SCOPED_TRACE (id);
        ParameterControl::contextMenuItemChosen (id, &knob);
        EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 2, 5 }));
        EXPECT_EQ (undoSteps(), stepsBefore);
        EXPECT_EQ (knob.selected, 1);
        EXPECT_EQ (engine->getMidiMap().getLearnTarget(), -1);
        EXPECT_FALSE (cutoff().isLocked());
    }

    juce::Component foreign;
    // A component that is no parameter control, and null, are both ignored.
    ParameterControl::contextMenuItemChosen (3002, &foreign);
    ParameterControl::contextMenuItemChosen (3002, nullptr);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 2, 5 }));
}

TEST_F (ParameterContextMenu, WithEverySlotInUseTheKnobStillMovesToTheCount)
{
    aim (0, Param::flt1Cutoff, ModSource::lfo1, 0, 10.0f, true);
    for (int slot = 1; slot < MatrixSlot::count; ++slot)
        aim (slot, Param::flt1Resonance, ModSource::lfo2, 0, 10.0f, true);
    LinkShowingKnob knob (cutoff());
    // No slot is free, so nothing is added, yet selected still becomes the count before the add.
    ParameterControl::contextMenuItemChosen (1002, &knob);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 0 }));
    EXPECT_EQ (knob.selected, 1); // names no slot: the knob shows no ring
}

TEST_F (ParameterContextMenu, AllSlotItemsAreOneUndoStepEach)
{
    twoSlotsOnCutoff (true);
    ParameterKnob knob (0, 0, nullptr, cutoff(), 0, 0);
    const auto stepsBefore = undoSteps();

    // Disable, enable and remove each touch only the cutoff's slots, and each is one undo step.
    ParameterControl::contextMenuItemChosen (3001, &knob);
    EXPECT_EQ (get (MatrixSlot::power (2)), 0.0f);
    EXPECT_EQ (get (MatrixSlot::power (5)), 0.0f);
    EXPECT_EQ (get (MatrixSlot::power (0)), 1.0f); // aimed elsewhere

    ParameterControl::contextMenuItemChosen (3000, &knob);
    EXPECT_EQ (get (MatrixSlot::power (2)), 1.0f);
    EXPECT_EQ (get (MatrixSlot::power (5)), 1.0f);

    ParameterControl::contextMenuItemChosen (3002, &knob);
    EXPECT_TRUE (slotsOf (Param::flt1Cutoff).empty());
    EXPECT_EQ (slotsOf (Param::flt1Resonance), (std::vector<int> { 0 }));
    EXPECT_EQ (undoSteps(), stepsBefore + 3);

    // Undo reverts only the last step, the removal, restoring slots 2 and 5 as they were enabled.
    engine->getUndoStack()->undo();
    settle();
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 2, 5 }));
}

TEST_F (ParameterContextMenu, LearnControllerAndLockItemsAreNotUndoable)
{
    ParameterKnob knob (0, 0, nullptr, cutoff(), 0, 0);
    ParameterKnob other (0, 0, nullptr, *engine->getParameter (Param::flt1Resonance), 0, 0);
    auto& midiMap = engine->getMidiMap();
    const auto stepsBefore = undoSteps();

    ParameterControl::contextMenuItemChosen (3004, &knob);
    EXPECT_EQ (midiMap.getLearnTarget(), Param::flt1Cutoff);
    EXPECT_EQ (rowsOf (other)[2], "3004 Start Midi Learn");
    // There is one learn target, so starting a learn on another parameter takes it from the
    // cutoff.
    ParameterControl::contextMenuItemChosen (3004, &other); // the learn moves
    EXPECT_EQ (midiMap.getLearnTarget(), Param::flt1Resonance);
    ParameterControl::contextMenuItemChosen (3003, &other);
    EXPECT_EQ (midiMap.getLearnTarget(), -1);

    MidiMap::Slots slots;
    slots.fill (-1);
    slots[74] = Param::flt1Cutoff;
    slots[75] = Param::flt1Resonance;
    midiMap.setSlots (slots);
    // Clearing removes only the cutoff's controller; 75 stays on the resonance.
    ParameterControl::contextMenuItemChosen (3005, &knob);
    EXPECT_EQ (midiMap.findController (Param::flt1Cutoff), -1);
    EXPECT_EQ (midiMap.findController (Param::flt1Resonance), 75);

    // The lock item toggles, and neither it nor the learn and clear items add an undo step.
    ParameterControl::contextMenuItemChosen (3006, &knob);
    EXPECT_TRUE (cutoff().isLocked());
    EXPECT_EQ (rowsOf (knob).back(), "3006 Lock [x]");
    ParameterControl::contextMenuItemChosen (3006, &knob);
    EXPECT_FALSE (cutoff().isLocked());
    EXPECT_EQ (rowsOf (knob).back(), "3006 Lock");

    EXPECT_EQ (undoSteps(), stepsBefore);
}

TEST_F (ParameterContextMenu, LinkItemsSelectOnAKnobOnly)
{
    aim (0, Param::flt1Cutoff, ModSource::lfo1, 0, 10.0f, true);
    aim (1, Param::flt1Cutoff, ModSource::lfo2, 0, 10.0f, true);
    aim (2, Param::flt1Cutoff, ModSource::mseg1, 0, 10.0f, true);
    LinkShowingKnob knob (cutoff());
    // 2002 selects the third listed link and ticks its row.
    ParameterControl::contextMenuItemChosen (2002, &knob);
    EXPECT_EQ (knob.selected, 2);
    EXPECT_EQ (rowsOf (knob)[4], "2002 MSEG 1 [+10.00%] [x]");

    ParameterKnob plain (0, 0, nullptr, cutoff(), 0, 0);
    const auto stepsBefore = undoSteps();
    // A plain knob shows no links, so a link item neither selects nor changes slots.
    ParameterControl::contextMenuItemChosen (2001, &plain);
    EXPECT_EQ (undoSteps(), stepsBefore);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 0, 1, 2 }));
}

TEST_F (ParameterContextMenu, AChoiceArrivingAfterTheWidgetWentIsDropped)
{
    TestUiEnvironment ui;
    auto knob = std::make_unique<ParameterKnob> (0, 0, nullptr, cutoff(), 0, 0);
    // The harness holds the popup open until it is answered.
    ParameterControl::showContextMenu (knob.get());
    ASSERT_EQ (ui.menus.size(), 1u);
    EXPECT_EQ (menuRows (ui.menus[0].menu).front(), "sub:Add Modulation");

    knob.reset();
    // The knob is gone before the answer, so the add is dropped; a live knob given the same answer
    // fills slot 0.
    ui.answer (1000);
    EXPECT_TRUE (slotsOf (Param::flt1Cutoff).empty());

    knob = std::make_unique<ParameterKnob> (0, 0, nullptr, cutoff(), 0, 0);
    ParameterControl::showContextMenu (knob.get());
    ui.answer (1000);
    EXPECT_EQ (slotsOf (Param::flt1Cutoff), (std::vector<int> { 0 }));
}
