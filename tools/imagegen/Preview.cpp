/*
 * Builds mock-up images of the plugin window by stamping named image strips from the image table
 * at fixed pixel positions, then adding text, arrows, curves and modulation rings on top. A single
 * shared Composer serves every strip: on first use of a name it loads the PNG from `imageFolder`
 * or renders the table entry, and caches the result. Each strip is a vertical stack of equal
 * frames, and `frame` cuts one out. The Preview functions each draw onto a fresh transparent ARGB
 * canvas and return it. `useImagesFrom` must be called before a name is first drawn, because the
 * cache keeps whatever was produced first.
 */
#include "Preview.h"
#include "ImageTable.h"
#include "PanelPainters.h"
#include "Skin.h"

#include <map>
#include <vector>

namespace zarvo::imagegen
{

namespace
{
    // Cuts frames out of cached strips and draws them, along with knobs, text and selector arrows,
    // in the way the editor lays them out.
    class Composer
    {
    public:
        // The frame height is the strip height divided by the frame count, and the index is
        // clamped into range. For example, a 300-pixel strip of 3 frames gives fh 100, so index 5
        // clamps to 2 and returns rows 200 to 300. Leftover rows from an uneven division are never
        // returned.
        juce::Image frame (const juce::String& name, int index)
        {
            auto& e = entry (name);
            const int fh = e.height / e.frames;
            return image (name).getClippedImage ({ 0, juce::jlimit (0, e.frames - 1, index) * fh, e.width, fh });
        }

        int frames (const juce::String& name) { return entry (name).frames; }

        // Draws the frame at its natural size, with its top-left corner at (x, y) and no scaling.
        void put (juce::Graphics& g, const juce::String& name, int index, int x, int y)
        {
            g.drawImageAt (frame (name, index), x, y);
        }

        /** A knob as the modulation knob draws it: the frame, then the ring clipped to the modulated arc. */
        void knob (juce::Graphics& g, const juce::String& name, int x, int y, float value,
                   const juce::String& ringName = {}, int margin = 0, float amount = 0.0f)
        {
            // A value from 0 to 1 picks a frame by truncation. For example, with 61 frames, 0.6
            // gives (int) (0.6 * 60) = 36.
            const int n = frames (name);
            put (g, name, juce::jlimit (0, n - 1, (int) (value * (float) (n - 1))), x, y);
            // A knob with no ring name or zero modulation is only its frame.
            if (ringName.isEmpty() || amount == 0.0f)
                return;
            // The ring box is the frame grown by `margin` on every side. For example, an 80x80
            // frame at (100, 50) with margin 2 gives an 84x84 box at (98, 48).
            const auto f = frame (name, 0);
            const juce::Rectangle<float> bounds ((float) (x - margin), (float) (y - margin),
                                                 (float) (f.getWidth() + 2 * margin), (float) (f.getHeight() + 2 * margin));
            // The modulated end is clamped to the knob's range, so the wedge stops at the end
            // stop. A negative amount puts the end below `value`.
            const float e = juce::jlimit (0.0f, 1.0f, value + amount);
            juce::Path pie;
            // A pie with inner radius 0 is a solid wedge between the two knob angles, used only as
            // a clip shape.
            pie.addPieSegment (bounds, Skin::knobAngle (e), Skin::knobAngle (value), 0.0f);
            // Restores the clip when the method returns, so later drawing is not confined to the
            // wedge.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (pie);
            // The whole ring image is stretched over the box, and only the part inside the wedge
            // shows.
            g.drawImage (image (ringName), bounds, juce::RectanglePlacement::fillDestination);
        }

        // Draws one centred line of the skin's regular font in the given colour and size.
        void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, juce::Colour colour,
                   float size = 22.0f)
        {
            g.setColour (colour);
            g.setFont (Skin::sans (size));
            g.drawText (s, area, juce::Justification::centred);
        }

        /** Previous and next arrows around a preset view, as the preset selector lays them out. */
        void arrows (juce::Graphics& g, const juce::String& colour, juce::Rectangle<int> area)
        {
            // Both arrows are assumed to share the left arrow's size. They are centred vertically
            // in `area`, the left one flush with its left edge and the right one with its right
            // edge. For example, an area 36 high with a 20-pixel arrow puts both 8 pixels below
            // the area's top.
            const auto f = frame ("arrow_" + colour + "_left", 0);
            const int y = area.getY() + (area.getHeight() - f.getHeight()) / 2;
            put (g, "arrow_" + colour + "_left", 0, area.getX(), y);
            put (g, "arrow_" + colour + "_right", 0, area.getRight() - f.getWidth(), y);
        }

    private:
        // Linear search of the image table by name.
        const ImageEntry& entry (const juce::String& name)
        {
            for (auto& e : imageTable())
                if (e.name == name)
                    return e;
            // An unknown name asserts in debug builds and otherwise falls back to the table's
            // first entry, so that entry's image is drawn instead.
            jassertfalse;
            return imageTable().front();
        }

        // Returns the cached image, producing it on first request.
        const juce::Image& image (const juce::String& name)
        {
            auto it = cache.find (name);
            if (it == cache.end())
            {
                const auto file = imageFolder.getChildFile (name + ".png");
                // The PNG is used only when a folder has been set and the file exists. Otherwise
                // the entry is drawn with renderImage.
                auto img = imageFolder != juce::File() && file.existsAsFile() ? juce::ImageFileFormat::loadFrom (file)
                                                                             : renderImage (entry (name));
                it = cache.emplace (name, img).first;
            }
            return it->second;
        }

        // Keyed by strip name. Entries are never replaced, so a later change of `imageFolder`
        // affects only names not yet cached.
        std::map<juce::String, juce::Image> cache;

    public:
        juce::File imageFolder;
    };

    // One function-local static, shared by every Preview function, so the cache lives across
    // calls.
    Composer& composer()
    {
        static Composer c;
        return c;
    }

    const juce::Colour white { 0xffffffff }, black { 0xff000000 }, blue { 0xff50aeff };

    // Draws one effect slot with its top-left corner at (x, y). The slot has the background frame
    // `frameIndex` from column `column`'s image set, the big knob, and the preset selector. It
    // then adds the small knobs, lists and sync button that the layout for that frame needs, all
    // at offsets from (x, y).
    void fxSlot (juce::Graphics& g, int column, int frameIndex, int x, int y)
    {
        auto& c = composer();
        const juce::String small = "FX" + juce::String (column) + "_knob_small";
        c.put (g, "fx_back_slot_" + juce::String (column), frameIndex, x, y);
        c.knob (g, "FX" + juce::String (column) + "_knob_big", x + 312, y + 96, 0.6f, "wheel_size_3", 2, 0.25f);
        c.arrows (g, "black", { x + 166, y + 24, 228, 36 });
        c.text (g, "Default Preset", { x + 196, y + 24, 168, 36 }, black);
        // Small knobs all carry a size-1 ring with margin 2 and modulation amount 0.2. The knob at
        // (kx, ky) relative to the slot shows value v.
        auto k = [&] (int kx, int ky, float v) { c.knob (g, small, x + kx, y + ky, v, "wheel_size_1", 2, 0.2f); };
        auto list = [&] (juce::Rectangle<int> r, const juce::String& s) { c.text (g, s, r.translated (x, y), black); };
        auto sync = [&] (int sx, int sy) { c.put (g, "fx" + juce::String (column) + "_btn_sync", 1, x + sx, y + sy); };
        // The frame index picks the effect's control layout. Cases 7 and 5 share one layout, as do
        // 9 and 8; each second case only adds a label or two extra knobs.
        switch (frameIndex)
        {
            case 3: k (102, 96, 0.5f); k (170, 96, 0.2f); k (238, 96, 0.7f); k (102, 195, 0.0f); k (238, 195, 1.0f);
                    list ({ 22, 170, 64, 36 }, "Tube"); break;
            case 6: k (34, 120, 0.9f); k (110, 120, 0.4f); k (186, 120, 0.5f); break;
            case 0: k (102, 120, 0.3f); list ({ 98, 208, 62, 36 }, "1/4"); k (170, 120, 0.5f); k (238, 120, 0.8f);
                    sync (31, 159); break;
            case 7:
            case 5: k (90, 145, 0.3f); list ({ 86, 208, 62, 36 }, "1/8"); k (170, 96, 0.5f); k (170, 195, 0.6f);
                    k (238, 96, 0.4f); k (238, 195, 0.7f); sync (31, 159); list ({ 326, 210, 58, 32 }, "90");
                    if (frameIndex == 7) list ({ 32, 70, 92, 32 }, "6 Stage");
                    break;
            case 2: k (34, 146, 0.4f); k (102, 146, 0.5f); list ({ 32, 210, 60, 32 }, "1/4"); list ({ 98, 210, 60, 32 }, "3/8");
                    k (170, 96, 0.4f); k (170, 195, 0.8f); k (238, 96, 0.9f); k (238, 195, 0.1f); break;
            case 9:
            case 8: k (34, 195, 0.2f); k (102, 195, 0.6f); k (170, 195, 0.5f);
                    if (frameIndex == 9) { k (238, 96, 0.5f); k (238, 195, 0.5f); }
                    list ({ 84, 110, 94, 36 }, frameIndex == 9 ? "Space" : "Plate"); break;
            case 4: for (int kx : { 102, 170, 238 }) { k (kx, 96, 0.5f); k (kx, 195, 0.5f); } break;
            // Besides its knobs, this layout shows the bottom third of the gain-reduction meter,
            // kept at its place in the full meter. For example, a 90-pixel meter gives shown = 30,
            // with source rows 60 to 90 drawn at y + 154.
            case 1: k (34, 96, 0.6f); k (34, 195, 0.3f); k (102, 96, 0.2f); k (102, 195, 0.5f); k (238, 96, 0.5f);
            {
                auto meter = c.frame ("compressor_gr", 0);
                const int shown = meter.getHeight() / 3;
                g.drawImage (meter, x + 192, y + 94 + meter.getHeight() - shown, meter.getWidth(), shown,
                             0, meter.getHeight() - shown, meter.getWidth(), shown);
                break;
            }
            // Any other frame index gets only the parts common to every slot.
            default: break;
        }
    }
}

// Affects only strips not yet cached (see `cache`).
void Preview::useImagesFrom (const juce::File& folder)
{
    composer().imageFolder = folder;
}

// The main editor view on a 2000x1400 canvas. The background is drawn first so everything else
// lands on top of it.
juce::Image Preview::mainWindow()
{
    auto& c = composer();
    juce::Image img (juce::Image::ARGB, 2000, 1400, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    c.put (g, "background", 0, 0, 0);

    // Header.
    g.setColour (juce::Colour (40, 40, 40));
    g.setFont (Skin::sans (16));
    g.drawText ("VST3 x64 v1.0.1", 156, 10, 258, 24, juce::Justification::centredRight);
    c.text (g, "+2", { 546, 20, 58, 32 }, black); c.text (g, "-2", { 546, 66, 58, 32 }, black);
    c.text (g, "Poly", { 714, 20, 66, 32 }, black); c.text (g, "16", { 718, 66, 58, 32 }, black);
    c.text (g, "0", { 888, 20, 58, 32 }, black); c.text (g, "0", { 888, 66, 58, 32 }, black);
    c.put (g, "head_btn_declick", 1, 992, 22);
    c.knob (g, "HEAD_knob_glide", 1070, 38, 0.25f);
    c.text (g, "40", { 1146, 66, 58, 32 }, black);
    c.put (g, "head_btn_legato", 0, 1246, 22);
    c.put (g, "head_btn_midi", 1, 1383, 19);
    c.text (g, "3", { 1386, 66, 32, 32 }, black);
    c.put (g, "undo", 0, 1438, 26);
    c.put (g, "redo", 0, 1438, 60);
    c.arrows (g, "white", { 1478, 18, 330, 48 });
    c.text (g, "Glass Choir", { 1512, 20, 262, 44 }, white, 24.0f);
    c.text (g, "OSC1 Pos = 0.42", { 1478, 64, 330, 34 }, white);
    c.put (g, "settings", 0, 1816, 42);
    c.put (g, "head_btn_panic", 0, 1909, 22);

    // Oscillators.
    const char* powers[] = { "osc1_btn", "osc2_btn_power", "osc3_btn_power" };
    // Three oscillator rows, 324 pixels apart. `k` also varies the content: only the first two
    // power buttons are lit, and the position knob reads 0.3, 0.5 and 0.7.
    for (int k = 0; k < 3; ++k)
    {
        const int dy = 324 * k;
        const juce::String n (k + 1);
        c.put (g, powers[k], k < 2 ? 1 : 0, 29, 139 + dy);
        const char* caps[] = { "OCT", "SEMI", "UNI", "DTN", "SPR" };
        const int capX[] = { 158, 256, 355, 454, 550 }, listX[] = { 198, 297, 396, 492, 590 };
        const char* vals[] = { "0", "+7", "4", "12", "80" };
        for (int j = 0; j < 5; ++j)
        {
            c.text (g, caps[j], { capX[j], 138 + dy, 60, 32 }, white);
            c.text (g, vals[j], { listX[j], 138 + dy, 60, 32 }, white);
        }
        c.put (g, "osc" + n + "_btn_copy", 0, 36, 198 + dy);
        c.put (g, "osc" + n + "_btn_paste", 0, 36, 240 + dy);
        c.knob (g, "OSC" + n + "_knob_pos", 33, 294 + dy, 0.3f + 0.2f * k, "wheel_osc_pos", 3, 0.3f);
        c.knob (g, "OSC" + n + "_knob_slot1_2", 159, 195 + dy, 0.0f);
        // A negative amount draws the ring backwards, from 0.6 down to 0.3.
        c.knob (g, "OSC" + n + "_knob_slot1_2", 244, 195 + dy, 0.6f, "wheel_size_1", 2, -0.3f);
        c.knob (g, "OSC" + n + "_knob_slot3_4", 348, 195 + dy, 0.5f);
        c.knob (g, "OSC" + n + "_knob_slot3_4", 433, 195 + dy, 0.8f);
        c.put (g, "osc" + n + "_btn_f1", 1, 525, 198 + dy);
        c.put (g, "osc" + n + "_btn_f2", k == 1 ? 1 : 0, 579, 198 + dy);
        c.text (g, "Sine", { 156, 256 + dy, 60, 32 }, black);
        c.text (g, "FM", { 240, 256 + dy, 60, 32 }, black);
        c.text (g, "0", { 512, 278 + dy, 60, 32 }, black);
        c.text (g, "Free", { 584, 278 + dy, 60, 32 }, black);
        c.text (g, "50", { 548, 356 + dy, 60, 32 }, black);
        c.arrows (g, "blue", { 168, 307 + dy, 304, 24 });
        c.text (g, "Soft Saw", { 204, 307 + dy, 232, 24 }, blue);
        juce::Path wave;
        // Draws k + 1 sine cycles across 250 pixels, with a peak of 0.8 * 29, about 23 pixels,
        // around y = 370 + dy.
        for (int x = 0; x < 250; ++x)
        {
            const float v = std::sin (x / 250.0f * juce::MathConstants<float>::twoPi * (k + 1)) * 0.8f;
            const float px = 196.0f + x, py = 340 + dy + 30.0f - v * 29.0f;
            if (x == 0) wave.startNewSubPath (px, py); else wave.lineTo (px, py);
        }
        g.setColour (blue);
        g.strokePath (wave, juce::PathStrokeType (1.0f));
    }

    // Noise, harmonic filter, filters, master.
    c.put (g, "noise_btn_power", 1, 689, 139);
    c.arrows (g, "black", { 676, 184, 176, 30 });
    c.text (g, "White Noise", { 706, 184, 116, 30 }, black);
    c.put (g, "noise_btn_loop", 1, 716, 230);
    c.put (g, "noise_btn_key", 0, 716, 272);
    c.knob (g, "NOISE_knob_all", 694, 337, 0.5f); c.knob (g, "NOISE_knob_all", 780, 337, 0.0f);
    c.knob (g, "NOISE_knob_all", 694, 423, 0.5f); c.knob (g, "NOISE_knob_all", 780, 423, 0.3f);
    c.put (g, "noise_btn_f1", 1, 710, 508); c.put (g, "noise_btn_f2", 0, 764, 508);

    c.put (g, "Hfilter_btn_power", 1, 880, 139);
    c.knob (g, "H_FILTER_knob_shape", 978, 194, 0.35f, "wheel_size_3", 3, 0.3f);
    c.knob (g, "H_FILTER_knob_balance", 999, 351, 0.5f);
    c.arrows (g, "blue", { 878, 474, 320, 28 });
    c.text (g, "Vowel A", { 914, 474, 248, 28 }, blue);

    c.put (g, "filter_btn_power", 1, 1237, 139);
    c.put (g, "filter_btn_link", 0, 1237, 182);
    c.knob (g, "FILTER1_knob_slot1_2_3", 1263, 239, 0.2f);
    c.text (g, "50%", { 1258, 358, 92, 36 }, black); c.text (g, "0%", { 1258, 426, 92, 36 }, black);
    c.put (g, "filter_btn_osc", 1, 1247, 508); c.put (g, "filter_btn_f1", 0, 1302, 508);
    c.knob (g, "FILTER1_knob_cutoff", 1386, 193, 0.62f, "wheel_size_3", 2, 0.2f);
    c.knob (g, "FILTER2_knob_cutoff", 1387, 419, 0.4f);
    // Two filter rows, the second 228 pixels lower. Only the first knob of each row carries a
    // ring.
    for (int f = 0; f < 2; ++f)
    {
        const int y = f == 0 ? 233 : 461;
        c.knob (g, "FILTER1_knob_slot1_2_3", 1537, y, 0.3f, "wheel_size_2", 3, 0.4f);
        c.knob (g, "FILTER1_knob_slot1_2_3", 1641, y, 0.7f);
        c.knob (g, "FILTER1_knob_slot1_2_3", 1745, y, 0.5f);
        c.text (g, f == 0 ? "Fat LP24" : "Dirty BP", { 1626, f == 0 ? 187 : 416, 110, 32 }, black);
        c.text (g, "Env 1", { 1648, f == 0 ? 315 : 543, 64, 32 }, black);
    }

    c.put (g, "limiter_btn_power", 1, 1909, 139);
    c.put (g, "limiter_btn_boost", 0, 1876, 231);
    c.put (g, "limiter_btn_locut", 1, 1876, 272);
    c.knob (g, "LIMITER_knob_all", 1897, 346, 0.5f);
    c.text (g, "Center", { 1882, 408, 84, 32 }, black);
    c.knob (g, "LIMITER_knob_all", 1897, 483, 0.8f);
    c.text (g, "-3.0 dB", { 1884, 542, 80, 32 }, black);

    // Envelopes.
    const char* envs[] = { "amp_env", "env1", "env2" };
    const int faderX[3][4] = { { 38, 92, 146, 200 }, { 304, 358, 412, 466 }, { 570, 624, 678, 732 } };
    const float values[4] = { 0.1f, 0.45f, 0.7f, 0.3f };
    const char* stages[] = { "a", "d", "s", "r" };
    const int linkX[] = { 23, 289, 554 };
    const int listX[3][2] = { { 72, 190 }, { 338, 456 }, { 602, 722 } };
    for (int e = 0; e < 3; ++e)
    {
        // Faders are fixed-size frames moved down by (1 - value) * 117 pixels. For example, 0.1
        // gives 1131 + 105 = 1236, and 0.7 gives 1131 + 35 = 1166.
        for (int s = 0; s < 4; ++s)
            c.put (g, juce::String (envs[e]) + "_fader_" + stages[s], 0, faderX[e][s],
                   1131 + (int) ((1.0f - values[s]) * 117.0f));
        c.put (g, "mod_link", e == 1 ? 1 : 0, linkX[e], 1100);
        c.text (g, "0", { listX[e][0], 1346, 60, 32 }, white);
        c.text (g, "25", { listX[e][1], 1346, 60, 32 }, white);
    }

    // LFO and MSEG panels.
    {
        // The origin moves to the panel's corner so its parts use panel-local positions. The saved
        // state restores it at the end of the block, so later calls are absolute again.
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin ({ 808, 1088 });
        c.put (g, "LFO_back", 0, 0, 0);
        c.put (g, "mod_link", 1, 14, 13);
        c.knob (g, "MODULATION_knob_speed", 67, 92, 0.4f, "wheel_size_2", 1, 0.3f);
        c.knob (g, "MODULATION_knob_shape", 171, 92, 0.0f);
        c.knob (g, "MODULATION_knob_phase", 275, 92, 0.5f);
        c.put (g, "mod_btn_sync", 1, 17, 115);
        c.put (g, "mod_btn_bipolar", 1, 57, 257);
        c.text (g, "1/4", { 60, 176, 90, 32 }, white); c.text (g, "Sine", { 164, 176, 90, 32 }, white);
        c.text (g, "Retrigger", { 268, 176, 90, 32 }, white); c.text (g, "0 ms", { 164, 218, 90, 32 }, white);
        c.text (g, "ModWheel", { 268, 218, 90, 32 }, white);
    }
    c.put (g, "mod_btn_lfo_selector", 0, 865, 1101);
    {
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin ({ 1198, 1088 });
        c.put (g, "MSEG_CURVE_back", 0, 0, 0);
        c.put (g, "mod_link", 0, 12, 13);
        c.knob (g, "MSEG_knob_speed", 64, 92, 0.6f);
        c.put (g, "mseg_btn_sync", 0, 15, 115);
        c.put (g, "mseg_btn_mode", 0, 161, 235);
        c.knob (g, "MSEG_knob_small", 555, 222, 0.0f);
        c.knob (g, "MSEG_knob_small", 634, 222, 0.5f);
        c.knob (g, "MSEG_knob_small", 713, 222, 0.2f);
        c.text (g, "2 sec", { 56, 176, 92, 32 }, white);
        c.text (g, "Retrig", { 424, 236, 92, 32 }, white);
        c.arrows (g, "white", { 548, 14, 224, 32 });
        c.text (g, "Pluck Env", { 578, 14, 164, 32 }, white);
        // A curve like the MSEG editor draws one.
        juce::Path curve;
        // A closed shape, shaded under the curve: a vertical rise at x 165, a quadratic fall to x
        // 317, then flat to x 773 along y 206.
        curve.startNewSubPath (165, 206);
        curve.lineTo (165, 84);
        curve.quadraticTo (200, 190, 165 + 38 * 4, 200);
        curve.lineTo (165 + 38 * 16, 206);
        curve.closeSubPath();
        // Fills the shape in a part-transparent blue, so the panel shows through.
        g.setColour (juce::Colour (69, 130, 182).withAlpha ((juce::uint8) 220));
        g.fillPath (curve);
    }
    c.put (g, "mseg_btn_mseg_selector", 0, 1253, 1101);
    c.put (g, "mseg_btn_lock", 0, 1571, 1323);

    // Lower page: effects.
    {
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin ({ 670, 594 });
        c.put (g, "fx_back", 0, 0, 0);
        // The order strip holds nine tiles side by side. Its top half is the normal look and its
        // bottom half the selected look. For example, a 900x80 strip gives 100x40 tiles, and tile
        // 0 is taken from the bottom half.
        auto tiles = c.frame ("fx_order", 0);
        const int slot = tiles.getWidth() / 9, half = tiles.getHeight() / 2;
        for (int k = 0; k < 9; ++k)
        {
            const bool selected = k == 0;
            g.drawImage (tiles, 26 + k * slot, 84, slot, half, k * slot, selected ? half : 0, slot, half);
            c.put (g, "fx_btn_bypass", k == 4 ? 0 : 1, 26 + k * slot + 10, 84 + 10);
        }
        c.put (g, "fx_page", 0, 586, 442);
        // Three slots, 428 pixels apart, inside the shifted effects page.
        fxSlot (g, 1, 3, 18, 138);
        fxSlot (g, 2, 6, 446, 138);
        fxSlot (g, 3, 0, 874, 138);
    }
    c.put (g, "btn_module_selector", 2, 684, 610);
    // Four tab bypass buttons, 326 pixels apart. Only the second is shown in frame 0.
    for (int k = 0; k < 4; ++k)
        c.put (g, "tab_btn_bypass", k == 1 ? 0 : 1, 696 + 326 * k, 622);
    return img;
}

// Three 1318x488 lower pages stacked vertically: glitch, arpeggiator and matrix.
juce::Image Preview::lowerPages()
{
    auto& c = composer();
    juce::Image img (juce::Image::ARGB, 1318, 488 * 3, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    // A fixed seed, so the random bar heights and note values come out the same on every run.
    juce::Random rng (7);

    // Glitch.
    c.put (g, "glitch_back", 0, 0, 0);
    c.put (g, "btn_module_selector", 0, 14, 16);
    c.text (g, "1/16", { 80, 80, 62, 36 }, black); c.text (g, "16", { 248, 80, 62, 36 }, black);
    c.text (g, "On", { 414, 80, 62, 36 }, black);
    c.knob (g, "HEAD_knob_glide", 800, 74, 0.7f);
    c.put (g, "noise_btn_power", 1, 947, 86);
    c.arrows (g, "black", { 1078, 80, 228, 36 });
    c.text (g, "Stutter", { 1108, 80, 168, 36 }, black);
    // The first row holds the step fill and the other five hold level bars. `glitch_row_power`
    // shows frame 0 only for the fourth row.
    const int rowsY[] = { 178, 302, 334, 366, 398, 430 };
    for (int r = 0; r < 6; ++r)
    {
        c.put (g, "glitch_row_power", r == 3 ? 0 : 1, 106, rowsY[r]);
        c.put (g, "glitch_rnd_btn", 0, 1262, rowsY[r]);
    }
    for (int s = 0; s < 16; ++s)
    {
        const int x = PanelPainters::stepX (s);
        c.put (g, "glitch_cursor", s == 5 ? 1 : 0, x, 158);
        auto rp = c.frame ("glitch_rp_fill", 0);
        // Bars fill from the bottom. A random fraction sets how many top rows to skip, and only
        // the rows below are drawn in place. For example, with a height of 100 and r = 0.3, top =
        // 70 and the bottom 30 rows are drawn.
        const int top = (int) std::floor ((1.0f - rng.nextFloat()) * rp.getHeight());
        g.drawImage (rp, x, 178 + top, rp.getWidth(), rp.getHeight() - top, 0, top, rp.getWidth(), rp.getHeight() - top);
        for (int r = 1; r < 6; ++r)
        {
            auto bar = c.frame ("glitch_fill", 0);
            // Each level bar is cut from the left to a random fraction of its full width.
            const int w = (int) (bar.getWidth() * rng.nextFloat());
            g.drawImage (bar, x, rowsY[r], w, bar.getHeight(), 0, 0, w, bar.getHeight());
        }
    }

    // Arpeggiator.
    g.setOrigin ({ 0, 488 });
    // The origin moves are relative, so this page starts at y 488 and the matrix page at y 976.
    c.put (g, "arp_back", 0, 0, 0);
    c.put (g, "btn_module_selector", 1, 14, 16);
    const char* vals[] = { "1/16", "16", "Up", "2", "0%", "80%" };
    const int lx[] = { 80, 248, 414, 582, 751, 918 };
    for (int k = 0; k < 6; ++k)
        c.text (g, vals[k], { lx[k], 80, 62, 36 }, black);
    c.arrows (g, "black", { 1076, 80, 228, 36 });
    c.text (g, "Default Preset", { 1106, 80, 168, 36 }, black);
    for (int s = 0; s < 16; ++s)
    {
        const int x = PanelPainters::stepX (s);
        c.put (g, "glitch_cursor", s == 2 ? 1 : 0, x, 158);
        auto vel = c.frame ("arp_vel_fill", 0);
        const int top = (int) std::floor ((1.0f - rng.nextFloat()) * vel.getHeight());
        g.drawImage (vel, x, 178 + top, vel.getWidth(), vel.getHeight() - top, 0, top, vel.getWidth(), vel.getHeight() - top);
        // nextInt (25) gives 0 to 24, so the shown offset runs from -12 to +12.
        c.text (g, juce::String (rng.nextInt (25) - 12), { x - 4, 359, 62, 36 }, white);
        auto bar = c.frame ("glitch_fill", 0);
        // The widths stay between 30 and 100 percent of the bar.
        const int w = (int) (bar.getWidth() * (0.3f + 0.7f * rng.nextFloat()));
        g.drawImage (bar, x, 398, w, bar.getHeight(), 0, 0, w, bar.getHeight());
        // The last step uses the third tie image and every fourth step the second. Steps whose
        // index is a multiple of three are shown in frame 1.
        const juce::String tie = s == 15 ? "arp_tie_3" : (s % 4 == 3 ? "arp_tie_2" : "arp_tie_1");
        c.put (g, tie, (s % 3 == 0) ? 1 : 0, x + 33, 426);
    }

    // Matrix.
    g.setOrigin ({ 0, 488 });
    c.put (g, "mm_back", 0, 0, 0);
    c.put (g, "btn_module_selector", 3, 14, 16);
    const char* sources[] = { "LFO 1", "Env 2", "ModWheel", "Velocity", "---", "---", "---", "---", "---" };
    const char* targets[] = { "OSC1 Pos", "FLT1 Cutoff", "Vibrato Amount", "AmpEnv Attack", "---", "---", "---", "---", "---" };
    for (int r = 0; r < 9; ++r)
    {
        // Nine matrix rows, 34 pixels apart. The first four are switched on and carry a non-zero
        // amount.
        const int y = 143 + 34 * r;
        c.put (g, "mm_item_power", r < 4 ? 1 : 0, 36, 146 + 34 * r);
        c.text (g, sources[r], { 70, y, 340, 28 }, white);
        c.text (g, r == 1 ? "Aftertouch" : "---", { 452, y, 340, 28 }, white);
        c.text (g, r < 4 ? "35.00 %" : "0.00 %", { 802, y, 96, 28 }, white);
        c.text (g, targets[r], { 908, y, 340, 28 }, white);
    }
    c.put (g, "mod_page", 0, 1264, 226);
    return img;
}

// Draws all ten effect layouts in a 5x2 grid of 426x289 cells, cycling the column's image set
// through 1, 2 and 3. For example, f = 7 uses set 2 in the cell at (852, 289).
juce::Image Preview::effectSlots()
{
    juce::Image img (juce::Image::ARGB, 426 * 5, 289 * 2, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    for (int f = 0; f < 10; ++f)
        fxSlot (g, f % 3 + 1, f, 426 * (f % 5), 289 * (f / 5));
    return img;
}

// Collects every strip at most 100 pixels wide with at most four frames and shows each in a
// 330x270 cell, six cells to a row.
juce::Image Preview::smallParts()
{
    // Every small strip, frames side by side, enlarged three times.
    const int scale = 3, cellW = 110 * scale, cellH = 90 * scale, columns = 6;
    std::vector<const ImageEntry*> parts;
    for (auto& e : imageTable())
        if (e.width <= 100 && e.frames <= 4)
            parts.push_back (&e);
    // Rounds up so a partial last row still fits. For example, 13 parts give 3 rows.
    const int rows = ((int) parts.size() + columns - 1) / columns;
    juce::Image img (juce::Image::ARGB, cellW * columns, cellH * rows, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    g.fillAll (Skin::panel);
    // Low-quality resampling keeps the enlarged pixels blocky rather than blurred, so single
    // pixels stay visible.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const int x0 = (int) (i % columns) * cellW, y0 = (int) (i / columns) * cellH;
        const auto& e = *parts[i];
        int x = x0 + 8;
        // Frames sit left to right, each three times its size, with 8 pixels between them. Strips
        // too wide for the cell run past its edge.
        for (int f = 0; f < e.frames; ++f)
        {
            auto frame = composer().frame (e.name, f);
            g.drawImage (frame, x, y0 + 24, frame.getWidth() * scale, frame.getHeight() * scale,
                         0, 0, frame.getWidth(), frame.getHeight());
            x += frame.getWidth() * scale + 8;
        }
        composer().text (g, e.name, { x0, y0 + 2, cellW, 20 }, Skin::textDim, 16.0f);
    }
    return img;
}

// The harmonic editor view on a 1375x1111 canvas: its background, buttons and value labels.
juce::Image Preview::harmonicEditor()
{
    auto& c = composer();
    juce::Image img (juce::Image::ARGB, 1375, 1111, true, juce::SoftwareImageType());
    juce::Graphics g (img);
    c.put (g, "morph_back", 0, 0, 0);
    c.arrows (g, "black", { 46, 40, 412, 36 });
    c.text (g, "Soft Saw", { 80, 40, 344, 36 }, black);
    c.put (g, "morph_btn_left", 0, 1098, 41);
    c.put (g, "morph_btn_right", 1, 1172, 41);
    c.put (g, "morph_btn_close", 0, 1270, 41);
    c.put (g, "morph_makeup", 1, 1026, 48);
    c.text (g, "Makeup", { 930, 40, 94, 36 }, white);
    c.text (g, "2X", { 1246, 95, 80, 30 }, white);
    c.put (g, "btn_morph_draw_selector", 1, 942, 999);
    c.text (g, "12", { 42, 992, 94, 32 }, black);
    c.text (g, "-6.2dB", { 148, 992, 94, 32 }, black);
    c.text (g, "90", { 254, 992, 94, 32 }, black);
    return img;
}

} // namespace zarvo::imagegen
