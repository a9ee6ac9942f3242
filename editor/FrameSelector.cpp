/*
 * Draws a harmonic table's frames as a row of equal-width thumbnails and turns mouse presses,
 * drags and releases on them into selection, reordering and the edit menu. The mouse handlers
 * update selectedFrame and the drag fields, tell the owner through frameSelected,
 * beginEdit/endEdit and showEditMenu, then ask for a repaint through the async updater. paint
 * reads the same fields to skip the dragged frame in its slot and draw it under the mouse instead.
 */
#include "editor/FrameSelector.h"

#include "dsp/LookupTables.h"
#include "editor/IHarmonicEditor.h"
#include "engine/HarmonicTable.h"

#include <algorithm>

namespace zarvo
{

FrameSelector::FrameSelector (IHarmonicEditor& o, HarmonicTable& t) : owner (o), table (t)
{
    setBounds (48, 898, 1280, 74);
}

FrameSelector::~FrameSelector()
{
    // Drops any queued repaint so the callback cannot run on a destroyed component.
    cancelPendingUpdate();
}

int FrameSelector::getThumbnailWidth() const noexcept
{
    // Both divisors are kept at least 1; 1280 px over 256 frames gives 5, and 2000 frames would
    // give 0, raised to 1.
    return std::max (1, getWidth() / std::max (1, table.getFrameCount()));
}

void FrameSelector::setSelectedFrame (int frame)
{
    selectedFrame = juce::jlimit (0, table.getFrameCount() - 1, frame);
    triggerAsyncUpdate();
}

void FrameSelector::selectAt (int x)
{
    // With 5 px thumbnails, x 23 selects frame 4; x past the last thumbnail is clamped to the last
    // frame.
    selectedFrame = juce::jlimit (0, table.getFrameCount() - 1, x / getThumbnailWidth());
    owner.frameSelected();
    triggerAsyncUpdate();
}

void FrameSelector::moveFrame (int from, int to)
{
    if (from == to)
        return;
    // The move is bracketed by beginEdit/endEdit as one edit.
    owner.beginEdit();
    table.moveFrame (from, to);
    owner.endEdit();
    selectedFrame = juce::jlimit (0, table.getFrameCount() - 1, to);
    owner.frameSelected();
    triggerAsyncUpdate();
}

//==============================================================================
void FrameSelector::mouseDown (const juce::MouseEvent& event)
{
    downX = mouseX = event.x;
    downY = event.y;
    dropTarget = -1;
    selectAt (event.x);
    // Only a press with Alt marks a drag source; without it a drag just changes the selection.
    if (event.mods.isAltDown())
        dragSource = selectedFrame;
}

void FrameSelector::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;
    mouseX = event.x;
    selectAt (event.x);
    // Each drag step selects the frame under the mouse and tells the owner, and the drop target
    // follows it.
    dropTarget = selectedFrame;
}

void FrameSelector::mouseUp (const juce::MouseEvent& event)
{
    selectAt (event.x);
    // The button state is taken from the release event.
    if (event.mods.isRightButtonDown())
        owner.showEditMenu (this);
    else if (dragSource >= 0 && dropTarget >= 0 && dragSource != dropTarget)
        moveFrame (dragSource, dropTarget);
    // Cleared after every release so the next paint draws all frames in place.
    dragSource = dropTarget = -1;
    triggerAsyncUpdate();
}

//==============================================================================
void FrameSelector::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    // A released table shows only the background.
    if (table.isReleased())
        return;

    const int w = getThumbnailWidth();
    const int frames = table.getFrameCount();
    for (int frame = 0; frame < frames; ++frame)
        if (frame != dragSource)
            paintThumbnail (g, frame, w * frame);

    // The frame being dragged follows the mouse, over the others.
    if (dragSource >= 0 && dragSource < frames)
        paintThumbnail (g, dragSource, juce::jlimit (0, w * (frames - 1), mouseX + w * dragSource - downX));
}

void FrameSelector::paintThumbnail (juce::Graphics& g, int frame, int x) const
{
    const int w = getThumbnailWidth();
    const int h = getHeight();
    g.setColour (backgroundColour);
    g.fillRect (x, 0, w - 1, h);

    const int harmonics = table.getValuesPerFrame() - 1;
    // Harmonics per pixel column: 2048 values and 5 px thumbnails give 2048/4 = 512.
    const int perColumn = std::max (1, table.getValuesPerFrame() / std::max (1, w - 1));
    const float* magnitudes = table.getMagnitudes (frame);
    g.setColour (table.isKeyFrame (frame) ? barColour : barColour.withAlpha (barAlphaBetweenKeys));
    // Columns stop two pixels short of the width, inside the outline.
    for (int column = 0; column < w - 2; ++column)
    {
        const int first = column * perColumn;
        if (first >= harmonics)
            break;
        float peak = 0.0f;
        for (int k = first; k < std::min (harmonics, first + perColumn); ++k)
            peak = std::max (peak, magnitudes[k]);
        // The column's peak is capped at 1 and shaped by kLogCurve before it becomes a bar height.
        const int barHeight = (int) ((float) h * kLogCurve (std::min (peak, 1.0f)));
        g.fillRect (x + 1 + column, h - barHeight, 1, barHeight);
    }

    g.setColour (outlineColour);
    g.drawRect (x, 0, w - 1, h);
    if (frame == selectedFrame)
    {
        g.setColour (selectedColour);
        // The selection is drawn as two red rectangles, one just outside the outline and one just
        // inside it.
        g.drawRect (x - 1, -1, w + 1, h + 2);
        g.drawRect (x + 1, 1, w - 3, h - 2);
    }
}

} // namespace zarvo
