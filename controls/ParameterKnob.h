#pragma once

#include "controls/FilmStrip.h"
#include "controls/MouseWheelHandler.h"
#include "controls/ParameterControl.h"

namespace zarvo
{

/** A rotary knob on a film strip: the toolkit's slider over 0..1 (the normalised value),
    dragged vertically; a drag is one gesture, a double-click resets to the default as one
    gesture, and a stepped parameter moves in whole steps. Alt toggles the slider's
    velocity-sensitive (finer) drag; Ctrl stays free for the modulation-depth drag. */
class ParameterKnob : public ParameterControl,
                      public juce::Slider
{
public:
    static constexpr const char* componentId = "ParameterControl/ParameterKnob";

    ParameterKnob (int x, int y, const FilmStrip* strip, BaseParameter& parameter, int marginX, int marginY);

    juce::Component& getControlComponent() noexcept override { return *this; }
    /** The strip frame the value shows. */
    int getShownFrame() const noexcept;

    void parameterChanged (BaseParameter* parameter) override;

    void startedDragging() override;
    void valueChanged() override;
    void stoppedDragging() override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

protected:
    ParameterMouseWheelHandler wheelHandler;

private:
    int marginX = 0;
    int marginY = 0;
    const FilmStrip* strip = nullptr;
};

} // namespace zarvo
