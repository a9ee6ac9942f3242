#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zarvo::imagegen
{

/** Colours, fonts and drawing primitives shared by every image of the skin. */
namespace Skin
{
    // Surfaces, darkest first.
    const juce::Colour window     { 0xff101114 };
    const juce::Colour header     { 0xff16171b };
    const juce::Colour panel      { 0xff1e2025 };
    const juce::Colour panelEdge  { 0xff30333a };
    const juce::Colour inset      { 0xff0c0d10 };
    const juce::Colour insetEdge  { 0xff2a2d34 };
    const juce::Colour track      { 0xff2c2f36 };
    const juce::Colour lightFieldFill { 0xffc9ced6 };
    const juce::Colour lightEdge  { 0xff8d939c };

    // Text.
    const juce::Colour text       { 0xffe4e7ec };
    const juce::Colour textDim    { 0xff8e949e };
    const juce::Colour textDark   { 0xff1a1c20 };

    // One accent per section; modulation shares the matrix colour.
    const juce::Colour osc        { 0xff45a8ff };
    const juce::Colour filter     { 0xffff8c2e };
    const juce::Colour env        { 0xff3fd98a };
    const juce::Colour mod        { 0xffa97bff };
    const juce::Colour fx         { 0xffff5468 };
    const juce::Colour matrix     { 0xffffd23c };
    const juce::Colour neutral    { 0xffc8ccd4 };

    /** Loads Liberation Sans from its Debian path; fails loudly when it is missing. */
    bool loadFonts();
    juce::Font sans (float height, bool bold = false);

    /** Text in capitals-friendly tracking, fitted into the area. */
    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification just, float height, juce::Colour colour, bool bold = true);

    /** A section caption (small, dim, bold) centred in the area. */
    void caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification just = juce::Justification::centred, float height = 14.0f);

    /** A panel body with an accent strip and an optional title at its top-left corner. */
    void panelBody (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);
    void panelTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area, juce::Colour accent,
                     float height = 20.0f);

    /** Recessed field behind white value text. */
    void darkField (juce::Graphics& g, juce::Rectangle<float> area, float radius = 5.0f);
    /** Light field behind black value text. */
    void lightField (juce::Graphics& g, juce::Rectangle<float> area, float radius = 5.0f);

    /** The empty track that a knob's value arc runs in, plus tick marks, for knob backgrounds. */
    void knobFrame (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour accent);
    /** The modulation ring: an annulus along the image's edge. */
    void modulationRing (juce::Graphics& g, juce::Rectangle<float> area);

    /** Angle of a knob value, clockwise from twelve o'clock, in radians. */
    float knobAngle (float value);

    /** A rounded button body; lit buttons glow in the accent. */
    void buttonBody (juce::Graphics& g, juce::Rectangle<float> area, bool lit, bool pressed, juce::Colour accent,
                     float radius = 5.0f);
    void led (juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour accent);
}

} // namespace zarvo::imagegen
