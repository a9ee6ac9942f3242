/*
 * Declares the switch that joins a parameter control to UISwitch. The listener base is private, so
 * only the switch's own changes reach uiControlChanged, and outside code cannot register it
 * elsewhere. Mouse handlers are overridden to tell the editor about moves, presses and releases.
 */
#pragma once

#include "controls/ParameterControl.h"
#include "controls/UIButtons.h"

namespace zarvo
{

/** A two-state switch bound to a parameter: each left click is one gesture. */
class ParameterSwitch : public ParameterControl,
                        public UISwitch,
                        private UICOntrolListener
{
public:
    static constexpr const char* componentId = "ParameterControl/ParameterSwitch";

    ParameterSwitch (int x, int y, const FilmStrip* strip, BaseParameter& parameter);

    juce::Component& getControlComponent() noexcept override { return *this; }
    void parameterChanged (BaseParameter* parameter) override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    // UISwitch calls this after its state changes.
    void uiControlChanged (UIControl* control) override;
};

} // namespace zarvo
