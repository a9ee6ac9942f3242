/*
 * Tests the analysis that turns audio into harmonic table frames, and the WAV import built on it.
 * tone builds blocks with whole cycles per window, so each sine falls exactly on one transform
 * bin. loudestValue finds the frame value that holds the peak. The cases cover bin placement and
 * phase, spreading samples over all frames, and inputs that must leave the table unchanged. They
 * also cover transform sizes that match or differ from the frame, weighting, non-finite samples
 * and a short last window. The WAV tests write files into a temporary folder and expect the same
 * results through import.
 */
#include "dsp/MathConstants.h"
#include "engine/HarmonicTable.h"
#include "engine/HarmonicTableOperations.h"
#include "support/TempFolder.h"
#include "support/TestWavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{

// cycles whole periods of a sine (or cosine) in every block of period samples.
std::vector<float> tone (int count, int period, int cycles, bool cosine = false, float level = 0.8f)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // i % period restarts the wave every period samples, so each window begins at phase 0:
        // period 256 and cycles 5 give 5 whole cycles per 256 samples.
        const double x = 2 * kPi * cycles * (i % period) / period;
        out[(size_t) i] = level * (float) (cosine ? std::cos (x) : std::sin (x));
    }
    return out;
}

int loudestValue (const HarmonicTable& table, int frame)
{
    const float* m = table.getMagnitudes (frame);
    int best = 0;
    // Scans magnitude indices 0 to valuesPerFrame - 2; magnitude index k is frame value k + 1,
    // hence the + 1 on return.
    for (int k = 1; k < table.getValuesPerFrame() - 1; ++k)
        if (m[k] > m[best])
            best = k;
    return best + 1;                                // value index within the frame
}
} // namespace

TEST (AudioAnalysis, BinKLandsInValueKPlusOneWithTheSynthesisPhase)
{
    // N = 256 by default for 128 values: value k + 1 holds bin k (value 1 is DC).
    HarmonicTable table (128, 16);
    table.reset();
    // Three windows of 256 samples, 5 cycles each: bin 5, magnitude index 5, value 6.
    const std::vector<float> sine = tone (256 * 3, 256, 5);
    analyzeAudioIntoTable (table, sine.data(), (int) sine.size(), 4, -1, false);

    EXPECT_TRUE (table.isKeyFrame (4));
    EXPECT_EQ (loudestValue (table, 4), 6);
    EXPECT_FLOAT_EQ (table.getMagnitudes (4)[5], 1.0f);
    EXPECT_NEAR (table.getMagnitudes (4)[0], 0.0f, 1e-5f);
    EXPECT_NEAR (table.getMagnitudes (4)[6], 0.0f, 1e-5f);
    // A sine that starts at zero comes back as phase 0; three windows each add their phase.
    EXPECT_NEAR (std::fmod (table.getPhases (4)[5] + 0.5, 1.0) - 0.5, 0.0, 1e-4);

    // One window of 9 cosine cycles into frame 2 only: bin 9, value 10, and a phase of a quarter
    // cycle.
    const std::vector<float> cosine = tone (256, 256, 9, true);
    analyzeAudioIntoTable (table, cosine.data(), 256, 2, -1, false);
    EXPECT_EQ (loudestValue (table, 2), 10);
    EXPECT_NEAR (table.getPhases (2)[9], 0.25, 1e-4);  // the oscillator plays phase 0.25 as a cosine
}

TEST (AudioAnalysis, AllFramesShareTheSamplesInOrder)
{
    HarmonicTable table (128, 16);
    table.reset();
    std::vector<float> samples;
    for (int f = 0; f < 16; ++f)
    {
        const std::vector<float> part = tone (256, 256, f + 1);
        samples.insert (samples.end(), part.begin(), part.end());
    }
    // 16 tones of 256 samples plus one extra sample; one sample is fewer than 16 frames, so each
    // frame still covers its own tone.
    samples.push_back (0.5f);                       // a remainder smaller than the frame count

    // Frame -1 spreads the samples over every frame in order; transform size -1 takes the default.
    analyzeAudioIntoTable (table, samples.data(), (int) samples.size(), -1, -1, false);
    for (int f = 0; f < 16; ++f)
    {
        EXPECT_TRUE (table.isKeyFrame (f));
        // Frame f holds f + 1 cycles, so bin f + 1 and value f + 2.
        EXPECT_EQ (loudestValue (table, f), f + 2) << f;
    }
}

TEST (AudioAnalysis, TooFewSamplesLeaveTheTableUntouched)
{
    HarmonicTable table (128, 16);
    table.reset();
    // A flat copy of the whole table, compared exactly at the end.
    const std::vector<float> before = table.toFlat();
    const std::vector<float> samples (15, 0.5f);

    // 15 samples for 16 frames, zero samples, a null pointer, and a transform size of 1: none of
    // these may write anything.
    analyzeAudioIntoTable (table, samples.data(), 15, -1, -1, false);
    analyzeAudioIntoTable (table, samples.data(), 0, 3, -1, false);
    analyzeAudioIntoTable (table, nullptr, 100, 3, -1, false);
    analyzeAudioIntoTable (table, samples.data(), 15, 3, 1, false);   // no usable transform size
    EXPECT_EQ (table.toFlat(), before);
}

TEST (AudioAnalysis, FilterTableTakesTheBinsWithoutResampling)
{
    // 8192 values: N = 16384 and d = 8192, so the 8191 bins are copied as they are.
    HarmonicTable table (8192, 1);
    table.reset();
    // 1000 cycles in 16384 samples put the peak on bin 1000, which lands at magnitude index 1000
    // unchanged.
    const std::vector<float> samples = tone (16384, 16384, 1000);
    analyzeAudioIntoTable (table, samples.data(), 16384, -1, -1, false);
    EXPECT_FLOAT_EQ (table.getMagnitudes (0)[1000], 1.0f);
    EXPECT_NEAR (table.getMagnitudes (0)[999], 0.0f, 1e-4f);
    EXPECT_NEAR (table.getMagnitudes (0)[1001], 0.0f, 1e-4f);
}

TEST (AudioAnalysis, OtherTransformSizesAreResampledToTheFrame)
{
    // N = 512 gives 255 bins, stretched onto 127 values: bin 20 lands near value 11.
    HarmonicTable table (128, 1);
    const std::vector<float> samples = tone (512, 512, 20);
    // Frame 0 with the transform size forced to 512 instead of the default 256 for 128 values.
    analyzeAudioIntoTable (table, samples.data(), 512, 0, 512, false);
    const int loudest = loudestValue (table, 0);
    // Bin 20 of 0..254 scaled onto 0..126 gives 20 * 126 / 254 ≈ 9.9, so the peak may land one
    // index either side.
    EXPECT_NEAR (loudest - 1, 20.0 * 126.0 / 254.0, 1.0);
}

TEST (AudioAnalysis, WeightScalesByBinAndBrokenSamplesCountAsZero)
{
    // Two equal tones at bins 4 and 8: weighting makes bin 8 twice bin 4.
    HarmonicTable table (128, 1);
    std::vector<float> samples = tone (256, 256, 4);
    const std::vector<float> other = tone (256, 256, 8);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] += other[i];
    // A NaN and an infinity in the middle of the signal must still leave every magnitude and phase
    // finite.
    samples[17] = std::numeric_limits<float>::quiet_NaN();
    samples[18] = std::numeric_limits<float>::infinity();

    // The last argument switches weighting on; the two tones are equal in level before it.
    analyzeAudioIntoTable (table, samples.data(), 256, 0, -1, true);
    for (int k = 0; k < 127; ++k)
        ASSERT_TRUE (std::isfinite (table.getMagnitudes (0)[k]) && std::isfinite (table.getPhases (0)[k]));
    // Bin 8 reads 1 and bin 4 about half of it, within 0.02.
    EXPECT_FLOAT_EQ (table.getMagnitudes (0)[8], 1.0f);
    EXPECT_NEAR (table.getMagnitudes (0)[4], 0.5f, 0.02f);
}

TEST (AudioAnalysis, AShortLastWindowIsStretchedToFullSize)
{
    // 384 samples: one full window and a half window stretched to 256, which then holds
    // twice the cycles; both add into the sum.
    HarmonicTable table (128, 1);
    // Period 128 with 3 cycles: the first 256 samples hold 6 cycles, and the last 128, stretched
    // to 256, hold 6 as well.
    const std::vector<float> samples = tone (384, 128, 3);
    analyzeAudioIntoTable (table, samples.data(), 384, 0, -1, false);
    // Both windows peak at bin 6, which is value 7.
    EXPECT_EQ (loudestValue (table, 0), 7);           // bin 6 from both windows
}

namespace
{

// Each test gets its own temporary folder and a 128-value, 16-frame table, reset before it runs.
struct WavImport : public ::testing::Test
{
    test::TempFolder temp;
    std::filesystem::path folder = temp.path();
    HarmonicTable table { 128, 16 };

    void SetUp() override { table.reset(); }
};
} // namespace

TEST_F (WavImport, AFileIntoOneFrame)
{
    const auto path = folder / "tone.wav";
    // 512 samples with 5 cycles per 256 go into frame 3 and give the same bin 5 as the direct
    // analysis.
    test::writeMonoWav (path, tone (512, 256, 5));
    ASSERT_TRUE (importWaveIntoTable (path, table, 3, -1, false));
    EXPECT_TRUE (table.isKeyFrame (3));
    EXPECT_EQ (loudestValue (table, 3), 6);
    EXPECT_FLOAT_EQ (table.getMagnitudes (3)[5], 1.0f);
}

TEST_F (WavImport, OneFileIntoAllFramesGivesEachASixteenth)
{
    std::vector<float> samples;
    for (int f = 0; f < 16; ++f)
    {
        // Frame f gets 16 - f cycles, so the frames fall in pitch and the expected value is 17 -
        // f.
        const std::vector<float> part = tone (256, 256, 16 - f);
        samples.insert (samples.end(), part.begin(), part.end());
    }
    const auto path = folder / "sweep.wav";
    test::writeMonoWav (path, samples);

    ASSERT_TRUE (importWaveIntoTable (path, table, -1, -1, false));
    for (int f = 0; f < 16; ++f)
    {
        EXPECT_TRUE (table.isKeyFrame (f));
        EXPECT_EQ (loudestValue (table, f), 17 - f) << f;
    }
}

TEST_F (WavImport, FilesThatDoNotLoadLeaveTheTableAsItWas)
{
    const std::vector<float> before = table.toFlat();

    EXPECT_FALSE (importWaveIntoTable (folder / "missing.wav", table, -1, -1, false));

    const auto empty = folder / "empty.wav";
    // A WAV file with no samples at all.
    test::writeMonoWav (empty, {});
    EXPECT_FALSE (importWaveIntoTable (empty, table, -1, -1, false));

    const auto junk = folder / "junk.wav";
    std::FILE* file = std::fopen (junk.c_str(), "wb");
    ASSERT_NE (file, nullptr);
    // Bytes that start the way a RIFF/WAVE header does but hold no valid data.
    std::fputs ("RIFF....WAVEnot really a wave file", file);
    std::fclose (file);
    EXPECT_FALSE (importWaveIntoTable (junk, table, 0, -1, false));

    EXPECT_EQ (table.toFlat(), before);
}

TEST_F (WavImport, AFileShorterThanTheFramesLoadsButChangesNothing)
{
    const std::vector<float> before = table.toFlat();
    const auto path = folder / "short.wav";
    // 10 samples are fewer than the 16 frames: the import reports success but leaves the table as
    // it was.
    test::writeMonoWav (path, tone (10, 10, 1));
    EXPECT_TRUE (importWaveIntoTable (path, table, -1, -1, false));
    EXPECT_EQ (table.toFlat(), before);
}
