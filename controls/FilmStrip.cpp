/*
 * Cuts an image into equal vertical frames and asks the shared skin image to decode only the rows
 * about to be used. Every accessor that hands out or draws pixels first calls prepareRows for the
 * rows involved. Strips made from a plain image hold no skin and skip decoding. Frame strips keep
 * the skin pointer and their row offset in it, so their rows map to the right skin rows.
 */
#include "controls/FilmStrip.h"

#include "controls/SkinImage.h"

namespace zarvo
{

FilmStrip::FilmStrip (const juce::String& name, int frames)
    : FilmStrip (SkinImage::get (name).getImage(), &SkinImage::get (name), 0, name, frames)
{
}

FilmStrip::FilmStrip (const juce::Image& source, SkinImage* skinImage, int top, const juce::String& name, int frames)
    : image (source), skin (skinImage), skinTop (top), resourceName (name), frameCount (juce::jmax (1, frames))
{
    if (image.isValid())
    {
        frameWidth = image.getWidth();
        // Integer division drops leftover rows: a 100-pixel-high image in 3 frames gives frames 33
        // high, and the last row is never shown.
        frameHeight = image.getHeight() / frameCount;
    }
}

FilmStrip FilmStrip::fromImage (const juce::Image& source, int frames)
{
    return FilmStrip (source, nullptr, 0, {}, frames);
}

void FilmStrip::prepareRows (int top, int bottom) const
{
    if (skin != nullptr)
        skin->prepareRows (skinTop + top, skinTop + bottom);
}

const juce::Image& FilmStrip::getImage() const
{
    prepareRows (0, image.getHeight());
    return image;
}

juce::Image FilmStrip::getFrame (int index) const
{
    if (! image.isValid())
        return {};
    // Unlike drawFrame, the index is not clamped here.
    prepareRows (index * frameHeight, (index + 1) * frameHeight);
    return image.getClippedImage ({ 0, index * frameHeight, frameWidth, frameHeight });
}

std::unique_ptr<FilmStrip> FilmStrip::createFrameStrip (int index) const
{
    const juce::Rectangle<int> area (0, index * frameHeight, frameWidth, frameHeight);
    const auto frame = image.isValid() ? image.getClippedImage (area) : juce::Image();
    // The new strip's skinTop adds the frame's offset, so frame 2 of 40-pixel frames starts 80
    // rows further into the skin; nothing is decoded until the new strip is used.
    return std::unique_ptr<FilmStrip> (new FilmStrip (frame, skin, skinTop + area.getY(), {}, 1));
}

void FilmStrip::drawFrame (juce::Graphics& g, int index, juce::Rectangle<int> area) const
{
    // Returns before decoding when there is nothing to draw into, so a widget that is not shown
    // decodes nothing.
    if (! image.isValid() || frameHeight <= 0 || area.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const int frame = clampFrame (index);
    prepareRows (frame * frameHeight, (frame + 1) * frameHeight);
    // Every widget is one frame in size, so this is a plain copy of the frame.
    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, frame * frameHeight, frameWidth, frameHeight);
}

} // namespace zarvo
