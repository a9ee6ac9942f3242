#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

class SkinImage;

/** An image of equal frames stacked vertically; a widget draws one frame per value or state.

    Strips of the skin share their image with every strip of the same name in the process,
    and decode it as it is shown: drawing or asking for a frame decodes that frame the first
    time, asking for the whole image decodes all of it, so a window opens without decoding
    what it does not show and a later window decodes nothing already shown. */
class FilmStrip
{
public:
    /** The embedded image of that resource name ("<image name>_png"), cut into frameCount
        frames (at least 1). An unknown name gives the empty image with frames of 0 x 0. */
    FilmStrip (const juce::String& resourceName, int frameCount);

    /** A strip of the image cut into frameCount frames (by default one: the whole image). */
    static FilmStrip fromImage (const juce::Image& image, int frameCount = 1);

    /** Frame index of the image, decoded; the caller keeps the index within 0 .. frame count - 1. */
    juce::Image getFrame (int index) const;
    /** A new one-frame strip of frame index, sharing the image (nothing is decoded yet); the
        caller owns it. */
    std::unique_ptr<FilmStrip> createFrameStrip (int index) const;

    /** The index clamped to the frames there are. */
    int clampFrame (int index) const noexcept { return juce::jlimit (0, frameCount - 1, index); }

    /** Draws frame index (clamped) into the area, as long as the clip region is not empty. */
    void drawFrame (juce::Graphics& g, int index, juce::Rectangle<int> area) const;

    /** The whole image, every frame decoded. */
    const juce::Image& getImage() const;
    const juce::String& getResourceName() const noexcept { return resourceName; }
    int getFrameCount() const noexcept { return frameCount; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

private:
    FilmStrip (const juce::Image& image, SkinImage* skin, int skinTop, const juce::String& resourceName, int frameCount);

    /** Decodes the strip's rows top .. bottom - 1 when they come from the skin. */
    void prepareRows (int top, int bottom) const;

    juce::Image image;          // the strip's pixels (a part of the skin image for a frame strip)
    SkinImage* skin = nullptr;  // where they are decoded, or null for a strip of a given image
    int skinTop = 0;            // the strip's first row in the skin image
    juce::String resourceName;
    int frameCount = 1;
    int frameWidth = 0;
    int frameHeight = 0;
};

} // namespace zarvo
