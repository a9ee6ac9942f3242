/*
 * Builds the skin's full-panel painters: the main window background, the lower pages, the harmonic
 * editor, the LFO and MSEG panels, the effect slot strips, the effect order tiles and the page
 * tabs. Each factory returns a FramePainter lambda that renderImage calls once per frame. Most of
 * them draw at fixed pixel positions inside their own image and ignore the frame index, while
 * effectSlots and pageTabs draw a different state in each frame. Helpers in the anonymous
 * namespace place captions and lines, and stepX sets out the sixteen step columns that stepGroups,
 * stepNumbers and the glitch and arpeggiator pages share. Colours and text drawing come from Skin.
 */
#include "PanelPainters.h"
#include "Skin.h"

namespace zarvo::imagegen
{

using juce::Colour;
using juce::Graphics;
using juce::Justification;
using juce::Rectangle;

namespace
{
    using R = Rectangle<float>;

    R rect (float x, float y, float w, float h) { return { x, y, w, h }; }

    /** Caption centred on cx, one line starting at y. */
    void capAt (Graphics& g, const juce::String& text, float cx, float y, float width = 96.0f, float height = 13.0f)
    {
        // The caption box is width wide, centred on cx, and 4 pixels taller than the text: capAt
        // (g, "RATE", 106, 72) uses x 58 to 154 and y 72 to 89.
        Skin::caption (g, text, rect (cx - width * 0.5f, y, width, height + 4.0f), Justification::centred, height);
    }

    /** Caption right-aligned against a control that starts at `right`. */
    void capLeftOf (Graphics& g, const juce::String& text, float right, float y, float h, float width = 90.0f,
                    float height = 13.0f)
    {
        // The box leaves a 6-pixel gap before the control and spans the control's height h. For
        // example, capLeftOf (g, "BEND UP", 546, 20, 32, 64) uses x 476 to 540 and y 20 to 52.
        Skin::caption (g, text, rect (right - width - 6.0f, y, width, h), Justification::centredRight, height);
    }

    void line (Graphics& g, float x0, float y0, float x1, float y1, Colour c = Skin::panelEdge)
    {
        g.setColour (c);
        g.drawLine (x0, y0, x1, y1, 1.0f);
    }

    /** Runs a painter in local coordinates of `frame`. */
    template <typename Fn>
    void inFrame (Graphics& g, R frame, Fn&& fn)
    {
        // The saved state restores the clip and the origin when fn returns, so the caller's
        // context is unchanged afterwards.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (frame.toNearestInt());
        // After this call, point (0, 0) in fn is the frame's top-left corner. The position is cut
        // to whole pixels, which matches the whole-pixel bands renderImage passes.
        g.setOrigin (frame.getPosition().toInt());
        fn();
    }

    /** Grid of an MSEG or step editor: step header cells and the level area. */
    void stepGrid (Graphics& g, float x, float y)
    {
        // Sixteen 38-pixel columns make up the 608-pixel width of the level area. Each header cell
        // starts 2 pixels into its column and is 2 pixels narrower, which leaves a 2-pixel gap
        // between cells.
        const float slot = 38.0f;
        for (int i = 0; i < 16; ++i)
        {
            auto cell = rect (x + slot * i + 2.0f, y + 4.0f, slot - 2.0f, 18.0f);
            g.setColour (Colour (0xff2a2d34));
            g.fillRoundedRectangle (cell, 3.0f);
            Skin::label (g, juce::String (i + 1), cell, Justification::centred, 11.0f, Skin::textDim);
        }
        // The level area starts at y + 26, 4 pixels below the 18-pixel header cells that begin at
        // y + 4.
        auto area = rect (x, y + 26.0f, 608.0f, 122.0f);
        Skin::darkField (g, area.expanded (1.0f), 3.0f);
        // Fifteen inner dividers; every fourth one, after steps 4, 8 and 12, is lighter to mark
        // the groups of four.
        for (int i = 1; i < 16; ++i)
            line (g, x + slot * i, area.getY() + 1.0f, x + slot * i, area.getBottom() - 1.0f,
                  i % 4 == 0 ? Colour (0xff3a3e47) : Colour (0xff1d1f24));
        // Three lines at a quarter, a half and three quarters of the 122-pixel height, that is
        // 30.5, 61 and 91.5 below the area's top.
        for (int k = 1; k < 4; ++k)
        {
            const float yy = area.getY() + area.getHeight() * k / 4.0f;
            line (g, x + 1.0f, yy, x + 607.0f, yy, Colour (0xff1d1f24));
        }
    }

    void stepNumbers (Graphics& g, float y)
    {
        // stepX (s) + 27 is the middle of the 54-pixel step field, so each number is centred over
        // its field.
        for (int s = 0; s < 16; ++s)
            capAt (g, juce::String (s + 1), PanelPainters::stepX (s) + 27.0f, y, 40.0f, 11.0f);
    }

    void stepGroups (Graphics& g, float top, float bottom)
    {
        for (int group = 0; group < 4; ++group)
        {
            // A group's backing runs from 6 pixels left of its first step to 6 pixels past its
            // fourth step's 54-pixel field: group 0 covers x 136 to 394.
            const float x0 = (float) PanelPainters::stepX (group * 4) - 6.0f;
            const float x1 = (float) PanelPainters::stepX (group * 4 + 3) + 60.0f;
            g.setColour (Colour (0xff23262c));
            g.fillRoundedRectangle (rect (x0, top, x1 - x0, bottom - top), 6.0f);
        }
    }

    // Fills the area with the window colour and then draws the panel 1 pixel inside it, so the
    // outer ring of pixels shows the window colour.
    void pageBody (Graphics& g, R area, Colour accent)
    {
        g.setColour (Skin::window);
        g.fillRect (area);
        Skin::panelBody (g, area.reduced (1.0f), accent);
    }
}

// Gives the left edge of the field for a step from 0 to 15: 64 pixels per step plus 30 more after
// each group of four.
int PanelPainters::stepX (int step)
{
    // Step 0 is at 142, step 3 at 334 and step 4 at 142 + 256 + 30 = 428. Step 15 is at 1192, and
    // its 54-pixel field ends at 1246, inside the 1318-pixel pages.
    return 142 + 64 * step + 30 * (step / 4);
}

// ---------------------------------------------------------------------------------------------
FramePainter PanelPainters::mainBackground()
{
    // Ignores the rectangle and frame arguments and draws at fixed positions in the 2000 by 1400
    // image. The header runs across the top, the oscillator rows sit on the left, the noise,
    // harmonic filter, voice filter and master columns follow, and the envelopes run along the
    // bottom.
    return [] (Graphics& g, R, int, int)
    {
        g.fillAll (Skin::window);

        // Header.
        g.setColour (Skin::header);
        g.fillRect (rect (0, 0, 2000, 110));
        // On the half pixel, the line fills exactly the header's last row, y 109.
        line (g, 0, 109.5f, 2000, 109.5f);

        Skin::label (g, "ZARVO", rect (22, 40, 230, 60), Justification::centredLeft, 52.0f, Skin::text);
        Skin::label (g, "HARMONIC SYNTHESIZER", rect (236, 60, 230, 16), Justification::centredLeft, 12.0f, Skin::textDim);
        const Colour chips[] = { Skin::osc, Skin::filter, Skin::env, Skin::mod, Skin::fx, Skin::matrix };
        for (int k = 0; k < 6; ++k)
        {
            g.setColour (chips[k]);
            g.fillRoundedRectangle (rect (238.0f + k * 24.0f, 84, 18, 4), 2.0f);
        }
        // The build label draws dark text: it sits on a light tag.
        g.setColour (Colour (0xff9ba1aa));
        g.fillRoundedRectangle (rect (150, 8, 268, 28), 14.0f);

        for (float x : { 472.0f, 790.0f, 958.0f, 1292.0f, 1464.0f, 1862.0f })
            line (g, x, 16, x, 94);

        Skin::lightField (g, rect (546, 20, 58, 32));
        Skin::lightField (g, rect (546, 66, 58, 32));
        capLeftOf (g, "BEND UP", 546, 20, 32, 64);
        capLeftOf (g, "BEND DN", 546, 66, 32, 64);

        Skin::lightField (g, rect (714, 20, 66, 32));
        Skin::lightField (g, rect (718, 66, 58, 32));
        capLeftOf (g, "POLY MODE", 714, 20, 32, 110);
        capLeftOf (g, "MAX VOICES", 718, 66, 32, 110);

        Skin::lightField (g, rect (888, 20, 58, 32));
        Skin::lightField (g, rect (888, 66, 58, 32));
        capLeftOf (g, "TUNE", 888, 20, 32, 80);
        capLeftOf (g, "FINE", 888, 66, 32, 80);

        capAt (g, "SMOOTH", 1007, 58);
        capAt (g, "ATTACK", 1007, 74);
        capAt (g, "GLIDE", 1097, 15);
        Skin::lightField (g, rect (1146, 66, 58, 32));
        capAt (g, "TIME", 1175, 46);
        capAt (g, "LEGATO", 1261, 58);

        Skin::lightField (g, rect (1386, 66, 32, 32));
        capLeftOf (g, "VOICES", 1386, 66, 32, 60, 12.0f);

        // Preset and status display.
        Skin::darkField (g, rect (1472, 12, 340, 88), 8.0f);
        line (g, 1486, 65.5f, 1798, 65.5f, Colour (0xff24272d));

        capAt (g, "PANIC", 1924, 58);

        // Oscillator rows.
        for (int k = 0; k < 3; ++k)
        {
            // Rows are 324 pixels apart and each panel is 312 tall, so the rows start at y 118,
            // 442 and 766 with 12-pixel gaps between them.
            const float dy = 324.0f * k;
            Skin::panelBody (g, rect (10, 118 + dy, 644, 312), Skin::osc);
            Skin::panelTitle (g, "OSC " + juce::String (k + 1), rect (68, 139 + dy, 88, 30), Skin::osc, 20.0f);

            // Each dark field starts 3 pixels right of its caption x and ends 58 pixels past its
            // list x: for j = 0 that is x 161 to 256.
            const float captionX[] = { 158, 256, 355, 454, 550 };
            const float listX[] = { 198, 297, 396, 492, 590 };
            for (int j = 0; j < 5; ++j)
                Skin::darkField (g, rect (captionX[j] + 3, 138 + dy, listX[j] + 58 - captionX[j] - 3, 32));

            capAt (g, "SUB", 186, 176 + dy);
            capAt (g, "FX", 271, 176 + dy);
            capAt (g, "PAN", 375, 176 + dy);
            capAt (g, "VOLUME", 460, 176 + dy);
            capAt (g, "SEND", 579, 178 + dy);

            Skin::lightField (g, rect (156, 256 + dy, 60, 32));
            Skin::lightField (g, rect (240, 256 + dy, 60, 32));

            capAt (g, "PHASE", 542, 260 + dy);
            capAt (g, "MODE", 614, 260 + dy);
            Skin::lightField (g, rect (512, 278 + dy, 60, 32));
            Skin::lightField (g, rect (584, 278 + dy, 60, 32));

            capAt (g, "WAVE POSITION", 83, 277 + dy, 120, 12);

            Skin::darkField (g, rect (168, 307 + dy, 304, 24));
            auto wave = rect (196, 340 + dy, 250, 60);
            Skin::darkField (g, wave.expanded (2.0f), 4.0f);
            line (g, wave.getX() + 2, wave.getCentreY(), wave.getRight() - 2, wave.getCentreY(), Colour (0xff23262c));
            capAt (g, "CLICK TO EDIT HARMONICS", 321, 405 + dy, 250, 10);

            Skin::lightField (g, rect (548, 356 + dy, 60, 32));
            capLeftOf (g, "VIBRATO", 548, 356 + dy, 32, 70);
        }

        // Noise oscillator.
        Skin::panelBody (g, rect (662, 118, 198, 442), Skin::osc);
        Skin::panelTitle (g, "NOISE", rect (726, 139, 120, 30), Skin::osc, 20.0f);
        Skin::lightField (g, rect (676, 184, 176, 30));
        capAt (g, "PITCH", 721, 394);
        capAt (g, "OFFSET", 807, 394);
        capAt (g, "PAN", 721, 480);
        capAt (g, "VOLUME", 807, 480);
        capLeftOf (g, "SEND", 712, 508, 35, 44, 12.0f);

        // Harmonic filter.
        Skin::panelBody (g, rect (868, 118, 346, 462), Skin::filter);
        Skin::panelTitle (g, "HARMONIC FILTER", rect (918, 139, 280, 30), Skin::filter, 20.0f);
        capAt (g, "SHAPE", 1038, 321);
        capAt (g, "BALANCE", 1038, 434);
        Skin::darkField (g, rect (878, 474, 320, 28));
        Skin::darkField (g, rect (918, 507, 254, 64), 4.0f);

        // Voice filters.
        Skin::panelBody (g, rect (1222, 118, 636, 474), Skin::filter);
        Skin::panelTitle (g, "FILTERS", rect (1274, 139, 96, 30), Skin::filter, 20.0f);
        Skin::caption (g, "LINK", rect (1272, 182, 60, 30), Justification::centredLeft);
        capAt (g, "DRIVE", 1302, 320);
        capAt (g, "KEY TRACK", 1304, 340);
        Skin::lightField (g, rect (1258, 358, 92, 36));
        capAt (g, "VEL TRACK", 1304, 408);
        Skin::lightField (g, rect (1258, 426, 92, 36));
        capAt (g, "INPUT", 1302, 490);
        line (g, 1372.5f, 150, 1372.5f, 584);
        line (g, 1384, 398.5f, 1846, 398.5f);

        // Each filter section has its own y values for knobs, cutoff caption, mode list and
        // envelope source. The lower section's values are 226 to 229 pixels further down, not one
        // fixed offset.
        for (int f = 0; f < 2; ++f)
        {
            const float knobY = f == 0 ? 233.0f : 461.0f;
            const float cutY = f == 0 ? 193.0f : 419.0f;
            const float modeY = f == 0 ? 187.0f : 416.0f;
            const float srcY = f == 0 ? 315.0f : 543.0f;
            Skin::panelTitle (g, "FILTER " + juce::String (f + 1), rect (1386, modeY - 36, 200, 24),
                              Skin::filter.withMultipliedBrightness (0.8f), 15.0f);
            capAt (g, "CUTOFF", 1446, cutY + 125);
            Skin::lightField (g, rect (1626, modeY, 110, 32));
            capLeftOf (g, "MODE", 1626, modeY, 32, 56);
            capAt (g, "RESONANCE", 1576, knobY + 83);
            capAt (g, "OUTPUT", 1784, knobY + 83);
            Skin::lightField (g, rect (1648, srcY, 64, 32));
            capAt (g, "ENVELOPE", 1680, srcY + 34);
        }

        // Master column.
        Skin::panelBody (g, rect (1866, 118, 126, 474), Skin::neutral);
        Skin::panelTitle (g, "MASTER", rect (1874, 121, 100, 16), Skin::neutral, 12.0f);
        capAt (g, "LIMITER", 1924, 172, 70, 12);
        capAt (g, "PAN", 1924, 328);
        Skin::lightField (g, rect (1882, 408, 84, 32));
        capAt (g, "VOLUME", 1924, 465);
        Skin::lightField (g, rect (1884, 542, 80, 32));

        // Envelopes.
        const char* names[] = { "AMP ENV", "ENV 1", "ENV 2" };
        // Envelope panels, their fader x positions and their list x positions each step 266 pixels
        // from one envelope to the next.
        const float faderX[3][4] = { { 38, 92, 146, 200 }, { 304, 358, 412, 466 }, { 570, 624, 678, 732 } };
        const float listX[3][2] = { { 72, 190 }, { 338, 456 }, { 602, 722 } };
        const float panelX[] = { 10, 276, 542 };
        for (int e = 0; e < 3; ++e)
        {
            Skin::panelBody (g, rect (panelX[e], 1088, 262, 304), Skin::env);
            Skin::panelTitle (g, names[e], rect (panelX[e] + 56, 1100, 180, 36), Skin::env, 20.0f);
            for (int k = 0; k < 4; ++k)
            {
                // The fader x values are the left edges of the 51-pixel-wide fader handle images,
                // so adding 25.5 gives each fader's centre line.
                const float cx = faderX[e][k] + 25.5f;
                for (int t = 0; t <= 10; ++t)
                {
                    // Eleven ticks span 117 pixels, from y 1172 to 1289, 11.7 apart. Ticks 0, 5
                    // and 10 are 7 pixels long and the rest 4, drawn on both sides 12 pixels from
                    // the centre.
                    const float y = 1172.0f + 117.0f * t / 10.0f;
                    const float len = (t % 5 == 0) ? 7.0f : 4.0f;
                    line (g, cx - 12.0f - len, y, cx - 12.0f, y, Colour (0xff4a4e57));
                    line (g, cx + 12.0f, y, cx + 12.0f + len, y, Colour (0xff4a4e57));
                }
                // The 7-pixel slot is centred on cx and runs from y 1164 to 1297, a little past
                // both ends of the tick scale.
                Skin::darkField (g, rect (cx - 3.5f, 1164, 7, 133), 3.5f);
            }
            Skin::darkField (g, rect (listX[e][0], 1346, 60, 32));
            Skin::darkField (g, rect (listX[e][1], 1346, 60, 32));
            capLeftOf (g, "KEY", listX[e][0], 1346, 32, 44);
            capLeftOf (g, "VEL", listX[e][1], 1346, 32, 44);
        }
    };
}

// ---------------------------------------------------------------------------------------------
FramePainter PanelPainters::harmonicEditorBackground()
{
    return [] (Graphics& g, R area, int, int)
    {
        // The body fills the area passed in, which is the whole 1375 by 1111 editor image; the
        // controls inside sit at fixed positions.
        pageBody (g, area, Skin::osc);
        Skin::lightField (g, rect (46, 40, 412, 36));
        Skin::panelTitle (g, "HARMONIC EDITOR", rect (490, 40, 400, 36), Skin::osc, 22.0f);

        Skin::darkField (g, rect (48, 95, 1126, 30));
        Skin::darkField (g, rect (1246, 95, 80, 30));
        capLeftOf (g, "ZOOM", 1246, 95, 30, 60);

        Skin::darkField (g, rect (46, 126, 1284, 852), 4.0f);

        const char* readouts[] = { "HARMONIC", "LEVEL", "PHASE" };
        for (int k = 0; k < 3; ++k)
        {
            Skin::lightField (g, rect (42.0f + 106.0f * k, 992, 94, 32));
            capAt (g, readouts[k], 89.0f + 106.0f * k, 1028);
        }
        Skin::caption (g, "RIGHT-CLICK: EDIT MENU   ALT-DRAG: MOVE FRAME", rect (372, 1000, 480, 32),
                       Justification::centred, 12.0f);
        capLeftOf (g, "DRAW", 942, 999, 34, 60);
    };
}

// ---------------------------------------------------------------------------------------------
FramePainter PanelPainters::glitchPage()
{
    return [] (Graphics& g, R area, int, int)
    {
        pageBody (g, area, Skin::fx);
        Skin::lightField (g, rect (80, 80, 62, 36));
        Skin::lightField (g, rect (248, 80, 62, 36));
        Skin::lightField (g, rect (414, 80, 62, 36));
        capLeftOf (g, "SPEED", 80, 80, 36, 62);
        capLeftOf (g, "STEPS", 248, 80, 36, 90);
        capLeftOf (g, "SYNC", 414, 80, 36, 90);
        capLeftOf (g, "MIX", 798, 74, 54, 60);
        capLeftOf (g, "POST FX", 947, 86, 30, 80);
        Skin::lightField (g, rect (1078, 80, 228, 36));
        line (g, 14, 136.5f, 1304, 136.5f);

        stepGroups (g, 140, 460);
        stepNumbers (g, 141);

        struct Row { const char* name; float y, h; };
        // REPEAT's row is 114 tall, like the glitch_rp_fill bar; the other rows are 22 tall, like
        // glitch_fill.
        const Row rows[] = { { "REPEAT", 178, 114 }, { "LOW PASS", 302, 22 }, { "HIGH PASS", 334, 22 },
                             { "BIT CRUSH", 366, 22 }, { "RATE REDUX", 398, 22 }, { "GATE", 430, 22 } };
        for (auto& row : rows)
        {
            // jmin caps the caption box at 22 pixels, so the REPEAT name lines up with the top of
            // its tall row instead of its middle.
            Skin::caption (g, row.name, rect (14, row.y, 88, juce::jmin (row.h, 22.0f)), Justification::centredLeft, 12.0f);
            for (int s = 0; s < 16; ++s)
                Skin::darkField (g, rect ((float) stepX (s), row.y, 54, row.h), 3.0f);
        }
        capAt (g, "RND", 1273, 160, 50, 12);
    };
}

FramePainter PanelPainters::arpPage()
{
    return [] (Graphics& g, R area, int, int)
    {
        pageBody (g, area, Skin::fx);
        struct List { const char* name; float x, capWidth; };
        // Each list gets a 62 by 36 field at y 80 with its caption right-aligned to its left;
        // capWidth only sets the width of the caption box.
        const List lists[] = { { "SPEED", 80, 62 }, { "STEPS", 248, 90 }, { "MODE", 414, 90 },
                               { "OCTAVES", 582, 90 }, { "SHUFFLE", 751, 90 }, { "GATE", 918, 90 } };
        for (auto& l : lists)
        {
            Skin::lightField (g, rect (l.x, 80, 62, 36));
            capLeftOf (g, l.name, l.x, 80, 36, l.capWidth);
        }
        Skin::lightField (g, rect (1076, 80, 228, 36));
        line (g, 14, 136.5f, 1304, 136.5f);

        stepGroups (g, 140, 462);
        stepNumbers (g, 141);
        // The caption box is as tall as the 178-pixel velocity fields, so the name is centred on
        // them.
        Skin::caption (g, "VELOCITY", rect (14, 178, 110, 178), Justification::centredLeft, 12.0f);
        Skin::caption (g, "NOTE", rect (14, 359, 110, 36), Justification::centredLeft, 12.0f);
        Skin::caption (g, "GATE", rect (14, 398, 110, 22), Justification::centredLeft, 12.0f);
        Skin::caption (g, "TIE", rect (14, 426, 110, 28), Justification::centredLeft, 12.0f);
        for (int s = 0; s < 16; ++s)
        {
            const float x = (float) stepX (s);
            Skin::darkField (g, rect (x, 178, 54, 178), 3.0f);
            // Note fields are 62 wide and reach 4 pixels past each side of the 54-pixel step
            // column.
            Skin::darkField (g, rect (x - 4, 359, 62, 36));
            Skin::darkField (g, rect (x, 398, 54, 22), 3.0f);
        }
    };
}

FramePainter PanelPainters::effectsPage()
{
    return [] (Graphics& g, R area, int, int)
    {
        pageBody (g, area, Skin::fx);
        Skin::caption (g, "EFFECT CHAIN   DRAG A TILE TO REORDER, CLICK IT TO EDIT", rect (26, 64, 700, 16),
                       Justification::centredLeft, 12.0f);
        Skin::darkField (g, rect (22, 80, 1277, 50), 6.0f);
        // PAGE ends 6 pixels before x 586, left of the three page captions, which are centred 50
        // pixels apart starting at 611.
        capLeftOf (g, "PAGE", 586, 438, 22, 60, 12.0f);
        const char* pages[] = { "1-3", "4-6", "7-9" };
        for (int k = 0; k < 3; ++k)
            capAt (g, pages[k], 611.0f + 50.0f * k, 458, 50, 11);
    };
}

FramePainter PanelPainters::matrixPage()
{
    return [] (Graphics& g, R area, int, int)
    {
        pageBody (g, area, Skin::matrix);
        capAt (g, "ON", 47, 118, 40);
        capAt (g, "SOURCE", 240, 118, 200);
        capAt (g, "CONTROL", 622, 118, 200);
        capAt (g, "DEPTH", 850, 118, 96);
        capAt (g, "TARGET", 1078, 118, 200);
        for (int r = 0; r < 9; ++r)
        {
            // Nine rows 34 pixels apart from y 143; the last starts at 415 and ends at 443. Each
            // row has source, control, depth and target fields, with an x between source and
            // control.
            const float y = 143.0f + 34.0f * r;
            Skin::darkField (g, rect (70, y, 340, 28));
            Skin::label (g, "x", rect (410, y, 42, 28), Justification::centred, 15.0f, Skin::textDim);
            Skin::darkField (g, rect (452, y, 340, 28));
            Skin::darkField (g, rect (802, y, 96, 28));
            Skin::darkField (g, rect (908, y, 340, 28));
        }
        capAt (g, "PAGE", 1273, 206, 60, 12);
    };
}

// ---------------------------------------------------------------------------------------------
FramePainter PanelPainters::lfoPanel (bool vibrato)
{
    return [vibrato] (Graphics& g, R area, int, int)
    {
        pageBody (g, area, Skin::mod);
        // The vibrato layout returns early, so the LFO layout below runs only when the flag is
        // false.
        if (vibrato)
        {
            capAt (g, "RATE", 106, 72);
            capAt (g, "FADE IN", 210, 72);
            capAt (g, "VELOCITY", 314, 72);
            for (float x : { 60.0f, 164.0f, 266.0f })
                Skin::darkField (g, rect (x, 176, 90, 32));
            Skin::darkField (g, rect (268, 218, 90, 32));
            capAt (g, "AMOUNT CTRL", 313, 254, 110, 12);
            return;
        }
        capAt (g, "RATE", 106, 72);
        capAt (g, "SHAPE", 210, 72);
        capAt (g, "PHASE / TRIG", 314, 72);
        capAt (g, "SYNC", 32, 149, 50, 12);
        for (float x : { 60.0f, 164.0f, 268.0f })
            Skin::darkField (g, rect (x, 176, 90, 32));
        Skin::darkField (g, rect (164, 218, 90, 32));
        Skin::darkField (g, rect (268, 218, 90, 32));
        capAt (g, "FADE IN", 209, 254, 110, 12);
        capAt (g, "AMOUNT CTRL", 313, 254, 110, 12);
    };
}

FramePainter PanelPainters::msegPanel (bool steps)
{
    return [steps] (Graphics& g, R area, int, int)
    {
        pageBody (g, area, Skin::mod);
        Skin::caption (g, steps ? "STEP SEQUENCER" : "CURVE EDITOR", rect (282, 14, 250, 32),
                       Justification::centred, 13.0f);
        Skin::darkField (g, rect (548, 14, 224, 32));
        // The grid covers x 165 to 773 and about y 62 to 207 inside the 793-pixel panel, above the
        // RATE, TRIGGER and SHUFFLE controls.
        stepGrid (g, 165, 58);
        capAt (g, "RATE", 103, 72, 80);
        Skin::darkField (g, rect (56, 176, 92, 32));
        capAt (g, "SYNC", 30, 149, 50, 12);
        capAt (g, "TRIGGER", 470, 216);
        Skin::darkField (g, rect (424, 236, 92, 32));
        // The lock only guards curves: the window hides its switch beside the step panel.
        if (! steps)
            capAt (g, "LOCK", 392, 274, 50, 11);
        capAt (g, "SMOOTH", 582, 280);
        capAt (g, steps ? "GATE" : "TENSION", 661, 280);
        capAt (g, "SHUFFLE", 740, 280);
    };
}

// ---------------------------------------------------------------------------------------------
FramePainter PanelPainters::effectSlots (int column)
{
    // Frame index picks one of ten effect layouts. renderImage stacks the frames 289 pixels apart,
    // and inFrame moves the origin so that every layout uses the same local coordinates.
    return [column] (Graphics& g, R frame, int index, int)
    {
        inFrame (g, frame, [&]
        {
            const float k = column == 3 ? 54.0f : 52.0f; // small knob size in this column
            // below centres a caption 2 pixels under a knob whose top-left is (x, y), and above
            // puts it 18 pixels over the knob's top. With k = 52, below ("DRIVE", 102, 96) centres
            // on x 128 at y 150.
            auto below = [&] (const char* text, float x, float y) { capAt (g, text, x + k * 0.5f, y + k + 2.0f); };
            auto above = [&] (const char* text, float x, float y) { capAt (g, text, x + k * 0.5f, y - 18.0f); };

            g.setColour (Skin::window);
            // Covers the whole 426 by 289 frame with the window colour, then draws the panel 2
            // pixels inside it.
            g.fillRect (rect (0, 0, 426, 289));
            Skin::panelBody (g, rect (2, 2, 422, 285), Skin::fx);
            Skin::lightField (g, rect (166, 24, 228, 36));
            capAt (g, "MIX", 350, 77);

            // Indices 8 and 9 are both reverbs; the switch below tells the short and the full
            // layout apart.
            const char* titles[] = { "CHORUS", "COMPRESSOR", "DELAY", "DISTORTION", "EQUALIZER",
                                     "FLANGER", "LO-FI", "PHASER", "REVERB", "REVERB" };
            Skin::panelTitle (g, titles[index], rect (16, 24, 148, 36), Skin::fx, 17.0f);

            switch (index)
            {
                case 3: // distortion
                    Skin::lightField (g, rect (22, 170, 64, 36));
                    capAt (g, "MODE", 54, 152);
                    below ("DRIVE", 102, 96); below ("FUZZ", 170, 96); below ("TONE", 238, 96);
                    below ("POST HP", 102, 195); below ("POST LP", 238, 195);
                    break;
                case 6: // lo-fi
                    below ("RATE", 34, 120); below ("BITS", 110, 120); below ("TONE", 186, 120);
                    break;
                case 0: // chorus
                    above ("RATE", 102, 120);
                    Skin::lightField (g, rect (98, 208, 62, 36));
                    below ("DEPTH", 170, 120); below ("WIDTH", 238, 120);
                    capAt (g, "SYNC", 46, 191, 50, 12);
                    break;
                case 7: // phaser
                case 5: // flanger
                    // Phaser and flanger share this layout; the phaser, index 7, adds a field at
                    // the top and names its upper right knob CENTER instead of DELAY.
                    if (index == 7)
                        Skin::lightField (g, rect (32, 70, 92, 32));
                    above ("RATE", 90, 145);
                    Skin::lightField (g, rect (86, 208, 62, 36));
                    below ("FEEDBACK", 170, 96); below ("DEPTH", 170, 195);
                    below (index == 7 ? "CENTER" : "DELAY", 238, 96); below ("WIDTH", 238, 195);
                    capAt (g, "SYNC", 46, 191, 50, 12);
                    Skin::lightField (g, rect (326, 210, 58, 32));
                    capAt (g, "LFO PHASE", 355, 193, 90, 12);
                    break;
                case 2: // delay
                    above ("LEFT", 34, 146); above ("RIGHT", 102, 146);
                    Skin::lightField (g, rect (32, 210, 60, 32));
                    Skin::lightField (g, rect (98, 210, 60, 32));
                    below ("FEEDBACK", 170, 96); below ("WIDTH", 170, 195);
                    // The echoes' low and high pass, named as on a delay unit (and short enough
                    // not to run into the feedback caption beside them).
                    below ("HI CUT", 238, 96); below ("LO CUT", 238, 195);
                    break;
                case 9: // reverb, full
                case 8: // reverb, short
                    Skin::lightField (g, rect (84, 110, 94, 36));
                    capAt (g, "MODE", 131, 92);
                    below ("PRE-DELAY", 34, 195); below ("SIZE", 102, 195);
                    // The full reverb adds DAMP, BASS and TREBLE; the short one has only TREBLE,
                    // placed where the full one puts DAMP.
                    if (index == 9)
                    {
                        below ("DAMP", 170, 195); below ("BASS", 238, 96); below ("TREBLE", 238, 195);
                    }
                    else
                    {
                        below ("TREBLE", 170, 195);
                    }
                    break;
                case 4: // equalizer
                    below ("LOW", 102, 96); below ("MID", 170, 96); below ("HIGH", 238, 96);
                    below ("LOW", 102, 195); below ("MID", 170, 195); below ("HIGH", 238, 195); // the row says FREQ
                    // Row names for the two knob rows, each in a box as tall as a knob so it
                    // centres on the row.
                    Skin::caption (g, "GAIN", rect (16, 96, 80, k), Justification::centredLeft, 13.0f);
                    Skin::caption (g, "FREQ", rect (16, 195, 80, k), Justification::centredLeft, 13.0f);
                    break;
                case 1: // compressor
                    below ("THRESH", 34, 96); below ("RATIO", 34, 195);
                    below ("ATTACK", 102, 96); below ("RELEASE", 102, 195);
                    below ("OUTPUT", 238, 96);
                    // The field is 22 by 155 at (189, 91); its tick scale runs 149 pixels from y
                    // 94 to 243, the same height as the compressor_gr meter image.
                    Skin::darkField (g, rect (189, 91, 22, 155), 4.0f);
                    capAt (g, "GR", 200, 250, 40, 12);
                    for (int t = 0; t <= 6; ++t)
                    {
                        const float y = 94.0f + 149.0f * t / 6.0f; // -36 dB at the top, 0 dB at the bottom
                        line (g, 212, y, 217, y, Skin::textDim);
                        // With ticks every 149 / 6, about 24.8 pixels, only even ticks get labels:
                        // t = 0, 2, 4 and 6 give -36, -24, -12 and 0.
                        if (t % 2 == 0) // the bar rises with the gain reduction: its scale in dB
                            Skin::label (g, t == 6 ? "0" : "-" + juce::String (36 - 6 * t), rect (221, y - 6.0f, 20, 12),
                                         Justification::centredLeft, 10.0f, Skin::textDim);
                    }
                    break;
                default:
                    break;
            }
        });
    };
}

FramePainter PanelPainters::effectOrderTiles()
{
    // Ignores its arguments and draws the same nine tiles twice in the 1269 by 84 image: row 0
    // plain and row 1 in the selected look. Each tile is 141 wide (9 × 141 = 1269) and 42 tall.
    return [] (Graphics& g, R, int, int)
    {
        const char* names[] = { "DISTORTION", "LO-FI", "CHORUS", "PHASER", "FLANGER",
                                "DELAY", "REVERB", "EQUALIZER", "COMPRESSOR" };
        for (int row = 0; row < 2; ++row)
        {
            const bool selected = row == 1;
            for (int k = 0; k < 9; ++k)
            {
                // reduced (3, 2) leaves 6 pixels between neighbouring tiles and 4 pixels between
                // the rows.
                auto tile = rect (141.0f * k, 42.0f * row, 141, 42).reduced (3.0f, 2.0f);
                g.setColour (selected ? Skin::fx.withMultipliedBrightness (0.4f) : Colour (0xff2a2d34));
                g.fillRoundedRectangle (tile, 5.0f);
                g.setColour (selected ? Skin::fx : Colour (0xff454952));
                g.drawRoundedRectangle (tile.reduced (0.5f), 5.0f, selected ? 1.5f : 1.0f);
                // The name box runs from 35 to 131 pixels into the tile.
                Skin::label (g, names[k], rect (141.0f * k + 35.0f, 42.0f * row, 96, 42),
                             Justification::centredLeft, 12.5f, selected ? Skin::text : Skin::textDim);
                // Signal flows to the right.
                juce::Path chevron;
                // The chevron is a 5 by 8 triangle pointing right, with its centre at 131 pixels
                // across the tile and halfway down the row.
                const float cx = 141.0f * k + 131.0f, cy = 42.0f * row + 21.0f;
                chevron.addTriangle (cx - 3.0f, cy - 4.0f, cx - 3.0f, cy + 4.0f, cx + 2.0f, cy);
                g.setColour (selected ? Skin::fx : Colour (0xff5a5f69));
                g.fillPath (chevron);
            }
        }
    };
}

FramePainter PanelPainters::pageTabs()
{
    // Every frame draws all four tabs across the 1304-pixel width (4 × 326) and highlights only
    // tab index, so frame i shows page i as active.
    return [] (Graphics& g, R frame, int index, int)
    {
        const char* names[] = { "GLITCH", "ARPEGGIATOR", "EFFECTS", "MOD MATRIX" };
        const Colour accents[] = { Skin::fx, Skin::fx, Skin::fx, Skin::matrix };
        for (int k = 0; k < 4; ++k)
        {
            // Tabs are placed at frame.getY() because this painter does not use inFrame; each
            // frame is 184 / 4 = 46 pixels tall, the tab height.
            auto tab = rect (frame.getX() + 326.0f * k, frame.getY(), 326, 46).reduced (2.0f, 2.0f);
            const bool active = k == index;
            // GLITCH, ARPEGGIATOR and EFFECTS share the effects accent, and MOD MATRIX uses the
            // matrix colour.
            g.setColour (active ? accents[k].withMultipliedBrightness (0.36f) : Colour (0xff25282e));
            g.fillRoundedRectangle (tab, 6.0f);
            g.setColour (active ? accents[k] : Colour (0xff3c4048));
            g.drawRoundedRectangle (tab.reduced (0.5f), 6.0f, active ? 1.5f : 1.0f);
            // The tab's power switch sits at its left end.
            Skin::label (g, names[k], tab.withTrimmedLeft (40.0f).withTrimmedRight (16.0f), Justification::centred, 17.0f,
                         active ? Skin::text : Skin::textDim);
        }
    };
}

} // namespace zarvo::imagegen
