/*
 * Tests a shared harmonic table that starts in a reset state, takes whole flat tables through load
 * or loadFromBytes, and hands the reader a complete copy through getActive, which the waveform and
 * filter-response renders then read. It also tests a shared byte buffer that publishes copies the
 * same way, and the built-in sub-oscillator shapes in flat form. FlatTable builds the flat layout
 * the tests load: all magnitudes frame by frame, then all phases. A marker float in a frame's
 * first magnitude slot makes that frame a key frame. Each render test loads first, then renders,
 * then reads getWaveform or getResponse.
 */
#include "dsp/MathConstants.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{

// Copies the marker's bits into a float with memcpy, so the exact bit pattern reaches the table
// with no numeric conversion.
float markerFloat()
{
    float f;
    std::memcpy (&f, &kKeyFrameMarker, sizeof f);
    return f;
}

// Flat form of a V x F table with chosen magnitudes and phases; the given frames are keys.
struct FlatTable
{
    // Zero-filled, with 2 V F floats: V F magnitudes first, then V F phases. Unmarked frames are
    // therefore not keys, and unset harmonics are 0.
    FlatTable (int v, int f) : V (v), F (f), data (2 * (size_t) v * (size_t) f, 0.0f) {}

    // Slot 0 of a frame is the marker slot. Slot k shows up as getMagnitudes (frame)[k - 1], so
    // magnitude (0, 3) is read back at index 2.
    float& magnitude (int frame, int k) { return data[(size_t) (frame * V + k)]; }
    // Phases begin after all F V magnitudes, in the same per-frame order.
    float& phase (int frame, int k) { return data[(size_t) (F * V + frame * V + k)]; }
    // Overwrites magnitude slot 0, so a frame's marker and its slot-0 magnitude cannot both be
    // set.
    void markKey (int frame) { magnitude (frame, 0) = markerFloat(); }

    int V, F;
    std::vector<float> data;
};
} // namespace

// The reset table has frame 0 as a key and harmonic 3 at 1/3. It also carries a 256-point waveform
// and one response value per bin.
TEST (SharedHarmonicTable, StartsResetAndPublishesWholeTables)
{
    SharedHarmonicTable shared (128, 16);
    EXPECT_TRUE (shared.getActive().isKeyFrame (0));
    EXPECT_FLOAT_EQ (shared.getActive().getMagnitudes (9)[2], 1.0f / 3.0f);
    EXPECT_EQ (shared.getWaveform().size(), 256u);
    EXPECT_EQ (shared.getResponse().size(), 128u);

    FlatTable flat (128, 16);
    flat.markKey (0);
    flat.magnitude (0, 3) = 0.5f;
    shared.load (flat.data.data());
    // With frame 0 the only key, frame 12 takes frame 0's values. Harmonic 1 reads 0 because the
    // flat table starts zeroed.
    EXPECT_EQ (shared.getActive().getMagnitudes (12)[2], 0.5f);
    EXPECT_EQ (shared.getActive().getMagnitudes (12)[0], 0.0f);

    // Several loads between two reads: the reader sees the newest.
    for (int i = 1; i <= 5; ++i)
    {
        flat.magnitude (0, 3) = (float) i;
        shared.load (flat.data.data());
    }
    EXPECT_EQ (shared.getActive().getMagnitudes (0)[2], 5.0f);
    // Without a load in between, getActive returns the same address twice.
    EXPECT_EQ (&shared.getActive(), &shared.getActive());  // no new load, same copy
}

TEST (SharedHarmonicTable, BlockBytesOfTheWrongSizeChangeNothing)
{
    SharedHarmonicTable shared (128, 16);
    const HarmonicTable* before = &shared.getActive();
    // 16380 bytes is not 2 * 128 * 16 * 4 = 16384, so the load is refused and the active copy
    // keeps both its address and the reset value 0.5 for harmonic 2.
    std::vector<unsigned char> bytes (16380, 0x7f);
    EXPECT_FALSE (shared.loadFromBytes (bytes.data(), bytes.size()));
    EXPECT_EQ (&shared.getActive(), before);
    EXPECT_FLOAT_EQ (shared.getActive().getMagnitudes (0)[1], 0.5f);

    FlatTable flat (128, 16);
    flat.markKey (0);
    flat.magnitude (0, 1) = 0.25f;
    bytes.assign (flat.data.size() * 4 + 1, 0);
    // Shifting the data by one byte checks that loadFromBytes does not need float-aligned input.
    std::memcpy (bytes.data() + 1, flat.data.data(), flat.data.size() * 4);  // unaligned start
    EXPECT_TRUE (shared.loadFromBytes (bytes.data() + 1, bytes.size() - 1));
    EXPECT_EQ (shared.getActive().getMagnitudes (3)[0], 0.25f);
}

TEST (SharedHarmonicTable, TheAudioThreadNeverReadsACopyBeingWritten)
{
    // Every table the writer loads holds one value throughout; a reader that finds two
    // different values inside one table caught it half written.
    SharedHarmonicTable shared (128, 16);
    FlatTable flat (128, 16);
    for (int f = 0; f < 16; ++f)
        flat.markKey (f);
    shared.load (flat.data.data());     // uniform from the start

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread audio ([&] {
        while (! done.load())
        {
            const HarmonicTable& table = shared.getActive();   // one "sub-block"
            // Every magnitude and phase outside the marker slots holds this one value. The loops
            // below read slots 1 to 127 only, which leaves the marker out.
            const float first = table.getMagnitudes (0)[0];
            for (int f = 0; f < 16; ++f)
                for (int k = 0; k < 127; ++k)
                    if (table.getMagnitudes (f)[k] != first || table.getPhases (f)[k] != first)
                        ++torn;
            ++reads;
        }
    });

    // Runs at least 3000 loads, and keeps going until the reader has finished 100 tables, so that
    // writes and reads overlap.
    for (int i = 0; i < 3000 || reads.load() < 100; ++i)
    {
        std::fill (flat.data.begin(), flat.data.end(), (float) (i % 97) * 0.01f);
        for (int f = 0; f < 16; ++f)
            flat.markKey (f);
        shared.load (flat.data.data());
    }
    done = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0);
}

TEST (SharedHarmonicTable, WaveformOfSingleHarmonics)
{
    // Frame 0 is rendered at position 0 and frame 15 at position 1.
    SharedHarmonicTable shared (128, 16);
    FlatTable flat (128, 16);
    flat.markKey (0);
    flat.markKey (15);
    flat.magnitude (0, 1) = 0.3f;                   // frame 0: harmonic 1, phase 0
    flat.magnitude (15, 3) = 0.8f;                  // frame 15: harmonic 3, phase 0.25
    flat.phase (15, 3) = 0.25f;

    shared.load (flat.data.data());
    shared.renderWaveform (0.0f);
    const auto& wave = shared.getWaveform();
    ASSERT_EQ (wave.size(), 256u);
    for (int n = 0; n < 256; ++n)
        ASSERT_NEAR (wave[(size_t) n], std::sin (2 * kPi * n / 256), 1e-5) << n;   // a sine from zero, peak 1

    shared.renderWaveform (1.0f);                   // frame 15 alone
    for (int n = 0; n < 256; ++n)
        ASSERT_NEAR (wave[(size_t) n], std::cos (2 * kPi * 3 * n / 256), 1e-5) << n;

    // Half way between frames 7 and 8, which blend frames 0 and 15: harmonic 1 at 0.15,
    // harmonic 3 at 0.4 with phase 0.125 (phases blend as plain numbers).
    shared.renderWaveform (0.5f);
    std::vector<double> expected (256);
    double peak = 0.0;
    for (int n = 0; n < 256; ++n)
    {
        const double x = 2 * kPi * n / 256;
        expected[(size_t) n] = 0.15 * std::sin (x) + 0.4 * std::sin (3 * x + 2 * kPi * 0.125);
        peak = std::max (peak, std::abs (expected[(size_t) n]));
    }
    for (int n = 0; n < 256; ++n)
        ASSERT_NEAR (wave[(size_t) n], expected[(size_t) n] / peak, 1e-5) << n;
}

TEST (SharedHarmonicTable, BrokenTableContentRendersFiniteAndQuickly)
{
    SharedHarmonicTable shared (128, 16);
    FlatTable flat (128, 16);
    flat.markKey (0);
    flat.magnitude (0, 1) = std::numeric_limits<float>::quiet_NaN();
    flat.magnitude (0, 2) = 1.0f;
    flat.phase (0, 2) = 1.0e30f;                     // would take forever turn by turn
    flat.phase (0, 3) = -std::numeric_limits<float>::infinity();
    flat.magnitude (0, 3) = 0.5f;

    shared.load (flat.data.data());
    shared.renderWaveform (0.3f);
    for (float v : shared.getWaveform())
        ASSERT_TRUE (std::isfinite (v));
}

// An all-zero table has a peak of 0. Both renders must still give exact zeros rather than a
// division by zero.
TEST (SharedHarmonicTable, ZeroTableRendersZeroWithoutDividing)
{
    SharedHarmonicTable wave (128, 16), filter (64, 1);
    FlatTable flat (128, 16);
    wave.load (flat.data.data());
    wave.renderWaveform (0.5f);
    for (float v : wave.getWaveform())
        ASSERT_EQ (v, 0.0f);

    FlatTable zeros (64, 1);
    filter.load (zeros.data.data());
    filter.renderFilterResponse (0.5f, 0.5f);
    for (float v : filter.getResponse())
        ASSERT_EQ (v, 0.0f);
}

class FilterResponse : public ::testing::Test
{
protected:
    // One frame of 8192 bins, which makes the bin arithmetic in the expectations exact.
    static constexpr int V = 8192;
    SharedHarmonicTable shared { V, 1 };
    FlatTable flat { V, 1 };

    void loadRamp()
    {
        flat.markKey (0);
        for (int k = 1; k < V; ++k)
            flat.magnitude (0, k) = (float) k / (float) (V - 1);
    }
    void loadFlat()
    {
        flat.markKey (0);
        for (int k = 1; k < V; ++k)
            flat.magnitude (0, k) = 1.0f;
    }
    // Maps a bin's fraction x along a log curve: lc = log10 (1 + (10^2.5 - 1) x) / 2.5, which is 0
    // at x = 0 and 1 at x = 1. The result is lc squared.
    static double weight (int i)
    {
        const double x = (double) i / V;
        const double lc = std::log10 (1.0 + (std::pow (10.0, 2.5) - 1.0) * x) / 2.5;
        return lc * lc;
    }
};

TEST_F (FilterResponse, CentreSettingsShowTheTableItself)
{
    loadRamp();
    shared.load (flat.data.data());
    shared.renderFilterResponse (0.5f, 0.5f);
    const auto& response = shared.getResponse();
    ASSERT_EQ (response.size(), (size_t) V);
    for (int i = 0; i < V - 1; ++i)
        ASSERT_NEAR (response[(size_t) i], (double) (i + 1) / (V - 1), 1e-6) << i;
    // The last output bin repeats the last source bin (bin V - 1).
    EXPECT_NEAR (response[V - 1], 1.0, 1e-6);
}

TEST_F (FilterResponse, BalanceTiltsDownOrUp)
{
    loadFlat();
    shared.load (flat.data.data());
    shared.renderFilterResponse (0.0f, 0.5f);       // full tilt down: divide by 10000 w + 1
    const auto& down = shared.getResponse();
    EXPECT_EQ (down[0], 1.0f);
    for (int i : { 100, 1000, 4096, 8191 })
        EXPECT_NEAR (down[(size_t) i], 1.0 / (10000.0 * weight (i) + 1.0), 2e-4 / (10000.0 * weight (i) + 1.0) + 1e-6) << i;
    EXPECT_NEAR (down[8191], 1.0 / 10001.0, 2e-7);

    shared.renderFilterResponse (1.0f, 0.5f);       // full tilt up: multiply by 500 w + 1
    const auto& up = shared.getResponse();
    // The upward tilt is scaled so that its top bin is 1.
    const double top = 500.0 * weight (8191) + 1.0;
    for (int i : { 0, 100, 1000, 4096, 8191 })
        EXPECT_NEAR (up[(size_t) i], (500.0 * weight (i) + 1.0) / top, 1e-4) << i;
    // At bin 0 the weight is 0, so that bin is 1 divided by the top factor, about 1 / 501.
    EXPECT_NEAR (up[0], 1.0 / 501.0, 1e-5);

    shared.renderFilterResponse (0.25f, 0.5f);      // half tilt: c = 0.5, k = 0.25
    // The expected top bin uses 10000 * 0.0625 as the factor on the weight.
    EXPECT_NEAR (shared.getResponse()[8191], 1.0 / (10000.0 * 0.0625 * weight (8191) + 1.0), 1e-6);
}

TEST_F (FilterResponse, ShapeStretchesAlongTheBins)
{
    loadRamp();
    shared.load (flat.data.data());
    shared.renderFilterResponse (0.5f, 1.0f);       // h = 12: output bin i shows bin i / 12
    for (int i : { 0, 11, 12, 600, 8191 })
        EXPECT_NEAR (shared.getResponse()[(size_t) i], (double) (i / 12 + 1) / 683.0, 1e-5) << i;   // peak: bin 683

    shared.renderFilterResponse (0.5f, 0.0f);       // h = 1/12: output bin i shows bin 12 i
    for (int i : { 0, 1, 100, 682 })
        EXPECT_NEAR (shared.getResponse()[(size_t) i], (double) ((int) (i * 12.0f) + 1) / 8191.0, 2e-5) << i;
    // From bin 683 on, 12 i reaches 8196, past the last bin, so 8191 is repeated.
    EXPECT_NEAR (shared.getResponse()[683], 1.0, 1e-6);   // from here on the last bin
    EXPECT_NEAR (shared.getResponse()[8000], 1.0, 1e-6);
}

TEST (SharedSampleBuffer, CopiesWholeBuffersAndPublishes)
{
    SharedSampleBuffer shared;
    // The buffer starts as four zero bytes.
    EXPECT_EQ (shared.getActive(), std::vector<unsigned char> (4, 0));

    const std::vector<unsigned char> sample { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    shared.copyFrom (sample.data(), sample.size());
    EXPECT_EQ (shared.getActive(), sample);

    const std::vector<unsigned char> shorter { 9, 9 };
    shared.copyFrom (shorter.data(), shorter.size());
    // Only the last copy counts, whatever the lengths of the copies before it.
    shared.copyFrom (sample.data(), sample.size());
    shared.copyFrom (shorter.data(), shorter.size());
    EXPECT_EQ (shared.getActive(), shorter);

    // The buffer the audio thread holds keeps its content while others are written.
    const std::vector<unsigned char>& held = shared.getActive();
    shared.copyFrom (sample.data(), sample.size());
    shared.copyFrom (sample.data(), sample.size());
    EXPECT_EQ (held, shorter);
    EXPECT_EQ (shared.getActive(), sample);
}

//==============================================================================
struct SubShapeCase
{
    int shape;
    // Magnitudes expected in frame 0, with index k holding harmonic k + 1.
    float first[4];             // harmonics 1 to 4
    double sum;                 // of harmonics 1 to 127
};

class SubShapes : public ::testing::TestWithParam<SubShapeCase> {};

TEST_P (SubShapes, LoadFrameZeroAsTheOnlyKeyFrameOfEveryFrame)
{
    const auto c = GetParam();
    HarmonicTable table (128, 16);
    // loadFrom reads the flat form as a whole, magnitudes and phases, with no size argument.
    table.loadFrom (makeSubOscShapeFlat (c.shape).data());

    const float* frame0 = table.getMagnitudes (0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (frame0[k], c.first[k], 1e-6f) << "harmonic " << k + 1;

    double sum = 0.0;
    for (int k = 0; k < 127; ++k)
        sum += frame0[k];
    // The summed tolerance allows for the single-precision values of the table.
    EXPECT_NEAR (sum, c.sum, 5e-4);

    // The shape's marker slot is near the key-frame marker but not it: loading marks frame 0
    // and copies it to every frame, phases all 0.
    EXPECT_TRUE (table.isKeyFrame (0));
    for (int f = 1; f < 16; ++f)
    {
        EXPECT_FALSE (table.isKeyFrame (f));
        for (int k = 0; k < 127; ++k)
        {
            ASSERT_EQ (table.getMagnitudes (f)[k], frame0[k]) << "frame " << f;
            ASSERT_EQ (table.getPhases (f)[k], 0.0f);
        }
    }
}

// Sub1: 1/n on odd n; its sum is 1 + 1/3 + ... + 1/127.
INSTANTIATE_TEST_SUITE_P (BuiltIn, SubShapes, ::testing::Values (
    SubShapeCase { 0, { 1.0f, 0.0f, 1.0f / 3.0f, 0.0f }, 3.0612 },
    SubShapeCase { 1, { 1.0f, 0.4996f, 0.0975f, 0.2033f }, 4.306 },
    SubShapeCase { 2, { 0.2392f, 0.8310f, 0.6059f, 0.3135f }, 6.017 }));

TEST (SubOscShapeFlat, UnknownShapesHaveNoFlatForm)
{
    // Shape numbers on both sides of the built-in range, and one far beyond it, each give an empty
    // vector.
    for (int shape : { -1, 3, 1000 })
        EXPECT_TRUE (makeSubOscShapeFlat (shape).empty()) << shape;
}
