#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace zarvo::imagegen
{

/** Draws frame `index` of a strip into `frame` (the frame's rectangle inside the whole image). */
using FramePainter = std::function<void (juce::Graphics& g, juce::Rectangle<float> frame, int index, int frameCount)>;

/** Painters for every film strip of the skin: knobs, rings, switches, buttons, selectors and bars. */
namespace StripPainters
{
    FramePainter knob (juce::Colour accent);
    FramePainter ring();

    /** Two-state round buttons: 0 off, 1 on. */
    FramePainter powerSwitch (juce::Colour accent);
    FramePainter textSwitch (const juce::String& text, juce::Colour accent);
    FramePainter linkSwitch (juce::Colour accent);
    FramePainter ledSwitch (juce::Colour accent);

    /** Wide buttons with a caption: switches light up; click buttons (momentary) show 0 normal, 1 pressed. */
    FramePainter captionSwitch (const juce::String& text, juce::Colour accent);
    FramePainter captionClick (const juce::String& text, juce::Colour accent);
    FramePainter sendSwitch (const juce::String& text, juce::Colour accent);

    FramePainter panicButton();
    FramePainter diceButton (juce::Colour accent);
    FramePainter lockSwitch (juce::Colour accent);
    FramePainter midiLight();
    FramePainter modulationLink();
    FramePainter settingsButton();
    FramePainter undoRedo (bool redo);
    FramePainter arrow (bool right, juce::Colour colour, juce::Colour pressedColour);
    FramePainter morphButton (int kind); // 0 close, 1 left, 2 right

    /** One frame per value; frame i lights segment i of `labels` (laid out across or down). */
    FramePainter selector (juce::StringArray labels, bool horizontal, juce::Colour accent, float textHeight);
    FramePainter pageDots (juce::Colour accent);
    FramePainter modeSwitch (juce::Colour accent);

    FramePainter faderHandle (const juce::String& letter, juce::Colour accent);
    FramePainter verticalBar (juce::Colour accent);
    FramePainter horizontalBar (juce::Colour accent);
    FramePainter stepCursor (juce::Colour accent);
    FramePainter tie (int kind); // 1 within a group, 2 across a group gap, 3 back to the first step
    FramePainter gainMeter();
}

} // namespace zarvo::imagegen
