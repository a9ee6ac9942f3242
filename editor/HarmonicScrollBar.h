#pragma once

#include "controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo::Temp
{

/** The harmonic editor's horizontal scroll bar: a range in pixels, a visible length and a
    position that snaps up to whole steps (one harmonic's width). A press beside the thumb
    pages by the visible length, a press on it drags it. Changes of the position tell the
    UIControl listeners; getValue() is the position. Message thread only. */
class ScrollBar : public juce::Component,
                  public UIControl
{
public:
    /** Bounds (48, 95, 1126, 30). */
    ScrollBar();

    /** items × itemWidth pixels to scroll, of which visibleLength show. Nothing when
        visibleLength ≤ 0; a step that is no positive number leaves the position unsnapped. */
    void setRange (int items, float itemWidth, int visibleLength);
    /** Rounds the position up to a whole step, within the range; tells the listeners when it
        moved. */
    void snapPosition();
    /** Moves to steps whole steps (a saved scroll); the listeners hear of it only when the snap
        moves the position. */
    void setStep (int steps);

    void setThumbColours (juce::Colour border, juce::Colour fill);

    int getPosition() const noexcept { return position; }
    int getTotal() const noexcept { return total; }
    int getVisible() const noexcept { return visible; }
    float getStep() const noexcept { return step; }
    bool isAllVisible() const noexcept { return allVisible; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    int snapped (int candidate) const noexcept;
    /** Takes the position; repaints and tells the listeners when it differs. */
    void moveTo (int newPosition);
    float thumbLength() const noexcept;
    float thumbStart() const noexcept;

    bool allVisible = false;
    int total = 2, visible = 1, position = 0;
    float step = 1.0f;
    juce::Colour thumbBorderColour { 126, 126, 126 }, thumbFillColour { 126, 126, 126 };
    int dragStartPosition = 0, downX = 0, downY = 0;
    bool dragging = false;
};

} // namespace zarvo::Temp
