#pragma once

#include "controls/ParameterKnob.h"

namespace zarvo
{

/** A knob that also shows one modulation aimed at its parameter: a ring segment from the
    knob's value to the value plus the modulation depth, and edits that depth in place (a drag
    with Ctrl or the right button, finer than a value drag; Ctrl with the wheel).

    A parameter can be the target of several matrix slots; the knob shows its selected link,
    counted in slot order from 0 over the slots aimed at it. A link that does not exist (yet)
    shows no ring. The depth of a slot is its "Depth" parameter, handled here as an amount
    -1..1 = 2 x normalised depth - 1.

    The knob hears every slot's depth, so a change anywhere repaints it, except while a mouse
    button is held elsewhere (only the depth list of its own slot repaints it then).
    Message thread only. */
class ModulationKnob : public ParameterKnob
{
public:
    static constexpr const char* componentId = "ParameterControl/ParameterKnob/ModulationKnob";
    /** The rotary travel each side of twelve o'clock, in radians (133 degrees). */
    static constexpr float halfTravel = 2.3212879f;

    ModulationKnob (int x, int y, const FilmStrip* knob, const FilmStrip* ring, BaseParameter& parameter, int marginX, int marginY);
    ~ModulationKnob() override;

    /** The index of the Depth parameter of the selected link's slot, or -1 (no such link, or
        no engine with a matrix around the knob). A negative selected link becomes 0 first. */
    int findSelectedSlot();
    /** The Depth parameter of the selected link's slot, or null. */
    BaseParameter* getModulationParameter();
    /** -1..1 from the selected slot's depth; 0 without one. */
    float getModulationAmount();
    /** Sets the selected slot's depth from an amount -1..1 (tells the host while the depth
        gesture is open); nothing without a slot. */
    void setModulationAmount (float amount);

    bool showsModulationLinks() const noexcept override { return true; }
    int getSelectedModulationLink() const noexcept override { return selectedLink; }
    /** Shows another of the links aimed at the parameter (counted from 0) and repaints. */
    void selectModulationLink (int link) override;

    bool isInDepthMode() const noexcept { return depthMode; }

    /** Clockwise from twelve o'clock, for a position 0..1 along the knob's travel. */
    static float angleFor (float position) noexcept { return (1.0f - position) * -halfTravel + position * halfTravel; }

    void parameterChanged (BaseParameter* parameter) override;

    void startedDragging() override;
    void valueChanged() override;
    void stoppedDragging() override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    /** The repaint rule: none while a button is held anywhere but over this knob's depth list. */
    bool mayRepaintNow();
    void endDepthGesture();

    const FilmStrip* ring = nullptr;
    int selectedLink = 0;
    bool depthMode = false;
    float sliderValueAtMouseDown = 0.0f;
    float depthAtMouseDown = 0.0f;
    double savedMinimum = 0.0, savedMaximum = 1.0, savedInterval = 0.0;
    int savedSensitivity = 250;
    bool depthMoved = false;
    // The toolkit may end a drag only at the next press (when it missed the release): the
    // knob's own gesture is ended only by the drag that opened it.
    bool ownDragOpen = false;
    BaseParameter* depthGestureParameter = nullptr;
    juce::Array<BaseParameter*> depthParameters;
    ParameterMouseWheelHandler depthWheelHandler { nullptr };
};

} // namespace zarvo
