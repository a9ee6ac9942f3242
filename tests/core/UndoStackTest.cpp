/*
 * Tests the undo history and the undo steps kept on it. Each step's perform swaps stored and live
 * state, so undo and redo both call perform on one step and move it between the undo and redo
 * lists. The history is bounded by a step count and by total bytes, and the oldest steps are
 * dropped first. The engine tests use a plugin fixture to check parameter, group, MSEG and
 * whole-state steps against live parameter values and data blocks.
 */
#include "core/GroupUndoItem.h"
#include "core/JuceProcessorWrapper.h"
#include "core/MainPresetUndoItem.h"
#include "core/ParameterUndoItem.h"
#include "plugin/Processor.h"
#include "core/UndoStack.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zarvo;

namespace
{

/** A step that logs its performs and holds a chosen amount of memory. */
struct CountingItem : IUndoItem
{
    // bytes is what getSizeInBytes reports; growth is added on each perform, so a step can get
    // bigger after it is already on the stack.
    CountingItem (std::vector<int>& log_, int id_, size_t bytes_ = 64) : log (log_), id (id_), bytes (bytes_) {}
    void perform() override
    {
        log.push_back (id);
        bytes += growth;
    }
    size_t getSizeInBytes() const override { return bytes; }

    std::vector<int>& log;
    int id;
    size_t bytes;
    size_t growth = 0;
};

} // namespace

TEST (UndoStackHistory, KeepsAtMostTwoHundredStepsDroppingTheOldest)
{
    std::vector<int> log;
    UndoStack stack;
    // 201 steps against the default limit of 200 drop step 0.
    for (int i = 0; i < 201; ++i)
        stack.add (std::make_unique<CountingItem> (log, i));
    EXPECT_EQ (stack.getNumUndoSteps(), 200u);

    for (int i = 0; i < 250; ++i)
        stack.undo(); // more undos than steps: the extra ones do nothing
    ASSERT_EQ (log.size(), 200u);
    // Undo performs the newest step first, so the first logged id is 200.
    EXPECT_EQ (log.front(), 200);
    EXPECT_EQ (log.back(), 1); // step 0 fell off the bottom
    EXPECT_EQ (stack.getNumRedoSteps(), 200u);
}

TEST (UndoStackHistory, UndoRedoOrderAndANewStepClearsRedo)
{
    std::vector<int> log;
    UndoStack stack;
    for (int i = 1; i <= 3; ++i)
        stack.add (std::make_unique<CountingItem> (log, i));

    stack.undo();
    stack.undo();
    stack.redo();
    // Undo performs 3 then 2, and redo performs 2 again, since a second perform swaps back.
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 2 }));
    EXPECT_EQ (stack.getNumUndoSteps(), 2u);
    EXPECT_EQ (stack.getNumRedoSteps(), 1u);

    // Adding a step discards the redo list.
    stack.add (std::make_unique<CountingItem> (log, 4));
    EXPECT_EQ (stack.getNumRedoSteps(), 0u);
    stack.redo(); // nothing to redo
    EXPECT_EQ (log.size(), 3u);
    // A null step is ignored and is not counted.
    stack.add (nullptr);
    EXPECT_EQ (stack.getNumUndoSteps(), 3u);
}

TEST (UndoStackHistory, TotalMemoryIsBoundedByDroppingTheOldestSteps)
{
    std::vector<int> log;
    const size_t mb = 1024 * 1024;
    // The arguments are the step limit and the byte limit; the next line shows that the default
    // byte limit is also 64 MiB.
    UndoStack stack (200, 64 * mb);
    EXPECT_EQ (UndoStack().getMemoryLimit(), 64 * mb);

    for (int i = 0; i < 10; ++i)
        stack.add (std::make_unique<CountingItem> (log, i, 10 * mb));
    // Ten 10 MiB steps: seven would need 70 MiB, so only the newest six, 60 MiB in all, remain.
    EXPECT_EQ (stack.getNumUndoSteps(), 6u);
    EXPECT_LE (stack.getSizeInBytes(), 64 * mb);
    stack.undo();
    EXPECT_EQ (log, std::vector<int> { 9 }); // the newest steps survive

    // A single step beyond the bound is still kept: it is the one the user can undo.
    stack.add (std::make_unique<CountingItem> (log, 99, 100 * mb));
    // The 100 MiB step alone exceeds the bound, so every older step is dropped but this one stays.
    EXPECT_EQ (stack.getNumUndoSteps(), 1u);
    EXPECT_EQ (stack.getNumRedoSteps(), 0u);

    // A step that grows when performed pushes older steps out.
    UndoStack growing (200, 64 * mb);
    for (int i = 0; i < 5; ++i)
        growing.add (std::make_unique<CountingItem> (log, i, 10 * mb));
    auto grower = std::make_unique<CountingItem> (log, 5, 10 * mb);
    grower->growth = 30 * mb;
    growing.add (std::move (grower));
    // Undoing the grower adds 30 MiB: 40 MiB in redo plus five 10 MiB steps makes 90 MiB. Dropping
    // the three oldest gives 60 MiB with two undo steps left.
    growing.undo();
    EXPECT_LE (growing.getSizeInBytes(), 64 * mb);
    EXPECT_EQ (growing.getNumRedoSteps(), 1u);
    EXPECT_EQ (growing.getNumUndoSteps(), 2u);
}

//==============================================================================
namespace
{
using EngineUndo = zarvo::test::PluginFixture;
} // namespace

TEST_F (EngineUndo, ParameterStepSwapsItsValue)
{
    // The item's value 0.6 is in 0 to 1 form; the parameter reports 60 for it and starts at 25.
    auto* p = engine->getParameter (Param::masterVolume); // 25 %
    ParameterUndoItem item (*engine, Param::masterVolume, 0.6f);
    EXPECT_EQ (item.getTypeName(), "ParameterUndoItem");
    // perform swaps: it applies the stored value and keeps the old one, 0.25, so a second perform
    // restores 25.
    item.perform();
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 60.0f);
    EXPECT_FLOAT_EQ (item.getStoredValue(), 0.25f);
    item.perform();
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 25.0f);

    // An unknown parameter id leaves the stored value as given.
    ParameterUndoItem missing (*engine, 9999, 0.5f);
    missing.perform(); // no such parameter: nothing happens
    EXPECT_FLOAT_EQ (missing.getStoredValue(), 0.5f);
}

TEST_F (EngineUndo, UndoAndRedoShowTheParameterInTheOpenWindow)
{
    struct RecordingWindow : IEditorLink
    {
        void showParameterInStatusBar (BaseParameter* parameter) override { shown.push_back (parameter); }
        std::vector<BaseParameter*> shown;
    } window;

    auto* p = engine->getParameter (Param::glide);
    p->beginGesture();
    p->setValue (40.0f);
    // Ending the gesture with true records one undo step for the change.
    p->endGesture (true);

    engine->getUndoStack()->undo(); // no window open: nothing to point at
    engine->setOpenEditor (&window);
    // Only a step performed while an editor is set reports its parameter, so the list holds one
    // entry.
    engine->getUndoStack()->redo();
    engine->setOpenEditor (nullptr);

    ASSERT_EQ (window.shown.size(), 1u);
    EXPECT_EQ (window.shown[0], p);
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 40.0f);
}

TEST_F (EngineUndo, TwoUndosAndTwoRedosOfGestures)
{
    auto* p = engine->getParameter (Param::glide);
    for (float v : { 30.0f, 70.0f })
    {
        p->beginGesture();
        p->setValue (v);
        p->endGesture (true);
    }
    auto* undo = engine->getUndoStack();
    undo->undo();
    undo->undo();
    // Each gesture made one step, so two undos return glide to its starting value of 0.
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 0.0f);
    undo->redo();
    undo->redo();
    EXPECT_FLOAT_EQ (p->getCurrentValue(), 70.0f);
}

TEST_F (EngineUndo, GroupStepSwapsValuesAndBlocksOfTheGroupOnly)
{
    const juce::String group = "MSEG/MSEG 2";
    auto* smooth = engine->getParameter (Param::mseg2Smooth);
    auto* other = engine->getParameter (Param::mseg1Smooth);
    auto* points = engine->getDataBlock (Block::mseg2Points);
    const auto originalPoints = points->getData();

    // The step snapshots the parameters and data blocks of the named group at construction;
    // perform swaps that snapshot with the live values.
    auto step = std::make_unique<GroupUndoItem> (*engine, group);
    EXPECT_EQ (step->getTypeName(), "");
    EXPECT_GT (step->getSizeInBytes(), 768u + 128u + 1024u);

    smooth->setValue (40);
    other->setValue (40);
    // Writes into the block's buffer directly, changing it without going through a parameter.
    static_cast<uint8_t*> (points->getData().getData())[0] = 0x7f;
    const auto editedPoints = points->getData();

    // The first perform restores the snapshot, and the second puts the edits back.
    step->perform(); // undo
    EXPECT_FLOAT_EQ (smooth->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (other->getCurrentValue(), 40.0f); // another group: untouched
    EXPECT_EQ (points->getData(), originalPoints);

    step->perform(); // redo
    EXPECT_FLOAT_EQ (smooth->getCurrentValue(), 40.0f);
    EXPECT_EQ (points->getData(), editedPoints);
}

TEST_F (EngineUndo, MsegStepFollowsTheShownTab)
{
    auto* undo = engine->getUndoStack();
    auto* speed = engine->getParameter (Param::mseg2SpeedMs);
    // The bool picks which MSEG the step covers: true covers MSEG 2 here, whose speed starts at
    // 1000.
    pushMsegUndoItem (*engine, true);
    speed->setValue (5000);
    undo->undo();
    EXPECT_FLOAT_EQ (speed->getCurrentValue(), 1000.0f);

    pushMsegUndoItem (*engine, false);
    speed->setValue (5000);
    undo->undo(); // the MSEG 1 step leaves MSEG 2 alone
    EXPECT_FLOAT_EQ (speed->getCurrentValue(), 5000.0f);
}

namespace
{
/** An engine whose whole state is one text, to check the whole-state step. */
class TextStateEngine : public zarvo::test::RecordingEngine
{
public:
    using RecordingEngine::RecordingEngine;
    // getState and setState copy the text, so the whole state is exactly its bytes.
    void getState (juce::MemoryBlock& destination) override { destination.replaceAll (text.data(), text.size()); }
    void setState (const void* data, int size) override { text.assign (static_cast<const char*> (data), (size_t) size); }
    std::string text;
};
} // namespace

TEST (MainPresetUndo, SwapsTheWholeState)
{
    JuceProcessorWrapper wrapper;
    wrapper.setEngine (std::make_unique<TextStateEngine> (wrapper));
    auto& engine = static_cast<TextStateEngine&> (*wrapper.getEngine());

    engine.text = "before the preset";
    // The step captures the state when it is constructed; its size is the object plus the 17 bytes
    // of "before the preset".
    MainPresetUndoItem step (engine);
    engine.text = "the preset";
    EXPECT_EQ (step.getSizeInBytes(), sizeof (step) + 17);

    // Each perform swaps the saved state with the engine's current one.
    step.perform();
    EXPECT_EQ (engine.text, "before the preset");
    step.perform();
    EXPECT_EQ (engine.text, "the preset");
}
