#pragma once

#include "core/ParameterListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

class BaseParameter;

/** The base of every widget bound to one parameter for its whole life: it listens to the
    parameter, changes it only inside host gestures, and forwards its mouse events to the
    window it sits in (which shows the parameter in its status bar and opens the context menu).

    A widget deleted while its gesture is open (the window closed mid-drag) ends the gesture,
    so the host never waits for an end that does not come. Message thread only. */
class ParameterControl : public ParameterListener
{
public:
    explicit ParameterControl (BaseParameter& parameter);
    ~ParameterControl() override;

    BaseParameter& getParameter() const noexcept { return boundParameter; }

    /** The widget itself, as a component. */
    virtual juce::Component& getControlComponent() noexcept = 0;

    void notifyEditorMouseMove (const juce::MouseEvent& event);
    void notifyEditorMouseDown (const juce::MouseEvent& event);
    void notifyEditorMouseDrag (const juce::MouseEvent& event);
    void notifyEditorMouseUp (const juce::MouseEvent& event);

protected:
    /** Opens (and closes) a gesture on the parameter and remembers that this widget owns it. */
    void beginGesture();
    void endGesture();

private:
    BaseParameter& boundParameter;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (ParameterControl)
};

} // namespace zarvo
