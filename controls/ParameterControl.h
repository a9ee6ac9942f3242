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

    //==============================================================================
    /** The ids of the context menu's items. */
    enum ContextMenuId
    {
        midiControllerInfoId = 1,  // "MidiCC [CC n]", information only
        addModulationId = 1000,    // + source - 1: "Amp Env" 1000 .. "Random" 1020
        lastAddModulationId = 1020,
        modulationLinkId = 2000,   // + the link's place among the slots aimed at the parameter
        lastModulationLinkId = 2027,
        enableAllModulationsId = 3000,
        disableAllModulationsId = 3001,
        removeAllModulationsId = 3002,
        stopMidiLearnId = 3003,
        startMidiLearnId = 3004,
        clearMidiControllerId = 3005,
        lockId = 3006
    };

    /** Appends the context menu of the parameter, built from its state now: adding a
        modulation from any source, the slots that modulate it (on a widget that shows
        modulation links, its shown link ticked), enabling, disabling or removing them all,
        MIDI learn, the mapped controller and the lock. Nothing for a parameter without an
        engine with a modulation matrix. */
    void fillContextMenu (juce::PopupMenu& menu);

    /** Shows the control's context menu at the mouse; the choice reaches
        contextMenuItemChosen unless the control was deleted meanwhile. */
    static void showContextMenu (ParameterControl* control);

    /** Applies a chosen id to the parameter control the component is (nothing for 0, a null
        or foreign component, or an id the menu does not have). Matrix changes leave one undo
        step each; learn, controller mappings and the lock are not undoable. */
    static void contextMenuItemChosen (int id, juce::Component* component);

    //==============================================================================
    // A widget that shows one of its parameter's modulation links (the modulation knob)
    // overrides these; the context menu and the modulation links select through them.
    /** Whether the widget shows a modulation link of its parameter. */
    virtual bool showsModulationLinks() const noexcept { return false; }
    /** The place (among the slots aimed at the parameter) of the link shown; -1 for none. */
    virtual int getSelectedModulationLink() const noexcept { return -1; }
    /** Shows the link at that place (one that names no slot shows none) and repaints. */
    virtual void selectModulationLink (int link) { juce::ignoreUnused (link); }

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
