/*
 * Builds FramePainter closures that each draw one frame of a film-strip image; a factory copies
 * the colours, text or kind it needs into its lambda, which is later called with the frame's
 * rectangle, that frame's index and the strip's frame count. Most two-state painters treat index 1
 * as on or pressed and any other index as off, knob maps the index evenly onto a value from 0 to
 * 1, and selector and pageDots light the cell whose position equals the index. Shared shapes (knob
 * frames, rings, button bodies, LEDs, labels) come from Skin, and two local helpers draw round
 * buttons and pick icon colours.
 */
#include "StripPainters.h"
#include "Skin.h"

namespace zarvo::imagegen
{

using juce::Colour;
using juce::Graphics;
using juce::Justification;
using juce::Path;
using juce::PathStrokeType;
using juce::Rectangle;

namespace
{
    // Curved joins and rounded caps, used for icons whose line ends should look soft rather than
    // square.
    PathStrokeType roundStroke (float width)
    {
        return PathStrokeType (width, PathStrokeType::curved, PathStrokeType::rounded);
    }

    /** Round button with a dark face; the face lights up in the accent when on. */
    void roundButton (Graphics& g, Rectangle<float> r, bool on, Colour accent)
    {
        // The dark ellipse is filled first, one pixel lower, so the face drawn over it leaves a
        // thin shadow along its bottom edge.
        auto box = r.reduced (2.0f);
        g.setColour (Colour (0xff07080a));
        g.fillEllipse (box.translated (0.0f, 1.0f));
        // An on face is the accent at 32% brightness, dark enough for the accent outline and the
        // brightened icon to stand out against it.
        g.setColour (on ? accent.withMultipliedBrightness (0.32f) : Colour (0xff2a2d34));
        g.fillEllipse (box);
        g.setColour (on ? accent : Colour (0xff4a4e57));
        // The outline is pulled in half a pixel from the face's edge before it is stroked.
        g.drawEllipse (box.reduced (0.5f), 1.2f);
    }

    Colour iconColour (bool on, Colour accent)
    {
        // On, icons and text use a brightened accent so they read against the darkened accent
        // face; off, they use the dim text colour.
        return on ? accent.brighter (0.35f) : Skin::textDim;
    }
}

FramePainter StripPainters::knob (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int n)
    {
        // Frame i of n maps linearly onto 0..1: with 64 frames, frame 0 gives 0, frame 63 gives 1
        // and frame 21 gives 21/63 ≈ 0.333. A single-frame strip draws value 0 instead of dividing
        // by zero.
        Skin::knobFrame (g, r, n > 1 ? (float) i / (float) (n - 1) : 0.0f, accent);
    };
}

FramePainter StripPainters::ring()
{
    // The index is ignored, so every frame of this strip is identical.
    return [] (Graphics& g, Rectangle<float> r, int, int) { Skin::modulationRing (g, r); };
}

FramePainter StripPainters::powerSwitch (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        roundButton (g, r, on, accent);
        const auto c = r.getCentre();
        const float rad = r.getWidth() * 0.22f;
        Path icon;
        // The arc runs clockwise from 35° to 325° measured from twelve o'clock, leaving a 70° gap
        // at the top; its circle is centred half a pixel below the frame centre.
        icon.addCentredArc (c.x, c.y + 0.5f, rad, rad, 0.0f, juce::degreesToRadians (35.0f),
                            juce::degreesToRadians (325.0f), true);
        // The stem starts 2 px above the arc's top and runs down through the gap to just above the
        // centre, completing the power symbol.
        icon.startNewSubPath (c.x, c.y - rad - 1.5f);
        icon.lineTo (c.x, c.y - 0.5f);
        g.setColour (iconColour (on, accent));
        g.strokePath (icon, roundStroke (2.0f));
    };
}

FramePainter StripPainters::textSwitch (const juce::String& text, Colour accent)
{
    return [text, accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        roundButton (g, r, on, accent);
        // Text height is 30% of the frame height, so a 40-pixel frame gets 12-pixel text.
        Skin::label (g, text, r.reduced (2.0f), Justification::centred, r.getHeight() * 0.3f, iconColour (on, accent));
    };
}

FramePainter StripPainters::linkSwitch (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        roundButton (g, r, on, accent);
        const auto c = r.getCentre();
        g.setColour (iconColour (on, accent));
        // Two chain links at 45 degrees.
        for (int k = -1; k <= 1; k += 2)
        {
            Path link;
            // Each link is a 9×5 rounded rectangle built around the origin, so the -45° rotation
            // turns it about its own centre and tilts it up to the right before it is moved into
            // place.
            link.addRoundedRectangle (-4.5f, -2.5f, 9.0f, 5.0f, 2.5f);
            // k = -1 puts one link 2.6 px left and down of the centre, k = 1 the other 2.6 px
            // right and up, so the two overlap like a chain.
            link.applyTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::pi / 4.0f)
                                     .translated (c.x + k * 2.6f, c.y - k * 2.6f));
            // Stroked rather than filled, so each link shows as an outline with its hole.
            g.strokePath (link, PathStrokeType (1.6f));
        }
    };
}

FramePainter StripPainters::ledSwitch (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        // A square-cornered key with the same shadow, face and outline layering as roundButton,
        // but its face never changes; only the LED shows the state.
        auto box = r.reduced (1.5f);
        g.setColour (Colour (0xff07080a));
        g.fillRoundedRectangle (box.translated (0.0f, 0.5f), 3.0f);
        g.setColour (Colour (0xff2a2d34));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (Colour (0xff4a4e57));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.0f, 1.0f);
        // LED radius is 20% of the frame width.
        Skin::led (g, r.getCentre(), r.getWidth() * 0.2f, on, accent);
    };
}

FramePainter StripPainters::captionSwitch (const juce::String& text, Colour accent)
{
    return [text, accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        // The body is inset 1 px sideways and 2 px vertically.
        Skin::buttonBody (g, r.reduced (1.0f, 2.0f), on, false, accent);
        // The LED sits 15 px from the left edge and the label area starts 24 px in, so the caption
        // is centred in the space to the right of the LED.
        Skin::led (g, { r.getX() + 15.0f, r.getCentreY() }, 4.0f, on, accent);
        Skin::label (g, text, r.withTrimmedLeft (24.0f).withTrimmedRight (6.0f), Justification::centred, 14.0f,
                     on ? Skin::text : Skin::textDim);
    };
}

FramePainter StripPainters::captionClick (const juce::String& text, Colour accent)
{
    return [text, accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        // A momentary button: the body is never drawn lit, only pressed, and the caption turns the
        // accent colour while pressed.
        const bool pressed = i == 1;
        Skin::buttonBody (g, r.reduced (1.0f, 2.0f), false, pressed, accent);
        Skin::label (g, text, r.reduced (6.0f, 0.0f), Justification::centred, 14.0f,
                     pressed ? accent : Skin::text);
    };
}

FramePainter StripPainters::sendSwitch (const juce::String& text, Colour accent)
{
    return [text, accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        auto box = r.reduced (2.0f, 3.0f);
        g.setColour (Colour (0xff07080a));
        g.fillRoundedRectangle (box.translated (0.0f, 1.0f), 5.0f);
        // On, the whole face fills with the accent and the text switches to the dark text colour
        // for contrast; off, the face is grey and the text dim.
        g.setColour (on ? accent : Colour (0xff2c2f36));
        g.fillRoundedRectangle (box, 5.0f);
        g.setColour (on ? accent.brighter (0.4f) : Colour (0xff454952));
        g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, 1.0f);
        Skin::label (g, text, box, Justification::centred, 15.0f, on ? Skin::textDark : Skin::textDim);
    };
}

FramePainter StripPainters::panicButton()
{
    return [] (Graphics& g, Rectangle<float> r, int i, int)
    {
        // A fixed red accent independent of the one passed to other painters.
        const Colour red (0xffff4a4a);
        roundButton (g, r, i == 1, red);
        // Pressed, the "!" switches from red to the normal text colour so it stands out against
        // the red-tinted face.
        Skin::label (g, "!", r, Justification::centred, r.getHeight() * 0.6f, i == 1 ? Skin::text : red);
    };
}

FramePainter StripPainters::diceButton (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool pressed = i == 1;
        auto box = r.reduced (2.0f);
        g.setColour (pressed ? accent : Colour (0xff2c2f36));
        g.fillRoundedRectangle (box, 3.5f);
        g.setColour (pressed ? accent.brighter (0.4f) : Colour (0xff5a5f69));
        g.drawRoundedRectangle (box.reduced (0.5f), 3.5f, 1.0f);
        g.setColour (pressed ? Skin::textDark : Skin::text);
        // Pip offset d is 27% of the box width, so a 30-pixel box puts the corner pips 8.1 px from
        // the centre on both axes.
        const float d = box.getWidth() * 0.27f, dot = 3.2f;
        const auto c = box.getCentre();
        // Five pips: the centre plus four diagonal corners, as on the five face of a die.
        for (auto p : { c, c + juce::Point<float> (-d, -d), c + juce::Point<float> (d, d),
                        c + juce::Point<float> (d, -d), c + juce::Point<float> (-d, d) })
            g.fillEllipse (Rectangle<float> (dot, dot).withCentre (p));
    };
}

FramePainter StripPainters::lockSwitch (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool locked = i == 1;
        Skin::buttonBody (g, r.reduced (1.0f), locked, false, accent);
        const auto c = r.getCentre();
        const Colour ink = locked ? accent.brighter (0.4f) : Skin::textDim;
        g.setColour (ink);
        // The body is 14×10 and centred 4 px below the centre, so its top edge lies at c.y - 1,
        // where the shackle's legs meet it.
        g.fillRoundedRectangle (Rectangle<float> (14.0f, 10.0f).withCentre ({ c.x, c.y + 4.0f }), 2.0f);
        Path shackle;
        // Unlocked, the shackle is lifted 3.5 px: its left leg then starts at c.y - 4.5, leaving a
        // gap above the body, while the right leg still ends at c.y - 1, so the shackle looks
        // hinged on the right.
        const float lift = locked ? 0.0f : 3.5f;
        shackle.startNewSubPath (c.x - 4.5f, c.y - 1.0f - (locked ? 0.0f : lift));
        shackle.lineTo (c.x - 4.5f, c.y - 5.0f - lift);
        // The arc goes from nine o'clock over the top to three o'clock; with startAsNewSubPath
        // left false it continues the left leg instead of starting a new piece.
        shackle.addCentredArc (c.x, c.y - 5.0f - lift, 4.5f, 4.5f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi);
        shackle.lineTo (c.x + 4.5f, c.y - 1.0f);
        g.strokePath (shackle, PathStrokeType (2.0f));
    };
}

FramePainter StripPainters::midiLight()
{
    return [] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        // The LED is centred 10 px below the top with radius 5, so it spans 5 to 15 px down; the
        // label starts at 19 px, below it.
        Skin::led (g, { r.getCentreX(), r.getY() + 10.0f }, 5.0f, on, Skin::env);
        Skin::label (g, "MIDI", r.withTrimmedTop (19.0f), Justification::centred, 11.0f,
                     on ? Skin::text : Skin::textDim);
    };
}

FramePainter StripPainters::modulationLink()
{
    return [] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool lit = i == 1;
        const auto c = r.getCentre();
        const Colour ink = lit ? Skin::matrix : Skin::textDim;
        auto box = r.reduced (3.0f);
        // Lit fills the circle with a translucent matrix colour, off with a solid dark grey; the
        // outline and hub both use the ink colour.
        if (lit)
        {
            g.setColour (Skin::matrix.withAlpha (0.18f));
            g.fillEllipse (box);
        }
        else
        {
            g.setColour (Colour (0xff24272d));
            g.fillEllipse (box);
        }
        g.setColour (ink);
        g.drawEllipse (box.reduced (1.0f), 2.0f);
        // Cross-hair: the handle is dragged onto a control.
        g.fillEllipse (Rectangle<float> (8.0f, 8.0f).withCentre (c));
        Path hair;
        for (int k = 0; k < 4; ++k)
        {
            // k times 90° gives the unit directions right, down, left and up in screen
            // coordinates.
            const juce::Point<float> d (std::cos (k * juce::MathConstants<float>::halfPi),
                                        std::sin (k * juce::MathConstants<float>::halfPi));
            // Each hair runs from 7 to 12 px from the centre, leaving a gap around the 8-pixel
            // hub.
            hair.startNewSubPath (c + d * 7.0f);
            hair.lineTo (c + d * 12.0f);
        }
        g.strokePath (hair, roundStroke (2.0f));
    };
}

FramePainter StripPainters::settingsButton()
{
    return [] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool pressed = i == 1;
        const auto c = r.getCentre();
        Path gear;
        const int teeth = 8;
        for (int k = 0; k < teeth * 2; ++k)
        {
            // Sixteen steps of π/8 alternate between tooth tips (radius 12.5) and roots (radius
            // 9.5); sin for x and -cos for y start step 0 at twelve o'clock and go clockwise.
            const float a = (float) k * juce::MathConstants<float>::pi / (float) teeth;
            const float rad = (k % 2 == 0) ? 12.5f : 9.5f;
            for (int s = 0; s < 2; ++s)
            {
                // Each step adds two points 0.17 rad either side of its angle, giving flat tops to
                // tips and roots with sloped flanks between them.
                const float aa = a + (s == 0 ? -0.17f : 0.17f);
                const juce::Point<float> p (c.x + rad * std::sin (aa), c.y - rad * std::cos (aa));
                if (k == 0 && s == 0)
                    gear.startNewSubPath (p);
                else
                    gear.lineTo (p);
            }
        }
        gear.closeSubPath();
        gear.addEllipse (Rectangle<float> (8.0f, 8.0f).withCentre (c));
        // Even-odd filling makes the 8-pixel centre ellipse cut a hole through the gear instead of
        // filling it.
        gear.setUsingNonZeroWinding (false);
        g.setColour (pressed ? Skin::matrix : Skin::neutral);
        g.fillPath (gear);
    };
}

FramePainter StripPainters::undoRedo (bool redo)
{
    return [redo] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool pressed = i == 1;
        const auto c = r.getCentre();
        // A hook that rises from the lower right and ends in an arrow pointing left (undo) or right (redo).
        Path hook;
        // The hook rises from 8 px right and below the centre and ends 3 px left of centre at c.y
        // - 5, where the arrowhead's base is.
        hook.startNewSubPath (c.x + 8.0f, c.y + 8.0f);
        hook.cubicTo (c.x + 9.0f, c.y - 5.0f, c.x + 3.0f, c.y - 5.0f, c.x - 3.0f, c.y - 5.0f);
        Path head;
        // The arrowhead's base spans c.y - 11 to c.y + 1, centred on the hook's end, and its tip
        // points left to c.x - 10.
        head.addTriangle (c.x - 10.0f, c.y - 5.0f, c.x - 3.0f, c.y - 11.0f, c.x - 3.0f, c.y + 1.0f);
        if (redo)
        {
            // Redo mirrors both paths about the vertical line through the centre, so the arrow
            // points right.
            const auto flip = juce::AffineTransform::scale (-1.0f, 1.0f, c.x, c.y);
            hook.applyTransform (flip);
            head.applyTransform (flip);
        }
        g.setColour (pressed ? Skin::matrix : Skin::neutral);
        g.strokePath (hook, roundStroke (2.6f));
        g.fillPath (head);
    };
}

FramePainter StripPainters::arrow (bool right, Colour colour, Colour pressedColour)
{
    return [right, colour, pressedColour] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const auto c = r.getCentre();
        // Half-width w is 22% and half-height h 30% of the frame width, and the tip is pushed 1 px
        // further out; a 20-pixel frame gives w = 4.4 and h = 6, a triangle 9.8 px wide and 12 px
        // tall.
        const float w = r.getWidth() * 0.22f, h = r.getWidth() * 0.3f;
        Path tri;
        if (right)
            tri.addTriangle (c.x - w, c.y - h, c.x - w, c.y + h, c.x + w + 1.0f, c.y);
        else
            tri.addTriangle (c.x + w, c.y - h, c.x + w, c.y + h, c.x - w - 1.0f, c.y);
        g.setColour (i == 1 ? pressedColour : colour);
        g.fillPath (tri);
    };
}

FramePainter StripPainters::morphButton (int kind)
{
    return [kind] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool pressed = i == 1;
        Skin::buttonBody (g, r.reduced (2.0f, 1.0f), false, pressed, Skin::osc);
        const auto c = r.getCentre();
        const Colour ink = pressed ? Skin::osc : Skin::text;
        g.setColour (ink);
        // Kind 0 draws a 14-pixel X and returns early; every other kind draws the double chevron
        // below.
        if (kind == 0)
        {
            Path x;
            x.startNewSubPath (c.x - 7.0f, c.y - 7.0f);
            x.lineTo (c.x + 7.0f, c.y + 7.0f);
            x.startNewSubPath (c.x + 7.0f, c.y - 7.0f);
            x.lineTo (c.x - 7.0f, c.y + 7.0f);
            g.strokePath (x, roundStroke (2.6f));
            return;
        }
        // Double chevron: repeat the last change backwards or forwards.
        const float dir = kind == 2 ? 1.0f : -1.0f;
        Path chev;
        for (int k = 0; k < 2; ++k)
        {
            // Each chevron starts at x0 and reaches its point 7 px further in dir: for kind 2 with
            // the centre at 20, the two start at 12 and 21 and point at 19 and 28.
            const float x0 = c.x + dir * ((float) k * 9.0f - 8.0f);
            chev.startNewSubPath (x0, c.y - 7.0f);
            chev.lineTo (x0 + dir * 7.0f, c.y);
            chev.lineTo (x0, c.y + 7.0f);
        }
        g.strokePath (chev, roundStroke (2.6f));
    };
}

FramePainter StripPainters::selector (juce::StringArray labels, bool horizontal, Colour accent, float textHeight)
{
    return [labels, horizontal, accent, textHeight] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const int n = labels.size();
        // Each label gets an equal share of the frame along the chosen axis: three labels across
        // 120 px give 40-pixel cells, each inset 3 px before drawing.
        const float seg = (horizontal ? r.getWidth() : r.getHeight()) / (float) n;
        auto box = r.reduced (1.0f);
        g.setColour (Skin::inset);
        g.fillRoundedRectangle (box, 6.0f);
        for (int k = 0; k < n; ++k)
        {
            auto cell = horizontal ? Rectangle<float> (r.getX() + seg * k, r.getY(), seg, r.getHeight())
                                   : Rectangle<float> (r.getX(), r.getY() + seg * k, r.getWidth(), seg);
            cell = cell.reduced (3.0f);
            // Frame i lights the cell at position i, so a strip with one frame per label shows
            // each choice in turn.
            const bool active = k == i;
            if (active)
            {
                g.setColour (accent.withMultipliedBrightness (0.38f));
                g.fillRoundedRectangle (cell, 4.0f);
                g.setColour (accent);
                g.drawRoundedRectangle (cell.reduced (0.5f), 4.0f, 1.2f);
            }
            Skin::label (g, labels[k], cell, Justification::centred, textHeight, active ? Skin::text : Skin::textDim);
        }
        // The inset's outline is drawn after the cell highlights.
        g.setColour (Skin::insetEdge);
        g.drawRoundedRectangle (box.reduced (0.5f), 6.0f, 1.0f);
    };
}

FramePainter StripPainters::pageDots (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int n)
    {
        // The strip's frame count doubles as the number of dots: n equal cells across the width,
        // and frame i fills dot i with the accent.
        const float seg = r.getWidth() / (float) n;
        for (int k = 0; k < n; ++k)
        {
            auto cell = Rectangle<float> (r.getX() + seg * k, r.getY(), seg, r.getHeight()).reduced (6.0f, 3.0f);
            g.setColour (k == i ? accent : Colour (0xff3a3e46));
            // A corner radius of half the cell height makes each dot a pill.
            g.fillRoundedRectangle (cell, cell.getHeight() * 0.5f);
        }
    };
}

FramePainter StripPainters::modeSwitch (Colour accent)
{
    // The right-most pixels stay empty: the lock button sits just beside this switch. Frame 0
    // is the switch off, the mode "Steps"; frame 1 is on, "Curve".
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        // Labels are ordered CURVE then STEPS and the index is flipped with 1 - i, so frame 0
        // lights cell 1 and frame 1 lights cell 0; the inner selector painter is built and called
        // on each paint with a frame count of 2.
        selector ({ "CURVE", "STEPS" }, true, accent, 15.0f) (g, r.withTrimmedRight (8.0f), 1 - i, 2);
    };
}

FramePainter StripPainters::faderHandle (const juce::String& letter, Colour accent)
{
    return [letter, accent] (Graphics& g, Rectangle<float> r, int, int)
    {
        // The index is ignored; the cap is inset 3 px sideways and 4 px vertically, with a
        // translucent black copy 2 px lower as its drop shadow.
        auto cap = r.reduced (3.0f, 4.0f);
        g.setColour (Colour (0x99000000));
        g.fillRoundedRectangle (cap.translated (0.0f, 2.0f), 6.0f);
        g.setColour (Colour (0xff3a3e46));
        g.fillRoundedRectangle (cap, 6.0f);
        g.setColour (Colour (0xff555a64));
        g.drawRoundedRectangle (cap.reduced (0.5f), 6.0f, 1.0f);
        // Grip lines above and below the centre mark.
        g.setColour (Colour (0xff24272d));
        // Four grip lines, pairs at 17 and 22 px above and below the centre, each 16 px narrower
        // than the cap.
        for (float dy : { -22.0f, -17.0f, 17.0f, 22.0f })
            g.fillRect (Rectangle<float> (cap.getWidth() - 16.0f, 1.5f).withCentre ({ cap.getCentreX(), r.getCentreY() + dy }));
        g.setColour (accent);
        // The accent centre mark is 4 px tall and 6 px narrower than the cap.
        g.fillRoundedRectangle (Rectangle<float> (cap.getWidth() - 6.0f, 4.0f).withCentre (r.getCentre()), 2.0f);
        // The letter sits in a 16-pixel band starting 8 px below the frame top, above the upper
        // grip lines.
        Skin::label (g, letter, Rectangle<float> (r.getX(), r.getY() + 8.0f, r.getWidth(), 16.0f),
                     Justification::centred, 14.0f, Skin::text);
    };
}

FramePainter StripPainters::verticalBar (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int, int)
    {
        auto bar = r.reduced (4.0f, 0.0f);
        // A fill in the accent at 55% brightness, then full-accent borders: 3 px along the top and
        // 2 px down each side, none along the bottom.
        g.setColour (accent.withMultipliedBrightness (0.55f));
        g.fillRect (bar);
        g.setColour (accent);
        g.fillRect (bar.withHeight (3.0f));
        g.fillRect (bar.withWidth (2.0f));
        g.fillRect (bar.withTrimmedLeft (bar.getWidth() - 2.0f));
    };
}

FramePainter StripPainters::horizontalBar (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int, int)
    {
        auto bar = r.reduced (0.0f, 3.0f);
        // The same scheme turned sideways: a 3-pixel accent cap on the right end and 2-pixel lines
        // along top and bottom, none on the left.
        g.setColour (accent.withMultipliedBrightness (0.55f));
        g.fillRect (bar);
        g.setColour (accent);
        g.fillRect (bar.withTrimmedLeft (bar.getWidth() - 3.0f));
        g.fillRect (bar.withHeight (2.0f));
        g.fillRect (bar.withTrimmedTop (bar.getHeight() - 2.0f));
    };
}

FramePainter StripPainters::stepCursor (Colour accent)
{
    return [accent] (Graphics& g, Rectangle<float> r, int i, int)
    {
        auto bar = r.reduced (4.0f, 2.5f);
        // Frame 1 fills with the accent, any other frame with dark grey.
        g.setColour (i == 1 ? accent : Colour (0xff2a2d34));
        g.fillRoundedRectangle (bar, 2.5f);
    };
}

FramePainter StripPainters::tie (int kind)
{
    return [kind] (Graphics& g, Rectangle<float> r, int i, int)
    {
        const bool on = i == 1;
        // Kinds 1 and 2 draw the same arc; only kind 3 takes the separate branch.
        const Colour ink = on ? Skin::fx : Colour (0xff4a4e57);
        Path arc;
        const float y = r.getY() + 9.0f, bottom = r.getBottom() - 8.0f;
        if (kind == 3)
        {
            // Tie from the last step back to the first: a hook that leaves to the right.
            arc.startNewSubPath (r.getX() + 4.0f, y);
            // From the top-left the curve bends down to 8 px above the bottom and runs to the
            // right edge.
            arc.quadraticTo (r.getX() + 6.0f, bottom, r.getRight() - 4.0f, bottom);
            g.setColour (ink);
            g.strokePath (arc, roundStroke (on ? 3.0f : 2.0f));
            Path head;
            const float hx = r.getRight() - 2.0f;
            // A 7-pixel arrowhead whose tip lies 2 px inside the right edge, pointing right at the
            // end of the curve.
            head.addTriangle (hx, bottom, hx - 7.0f, bottom - 4.5f, hx - 7.0f, bottom + 4.5f);
            g.fillPath (head);
            return;
        }
        arc.startNewSubPath (r.getX() + 4.0f, y);
        // Both ends sit 9 px below the top and the control point 6 px below the bottom, so the
        // arc's lowest point lies halfway between: in a 40-pixel frame it reaches 27.5 px down.
        arc.quadraticTo (r.getCentreX(), r.getBottom() + 6.0f, r.getRight() - 4.0f, y);
        g.setColour (ink);
        // On ties are stroked 3 px wide, off ties 2 px.
        g.strokePath (arc, roundStroke (on ? 3.0f : 2.0f));
    };
}

FramePainter StripPainters::gainMeter()
{
    return [] (Graphics& g, Rectangle<float> r, int, int)
    {
        // Segmented bar: green near the bottom, red at the top (much gain reduction).
        const float segment = 5.0f;
        // The index is ignored; 5-pixel segments are laid from the bottom upwards while each
        // segment's top is still inside the frame.
        for (float y = r.getBottom() - segment; y >= r.getY(); y -= segment)
        {
            // t is the segment's height up the frame: with a 100-pixel frame the lowest segment
            // starts at y = 95, so t = 0.05.
            const float t = 1.0f - (y - r.getY()) / r.getHeight();
            // The lower half blends the matrix accent into the filter accent and the upper half
            // the filter accent into the fx accent; t = 0.05 is 10% of the way from matrix to
            // filter.
            const Colour c = t < 0.5f ? Skin::matrix.interpolatedWith (Skin::filter, t * 2.0f)
                                      : Skin::filter.interpolatedWith (Skin::fx, (t - 0.5f) * 2.0f);
            g.setColour (c);
            // Each segment is 3.5 px tall starting 1 px below y, which leaves 1.5-pixel gaps, and
            // is inset 3 px from each side.
            g.fillRect (Rectangle<float> (r.getX() + 3.0f, y + 1.0f, r.getWidth() - 6.0f, segment - 1.5f));
        }
    };
}

} // namespace zarvo::imagegen
