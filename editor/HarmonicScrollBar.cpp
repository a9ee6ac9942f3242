/*
 * Implements a horizontal scroll bar whose position is kept in pixels and snapped up to multiples
 * of a step, within 0 to total minus visible. setRange recomputes total from the item count and
 * width, keeps the old position's share of the old total and snaps it. moveTo is the usual path
 * for a new position, repainting and telling the UIControl listeners, while setStep sets a saved
 * position directly. Presses page by the visible length or start a drag whose pixel movement is
 * scaled to the scroll range, and paint draws the thumb from thumbStart and thumbLength.
 */
#include "editor/HarmonicScrollBar.h"

#include <cmath>

namespace zarvo::Temp
{

ScrollBar::ScrollBar()
{
    setBounds (48, 95, 1126, 30);
}

void ScrollBar::setThumbColours (juce::Colour border, juce::Colour fill)
{
    thumbBorderColour = border;
    thumbFillColour = fill;
    repaint();
}

int ScrollBar::snapped (int candidate) const noexcept
{
    double p = (double) candidate;
    // A step that is not positive or not finite leaves the candidate as it is; otherwise it rounds
    // up, e.g. candidate 17 with step 8 gives 24.
    if (step > 0.0f && std::isfinite (step))
        p = std::ceil (p / (double) step) * (double) step;
    // The top is total minus visible, never below 0: total 1024 and visible 900 give 124, so a
    // candidate of 130 becomes 124.
    const double top = (double) std::max (0, total - visible);
    return (int) juce::jlimit (0.0, top, p);
}

void ScrollBar::moveTo (int newPosition)
{
    // An equal position returns early, so the listeners hear only real moves.
    if (newPosition == position)
        return;
    position = newPosition;
    repaint();
    setValue (position, true);
}

void ScrollBar::setRange (int items, float itemWidth, int visibleLength)
{
    // A visible length of zero or less changes nothing at all.
    if (visibleLength <= 0)
        return;

    const int oldPosition = position;
    const int oldTotal = total;

    visible = visibleLength;
    const double length = (double) items * (double) itemWidth;
    // A product that is not finite, not positive, or 1e9 or more gives 0, which is then replaced
    // by the visible length.
    total = std::isfinite (length) && length > 0.0 && length < 1.0e9 ? (int) length : 0;
    if (total <= 0)
        total = visibleLength;

    // E.g. 64 items of width 10 against 1126 pixels give total 640, all visible, and visible 639.
    allVisible = visible >= total;
    if (allVisible)
        visible = total - 1;
    // A width of no harmonics (or one that is not a number) cannot be a step: whole pixels.
    step = itemWidth > 0.0f && std::isfinite (itemWidth) ? itemWidth : 1.0f;

    // The old position keeps its share of the range: 200 of total 1000, resized to total 2000,
    // becomes 400 before snapping; with everything visible it goes to 0.
    int p = 0;
    if (! allVisible && oldTotal > 0)
        p = (int) ((double) oldPosition / (double) oldTotal * (double) total);
    const int target = snapped (p);
    // The old position is put back before moveTo, so the listeners are told exactly when the
    // snapped target differs from where the bar was; setValue then records the position without
    // telling them.
    position = oldPosition;
    moveTo (target);
    setValue (position, false);
}

void ScrollBar::snapPosition()
{
    moveTo (snapped (position));
}

void ScrollBar::setStep (int steps)
{
    // The product is limited to ±1e9 before the int conversion; e.g. 5 steps of width 8 give 40,
    // which snapping keeps unless the range top is lower.
    const int unsnapped = (int) juce::jlimit (-1.0e9, 1.0e9, (double) steps * (double) step);
    position = unsnapped;
    const int target = snapped (unsnapped);
    position = target;
    // Listeners are told only when snapping moved the saved position, e.g. when it was limited at
    // the range top.
    setValue (position, target != unsnapped);
    repaint();
}

//==============================================================================
float ScrollBar::thumbLength() const noexcept
{
    // The thumb's width is the visible share of the bar: width 1126, visible 563 of total 2252
    // gives 281.5 pixels.
    return total > 0 ? (float) getWidth() * (float) visible / (float) total : (float) getWidth();
}

float ScrollBar::thumbStart() const noexcept
{
    // Maps position 0 .. range onto 0 .. width minus thumb length; with no range the thumb sits at
    // 0.
    const int range = total - visible;
    return range > 0 ? (float) position * ((float) getWidth() - thumbLength()) / (float) range : 0.0f;
}

void ScrollBar::mouseDown (const juce::MouseEvent& event)
{
    dragging = false;
    // Only left presses act, and nothing scrolls while everything is visible; dragging is cleared
    // first so an ignored press ends any earlier drag.
    if (! event.mods.isLeftButtonDown() || allVisible)
        return;

    const float length = thumbLength();
    const float start = thumbStart();
    int p = position;
    // A press right or left of the thumb pages by the visible length, then snaps; a press on the
    // thumb starts a drag from its current position.
    if ((float) event.x > start + length)
        p += visible;
    else if ((float) event.x < start)
        p -= visible;
    else
        dragging = true;

    moveTo (snapped (p));
    dragStartPosition = position;
    downX = event.x;
    downY = event.y;
}

void ScrollBar::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || ! dragging)
        return;
    const float size = (float) getWidth();
    const float length = thumbLength();
    float moved = 0.0f;
    if (length < size)
        moved = (float) (total - visible) * (float) (event.x - downX) / (size - length);
    moveTo (snapped ((int) moved + dragStartPosition));
}

void ScrollBar::paint (juce::Graphics& g)
{
    // The thumb is rounded out to whole pixels and inset 2 pixels at top and bottom; a 1-pixel
    // border is drawn and the inside filled.
    const auto thumb = juce::Rectangle<float> (thumbStart(), 2.0f, thumbLength(), (float) getHeight() - 4.0f)
                           .getSmallestIntegerContainer();
    g.setColour (thumbBorderColour);
    g.drawRect (thumb, 1);
    g.setColour (thumbFillColour);
    g.fillRect (thumb.reduced (1));
}

} // namespace zarvo::Temp
