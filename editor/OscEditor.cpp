/*
 * Binds the harmonic editor panel to one oscillator's wavetable block at a time. The constructor
 * listens to every oscillator's block, restores zoom and scroll from the engine's display state
 * and selects oscillator 0; the destructor stops listening and writes back the zoom id and the
 * scroll in steps, or -1 for a part that is gone. selectOscillator switches the table block, the
 * preset group and the preset-file block together and reloads. Edits push a group undo item for
 * the selected oscillator's group and write the table back on endEdit, and choosing a frame moves
 * that oscillator's position parameter to it.
 */
#include "editor/OscEditor.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/GroupUndoItem.h"
#include "core/ParameterIds.h"
#include "core/UndoStack.h"
#include "engine/CVoice.h"
#include "editor/TableBlockLink.h"

#include <cmath>

namespace zarvo
{

namespace
{
// Indexed by oscillator; selectOscillator keeps the index within 0 to 2, so it stays inside this
// array.
const char* const kOscillatorGroups[] = { "Oscillator/OSC 1", "Oscillator/OSC 2", "Oscillator/OSC 3" };

/** A view-state slot as a whole number, limited to lo .. hi (lo when it is not a number). */
int viewSlot (const BaseProcessor& engine, int slot, int lo, int hi)
{
    const float value = engine.getDisplayValue (slot);
    // The value is limited, then truncated: a stored 2.7 with lo 1 and hi 4 gives 2; a value that
    // is not finite gives lo.
    return std::isfinite (value) ? (int) juce::jlimit ((float) lo, (float) hi, value) : lo;
}
} // namespace

OscEditor::OscEditor (const FilmStrip* panelImage, BaseProcessor& e)
    : HarmonicEditor (valuesPerFrame, frameCount, panelImage, true), engine (e)
{
    arrowLeftStrip = std::make_unique<FilmStrip> ("arrow_black_left_png", 2);
    arrowRightStrip = std::make_unique<FilmStrip> ("arrow_black_right_png", 2);

    // Every oscillator's block is listened to because selectOscillator can switch between them;
    // blockChanged keeps only the one shown.
    for (int n = 0; n < CVoice::numOscillators; ++n)
        if (auto* block = engine.getDataBlock (Block::osc1Wavetable + n))
            block->addListener (this);

    getZoomMenu()->selectId (viewSlot (engine, DisplayState::harmonicZoom, 1, 4));
    // Selecting the id is followed by a direct uiControlChanged call, so the panel handles the
    // restored zoom as a change before the saved scroll is restored.
    uiControlChanged (getZoomMenu());
    // The saved scroll is limited to 0 .. valuesPerFrame steps.
    restoreScroll (viewSlot (engine, DisplayState::harmonicScroll, 0, valuesPerFrame));
    selectOscillator (0);
}

OscEditor::~OscEditor()
{
    for (int n = 0; n < CVoice::numOscillators; ++n)
        if (auto* block = engine.getDataBlock (Block::osc1Wavetable + n))
            block->removeListener (this);

    // The scroll is saved as position divided by step, truncated: position 200 with step 8 gives
    // 25.
    engine.setDisplayValue (DisplayState::harmonicZoom, getZoomMenu() != nullptr ? (float) getZoomMenu()->getSelectedId() : -1.0f);
    auto* bar = getScrollBar();
    engine.setDisplayValue (DisplayState::harmonicScroll,
                            bar != nullptr && bar->getStep() > 0.0f ? (float) (int) ((float) bar->getPosition() / bar->getStep()) : -1.0f);
}

int OscEditor::tableBlock() const noexcept
{
    return Block::osc1Wavetable + oscillator;
}

void OscEditor::selectOscillator (int n)
{
    // An index out of range is limited, so 5 selects oscillator 2.
    oscillator = juce::jlimit (0, 2, n);
    // Every oscillator's presets are stored as oscillator 1's, so a preset fits any of them.
    presetGroup = kOscillatorGroups[oscillator];
    presetFileBlock = Block::osc1PresetFile + oscillator;
    reload();
    HarmonicEditor::refresh();
}

void OscEditor::restoreScroll (int steps)
{
    if (auto* bar = getScrollBar())
    {
        bar->setStep (steps);
        // setStep tells the listeners only when snapping moves the position, so the panel is told
        // here in every case.
        uiControlChanged (bar);
    }
}

void OscEditor::reload()
{
    loadTableFromBlock (getTable(), engine.getDataBlock (tableBlock()));
}

void OscEditor::blockChanged (DataBlock* block)
{
    // Only the shown oscillator's block triggers a reload.
    if (block == nullptr || block->getType() != tableBlock())
        return;
    reload();
    HarmonicEditor::refresh();
}

void OscEditor::refresh()
{
    reload();
    HarmonicEditor::refresh();
}

void OscEditor::beginEdit()
{
    // The undo group follows the oscillator selected when the edit begins.
    if (auto* undo = engine.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (engine, kOscillatorGroups[oscillator]));
}

void OscEditor::endEdit()
{
    writeTableToBlock (getTable(), engine.getDataBlock (tableBlock()));
    HarmonicEditor::endEdit();
}

void OscEditor::frameSelected()
{
    HarmonicEditor::frameSelected();
    // The position in the parameter's own units: frame k of 16 sits k / 15 along its range.
    if (auto* position = engine.getParameter (Param::osc1Pos + oscillator))
    {
        // With a parameter range of -1 to 1, frame 5 gives along 5/15 ≈ 0.333 and a value of about
        // -0.333.
        const float along = (float) getSelectedFrame() / (float) (frameCount - 1);
        position->setValue (position->getMinimum() + along * (position->getMaximum() - position->getMinimum()));
    }
}

void OscEditor::visibilityChanged()
{
    // Records 1 or 0 in the engine's display state on every visibility change.
    engine.setDisplayValue (DisplayState::oscEditorVisible, isVisible() ? 1.0f : 0.0f);
}

} // namespace zarvo
