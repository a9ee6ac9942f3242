/*
 * Maps a strip of frames onto a selectable value: presses, drags and releases pick the segment
 * under the pointer, the wheel moves a MouseWheelHandler kept in step with the value, and paint
 * draws the selected frame.
 */
#include "controls/UISelector.h"

namespace zarvo
{

UISelector::UISelector (int x, int y, const FilmStrip* s, bool isHorizontal, UICOntrolListener* listener)
    : strip (s), horizontal (isHorizontal)
{
    wheelHandler.value = 0.0f;
    wheelHandler.minimum = 0.0f;
    // The upper bound is the frame count, one past the last frame; setValue clamps whatever the
    // wheel yields.
    wheelHandler.maximum = (float) getFrameCount();
    if (strip != nullptr)
        setBounds (x, y, strip->getFrameWidth(), strip->getFrameHeight());
    else
        setBounds (x, y, 0, 0);
    addListener (listener);
}

void UISelector::setValue (int32_t newValue, bool notify)
{
    if (newValue == getValue())
        return;

    // With 5 frames, 9 becomes 4 and -2 becomes 0.
    const int clamped = juce::jlimit (0, getFrameCount() - 1, (int) newValue);
    UIControl::setValue (clamped, false);
    repaint();
    if (notify)
        sendChange();
    wheelHandler.value = (float) clamped;
}

void UISelector::selectSegmentAt (const juce::MouseEvent& event)
{
    const int frames = getFrameCount();
    // A selector smaller than one pixel per frame (an empty strip) still has segments of 1.
    const int segment = juce::jmax (1, (horizontal ? getWidth() : getHeight()) / frames);
    // Width 200 over 5 frames gives segments of 40, so x 130 selects 3; positions past either edge
    // are clamped by setValue.
    setValue ((horizontal ? event.x : event.y) / segment, true);
}

void UISelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The value follows the handler only when applyWheel returns true, truncated to a whole frame.
    if (wheelHandler.applyWheel (wheel, true))
        setValue ((int) wheelHandler.value, true);
}

void UISelector::paint (juce::Graphics& g)
{
    if (strip != nullptr)
        strip->drawFrame (g, getValue(), getLocalBounds());
}

} // namespace zarvo
