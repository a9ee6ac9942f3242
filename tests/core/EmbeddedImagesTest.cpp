/*
 * Checks the embedded skin images: the mapping from image name to resource name, and that each
 * listed image is found and is a PNG. Its header must give the listed width and height, it must
 * decode to the same size, and its height must split evenly into frames. Unknown names, near
 * misses and a null name must return nothing with a byte count of zero. nameHash reproduces a
 * string hash with multiplier 31 so the test can show two names collide.
 */
#include "core/EmbeddedImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

// Frames are cells of a vertical strip: "FILTER1_knob_cutoff" is 30976 pixels tall with 256
// frames, so each frame is 121 pixels, as wide as the image.
struct ExpectedImage
{
    const char* name;
    int width, height, frames;
};

// Every image of the skin with its pixel size and the number of frames its controls cut it into.
const ExpectedImage expectedImages[] = {
        { "background", 2000, 1400, 1 },
        { "morph_back", 1375, 1111, 1 },
        { "arp_back", 1318, 488, 1 },
        { "fx_back", 1318, 488, 1 },
        { "glitch_back", 1318, 488, 1 },
        { "mm_back", 1318, 488, 1 },
        { "btn_module_selector", 1304, 184, 4 },
        { "fx_order", 1269, 84, 1 },
        { "MSEG_CURVE_back", 793, 304, 1 },
        { "MSEG_STEP_back", 793, 304, 1 },
        { "fx_back_slot_1", 426, 2890, 10 },
        { "fx_back_slot_2", 426, 2890, 10 },
        { "fx_back_slot_3", 426, 2890, 10 },
        { "LFO_back", 386, 304, 1 },
        { "VIBRATO_back", 386, 304, 1 },
        { "btn_morph_draw_selector", 384, 136, 4 },
        { "mod_btn_lfo_selector", 312, 108, 3 },
        { "mseg_btn_mode", 216, 72, 2 },
        { "mseg_btn_mseg_selector", 212, 72, 2 },
        { "fx_page", 150, 42, 3 },
        { "wheel_size_3", 126, 126, 1 },
        { "FILTER1_knob_cutoff", 121, 30976, 256 },
        { "FILTER2_knob_cutoff", 121, 30976, 256 },
        { "H_FILTER_knob_shape", 120, 30720, 256 },
        { "wheel_osc_pos", 106, 106, 1 },
        { "OSC1_knob_pos", 100, 25600, 256 },
        { "OSC2_knob_pos", 100, 25600, 256 },
        { "OSC3_knob_pos", 100, 25600, 256 },
        { "limiter_btn_boost", 97, 70, 2 },
        { "limiter_btn_locut", 97, 70, 2 },
        { "mod_btn_bipolar", 97, 70, 2 },
        { "noise_btn_key", 97, 70, 2 },
        { "noise_btn_loop", 97, 70, 2 },
        { "osc1_btn_copy", 97, 70, 2 },
        { "osc1_btn_paste", 97, 70, 2 },
        { "osc2_btn_copy", 97, 70, 2 },
        { "osc2_btn_paste", 97, 70, 2 },
        { "osc3_btn_copy", 97, 70, 2 },
        { "osc3_btn_paste", 97, 70, 2 },
        { "wheel_size_2", 82, 82, 1 },
        { "arp_tie_2", 80, 56, 2 },
        { "FILTER1_knob_slot1_2_3", 78, 19968, 256 },
        { "FILTER2_knob_slot1_2_3", 78, 19968, 256 },
        { "H_FILTER_knob_balance", 78, 19968, 256 },
        { "MODULATION_knob_phase", 78, 19968, 256 },
        { "MODULATION_knob_shape", 78, 19968, 256 },
        { "MODULATION_knob_speed", 78, 19968, 256 },
        { "MSEG_knob_speed", 78, 19968, 256 },
        { "FX1_knob_big", 77, 19712, 256 },
        { "FX2_knob_big", 77, 19712, 256 },
        { "FX3_knob_big", 77, 19712, 256 },
        { "morph_btn_close", 61, 68, 2 },
        { "morph_btn_left", 61, 68, 2 },
        { "morph_btn_right", 61, 68, 2 },
        { "wheel_size_1", 56, 56, 1 },
        { "FX3_knob_small", 54, 6912, 128 },
        { "HEAD_knob_glide", 54, 6912, 128 },
        { "LIMITER_knob_all", 54, 6912, 128 },
        { "MSEG_knob_small", 54, 6912, 128 },
        { "NOISE_knob_all", 54, 6912, 128 },
        { "OSC1_knob_slot1_2", 54, 6912, 128 },
        { "OSC1_knob_slot3_4", 54, 6912, 128 },
        { "OSC2_knob_slot1_2", 54, 6912, 128 },
        { "OSC2_knob_slot3_4", 54, 6912, 128 },
        { "OSC3_knob_slot1_2", 54, 6912, 128 },
        { "OSC3_knob_slot3_4", 54, 6912, 128 },
        { "arp_vel_fill", 54, 178, 1 },
        { "glitch_rp_fill", 54, 114, 1 },
        { "filter_btn_f1", 54, 70, 2 },
        { "filter_btn_osc", 54, 70, 2 },
        { "noise_btn_f1", 54, 70, 2 },
        { "noise_btn_f2", 54, 70, 2 },
        { "osc1_btn_f1", 54, 70, 2 },
        { "osc1_btn_f2", 54, 70, 2 },
        { "osc2_btn_f1", 54, 70, 2 },
        { "osc2_btn_f2", 54, 70, 2 },
        { "osc3_btn_f1", 54, 70, 2 },
        { "osc3_btn_f2", 54, 70, 2 },
        { "arp_gate", 54, 22, 1 },
        { "glitch_fill", 54, 22, 1 },
        { "glitch_cursor", 54, 20, 2 },
        { "FX1_knob_small", 52, 6656, 128 },
        { "FX2_knob_small", 52, 6656, 128 },
        { "amp_env_fader_a", 51, 82, 1 },
        { "amp_env_fader_d", 51, 82, 1 },
        { "amp_env_fader_r", 51, 82, 1 },
        { "amp_env_fader_s", 51, 82, 1 },
        { "env1_fader_a", 51, 82, 1 },
        { "env1_fader_d", 51, 82, 1 },
        { "env1_fader_r", 51, 82, 1 },
        { "env1_fader_s", 51, 82, 1 },
        { "env2_fader_a", 51, 82, 1 },
        { "env2_fader_d", 51, 82, 1 },
        { "env2_fader_r", 51, 82, 1 },
        { "env2_fader_s", 51, 82, 1 },
        { "arp_tie_1", 50, 56, 2 },
        { "mseg_btn_lock", 38, 70, 2 },
        { "head_btn_midi", 38, 68, 2 },
        { "mod_link", 36, 72, 2 },
        { "settings", 34, 68, 2 },
        { "arrow_blue_left", 32, 80, 2 },
        { "arrow_blue_right", 32, 80, 2 },
        { "redo", 32, 60, 2 },
        { "undo", 32, 60, 2 },
        { "arrow_black_left", 30, 76, 2 },
        { "arrow_black_right", 30, 76, 2 },
        { "arrow_white_left", 30, 76, 2 },
        { "arrow_white_right", 30, 76, 2 },
        { "Hfilter_btn_power", 30, 60, 2 },
        { "filter_btn_link", 30, 60, 2 },
        { "filter_btn_power", 30, 60, 2 },
        { "fx1_btn_sync", 30, 60, 2 },
        { "fx2_btn_sync", 30, 60, 2 },
        { "fx3_btn_sync", 30, 60, 2 },
        { "head_btn_declick", 30, 60, 2 },
        { "head_btn_legato", 30, 60, 2 },
        { "head_btn_panic", 30, 60, 2 },
        { "limiter_btn_power", 30, 60, 2 },
        { "mod_btn_sync", 30, 60, 2 },
        { "mseg_btn_sync", 30, 60, 2 },
        { "noise_btn_power", 30, 60, 2 },
        { "osc1_btn", 30, 60, 2 },
        { "osc2_btn_power", 30, 60, 2 },
        { "osc3_btn_power", 30, 60, 2 },
        { "arp_tie_3", 28, 56, 2 },
        { "glitch_rnd_btn", 22, 44, 2 },
        { "glitch_row_power", 22, 44, 2 },
        { "mm_item_power", 22, 44, 2 },
        { "morph_makeup", 22, 44, 2 },
        { "tab_btn_bypass", 22, 44, 2 },
        { "fx_btn_bypass", 20, 40, 2 },
        { "mod_page", 18, 414, 3 },
        { "fx_slot_switch", 18, 36, 2 },
        { "compressor_gr", 16, 149, 1 },
};

// h = 31 * h + c, with each char sign-extended through signed char and wrapping in uint32; "ab"
// gives 31 * 97 + 98 = 3105.
std::uint32_t nameHash (const char* name)
{
    std::uint32_t h = 0;
    for (; *name != 0; ++name)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *name;
    return h;
}

// PNG stores integers big-endian, so p[0] is the top byte; 00 00 07 d0 reads as 2000.
int readBigEndian (const unsigned char* p)
{
    return (int) (((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3]);
}

TEST (EmbeddedImages, ResourceNameIsTheImageNameWithPngSuffix)
{
    EXPECT_EQ (zarvo::makeImageResourceName ("background"), juce::String ("background_png"));
    EXPECT_EQ (zarvo::makeImageResourceName ("OSC2_knob_slot3_4"), juce::String ("OSC2_knob_slot3_4_png"));
}

// The raw header and the decoded image are both checked, so a wrong resource, a corrupt file and a
// size mismatch each fail.
TEST (EmbeddedImages, EveryImageResolvesToAPngOfItsListedSize)
{
    for (const auto& listed : expectedImages)
    {
        SCOPED_TRACE (listed.name);
        const auto resourceName = zarvo::makeImageResourceName (listed.name);
        int bytes = -1;
        const char* data = zarvo::findEmbeddedResource (resourceName.toRawUTF8(), bytes);
        ASSERT_NE (data, nullptr);
        // The header checks read up to byte 23: signature 0 to 7, chunk type 12 to 15, width 16 to
        // 19, height 20 to 23.
        ASSERT_GT (bytes, 24);

        const auto* header = reinterpret_cast<const unsigned char*> (data);
        const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        EXPECT_EQ (std::memcmp (header, signature, sizeof (signature)), 0);
        EXPECT_EQ (std::memcmp (header + 12, "IHDR", 4), 0);
        EXPECT_EQ (readBigEndian (header + 16), listed.width);
        EXPECT_EQ (readBigEndian (header + 20), listed.height);

        const auto image = zarvo::loadEmbeddedImage (resourceName);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), listed.width);
        EXPECT_EQ (image.getHeight(), listed.height);
        EXPECT_EQ (listed.height % listed.frames, 0) << "frames must split the strip evenly";
    }
}

TEST (EmbeddedImages, UnknownOrEmptyNamesGiveNothing)
{
    // "background_poH" shares the hash of "background_png": a hash match alone must not be enough.
    ASSERT_EQ (nameHash ("background_poH"), nameHash ("background_png"));

    // Missing suffix, empty, hash twin, changed case, trailing space, dot in place of underscore,
    // and suffix only.
    for (const char* name : { "background", "", "background_poH", "BACKGROUND_png", "background_png ",
                              "background.png", "_png" })
    {
        SCOPED_TRACE (name);
        // The byte count starts at 123, so an expected 0 shows the lookup writes it even on
        // failure.
        int bytes = 123;
        EXPECT_EQ (zarvo::findEmbeddedResource (name, bytes), nullptr);
        EXPECT_EQ (bytes, 0);
        EXPECT_FALSE (zarvo::loadEmbeddedImage (name).isValid());
    }

    int bytes = 123;
    // A null name must also return nothing and set the byte count to zero.
    EXPECT_EQ (zarvo::findEmbeddedResource (nullptr, bytes), nullptr);
    EXPECT_EQ (bytes, 0);
}

} // namespace
