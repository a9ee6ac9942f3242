/*
 * Drawing helpers for the skin, built from a shared set of colours and two typefaces. `loadFonts`
 * reads both typefaces from fixed files into file-level pointers, which `sans`, `label` and
 * `caption` then use, so it must run before any text is drawn. Panels, fields, buttons and LEDs
 * are rounded shapes with a one-pixel edge. Knobs map values to angles through `knobAngle`, which
 * the knob frames and the modulation wedges in the previews share.
 */
#include "Skin.h"

namespace zarvo::imagegen
{

namespace
{
    // Loaded from fixed paths, never through font matching, so every machine draws the same pixels.
    const char* const regularFontPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    const char* const boldFontPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";

    // Null until `loadFonts` succeeds for the matching file.
    juce::Typeface::Ptr regularFace, boldFace;

    // Returns null when the file cannot be read or is empty, instead of building a typeface from
    // nothing.
    juce::Typeface::Ptr loadFace (const char* path)
    {
        juce::MemoryBlock data;
        if (! juce::File (path).loadFileAsData (data) || data.getSize() == 0)
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
}

bool Skin::loadFonts()
{
    regularFace = loadFace (regularFontPath);
    boldFace = loadFace (boldFontPath);
    // True only when both faces loaded.
    return regularFace != nullptr && boldFace != nullptr;
}

juce::Font Skin::sans (float height, bool bold)
{
    return juce::Font (bold ? boldFace : regularFace).withHeight (height);
}

void Skin::label (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                  juce::Justification just, float height, juce::Colour colour, bool bold)
{
    g.setColour (colour);
    // Letters are spaced slightly wider. drawFittedText keeps the text on one line and may squeeze
    // it to 85 percent of its width to fit.
    g.setFont (sans (height, bold).withExtraKerningFactor (0.04f));
    g.drawFittedText (text, area.toNearestInt(), just, 1, 0.85f);
}

void Skin::caption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification just, float height)
{
    label (g, text, area, just, height, textDim, true);
}

void Skin::panelBody (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    g.setColour (panel);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (panelEdge);
    // Reducing by half a pixel centres the one-pixel outline on whole pixels inside `area`.
    g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);
    // A thin accent line along the top edge marks the section.
    juce::Path strip;
    // The strip is inset 8 pixels at each end, where the corners round, and sits 1 pixel below the
    // top, 3 pixels tall.
    strip.addRoundedRectangle (area.getX() + 8.0f, area.getY() + 1.0f, area.getWidth() - 16.0f, 3.0f, 1.5f);
    g.setColour (accent.withAlpha (0.85f));
    g.fillPath (strip);
}

void Skin::panelTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<float> area,
                       juce::Colour accent, float height)
{
    label (g, title, area, juce::Justification::centredLeft, height, accent, true);
}

void Skin::darkField (juce::Graphics& g, juce::Rectangle<float> area, float radius)
{
    g.setColour (inset);
    g.fillRoundedRectangle (area, radius);
    g.setColour (insetEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
}

void Skin::lightField (juce::Graphics& g, juce::Rectangle<float> area, float radius)
{
    g.setColour (lightFieldFill);
    g.fillRoundedRectangle (area, radius);
    g.setColour (lightEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
}

// Maps 0 to 1 onto a 266-degree sweep measured clockwise from straight up. 0 gives -133 degrees,
// 0.5 gives 0, and 1 gives +133.
float Skin::knobAngle (float value)
{
    const float limit = juce::degreesToRadians (133.0f);
    return (1.0f - value) * -limit + value * limit;
}

void Skin::knobFrame (juce::Graphics& g, juce::Rectangle<float> area, float value, juce::Colour accent)
{
    const float size = juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    // The outer few pixels stay free for the modulation ring drawn around the knob.
    const float arcWidth = juce::jmax (3.0f, size * 0.065f);
    // For a size of 80, arcWidth = max (3, 5.2) = 5.2 and arcRadius = 40 - 5.6 - 2.6 = 31.8, which
    // leaves about 6 pixels outside the arc for the ring.
    const float arcRadius = size * 0.5f - juce::jmax (4.0f, size * 0.07f) - arcWidth * 0.5f;
    const float start = knobAngle (0.0f), end = knobAngle (1.0f), now = knobAngle (value);

    juce::Path trackArc;
    trackArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, end, true);
    g.setColour (track);
    g.strokePath (trackArc, juce::PathStrokeType (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // At zero the accent arc is skipped, so its rounded caps leave no dot at the start.
    if (value > 0.0f)
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, start, now, true);
        g.setColour (accent);
        g.strokePath (valueArc, juce::PathStrokeType (arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Knob body: a flat disc with a rim, lit from above by a lighter upper edge.
    const float bodyRadius = arcRadius - arcWidth * 0.5f - juce::jmax (2.5f, size * 0.05f);
    const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre);
    // Draws three layers: a dark shadow disc grown by 1 pixel and pushed down, the rim disc, then
    // a darker face shrunk and shifted down, so the rim shows thicker at the top.
    g.setColour (juce::Colour (0xff08090b));
    g.fillEllipse (body.expanded (1.0f).translated (0.0f, size * 0.015f));
    g.setColour (juce::Colour (0xff3a3e46));
    g.fillEllipse (body);
    g.setColour (juce::Colour (0xff2b2e35));
    g.fillEllipse (body.reduced (juce::jmax (1.5f, size * 0.035f)).translated (0.0f, size * 0.01f));

    // Pointer.
    const float inner = bodyRadius * 0.28f, outer = bodyRadius * 0.86f;
    // Sine and negative cosine make angle 0 point straight up, matching the angles from
    // `knobAngle`.
    const juce::Point<float> dir (std::sin (now), -std::cos (now));
    juce::Path pointer;
    pointer.startNewSubPath (centre + dir * inner);
    pointer.lineTo (centre + dir * outer);
    g.setColour (text);
    g.strokePath (pointer, juce::PathStrokeType (juce::jmax (2.0f, size * 0.05f), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

void Skin::modulationRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float size = juce::jmin (area.getWidth(), area.getHeight());
    const float thickness = juce::jmax (3.0f, size * 0.06f);
    const auto outerBox = area.reduced (0.5f);
    juce::Path ring;
    ring.addEllipse (outerBox);
    ring.addEllipse (outerBox.reduced (thickness));
    // The even-odd fill turns the inner ellipse into a hole, leaving a ring `thickness` wide.
    ring.setUsingNonZeroWinding (false);
    g.setColour (matrix);
    g.fillPath (ring);
}

void Skin::buttonBody (juce::Graphics& g, juce::Rectangle<float> area, bool lit, bool pressed, juce::Colour accent,
                       float radius)
{
    auto box = area.reduced (1.0f);
    g.setColour (juce::Colour (0xff07080a));
    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), radius);
    // Pressed wins over lit. A lit button gets a dimmed, less saturated accent fill and an accent
    // outline.
    g.setColour (pressed ? juce::Colour (0xff1a1c21) : (lit ? accent.withMultipliedBrightness (0.35f).withSaturation (0.6f)
                                                            : juce::Colour (0xff2c2f36)));
    g.fillRoundedRectangle (box, radius);
    g.setColour (lit ? accent.withAlpha (0.9f) : juce::Colour (0xff454952));
    g.drawRoundedRectangle (box.reduced (0.5f), radius, 1.0f);
}

void Skin::led (juce::Graphics& g, juce::Point<float> centre, float radius, bool lit, juce::Colour accent)
{
    // A lit LED first gets a faint halo twice its radius, then a solid accent core with a brighter
    // outline.
    if (lit)
    {
        g.setColour (accent.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (radius * 4.0f, radius * 4.0f).withCentre (centre));
        g.setColour (accent);
    }
    else
    {
        g.setColour (juce::Colour (0xff14151a));
    }
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    g.setColour (lit ? accent.brighter (0.6f) : juce::Colour (0xff4a4e57));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre).reduced (0.5f), 1.0f);
}

} // namespace zarvo::imagegen
