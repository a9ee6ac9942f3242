#pragma once

#include "controls/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

/** An indicator that shows the frame a position 0..1 picks (the MIDI activity light). */
class ImageControl : public juce::Component
{
public:
    ImageControl (int x, int y, const FilmStrip* strip, float position);

    /** Stores the position and repaints when it changed. A position that is not finite
        shows the first frame. */
    void setPosition (float newPosition);
    float getPosition() const noexcept { return position; }
    /** The frame the position shows: (int) (frame count x position), within the frames. */
    int getShownFrame() const noexcept;

    void paint (juce::Graphics& g) override;

private:
    const FilmStrip* strip = nullptr;
    float position = 0.0f;
};

/** A background panel that grouped controls sit on: the strip's first frame, drawn by a child
    added first (so the controls added later lie above it) and decoded when first drawn. */
class ControlContainer : public juce::Component
{
public:
    ControlContainer (int x, int y, const FilmStrip* background);

private:
    ImageControl backgroundImage;
};

} // namespace zarvo
