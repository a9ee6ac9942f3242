#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

class BaseProcessor;
class ParameterControl;

/** What a widget asks of the window it sits in: the engine, the four events every parameter
    widget forwards (the window shows the parameter in its status bar and opens the context
    menu), the widget under the mouse and the window itself (for a dragged link's overlay). The window implements it; widgets find it with findMainComponent. */
class IControlEditor
{
public:
    virtual ~IControlEditor() = default;

    virtual BaseProcessor* getProcessor() const noexcept = 0;

    virtual void controlMouseMove (ParameterControl& control, const juce::MouseEvent& event) = 0;
    virtual void controlMouseUp (ParameterControl& control, const juce::MouseEvent& event) = 0;
    virtual void controlMouseDown (ParameterControl& control, const juce::MouseEvent& event) = 0;
    virtual void controlMouseDrag (ParameterControl& control, const juce::MouseEvent& event) = 0;

    /** The parameter widget under the mouse, or null. */
    virtual ParameterControl* getParameterControlUnderMouse() const { return nullptr; }
    /** The window itself, where overlays spanning it go; null when there is none. */
    virtual juce::Component* getWindowComponent() noexcept { return nullptr; }
};

/** The window's single child: it carries the GUI scale, holds every panel, and leads the
    widgets inside it back to their window. */
class MainComponent : public juce::Component
{
public:
    static constexpr const char* componentId = "MainComponent";

    explicit MainComponent (IControlEditor& owner);

    IControlEditor& getEditor() const noexcept { return editor; }

private:
    IControlEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (MainComponent)
};

/** The window of the MainComponent the component sits in: the first ancestor (the search
    starts at the parent) whose component ID is "MainComponent"; null when there is none or it
    is not a MainComponent. Message thread only. */
IControlEditor* findMainComponent (const juce::Component* component);

/** The engine of the window findMainComponent finds, or null. */
BaseProcessor* findProcessor (const juce::Component* component);

} // namespace zarvo
