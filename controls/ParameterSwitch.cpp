/*
 * A two-state switch bound to a parameter. A click changes UISwitch, which reports to
 * uiControlChanged through the registered listener; that call writes the state as the parameter
 * value inside one gesture and notifies the host. parameterChanged copies changes made elsewhere
 * back into the switch, and mouse presses reach the editor before the switch.
 */
#include "controls/ParameterSwitch.h"

#include "core/BaseParameter.h"

namespace zarvo
{

ParameterSwitch::ParameterSwitch (int x, int y, const FilmStrip* switchStrip, BaseParameter& p)
    : ParameterControl (p), UISwitch (x, y, switchStrip, nullptr)
{
    setComponentID (componentId);
    // Without this registration, clicks would never reach uiControlChanged.
    UIControl::addListener (this);
    // The parameter value is truncated to an int, so 1.0 becomes state 1.
    UISwitch::setValue ((int) p.getCurrentValue(), false);
}

void ParameterSwitch::parameterChanged (BaseParameter*)
{
    UISwitch::setValue ((int) getParameter().getCurrentValue(), false);
}

void ParameterSwitch::uiControlChanged (UIControl*)
{
    auto& parameter = getParameter();
    // The gesture brackets exactly one value change for the host.
    beginGesture();
    parameter.setValue ((float) UISwitch::getValue());
    parameter.notifyHost();
    endGesture();
}

void ParameterSwitch::mouseMove (const juce::MouseEvent& event)
{
    notifyEditorMouseMove (event);
}

void ParameterSwitch::mouseDown (const juce::MouseEvent& event)
{
    notifyEditorMouseDown (event);
    UISwitch::mouseDown (event);
}

void ParameterSwitch::mouseUp (const juce::MouseEvent& event)
{
    notifyEditorMouseUp (event);
    UISwitch::mouseUp (event);
}

} // namespace zarvo
