#include "controls/ParameterFader.h"

#include "core/BaseParameter.h"

#include <cmath>

namespace zarvo
{

void TrackDrag::start (const juce::MouseEvent& event, float normalisedStart)
{
    startX = event.x;
    startY = event.y;
    fine = event.mods.isAltDown();
    startValue = normalisedStart;
}

float TrackDrag::step (const juce::MouseEvent& event, float currentNormalised, float trackLength, bool vertical)
{
    if (event.mods.isRightButtonDown())
        return -1.0f;

    if (event.mods.isAltDown() != fine)
        start (event, currentNormalised);

    const float track = juce::jmax (1.0f, trackLength) * (fine ? 10.0f : 1.0f);
    const float n = vertical ? startValue + (float) (startY - event.y) / track
                             : startValue - (float) (startX - event.x) / track;
    return juce::jlimit (0.0f, 1.0f, n);
}

void resetToDefaultAsGesture (BaseParameter& parameter)
{
    parameter.beginGesture();
    parameter.resetToDefault();
    parameter.notifyHost();
    parameter.endGesture (true);
}

//==============================================================================
ParameterFader::ParameterFader (int x, const FilmStrip* h, BaseParameter& p)
    : ParameterControl (p), wheelHandler (&p), handle (h)
{
    const int width = handle != nullptr ? handle->getFrameWidth() : 0;
    const int height = handle != nullptr ? handle->getFrameHeight() : 0;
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
    return { ((float) getWidth() - handleWidth) * 0.5f, (1.0f - n) * ((float) getHeight() - handleHeight), handleWidth, handleHeight };
}

void ParameterFader::dragStep (const juce::MouseEvent& event)
{
    auto& parameter = getParameter();
    const float handleHeight = handle != nullptr ? (float) handle->getFrameHeight() : 0.0f;
    const float n = drag.step (event, parameter.normalise (parameter.getCurrentValue()), (float) getHeight() - handleHeight, true);
    if (n < 0.0f)
        return;
    parameter.setValue (parameter.denormalise (n));
    parameter.notifyHost();
}

void ParameterFader::mouseMove (const juce::MouseEvent& event)
{
    notifyEditorMouseMove (event);
}

void ParameterFader::mouseDown (const juce::MouseEvent& event)
{
    auto& parameter = getParameter();
    drag.start (event, parameter.normalise (parameter.getCurrentValue()));
    beginGesture();
    dragStep (event);
    notifyEditorMouseDown (event);
}

void ParameterFader::mouseDrag (const juce::MouseEvent& event)
{
    dragStep (event);
    notifyEditorMouseDrag (event);
}

void ParameterFader::mouseUp (const juce::MouseEvent& event)
{
    endGesture();
    notifyEditorMouseUp (event);
}

void ParameterFader::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefaultAsGesture (getParameter());
}

void ParameterFader::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    wheelHandler.wheel (event, wheel, false);
}

void ParameterFader::paint (juce::Graphics& g)
{
    if (handle == nullptr || ! handle->getImage().isValid() || g.getClipBounds().isEmpty())
        return;
    g.drawImage (handle->getImage(), getHandleArea(), juce::RectanglePlacement::fillDestination);
}

//==============================================================================
ParameterFiller::ParameterFiller (int x, int y, bool isVertical, const FilmStrip* b, BaseParameter& p)
    : ParameterControl (p), wheelHandler (&p), bar (b), vertical (isVertical)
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
        const int top = (int) std::floor ((1.0f - n) * (float) getHeight());
        return { 0, top, getWidth(), getHeight() - top };
    }
    return { 0, 0, (int) ((float) getWidth() * n), getHeight() };
}

void ParameterFiller::dragStep (const juce::MouseEvent& event)
{
    auto& parameter = getParameter();
    const float track = bar == nullptr ? 0.0f : (float) (vertical ? bar->getFrameHeight() : bar->getFrameWidth());
    const float n = drag.step (event, parameter.normalise (parameter.getCurrentValue()), track, vertical);
    if (n < 0.0f)
        return;
    parameter.setValue (parameter.denormalise (n));
    parameter.notifyHost();
}

void ParameterFiller::mouseMove (const juce::MouseEvent& event)
{
    notifyEditorMouseMove (event);
}

void ParameterFiller::mouseDown (const juce::MouseEvent& event)
{
    // The bar jumps to the mouse.
    float n = 0.0f;
    if (bar != nullptr && bar->getFrameHeight() > 0 && bar->getFrameWidth() > 0)
        n = vertical ? 1.0f - (float) event.y / (float) bar->getFrameHeight()
                     : (float) event.x / (float) bar->getFrameWidth();
    drag.start (event, juce::jlimit (0.0f, 1.0f, n));
    beginGesture();
    dragStep (event);
    notifyEditorMouseDown (event);
}

void ParameterFiller::mouseDrag (const juce::MouseEvent& event)
{
    dragStep (event);
    notifyEditorMouseDrag (event);
}

void ParameterFiller::mouseUp (const juce::MouseEvent& event)
{
    endGesture();
    notifyEditorMouseUp (event);
}

void ParameterFiller::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefaultAsGesture (getParameter());
}

void ParameterFiller::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    wheelHandler.wheel (event, wheel, false);
}

void ParameterFiller::paint (juce::Graphics& g)
{
    if (bar == nullptr || ! bar->getImage().isValid() || g.getClipBounds().isEmpty())
        return;
    const auto area = getShownArea();
    if (area.isEmpty())
        return;
    g.drawImage (bar->getImage().getClippedImage (area), area.toFloat(), juce::RectanglePlacement::fillDestination);
}

} // namespace zarvo
