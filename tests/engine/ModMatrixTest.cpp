#include "core/BlockIds.h"
#include "core/ModSourceNames.h"
#include "core/ModulationTarget.h"
#include "core/ParameterIds.h"
#include "core/ParameterReadCache.h"
#include "core/UndoStack.h"
#include "engine/MatrixEngine.h"
#include "engine/ModMatrix.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace zarvo;

namespace
{
/** The matrix on the synthesizer's parameters and blocks; slots are set the way a state or the
    matrix page sets them. */
class ModMatrixTest : public test::MatrixEngineFixture
{
protected:
    void SetUp() override
    {
        test::MatrixEngineFixture::SetUp();
        test::dispatchPendingMessages();
        matrix = &engine->getModMatrix();
        for (int s = 0; s < ModMatrix::numSources; ++s)
            matrix->setValue (s, 0.0f);
    }

    void set (int32_t index, float value) { engine->getParameter (index)->setValue (value); }
    float get (int32_t index) { return engine->getParameter (index)->getValue (false, false); }

    void setTarget (int slot, const ParameterUuid& uuid)
    {
        engine->getDataBlock (Block::modMtx01Target + slot)->replaceData (uuid.data(), uuid.size());
    }

    ParameterUuid targetOf (int slot)
    {
        ParameterUuid uuid {};
        const auto& data = engine->getDataBlock (Block::modMtx01Target + slot)->getData();
        std::memcpy (uuid.data(), data.getData(), uuid.size());
        return uuid;
    }

    /** Slot aimed at a parameter with a source, a control and a depth in percent. */
    void aim (int slot, int32_t parameter, int source, int control, float depthPercent)
    {
        set (Param::modMtx01Source + slot, (float) source);
        set (Param::modMtx01Control + slot, (float) control);
        set (Param::modMtx01Depth + slot, depthPercent);
        set (Param::modMtx01Power + slot, 1.0f);
        setTarget (slot, engine->getParameter (parameter)->getUuid());
    }

    float modulationOf (int32_t parameter)
    {
        const auto* target = matrix->findSlotByTarget (parameter);
        EXPECT_EQ (target, engine->findModulationTarget (parameter));
        EXPECT_EQ (target, engine->getParameter (parameter)->getModulation());
        return target != nullptr ? target->sum() : 0.0f;
    }

    /** A sub-block of the matrix: the engine's tick moves on first, so smoothed reads see
        the settings made since the last one. */
    void update()
    {
        engine->advanceTick();
        matrix->update();
    }

    size_t undoSteps() { return engine->getUndoStack()->getNumUndoSteps(); }

    ModMatrix* matrix = nullptr;
};

struct SlotCase
{
    const char* name;
    struct Slot { int source, control; float depth; };
    std::vector<Slot> slots;
    float sourceValue, controlValue;
    bool hasTarget;
    float expectedSum;
};

TEST_F (ModMatrixTest, SlotsGiveSourceTimesControlTimesAmount)
{
    // Sources: velocity carries sourceValue, the mod wheel controlValue.
    const int v = ModSource::velocity, w = ModSource::modWheel;
    const std::vector<SlotCase> cases {
        { "source x control x amount", { { v, w, 50.0f } }, 0.5f, 0.5f, true, 0.125f },
        { "no control scales by one", { { v, 0, -40.0f } }, 0.5f, 0.9f, true, -0.2f },
        { "no source: control x amount", { { 0, w, 50.0f } }, 0.7f, 0.4f, true, 0.2f },
        { "two slots add", { { v, 0, 20.0f }, { v, 0, 30.0f } }, 0.5f, 1.0f, true, 0.25f },
        { "neither source nor control", { { 0, 0, 50.0f } }, 1.0f, 1.0f, false, 0.0f },
        { "full depth spans the range", { { v, 0, 100.0f } }, 1.0f, 1.0f, true, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int slot = 0; slot < ModMatrix::numSlots; ++slot)
        {
            set (Param::modMtx01Source + slot, 0.0f);
            set (Param::modMtx01Control + slot, 0.0f);
        }
        for (size_t i = 0; i < c.slots.size(); ++i)
            aim ((int) i, Param::flt1Resonance, c.slots[i].source, c.slots[i].control, c.slots[i].depth);
        update();
        matrix->setValue (v, c.sourceValue);
        matrix->setValue (w, c.controlValue);

        EXPECT_EQ (matrix->findSlotByTarget (Param::flt1Resonance) != nullptr, c.hasTarget);
        EXPECT_NEAR (modulationOf (Param::flt1Resonance), c.expectedSum, 1e-6f);
    }
}

TEST_F (ModMatrixTest, RetargetingASlotReachesReadsKeptEarlierInTheTick)
{
    // A read kept while nothing modulated the parameter must follow a slot aimed at it later,
    // even when only the slot's target block changed (no parameter value was stored).
    aim (0, Param::flt1Resonance, ModSource::velocity, 0, 50.0f);
    update();
    matrix->setValue (ModSource::velocity, 0.5f);

    ParameterReadCache reads (*engine);
    uint64_t groupsRead = 0; // the groups the reads noted: unused here
    const float unmodulated = reads.normalised (Param::flt2Resonance, true, groupsRead);
    const float modulated = reads.normalised (Param::flt1Resonance, true, groupsRead);
    EXPECT_NE (modulated, unmodulated);

    setTarget (0, engine->getParameter (Param::flt2Resonance)->getUuid());
    matrix->update();   // the same tick
    EXPECT_NEAR (reads.normalised (Param::flt2Resonance, true, groupsRead), std::min (1.0f, unmodulated + 0.25f), 1e-6f);
    EXPECT_EQ (reads.normalised (Param::flt1Resonance, true, groupsRead), engine->getNormalisedParameter (Param::flt1Resonance, true, false));
}

TEST_F (ModMatrixTest, RewritingOnlyTheTargetBlockOfASettledSlotMovesTheRouting)
{
    // Ticks on an unchanged matrix keep the routing as built; a write of a slot's target
    // block alone (no parameter stored) must still reach the next update.
    aim (0, Param::flt1Resonance, ModSource::velocity, 0, 50.0f);
    matrix->setValue (ModSource::velocity, 0.5f);
    for (int tick = 0; tick < 4; ++tick)
        update();
    ASSERT_NEAR (modulationOf (Param::flt1Resonance), 0.25f, 1e-6f);

    setTarget (0, engine->getParameter (Param::flt2Resonance)->getUuid());
    update();
    EXPECT_EQ (matrix->findSlotByTarget (Param::flt1Resonance), nullptr);
    EXPECT_EQ (engine->getParameter (Param::flt1Resonance)->getModulation(), nullptr);
    EXPECT_NEAR (modulationOf (Param::flt2Resonance), 0.25f, 1e-6f);
}

TEST_F (ModMatrixTest, AModulatedFilterEnvelopeKnobIsFollowedWithoutAnyParameterChange)
{
    // The envelopes are in use while a filter envelope knob is away from its centre; with a
    // slot on the knob that depends on the source's value alone, which no parameter records.
    aim (0, Param::flt1Envelope, ModSource::velocity, 0, 50.0f);
    update();
    ASSERT_EQ (engine->getNormalisedParameter (Param::flt1Envelope, false, false), 0.5f);
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::env1));

    matrix->setValue (ModSource::velocity, 0.5f);
    matrix->update();
    EXPECT_TRUE (matrix->isSourceInUse (ModSource::env1));
    matrix->setValue (ModSource::velocity, 0.0f);
    matrix->update();
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::env1));
}

TEST_F (ModMatrixTest, AFilterEnvelopeKnobMovedAloneSetsWhichEnvelopesRunBesideTheSlots)
{
    // Env 1 is a slot's source; the knobs decide about both envelopes on top of that.
    aim (0, Param::flt1Cutoff, ModSource::env1, 0, 50.0f);
    update();
    ASSERT_TRUE (matrix->isSourceInUse (ModSource::env1));
    ASSERT_FALSE (matrix->isSourceInUse (ModSource::env2));

    struct Step
    {
        int32_t knob;
        float value;
        bool matrixOn, env1, env2;
    };
    const Step steps[] = {
        { Param::flt2Envelope, 60.0f, true, true, true },   // away from its centre: both run
        { Param::flt2Envelope, 0.0f, true, true, false },   // back: only the slot's source runs
        { Param::flt1Envelope, -40.0f, true, true, true },
        { Param::flt1Envelope, -40.0f, false, false, false }, // the matrix off: none of them
        { Param::flt1Envelope, 0.0f, false, false, false },
        { Param::flt1Envelope, 30.0f, true, true, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (engine->getParameter (step.knob)->getName() + " " + juce::String (step.value)
                      + (step.matrixOn ? " on" : " off"));
        set (step.knob, step.value);
        set (Param::modMtxPower, step.matrixOn ? 1.0f : 0.0f);
        // The knob glides there, each step read at its sub-block.
        const auto* knob = engine->getParameter (step.knob);
        const float target = knob->normalise (step.value);
        for (int tick = 0; tick < 10000 && knob->getNormalisedValue (true, false) != target; ++tick)
            update();
        update();
        ASSERT_EQ (knob->getNormalisedValue (true, false), target);
        EXPECT_EQ (matrix->isSourceInUse (ModSource::env1), step.env1);
        EXPECT_EQ (matrix->isSourceInUse (ModSource::env2), step.env2);
    }
}

TEST_F (ModMatrixTest, AllSlotsAtOneParameterCountAndPowerOffModulatesNothing)
{
    for (int slot = 0; slot < ModMatrix::numSlots; ++slot)
        aim (slot, Param::flt1Cutoff, ModSource::velocity, 0, 2.0f);
    matrix->setValue (ModSource::velocity, 1.0f);
    update();

    const auto* target = matrix->findSlotByTarget (Param::flt1Cutoff);
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->count.load(), 27);
    EXPECT_NEAR (target->sum(), 27 * 0.02f, 1e-5f);
    EXPECT_EQ (engine->getParameter (Param::flt1Cutoff)->getNormalisedValue (false, true), 1.0f);

    // Matrix off: no link left, the parameter reads its own value, only the amp envelope runs.
    set (Param::modMtxPower, 0.0f);
    update();
    EXPECT_EQ (matrix->findSlotByTarget (Param::flt1Cutoff), nullptr);
    EXPECT_EQ (engine->getParameter (Param::flt1Cutoff)->getModulation(), nullptr);
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::velocity));
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::ampEnv));
}

TEST_F (ModMatrixTest, InUseFlagsFollowThePoweredSlots)
{
    aim (0, Param::flt1Cutoff, ModSource::lfo1, ModSource::mseg2, 10.0f);
    aim (1, Param::flt1Cutoff, ModSource::lfo2, 0, 10.0f);
    set (Param::modMtx02Power, 0.0f);
    aim (2, Param::flt1Cutoff, ModSource::env1, 0, 10.0f);
    setTarget (2, ParameterUuid {});   // no target: ignored
    update();

    EXPECT_TRUE (matrix->isSourceInUse (ModSource::ampEnv));
    EXPECT_TRUE (matrix->isSourceInUse (ModSource::lfo1));
    EXPECT_TRUE (matrix->isSourceInUse (ModSource::mseg2));
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::lfo2));
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::mseg1));
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::env1));

    // An unknown identity is ignored the same way.
    ParameterUuid unknown {};
    unknown.fill (0xab);
    setTarget (0, unknown);
    update();
    EXPECT_FALSE (matrix->isSourceInUse (ModSource::lfo1));
    EXPECT_EQ (matrix->findSlotByTarget (Param::flt1Cutoff), nullptr);
}

TEST_F (ModMatrixTest, AddingPicksTheFirstFreeSlotAndAFirstDepthAwayFromTheTop)
{
    auto* cutoff = engine->getParameter (Param::flt1Cutoff);
    cutoff->setValue (cutoff->denormalise (0.5f));
    const auto before = undoSteps();
    matrix->addModulation (Param::flt1Cutoff, ModSource::lfo1);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (get (Param::modMtx01Source), (float) ModSource::lfo1);
    EXPECT_EQ (targetOf (0), cutoff->getUuid());
    EXPECT_NEAR (get (Param::modMtx01Depth), 15.0f, 1e-3f);

    // 0.95 + 0.15 would pass the top: the depth points down.
    auto* resonance = engine->getParameter (Param::flt1Resonance);
    resonance->setValue (resonance->denormalise (0.95f));
    matrix->addModulation (Param::flt1Resonance, ModSource::velocity);
    EXPECT_EQ (targetOf (1), resonance->getUuid());
    EXPECT_NEAR (get (Param::modMtx02Depth), -15.0f, 1e-3f);

    // A switch gets the whole range, downwards from on, upwards from off.
    set (Param::osc2Power, 1.0f);
    matrix->addModulation (Param::osc2Power, ModSource::gate);
    EXPECT_NEAR (get (Param::modMtx03Depth), -100.0f, 1e-3f);
    set (Param::osc3Power, 0.0f);
    matrix->addModulation (Param::osc3Power, ModSource::gate);
    EXPECT_NEAR (get (Param::modMtx04Depth), 100.0f, 1e-3f);

    // One undo step restores the whole matrix as it was before the add.
    engine->getUndoStack()->undo();
    EXPECT_EQ (targetOf (3), ParameterUuid {});
    EXPECT_EQ (get (Param::modMtx04Source), 0.0f);
    EXPECT_EQ (targetOf (2), engine->getParameter (Param::osc2Power)->getUuid());
}

TEST_F (ModMatrixTest, AddingToAFullMatrixDoesNothing)
{
    for (int slot = 0; slot < ModMatrix::numSlots; ++slot)
        aim (slot, Param::flt1Cutoff, ModSource::velocity, 0, 1.0f);
    const auto before = undoSteps();
    matrix->addModulation (Param::flt2Cutoff, ModSource::lfo1);
    EXPECT_EQ (undoSteps(), before);
    for (int slot = 0; slot < ModMatrix::numSlots; ++slot)
        EXPECT_EQ (targetOf (slot), engine->getParameter (Param::flt1Cutoff)->getUuid()) << slot;
}

TEST_F (ModMatrixTest, ClearingAndSwitchingTouchOnlyTheParametersSlots)
{
    aim (0, Param::flt1Cutoff, ModSource::lfo1, ModSource::modWheel, 30.0f);
    aim (1, Param::flt2Cutoff, ModSource::lfo2, 0, 20.0f);
    aim (2, Param::flt1Cutoff, ModSource::velocity, 0, -10.0f);

    auto before = undoSteps();
    matrix->setModulationsEnabled (Param::flt1Cutoff, false);
    EXPECT_EQ (undoSteps(), before + 1);
    EXPECT_EQ (get (Param::modMtx01Power), 0.0f);
    EXPECT_EQ (get (Param::modMtx02Power), 1.0f);
    EXPECT_EQ (get (Param::modMtx03Power), 0.0f);
    update();
    EXPECT_EQ (matrix->findSlotByTarget (Param::flt1Cutoff), nullptr);
    EXPECT_NE (matrix->findSlotByTarget (Param::flt2Cutoff), nullptr);

    matrix->setModulationsEnabled (Param::flt1Cutoff, true);
    EXPECT_EQ (get (Param::modMtx01Power), 1.0f);

    before = undoSteps();
    matrix->clearModulations (Param::flt1Cutoff);
    EXPECT_EQ (undoSteps(), before + 1);
    for (int slot : { 0, 2 })
    {
        EXPECT_EQ (targetOf (slot), ParameterUuid {});
        EXPECT_EQ (get (Param::modMtx01Source + slot), 0.0f);
        EXPECT_EQ (get (Param::modMtx01Control + slot), 0.0f);
        EXPECT_EQ (get (Param::modMtx01Depth + slot), 0.0f);
        EXPECT_EQ (get (Param::modMtx01Power + slot), 1.0f);
    }
    EXPECT_EQ (targetOf (1), engine->getParameter (Param::flt2Cutoff)->getUuid());
    EXPECT_EQ (get (Param::modMtx02Source), (float) ModSource::lfo2);

    engine->getUndoStack()->undo();
    EXPECT_EQ (targetOf (2), engine->getParameter (Param::flt1Cutoff)->getUuid());
    EXPECT_NEAR (get (Param::modMtx03Depth), -10.0f, 1e-3f);
    EXPECT_EQ (get (Param::modMtx01Control), (float) ModSource::modWheel);
}

TEST_F (ModMatrixTest, IteratorVisitsTheParametersUsedSlotsInOrder)
{
    aim (2, Param::flt1Cutoff, ModSource::lfo1, 0, 10.0f);
    aim (3, Param::flt2Cutoff, ModSource::lfo1, 0, 10.0f);
    aim (5, Param::flt1Cutoff, 0, ModSource::modWheel, 10.0f);
    aim (7, Param::flt1Cutoff, 0, 0, 10.0f);    // neither source nor control
    aim (9, Param::flt1Cutoff, ModSource::gate, 0, 10.0f);
    set (Param::modMtx10Power, 0.0f);          // powered off still counts as aimed

    ModSlotIterator it (*engine, *matrix, Param::flt1Cutoff);
    EXPECT_EQ (it.next(), 2);
    EXPECT_EQ (it.next(), 5);
    EXPECT_EQ (it.next(), 9);
    EXPECT_EQ (it.next(), -1);
    EXPECT_EQ (it.next(), -1);

    ModSlotIterator none (*engine, *matrix, -1);
    EXPECT_EQ (none.next(), -1);
}

TEST_F (ModMatrixTest, HostileSlotsStayBoundedWithoutAllocating)
{
    // Slots aimed at the matrix's own settings, the play mode and the arpeggiator switch, so
    // the matrix changes itself every sub-block; the rest all at one parameter.
    const int32_t aims[] = { Param::modMtx01Source, Param::modMtx02Power, Param::modMtx03Depth, Param::modMtxPower,
                             Param::polyMode, Param::arpPower, Param::modMtx07Control };
    for (int slot = 0; slot < ModMatrix::numSlots; ++slot)
        aim (slot, slot < 7 ? aims[slot] : Param::osc1Pitch, ModSource::lfo1 + slot % 17, ModSource::random, 100.0f);
    update();   // the first update may not allocate either, but the shared copies exist

    test::AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
    {
        matrix->setValue (ModSource::random, (float) (i % 3) * 0.5f);
        for (int s = 1; s < ModMatrix::numSources; ++s)
            matrix->setValue (s, i % 2 == 0 ? 1.0f : -1.0f);
        update();
        for (int32_t p : aims)
        {
            if (const auto* t = matrix->findSlotByTarget (p); t != nullptr)
            {
                ASSERT_TRUE (std::isfinite (t->sum()));
            }
            const float n = engine->getParameter (p)->getNormalisedValue (false, true);
            ASSERT_TRUE (n >= 0.0f && n <= 1.0f);
        }
    }
    EXPECT_EQ (counter.count(), 0u);
}

} // namespace
