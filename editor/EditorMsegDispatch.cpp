// The window's MSEG curve and step editors: where they sit, how an edit reaches the blocks and
// parameters the voices play, how the blocks come back into them, and their playheads.

#include "editor/Editor.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/GroupUndoItem.h"
#include "core/ParameterIds.h"
#include "engine/CMseg.h"
#include "engine/CVoice.h"
#include "engine/MsegBlocks.h"

#include <algorithm>

namespace zarvo
{

namespace
{
// Maps the parameter's current value into its own normalised range through the parameter's
// normalise.
float normalisedValue (const BaseParameter& p)
{
    return p.normalise (p.getCurrentValue());
}

/** Writes the bytes into the block the voices read, through its shared copy, and tells the
    block's listeners later on the message thread. */
void publishBlock (DataBlock* block, const void* bytes, size_t size)
{
    // Listeners are told only when replaceData returns true, so a null block or a refused write
    // changes nothing and notifies nobody.
    if (block != nullptr && block->replaceData (bytes, size))
        block->triggerAsyncUpdate();
}
} // namespace

void Editor::addMsegEditor (juce::Component* panel, int panelIndex)
{
    // Even panel indices belong to MSEG 1 and odd ones to MSEG 2; panels 0 and 1 get curve editors
    // and panels 2 and 3 get step editors, so panel 3 becomes MSEG 2's step editor.
    const int mseg = panelIndex % 2;
    // One undo step per edit, of the MSEG shown.
    auto recordUndo = [this]
    {
        // The flag is read when the edit starts, from the MSEG tab slot clamped to 0..1, not from
        // the editor's own index; a tab value of 1 or more passes true.
        pushMsegUndoItem (getEngine(), juce::jlimit (0, 1, getViewSlot (DisplayState::msegTab)) == 1);
    };

    if (panelIndex < 2)
    {
        auto* curve = addControl (panel, std::make_unique<MsegControl> (this));
        curve->onEditStarting = recordUndo;
        // A second call with the same MSEG index replaces the stored pointer; handleMsegEdit and
        // the refresh methods look only at these two slots.
        msegEditors[(size_t) mseg] = curve;
    }
    else
    {
        auto* steps = addControl (panel, std::make_unique<StepperControl> (this));
        steps->onEditStarting = recordUndo;
        stepEditors[(size_t) mseg] = steps;
    }
}

void Editor::setMsegEditorsLocked (bool locked)
{
    // Only the curve editors take the lock; step editors and empty slots are left as they are.
    for (auto* curve : msegEditors)
        if (curve != nullptr)
            curve->setLocked (locked);
}

// Returns true once the control is recognised as one of the four MSEG editors, so the caller can
// stop looking; any other control gets false.
bool Editor::handleMsegEdit (UIControl* control)
{
    auto& e = getEngine();
    for (int i = 0; i < 2; ++i)
    {
        if (auto* curve = msegEditors[(size_t) i]; curve != nullptr && control == curve)
        {
            // Every one of the kMaxMsegPoints slots is read, used or not, so the block always has
            // its full fixed size; the level is taken squared from the curve.
            MsegPoints points {};
            for (int j = 0; j < kMaxMsegPoints; ++j)
                points[(size_t) j] = { curve->getPointTime (j), curve->getPointLevelSquared (j), curve->getPointCurve (j) };
            uint8_t bytes[msegBlockLayout::pointBlockSize];
            writeMsegPoints (points, bytes);
            // MSEG 2's block ids follow MSEG 1's by one, so i picks the block.
            publishBlock (e.getDataBlock (Block::mseg1Points + i), bytes, sizeof (bytes));
            return true;
        }

        if (auto* steps = stepEditors[(size_t) i]; steps != nullptr && control == steps)
        {
            StepRow row {};
            for (int k = 0; k < kNumStepRecords; ++k)
                row[(size_t) k] = { steps->getStepPosition (k), steps->getStepLevel (k) };
            uint8_t bytes[msegBlockLayout::stepBlockSize];
            writeStepRow (row, bytes);
            auto* block = e.getDataBlock (Block::mseg1Steps + i);
            // The step count parameter changes only together with a successful block write,
            // keeping the count and the step data in step; true is still returned on a failed
            // write, since the control was matched.
            if (block != nullptr && block->replaceData (bytes, sizeof (bytes)))
            {
                parameter (Param::mseg1NumSteps + i).setValue ((float) steps->getStepCount());
                block->triggerAsyncUpdate();
            }
            return true;
        }
    }
    return false;
}

void Editor::refreshMsegViews()
{
    // The blocks through their shared copies: a host's thread may be loading a state into them.
    auto& e = getEngine();
    for (int i = 0; i < 2; ++i)
    {
        // Shuffle is read once per MSEG, clamped to 0..1, and shared by its curve and step
        // editors.
        const float shuffle = juce::jlimit (0.0f, 1.0f, normalisedValue (parameter (Param::mseg1Shuffle + i)));

        if (auto* curve = msegEditors[(size_t) i])
        {
            uint8_t bytes[msegBlockLayout::pointBlockSize];
            // The size the block reports is capped at the buffer before parsing, so a larger block
            // cannot be read past the array.
            const size_t size = e.getDataBlock (Block::mseg1Points + i)->readSharedCopy (bytes, sizeof (bytes));
            MsegPoints points {};
            // When parsing fails the editor keeps the points it already shows.
            if (readMsegPoints (bytes, std::min (size, sizeof (bytes)), points))
            {
                // setPoints takes three parallel arrays, so the struct fields are split out.
                float times[kMaxMsegPoints], levels[kMaxMsegPoints], curves[kMaxMsegPoints];
                for (size_t j = 0; j < points.size(); ++j)
                {
                    times[j] = points[j].time;
                    levels[j] = points[j].level;
                    curves[j] = points[j].curve;
                }
                curve->setPoints (times, levels, curves);
            }
            // Bent by the tension as the voices play it, so the picture matches the sound.
            const float tension = juce::jlimit (0.0f, 1.0f, normalisedValue (parameter (Param::mseg1Tension + i)));
            // The knob's 0..1 value goes through the same conversion the engine uses.
            curve->setTensionOffset (CMseg::tensionFromKnob (tension));
            curve->setShuffle (shuffle);
        }

        if (auto* steps = stepEditors[(size_t) i])
        {
            uint8_t bytes[msegBlockLayout::stepBlockSize];
            const size_t size = e.getDataBlock (Block::mseg1Steps + i)->readSharedCopy (bytes, sizeof (bytes));
            StepRow row {};
            if (readStepRow (bytes, std::min (size, sizeof (bytes)), row))
            {
                float ends[kNumStepRecords], levels[kNumStepRecords];
                for (size_t k = 0; k < row.size(); ++k)
                {
                    ends[k] = row[k].end;
                    levels[k] = row[k].level;
                }
                steps->setSteps (ends, levels);
            }
            const float count = parameter (Param::mseg1NumSteps + i).getCurrentValue();
            // A non-finite count falls back to StepperControl::numPoints; otherwise it is clamped
            // to -1..100 and truncated, so 7.8 gives 7, 250 gives 100 and NaN gives numPoints.
            steps->setStepCount (std::isfinite (count) ? (int) juce::jlimit (-1.0f, 100.0f, count) : StepperControl::numPoints);
            steps->setShuffle (shuffle);
        }
    }
}

void Editor::updateMsegPlayheads()
{
    // Frozen while an editor overlay covers the page.
    if (getViewSlot (DisplayState::oscEditorVisible) != 0 || getViewSlot (DisplayState::harmonicFilterEditorVisible) != 0)
        return;

    auto& e = getEngine();
    // Read once so both MSEGs agree within one update.
    const bool keyHeld = e.isKeyHeld();
    // Only the control and its direct parent are checked for visibility; hidden editors are not
    // updated.
    auto shown = [] (juce::Component* c) { return c != nullptr && c->isVisible() && c->getParentComponent() != nullptr
                                                  && c->getParentComponent()->isVisible(); };
    for (int i = 0; i < 2; ++i)
    {
        if (auto* curve = msegEditors[(size_t) i]; shown (curve))
            curve->setPlayhead (keyHeld ? e.getDisplayValue (CVoice::msegPositionSlot + i) : 0.0f);
        if (auto* steps = stepEditors[(size_t) i]; shown (steps))
            steps->setPlayingStep (keyHeld ? e.getDisplayValue (CVoice::stepPositionSlot + i) : 0.0f);
    }
}

} // namespace zarvo
