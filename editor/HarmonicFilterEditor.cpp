/*
 * Ties the harmonic editor panel to the harmonic filter's curve block. The constructor listens to
 * that block and loads the working table from it, and every later block change or refresh reloads
 * the table before the base refresh runs. An edit is bracketed by beginEdit, which pushes a group
 * undo item for the "Harmonic Filter" group, and endEdit, which writes the table back into the
 * block before the base endEdit runs. Showing the panel hides the main page's filter curve and the
 * reverse, and each visibility change is recorded in the engine's display state.
 */
#include "editor/HarmonicFilterEditor.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/GroupUndoItem.h"
#include "core/ParameterIds.h"
#include "core/UndoStack.h"
#include "editor/TableBlockLink.h"

namespace zarvo
{

namespace
{
const char* const kFilterGroup = "Harmonic Filter";
}

HarmonicFilterEditor::HarmonicFilterEditor (const FilmStrip* panelImage, BaseProcessor& e, juce::Component* view)
    : HarmonicEditor (valuesPerFrame, 1, panelImage, false), engine (e), filterView (view)
{
    // The filter's single frame of 8192 values is drawn on a logarithmic harmonic axis.
    getHarmonicControl()->setLogAxis (true);

    arrowLeftStrip = std::make_unique<FilmStrip> ("arrow_black_left_png", 2);
    arrowRightStrip = std::make_unique<FilmStrip> ("arrow_black_right_png", 2);
    makeupStrip = std::make_unique<FilmStrip> ("morph_makeup_png", 2);

    // Listening starts before the first load, so any later change of the curve block reaches
    // blockChanged.
    if (auto* block = engine.getDataBlock (Block::harmonicFilterCurve))
        block->addListener (this);
    reload();

    makeupSwitch = std::make_unique<ParameterSwitch> (1026, 48, makeupStrip.get(), *engine.getParameter (Param::harmFilterMakeup));
    addAndMakeVisible (*makeupSwitch);

    makeupLabel = std::make_unique<juce::Label> (juce::String(), "Makeup");
    makeupLabel->setBounds (930, 40, 94, 36);
    makeupLabel->setFont (getPanelFont());
    makeupLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    makeupLabel->setJustificationType (juce::Justification::centredRight);
    makeupLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*makeupLabel);
}

HarmonicFilterEditor::~HarmonicFilterEditor()
{
    // The listener is removed first, so no block change reaches this panel while it is being torn
    // down.
    if (auto* block = engine.getDataBlock (Block::harmonicFilterCurve))
        block->removeListener (this);
    makeupLabel.reset();
    makeupSwitch.reset();
}

void HarmonicFilterEditor::setFilterView (juce::Component* view)
{
    filterView = view;
    // A newly given curve at once takes the opposite of the panel's current visibility, as
    // setVisible would set it.
    if (filterView != nullptr)
        filterView->setVisible (! isVisible());
}

void HarmonicFilterEditor::reload()
{
    loadTableFromBlock (getTable(), engine.getDataBlock (Block::harmonicFilterCurve));
}

void HarmonicFilterEditor::blockChanged (DataBlock* block)
{
    // Only the filter curve's block matters; changes to other blocks, or a null block, are
    // ignored.
    if (block == nullptr || block->getType() != Block::harmonicFilterCurve)
        return;
    reload();
    HarmonicEditor::refresh();
}

void HarmonicFilterEditor::refresh()
{
    reload();
    HarmonicEditor::refresh();
}

void HarmonicFilterEditor::beginEdit()
{
    // Pushed before the table changes; when the engine has no undo stack the edit still goes
    // ahead, just without an undo step.
    if (auto* undo = engine.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (engine, kFilterGroup));
}

void HarmonicFilterEditor::endEdit()
{
    // The block is written first, then the base class finishes the edit.
    writeTableToBlock (getTable(), engine.getDataBlock (Block::harmonicFilterCurve));
    HarmonicEditor::endEdit();
}

void HarmonicFilterEditor::setVisible (bool shouldBeVisible)
{
    HarmonicEditor::setVisible (shouldBeVisible);
    // The curve is hidden while the panel shows and shown when it hides; a curve that has been
    // deleted reads as null through the SafePointer and is skipped.
    if (filterView != nullptr)
        filterView->setVisible (! shouldBeVisible);
}

void HarmonicFilterEditor::visibilityChanged()
{
    // Records 1 or 0 on every visibility change, including changes not made through this class's
    // setVisible.
    engine.setDisplayValue (DisplayState::harmonicFilterEditorVisible, isVisible() ? 1.0f : 0.0f);
}

} // namespace zarvo
