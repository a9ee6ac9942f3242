/*
 * Binds a widget to one parameter's listeners for its lifetime, tracks whether this widget opened
 * a host gesture, and forwards its mouse events to the main component found from the widget.
 */
#include "controls/ParameterControl.h"

#include "controls/EditorLookups.h"
#include "core/BaseParameter.h"

namespace zarvo
{

ParameterControl::ParameterControl (BaseParameter& p) : boundParameter (p)
{
    boundParameter.addListener (this);
}

ParameterControl::~ParameterControl()
{
    boundParameter.removeListener (this);
    // Ends the gesture only if this widget began it and one is still open.
    if (gestureOpen && boundParameter.isGestureOpen())
        boundParameter.endGesture (true);
}

void ParameterControl::beginGesture()
{
    boundParameter.beginGesture();
    gestureOpen = true;
}

void ParameterControl::endGesture()
{
    gestureOpen = false;
    boundParameter.endGesture (true);
}

void ParameterControl::notifyEditorMouseMove (const juce::MouseEvent& event)
{
    // Nothing is forwarded when no main component is found.
    if (auto* editor = findMainComponent (&getControlComponent()))
        editor->controlMouseMove (*this, event);
}

void ParameterControl::notifyEditorMouseDown (const juce::MouseEvent& event)
{
    if (auto* editor = findMainComponent (&getControlComponent()))
        editor->controlMouseDown (*this, event);
}

void ParameterControl::notifyEditorMouseDrag (const juce::MouseEvent& event)
{
    if (auto* editor = findMainComponent (&getControlComponent()))
        editor->controlMouseDrag (*this, event);
}

void ParameterControl::notifyEditorMouseUp (const juce::MouseEvent& event)
{
    if (auto* editor = findMainComponent (&getControlComponent()))
        editor->controlMouseUp (*this, event);
}

} // namespace zarvo
