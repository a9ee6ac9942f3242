#pragma once

#include "controls/FilmStrip.h"
#include "controls/MouseWheelHandler.h"
#include "controls/ParameterControl.h"

namespace zarvo
{

/** The drag shared by faders and fillers: the normalised value follows the mouse along a track
    from an anchor; Alt makes the track ten times longer, and pressing or releasing Alt mid-drag
    re-anchors at the current value, so nothing jumps. The right button never drags. */
class TrackDrag
{
public:
    void start (const juce::MouseEvent& event, float normalisedStart);
    /** The new normalised value for the event, or a negative number when it must not move. */
    float step (const juce::MouseEvent& event, float currentNormalised, float trackLength, bool vertical);

private:
    float startValue = 0.0f;
    int startX = 0;
    int startY = 0;
    bool fine = false;
};

/** The mouse handling of faders and fillers: a press opens a gesture, anchors a TrackDrag
    and takes its first step, a drag follows the mouse, a double click resets the parameter
    to its default as one gesture, and the wheel steps it. What differs between them is where
    a press anchors the drag and how long the track is. */
class TrackControl : public ParameterControl,
                     public juce::Component
{
public:
    juce::Component& getControlComponent() noexcept override { return *this; }
    void parameterChanged (BaseParameter*) override { repaint(); }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

protected:
    TrackControl (BaseParameter& parameter, bool vertical);

    /** The normalised value a press at the event anchors the drag at. */
    virtual float pressedValue (const juce::MouseEvent& event) const = 0;
    /** The track's length in pixels. */
    virtual float trackLength() const = 0;

    const bool vertical;

private:
    void dragStep (const juce::MouseEvent& event);

    ParameterMouseWheelHandler wheelHandler;
    TrackDrag drag;
};

/** An envelope fader: a handle image moved along a vertical track of 117 pixels. */
class ParameterFader : public TrackControl
{
public:
    static constexpr const char* componentId = "ParameterControl/ParameterFader";
    static constexpr int trackPixels = 117;
    static constexpr int trackCentreY = 1172;

    ParameterFader (int x, const FilmStrip* handle, BaseParameter& parameter);

    /** Where the handle is drawn for the current value. */
    juce::Rectangle<float> getHandleArea() const;

    void paint (juce::Graphics& g) override;

private:
    /** A press leaves the value where it is. */
    float pressedValue (const juce::MouseEvent& event) const override;
    float trackLength() const override;

    const FilmStrip* handle = nullptr;
};

/** A bar image revealed in proportion to the value, from the bottom (vertical) or the left;
    a click makes the bar jump to the mouse. */
class ParameterFiller : public TrackControl
{
public:
    static constexpr const char* componentId = "ParameterControl/ParameterFiller";

    ParameterFiller (int x, int y, bool vertical, const FilmStrip* bar, BaseParameter& parameter);

    /** The part of the bar shown for the current value. */
    juce::Rectangle<int> getShownArea() const;

    void paint (juce::Graphics& g) override;

private:
    float pressedValue (const juce::MouseEvent& event) const override;
    float trackLength() const override;

    const FilmStrip* bar = nullptr;
};

} // namespace zarvo
