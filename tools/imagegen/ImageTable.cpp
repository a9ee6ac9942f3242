/*
 * Lists the skin's images as ImageEntry records and renders one entry into a single image. Each
 * record holds a name, a pixel size, a frame count and a painter from StripPainters or
 * PanelPainters. buildTable fills the list once, in call order, and imageTable hands out that one
 * list for the rest of the run. renderImage cuts the image height into equal bands, one per frame,
 * and calls the entry's painter once per band with the frame index and count, so each call draws
 * one state of a control. writeAll in Main checks each entry's height against its frame count
 * before it renders the entry.
 */
#include "ImageTable.h"
#include "PanelPainters.h"
#include "Skin.h"

namespace zarvo::imagegen
{

namespace
{
    using SP = juce::String;

    // Entries appear in the order of the add calls below, and imageTable exposes that order.
    // Heights are full strip heights, so each frame is height / frames pixels tall.
    std::vector<ImageEntry> buildTable()
    {
        namespace S = StripPainters;
        namespace P = PanelPainters;
        std::vector<ImageEntry> t;
        // The painter is taken by value and moved into the entry, so the table owns every painter
        // the factories return.
        auto add = [&t] (const SP& name, int w, int h, int frames, FramePainter painter)
        {
            t.push_back ({ name, w, h, frames, std::move (painter) });
        };

        // Backgrounds and pages (one frame each).
        add ("background", 2000, 1400, 1, P::mainBackground());
        // Single-frame entries pass 1, so their painter gets the whole image as its one rectangle,
        // for example 0, 0, 1375, 1111 here.
        add ("morph_back", 1375, 1111, 1, P::harmonicEditorBackground());
        add ("glitch_back", 1318, 488, 1, P::glitchPage());
        add ("arp_back", 1318, 488, 1, P::arpPage());
        add ("fx_back", 1318, 488, 1, P::effectsPage());
        add ("mm_back", 1318, 488, 1, P::matrixPage());
        // LFO and vibrato backs share one painter factory told apart by its flag, and the two MSEG
        // backs below work the same way.
        add ("LFO_back", 386, 304, 1, P::lfoPanel (false));
        add ("VIBRATO_back", 386, 304, 1, P::lfoPanel (true));
        add ("MSEG_CURVE_back", 793, 304, 1, P::msegPanel (false));
        add ("MSEG_STEP_back", 793, 304, 1, P::msegPanel (true));
        // Three strips, fx_back_slot_1 to fx_back_slot_3, each with ten frames of 2890 / 10 = 289
        // pixels; the column number lets the painter pick that column's knob size.
        for (int c = 1; c <= 3; ++c)
            add ("fx_back_slot_" + SP (c), 426, 2890, 10, P::effectSlots (c));
        add ("fx_order", 1269, 84, 1, P::effectOrderTiles());

        // Selectors: one frame per value.
        add ("btn_module_selector", 1304, 184, 4, P::pageTabs());
        // A selector's frame count must equal its caption count: four captions give four frames of
        // 136 / 4 = 34 pixels.
        add ("btn_morph_draw_selector", 384, 136, 4, S::selector ({ "ALL", "ODD", "EVEN", "OCTAVES" }, true, Skin::osc, 14.0f));
        add ("mod_btn_lfo_selector", 312, 108, 3, S::selector ({ "LFO 1", "LFO 2", "VIBRATO" }, true, Skin::mod, 15.0f));
        add ("mseg_btn_mseg_selector", 212, 72, 2, S::selector ({ "MSEG 1", "MSEG 2" }, true, Skin::mod, 15.0f));
        add ("mseg_btn_mode", 216, 72, 2, S::modeSwitch (Skin::mod));
        add ("fx_page", 150, 42, 3, S::pageDots (Skin::fx));
        // A tall, narrow strip with 414 / 3 = 138 pixels per frame.
        add ("mod_page", 18, 414, 3, S::selector ({ "1", "2", "3" }, false, Skin::matrix, 12.0f));

        // Modulation rings (drawn around the knobs, one frame).
        add ("wheel_size_1", 56, 56, 1, S::ring());
        add ("wheel_size_2", 82, 82, 1, S::ring());
        add ("wheel_size_3", 126, 126, 1, S::ring());
        add ("wheel_osc_pos", 106, 106, 1, S::ring());

        // Knob film strips.
        add ("FILTER1_knob_cutoff", 121, 30976, 256, S::knob (Skin::filter));
        // Knob strips have square frames: 30976 / 256 = 121, so each frame is 121 by 121. The same
        // holds for every knob entry here, for example 19968 / 256 = 78 and 6912 / 128 = 54.
        add ("FILTER2_knob_cutoff", 121, 30976, 256, S::knob (Skin::filter));
        add ("H_FILTER_knob_shape", 120, 30720, 256, S::knob (Skin::filter));
        for (int n = 1; n <= 3; ++n)
            add ("OSC" + SP (n) + "_knob_pos", 100, 25600, 256, S::knob (Skin::osc));
        add ("FILTER1_knob_slot1_2_3", 78, 19968, 256, S::knob (Skin::filter));
        add ("FILTER2_knob_slot1_2_3", 78, 19968, 256, S::knob (Skin::filter));
        add ("H_FILTER_knob_balance", 78, 19968, 256, S::knob (Skin::filter));
        add ("MODULATION_knob_phase", 78, 19968, 256, S::knob (Skin::mod));
        add ("MODULATION_knob_shape", 78, 19968, 256, S::knob (Skin::mod));
        add ("MODULATION_knob_speed", 78, 19968, 256, S::knob (Skin::mod));
        add ("MSEG_knob_speed", 78, 19968, 256, S::knob (Skin::mod));
        for (int n = 1; n <= 3; ++n)
            add ("FX" + SP (n) + "_knob_big", 77, 19712, 256, S::knob (Skin::fx));
        // FX3's small knobs are 54 pixels while FX1's and FX2's are 52, the same sizes effectSlots
        // uses for its captions in column 3 and in the other columns.
        add ("FX3_knob_small", 54, 6912, 128, S::knob (Skin::fx));
        add ("FX1_knob_small", 52, 6656, 128, S::knob (Skin::fx));
        add ("FX2_knob_small", 52, 6656, 128, S::knob (Skin::fx));
        add ("HEAD_knob_glide", 54, 6912, 128, S::knob (Skin::neutral));
        add ("LIMITER_knob_all", 54, 6912, 128, S::knob (Skin::neutral));
        add ("MSEG_knob_small", 54, 6912, 128, S::knob (Skin::mod));
        add ("NOISE_knob_all", 54, 6912, 128, S::knob (Skin::osc));
        for (int n = 1; n <= 3; ++n)
        {
            add ("OSC" + SP (n) + "_knob_slot1_2", 54, 6912, 128, S::knob (Skin::osc));
            add ("OSC" + SP (n) + "_knob_slot3_4", 54, 6912, 128, S::knob (Skin::osc));
        }

        // Wide switches and buttons (two frames).
        add ("limiter_btn_boost", 97, 70, 2, S::captionSwitch ("BOOST", Skin::neutral));
        add ("limiter_btn_locut", 97, 70, 2, S::captionSwitch ("LOW CUT", Skin::neutral));
        add ("mod_btn_bipolar", 97, 70, 2, S::captionSwitch ("BIPOLAR", Skin::mod));
        add ("noise_btn_key", 97, 70, 2, S::captionSwitch ("KEY", Skin::osc));
        add ("noise_btn_loop", 97, 70, 2, S::captionSwitch ("LOOP", Skin::osc));
        for (int n = 1; n <= 3; ++n)
        {
            add ("osc" + SP (n) + "_btn_copy", 97, 70, 2, S::captionClick ("COPY", Skin::osc));
            add ("osc" + SP (n) + "_btn_paste", 97, 70, 2, S::captionClick ("PASTE", Skin::osc));
        }
        add ("filter_btn_f1", 54, 70, 2, S::sendSwitch ("F1", Skin::filter));
        add ("filter_btn_osc", 54, 70, 2, S::sendSwitch ("OSC", Skin::filter));
        add ("noise_btn_f1", 54, 70, 2, S::sendSwitch ("F1", Skin::osc));
        add ("noise_btn_f2", 54, 70, 2, S::sendSwitch ("F2", Skin::osc));
        for (int n = 1; n <= 3; ++n)
        {
            add ("osc" + SP (n) + "_btn_f1", 54, 70, 2, S::sendSwitch ("F1", Skin::osc));
            add ("osc" + SP (n) + "_btn_f2", 54, 70, 2, S::sendSwitch ("F2", Skin::osc));
        }
        add ("morph_btn_close", 61, 68, 2, S::morphButton (0));
        add ("morph_btn_left", 61, 68, 2, S::morphButton (1));
        add ("morph_btn_right", 61, 68, 2, S::morphButton (2));

        // Envelope fader handles (one frame).
        const char* envs[] = { "amp_env", "env1", "env2" };
        // Twelve fader handles: three envelopes times the stages a, d, r and s, named like
        // amp_env_fader_a, each with its stage letter upper-cased as the handle's caption.
        for (auto* e : envs)
            for (auto stage : { "a", "d", "r", "s" })
                add (SP (e) + "_fader_" + stage, 51, 82, 1, S::faderHandle (SP (stage).toUpperCase(), Skin::env));

        // Step pages: bars revealed in proportion to the value, cursors and ties.
        add ("arp_vel_fill", 54, 178, 1, S::verticalBar (Skin::fx));
        // These sizes match the step fields PanelPainters draws: 54 wide, 114 tall for the glitch
        // repeat row and 22 tall for the one-line rows, and arp_vel_fill's 178 matches the
        // arpeggiator velocity fields.
        add ("glitch_rp_fill", 54, 114, 1, S::verticalBar (Skin::fx));
        add ("arp_gate", 54, 22, 1, S::horizontalBar (Skin::fx));
        add ("glitch_fill", 54, 22, 1, S::horizontalBar (Skin::fx));
        add ("glitch_cursor", 54, 20, 2, S::stepCursor (Skin::matrix));
        add ("arp_tie_1", 50, 56, 2, S::tie (1));
        add ("arp_tie_2", 80, 56, 2, S::tie (2));
        add ("arp_tie_3", 28, 56, 2, S::tie (3));

        // Small switches, lights and icons (two frames).
        add ("mseg_btn_lock", 38, 70, 2, S::lockSwitch (Skin::mod));
        add ("head_btn_midi", 38, 68, 2, S::midiLight());
        add ("mod_link", 36, 72, 2, S::modulationLink());
        add ("settings", 34, 68, 2, S::settingsButton());
        // Arrows take a direction flag and two colours; the blue pair gets its second colour by
        // brightening the oscillator colour.
        add ("arrow_blue_left", 32, 80, 2, S::arrow (false, Skin::osc, Skin::osc.brighter (0.6f)));
        add ("arrow_blue_right", 32, 80, 2, S::arrow (true, Skin::osc, Skin::osc.brighter (0.6f)));
        add ("redo", 32, 60, 2, S::undoRedo (true));
        add ("undo", 32, 60, 2, S::undoRedo (false));
        add ("arrow_black_left", 30, 76, 2, S::arrow (false, Skin::textDark, Skin::fx));
        add ("arrow_black_right", 30, 76, 2, S::arrow (true, Skin::textDark, Skin::fx));
        add ("arrow_white_left", 30, 76, 2, S::arrow (false, Skin::text, Skin::matrix));
        add ("arrow_white_right", 30, 76, 2, S::arrow (true, Skin::text, Skin::matrix));

        add ("Hfilter_btn_power", 30, 60, 2, S::powerSwitch (Skin::filter));
        add ("filter_btn_link", 30, 60, 2, S::linkSwitch (Skin::filter));
        add ("filter_btn_power", 30, 60, 2, S::powerSwitch (Skin::filter));
        for (int n = 1; n <= 3; ++n)
            add ("fx" + SP (n) + "_btn_sync", 30, 60, 2, S::textSwitch ("SYNC", Skin::fx));
        add ("head_btn_declick", 30, 60, 2, S::ledSwitch (Skin::neutral));
        add ("head_btn_legato", 30, 60, 2, S::ledSwitch (Skin::neutral));
        add ("head_btn_panic", 30, 60, 2, S::panicButton());
        add ("limiter_btn_power", 30, 60, 2, S::powerSwitch (Skin::neutral));
        add ("mod_btn_sync", 30, 60, 2, S::textSwitch ("SYNC", Skin::mod));
        add ("mseg_btn_sync", 30, 60, 2, S::textSwitch ("SYNC", Skin::mod));
        add ("noise_btn_power", 30, 60, 2, S::powerSwitch (Skin::osc));
        add ("osc1_btn", 30, 60, 2, S::powerSwitch (Skin::osc));
        add ("osc2_btn_power", 30, 60, 2, S::powerSwitch (Skin::osc));
        add ("osc3_btn_power", 30, 60, 2, S::powerSwitch (Skin::osc));

        add ("glitch_rnd_btn", 22, 44, 2, S::diceButton (Skin::fx));
        add ("glitch_row_power", 22, 44, 2, S::ledSwitch (Skin::fx));
        add ("mm_item_power", 22, 44, 2, S::ledSwitch (Skin::matrix));
        add ("morph_makeup", 22, 44, 2, S::ledSwitch (Skin::osc));
        add ("tab_btn_bypass", 22, 44, 2, S::ledSwitch (Skin::env));
        add ("fx_btn_bypass", 20, 40, 2, S::ledSwitch (Skin::env));
        add ("fx_slot_switch", 18, 36, 2, S::ledSwitch (Skin::fx));
        // One 16 by 149 frame; 149 is also the span of the dB scale that effectSlots draws beside
        // the compressor's meter field.
        add ("compressor_gr", 16, 149, 1, S::gainMeter());
        return t;
    }
}

// Returns the same vector on every call, so references to its entries stay valid.
const std::vector<ImageEntry>& imageTable()
{
    // A function-local static: buildTable runs on the first call only, and C++ performs that
    // initialisation once even when threads call this at the same time.
    static const std::vector<ImageEntry> table = buildTable();
    return table;
}

juce::Image renderImage (const ImageEntry& entry)
{
    // ARGB with clearing on, so pixels that no painter touches stay fully transparent.
    juce::Image image (juce::Image::ARGB, entry.width, entry.height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Integer division: when height is not a multiple of frames, the leftover bottom rows are
    // never painted and stay transparent.
    const int frameHeight = entry.height / entry.frames;
    for (int i = 0; i < entry.frames; ++i)
    {
        // Saving the state for each frame undoes the clip and any colour or origin the painter
        // set, so one frame's settings cannot leak into the next.
        juce::Graphics::ScopedSaveState state (g);
        const juce::Rectangle<int> frame (0, i * frameHeight, entry.width, frameHeight);
        // The clip keeps a painter that draws past its band from spilling into a neighbouring
        // frame; mainBackground, for example, ignores the rectangle it gets.
        g.reduceClipRegion (frame);
        // The band is given in image coordinates: frame 2 of a button 70 pixels high with 2 frames
        // would start at y = 70. Painters that want local coordinates move the origin themselves,
        // as inFrame in PanelPainters does.
        entry.painter (g, frame.toFloat(), i, entry.frames);
    }
    return image;
}

} // namespace zarvo::imagegen
