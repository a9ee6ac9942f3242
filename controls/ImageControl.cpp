/*
 * An indicator draws the frame of a film strip that its position selects, and a panel uses such an
 * indicator at frame 0 as its background. A null strip gives a zero-sized component that draws
 * nothing.
 */
#include "controls/ImageControl.h"

#include <cmath>

namespace zarvo
{

ImageControl::ImageControl (int x, int y, const FilmStrip* s, float initialPosition)
    : strip (s), position (initialPosition)
{
    if (strip != nullptr)
        setBounds (x, y, strip->getFrameWidth(), strip->getFrameHeight());
    else
        setBounds (x, y, 0, 0);
}

void ImageControl::setPosition (float newPosition)
{
    if (newPosition == position)
        return;
    position = newPosition;
    repaint();
}

int ImageControl::getShownFrame() const noexcept
{
    if (strip == nullptr)
        return 0;
    // Position times frame count, truncated: with 4 frames, 0.5 gives frame 2, and 1.0 gives 4,
    // which is clamped to 3. The jlimit keeps the float in int range before the cast, and values
    // that are not finite show frame 0.
    const float scaled = (float) strip->getFrameCount() * position;
    if (! std::isfinite (scaled))
        return 0;
    return strip->clampFrame ((int) juce::jlimit (-1.0f, (float) strip->getFrameCount(), scaled));
}

void ImageControl::paint (juce::Graphics& g)
{
    if (strip != nullptr)
        strip->drawFrame (g, getShownFrame(), getLocalBounds());
}

ControlContainer::ControlContainer (int x, int y, const FilmStrip* background) : backgroundImage (0, 0, background, 0.0f)
{
    const int width = background != nullptr ? background->getFrameWidth() : 0;
    const int height = background != nullptr ? background->getFrameHeight() : 0;
    setBounds (x, y, width, height);

    // The background takes no clicks, so they go past it to the container and the controls above
    // it.
    backgroundImage.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (backgroundImage);
}

} // namespace zarvo
