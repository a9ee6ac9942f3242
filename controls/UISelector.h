#pragma once

#include "controls/FilmStrip.h"
#include "controls/MouseWheelHandler.h"
#include "controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

/** A row or column of segments, one frame per value: clicking or dragging over a segment
    selects it, the wheel steps through the values (wheel-up lowers). */
class UISelector : public UIControl,
                   public juce::Component
{
public:
    UISelector (int x, int y, const FilmStrip* strip, bool horizontal, UICOntrolListener* listener);

    /** Nothing when the value equals the stored one (checked before clamping); otherwise stores
        it clamped to the frames, repaints and, with notify, tells the listeners. */
    void setValue (int32_t newValue, bool notify) override;

    void mouseDown (const juce::MouseEvent& event) override { selectSegmentAt (event); }
    void mouseDrag (const juce::MouseEvent& event) override { selectSegmentAt (event); }
    void mouseUp (const juce::MouseEvent& event) override { selectSegmentAt (event); }
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    void selectSegmentAt (const juce::MouseEvent& event);
    int getFrameCount() const noexcept { return strip != nullptr ? strip->getFrameCount() : 1; }

    const FilmStrip* strip = nullptr;
    MouseWheelHandler wheelHandler;
    bool horizontal = false;
};

} // namespace zarvo
