#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

/** An image of equal frames stacked vertically; a widget draws one frame per value or state.

    Strips of the skin decode their embedded PNG once per process: every later strip of the
    same name shares those pixels, so a second window opens without decoding anything. */
class FilmStrip
{
public:
    /** The embedded image of that resource name ("<image name>_png"), cut into frameCount
        frames (at least 1). An unknown name gives the empty image with frames of 0 x 0. */
    FilmStrip (const juce::String& resourceName, int frameCount);

    /** A strip of the image cut into frameCount frames (by default one: the whole image). */
    static FilmStrip fromImage (const juce::Image& image, int frameCount = 1);

    /** Frame index of the image; the caller keeps the index within 0 .. frame count - 1. */
    juce::Image getFrame (int index) const;
    /** A new one-frame strip of frame index; the caller owns it. */
    std::unique_ptr<FilmStrip> createFrameStrip (int index) const;

    /** The index clamped to the frames there are. */
    int clampFrame (int index) const noexcept { return juce::jlimit (0, frameCount - 1, index); }

    /** Draws frame index (clamped) into the area, as long as the clip region is not empty. */
    void drawFrame (juce::Graphics& g, int index, juce::Rectangle<int> area) const;

    const juce::Image& getImage() const noexcept { return image; }
    const juce::String& getResourceName() const noexcept { return resourceName; }
    int getFrameCount() const noexcept { return frameCount; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

private:
    FilmStrip (const juce::Image& image, const juce::String& resourceName, int frameCount);

    juce::Image image;
    juce::String resourceName;
    int frameCount = 1;
    int frameWidth = 0;
    int frameHeight = 0;
};

/** The decoded skin image of a resource name, decoded on the first request and kept for the
    life of the process. Message thread only. */
juce::Image loadSharedSkinImage (const juce::String& resourceName);

/** Decodes every embedded image not decoded yet, spread over short-lived helper threads that
    are joined before it returns, so the first window of a process waits for about the largest
    image instead of the whole skin. The pixels are the ones loadSharedSkinImage gives. Message
    thread only; nothing runs on after it returns. */
void decodeWholeSkin();

} // namespace zarvo
