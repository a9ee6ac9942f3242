/*
 * Implements the drag shared by faders and fillers, plus both widgets. A press stores an anchor in
 * TrackDrag, and each later mouse event turns the offset from it into a normalised value.
 * TrackControl denormalises that value, sets it on the parameter and notifies the host, all
 * between beginGesture at the press and endGesture at the release. Fader and filler differ in
 * where a press anchors, the track length and how paint shows the value.
 */
#include "controls/ParameterFader.h"

#include "core/BaseParameter.h"

#include <cmath>

namespace zarvo
{

void TrackDrag::start (const juce::MouseEvent& event, float normalisedStart)
{
    startX = event.x;
    startY = event.y;
    // Alt at the press picks fine mode; step re-anchors whenever Alt changes.
    fine = event.mods.isAltDown();
    startValue = normalisedStart;
}

float TrackDrag::step (const juce::MouseEvent& event, float currentNormalised, float trackLength, bool vertical)
{
    if (event.mods.isRightButtonDown())
        return -1.0f;

    // Re-anchoring at the current value restarts the offset from zero, so toggling Alt mid-drag
    // keeps the value where it is.
    if (event.mods.isAltDown() != fine)
        start (event, currentNormalised);

    // The floor of one pixel keeps a zero-length track from dividing by zero.
    const float track = juce::jmax (1.0f, trackLength) * (fine ? 10.0f : 1.0f);
    // Up and right raise the value. On a 117 pixel track from 0.5, moving 39 pixels up gives 0.5 +
    // 39 / 117 ≈ 0.833; with Alt it gives 0.5 + 39 / 1170 ≈ 0.533.
    const float n = vertical ? startValue + (float) (startY - event.y) / track
                             : startValue - (float) (startX - event.x) / track;
    return juce::jlimit (0.0f, 1.0f, n);
}

//==============================================================================
TrackControl::TrackControl (BaseParameter& p, bool isVertical)
    : ParameterControl (p), vertical (isVertical), wheelHandler (&p)
{
}

void TrackControl::dragStep (const juce::MouseEvent& event)
{
    auto& parameter = getParameter();
    const float n = drag.step (event, parameter.normalise (parameter.getCurrentValue()), trackLength(), vertical);
    // A right-button drag returns -1 and leaves the parameter alone.
    if (n < 0.0f)
        return;
    parameter.setValue (parameter.denormalise (n));
    parameter.notifyHost();
}

void TrackControl::mouseMove (const juce::MouseEvent& event)
{
    notifyEditorMouseMove (event);
}

void TrackControl::mouseDown (const juce::MouseEvent& event)
{
    // The anchor is set and the gesture opened before the first step, so the filler's jump to the
    // mouse happens inside the gesture. For the fader, that first step lands on the current value.
    drag.start (event, pressedValue (event));
    beginGesture();
    dragStep (event);
    notifyEditorMouseDown (event);
}

void TrackControl::mouseDrag (const juce::MouseEvent& event)
{
    dragStep (event);
    notifyEditorMouseDrag (event);
}

void TrackControl::mouseUp (const juce::MouseEvent& event)
{
    endGesture();
    notifyEditorMouseUp (event);
}

void TrackControl::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& parameter = getParameter();
    // A double click is a complete gesture of its own, begun and ended here.
    parameter.beginGesture();
    parameter.resetToDefault();
    parameter.notifyHost();
    parameter.endGesture (true);
}

void TrackControl::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    wheelHandler.wheel (event, wheel, false);
}

//==============================================================================
ParameterFader::ParameterFader (int x, const FilmStrip* h, BaseParameter& p)
    : TrackControl (p, true), handle (h)
{
    const int width = handle != nullptr ? handle->getFrameWidth() : 0;
    const int height = handle != nullptr ? handle->getFrameHeight() : 0;
    // The bounds are the handle plus 117 pixels of travel, centred on trackCentreY: a 20 pixel
    // handle gives y 1162 and height 137.
    setBounds (x, trackCentreY - height / 2, width, height + trackPixels);
    setComponentID (componentId);
    repaint();
}

juce::Rectangle<float> ParameterFader::getHandleArea() const
{
    auto& parameter = getParameter();
    const float n = parameter.normalise (parameter.getCurrentValue());
    const float handleWidth = handle != nullptr ? (float) handle->getFrameWidth() : 0.0f;
    const float handleHeight = handle != nullptr ? (float) handle->getFrameHeight() : 0.0f;
    // Centred horizontally: n 1 puts the handle at the top and n 0 at the bottom. With a 137 pixel
    // height and a 20 pixel handle, n 0.5 gives y 58.5.
    return { ((float) getWidth() - handleWidth) * 0.5f, (1.0f - n) * ((float) getHeight() - handleHeight), handleWidth, handleHeight };
}

float ParameterFader::pressedValue (const juce::MouseEvent&) const
{
    auto& parameter = getParameter();
    return parameter.normalise (parameter.getCurrentValue());
}

float ParameterFader::trackLength() const
{
    // With the constructor's bounds this equals trackPixels, so one pixel of drag moves the value
    // by 1/117.
    const float handleHeight = handle != nullptr ? (float) handle->getFrameHeight() : 0.0f;
    return (float) getHeight() - handleHeight;
}

void ParameterFader::paint (juce::Graphics& g)
{
    if (handle == nullptr || ! handle->getImage().isValid() || g.getClipBounds().isEmpty())
        return;
    g.drawImage (handle->getImage(), getHandleArea(), juce::RectanglePlacement::fillDestination);
}

//==============================================================================
ParameterFiller::ParameterFiller (int x, int y, bool isVertical, const FilmStrip* b, BaseParameter& p)
    : TrackControl (p, isVertical), bar (b)
{
    setBounds (x, y, bar != nullptr ? bar->getFrameWidth() : 0, bar != nullptr ? bar->getFrameHeight() : 0);
    setComponentID (componentId);
    repaint();
}

juce::Rectangle<int> ParameterFiller::getShownArea() const
{
    auto& parameter = getParameter();
    const float n = parameter.normalise (parameter.getCurrentValue());
    if (vertical)
    {
        // Vertical bars fill from the bottom: height 100 and n 0.25 give top 75 and a 25 pixel
        // area.
        const int top = (int) std::floor ((1.0f - n) * (float) getHeight());
        return { 0, top, getWidth(), getHeight() - top };
    }
    // Horizontal bars fill from the left; the width is truncated, so n 0.999 on a 100 pixel bar
    // shows 99.
    return { 0, 0, (int) ((float) getWidth() * n), getHeight() };
}

float ParameterFiller::pressedValue (const juce::MouseEvent& event) const
{
    // The bar jumps to the mouse.
    float n = 0.0f;
    if (bar != nullptr && bar->getFrameHeight() > 0 && bar->getFrameWidth() > 0)
        n = vertical ? 1.0f - (float) event.y / (float) bar->getFrameHeight()
                     : (float) event.x / (float) bar->getFrameWidth();
    return juce::jlimit (0.0f, 1.0f, n);
}

float ParameterFiller::trackLength() const
{
    // With no strip this is 0, which TrackDrag raises to 1.
    return bar == nullptr ? 0.0f : (float) (vertical ? bar->getFrameHeight() : bar->getFrameWidth());
}

void ParameterFiller::paint (juce::Graphics& g)
{
    if (bar == nullptr || ! bar->getImage().isValid() || g.getClipBounds().isEmpty())
        return;
    const auto area = getShownArea();
    if (area.isEmpty())
        return;
    // The image is clipped to the shown area and drawn into that same area, so the bar is revealed
    // rather than stretched.
    g.drawImage (bar->getImage().getClippedImage (area), area.toFloat(), juce::RectanglePlacement::fillDestination);
}

} // namespace zarvo
