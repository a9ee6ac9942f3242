/*
 * A rotary knob that holds a parameter's normalised 0..1 value in a toolkit slider and draws it as
 * one film-strip frame. The slider's drag start and end calls open and close one gesture, and each
 * value change in between is written back denormalised and reported to the host. parameterChanged
 * pulls changes made elsewhere into the slider without notification, so they are not written back.
 * Mouse events also go to the editor, and wheel turns go only to the wheel handler.
 */
#include "controls/ParameterKnob.h"

#include "core/BaseParameter.h"

#include <cmath>

namespace zarvo
{

ParameterKnob::ParameterKnob (int x, int y, const FilmStrip* s, BaseParameter& p, int mx, int my)
    : ParameterControl (p),
      juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      wheelHandler (&p),
      marginX (mx),
      marginY (my),
      strip (s)
{
    // Interval 0 lets the slider take any value; whole steps for stepped parameters come from
    // snapValue instead.
    setRange (0.0, 1.0, 0.0);
    // The knob resets on double-click itself (one gesture); the slider's own reset and its
    // Alt-click reset stay off.
    setDoubleClickReturnValue (false, p.normalise (p.getDefaultValue()), juce::ModifierKeys());
    // The last two arguments let Alt switch the drag into and out of velocity mode.
    setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::altModifier);
    // The wheel handler takes wheel turns instead, so one turn is not applied twice.
    setScrollWheelEnabled (false);
    // No notification, so building the knob writes nothing to the parameter and tells the host
    // nothing.
    setValue (p.normalise (p.getCurrentValue()), juce::dontSendNotification);

    const int width = s != nullptr ? s->getFrameWidth() : 0;
    const int height = s != nullptr ? s->getFrameHeight() : 0;
    // The margins widen the component on every side. For example, a 48x48 frame at (100, 50) with
    // margins 4 and 2 gives bounds (96, 48, 56, 52).
    setBounds (x - marginX, y - marginY, width + 2 * marginX, height + 2 * marginY);
    setComponentID (componentId);
}

int ParameterKnob::getShownFrame() const noexcept
{
    if (strip == nullptr)
        return 0;
    // The value is scaled to the last frame index and truncated. With 64 frames, 0.5 gives 31.5,
    // which becomes 31; clampFrame keeps the result in range.
    return strip->clampFrame ((int) (getValue() * (strip->getFrameCount() - 1)));
}

void ParameterKnob::parameterChanged (BaseParameter*)
{
    const double normalised = getParameter().normalise (getParameter().getCurrentValue());
    // Skipping an unchanged value saves a repaint, and the silent set keeps valueChanged from
    // writing back.
    if (getValue() != normalised)
        setValue (normalised, juce::dontSendNotification);
}

void ParameterKnob::startedDragging()
{
    beginGesture();
}

void ParameterKnob::valueChanged()
{
    auto& parameter = getParameter();
    parameter.setValue (parameter.denormalise ((float) getValue()));
    parameter.notifyHost();
}

void ParameterKnob::stoppedDragging()
{
    endGesture();
}

double ParameterKnob::snapValue (double attemptedValue, DragMode dragMode)
{
    auto& parameter = getParameter();
    // Only values set by a drag are snapped; any other change passes through as it is.
    if (dragMode == notDragging || parameter.getCurve() != ParameterCurve::Stepped)
        return attemptedValue;
    // A value that denormalises to 2.4 becomes 2 and is normalised back. nearbyint follows the
    // current rounding mode, so 2.5 normally becomes 2.
    return parameter.normalise (std::nearbyint (parameter.denormalise ((float) attemptedValue)));
}

void ParameterKnob::mouseMove (const juce::MouseEvent& event)
{
    notifyEditorMouseMove (event);
    juce::Slider::mouseMove (event);
}

void ParameterKnob::mouseDown (const juce::MouseEvent& event)
{
    notifyEditorMouseDown (event);
    juce::Slider::mouseDown (event);
}

void ParameterKnob::mouseDrag (const juce::MouseEvent& event)
{
    // A disabled knob stays put, but the editor still sees the drag.
    if (isEnabled())
        juce::Slider::mouseDrag (event);
    notifyEditorMouseDrag (event);
}

void ParameterKnob::mouseUp (const juce::MouseEvent& event)
{
    notifyEditorMouseUp (event);
    // The slider ends its drag (and with it the gesture) only when it sees the release.
    juce::Slider::mouseUp (event);
}

void ParameterKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    auto& parameter = getParameter();
    // The slider may not have heard of a change made elsewhere yet: without this, a reset to
    // the value it still shows would change nothing.
    setValue (parameter.normalise (parameter.getCurrentValue()), juce::dontSendNotification);
    // The synchronous notification runs valueChanged before endGesture, so the host gets one
    // change inside one gesture.
    beginGesture();
    setValue (parameter.normalise (parameter.getDefaultValue()), juce::sendNotificationSync);
    endGesture();
}

void ParameterKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    wheelHandler.wheel (event, wheel, false);
}

void ParameterKnob::paint (juce::Graphics& g)
{
    if (strip == nullptr)
        return;
    // Each margin is capped at half the size, so the drawing area never becomes negative.
    const auto area = getLocalBounds().reduced (juce::jmin (marginX, getWidth() / 2), juce::jmin (marginY, getHeight() / 2));
    strip->drawFrame (g, getShownFrame(), area);
}

} // namespace zarvo
