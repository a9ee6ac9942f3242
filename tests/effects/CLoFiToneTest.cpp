#include "effects/CLoFiTone.h"

#include "EffectSignals.h"
#include "dsp/CBiquad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarvo;
using namespace zarvo::test;

struct ToneCase
{
    float tone;
    float rate;
    double bassDb, trebleDb, midDb, level;     // the three filters' gains and the level
};

class CLoFiToneResponse : public ::testing::TestWithParam<ToneCase> {};

// The peak is 0 dB at DC and at the top of the band, the shelves 0 dB at the far end: DC
// shows the bass shelf and the top the treble shelf, each times the level.
TEST_P (CLoFiToneResponse, ShelvesAndLevelAtTheBandEdges)
{
    const auto& c = GetParam();
    for (double hertz : { 0.0, c.rate / 2.0 })
    {
        CLoFiTone stage;
        stage.setSampleRate (c.rate);
        int n = 0;
        const double gain = measureGain ([&] (float& l, float& r) {
            if (n++ % 32 == 0)
                stage.setTone (c.tone, 32);
            stage.process (&l, &r);
        }, hertz, c.rate);

        const double expectedDb = (hertz == 0.0 ? c.bassDb : c.trebleDb) + toDb (c.level);
        EXPECT_NEAR (toDb (gain), expectedDb, 0.02) << "tone " << c.tone << " at " << hertz << " Hz";
    }
}

// In the middle of the band the stage is the three designs in series, peak first.
TEST_P (CLoFiToneResponse, MidBandIsThePeakAndBothShelvesInSeries)
{
    const auto& c = GetParam();
    CBiquad peak, highShelf, lowShelf;
    peak.setup (kBiquadPeak, 0, 1073.0f, 3.0f, (float) c.midDb, c.rate);
    highShelf.setup (kBiquadHighShelf, 0, 2324.0f, 1.0f, (float) c.trebleDb, c.rate);
    lowShelf.setup (kBiquadLowShelf, 0, 239.0f, 1.0f, (float) c.bassDb, c.rate);

    for (double hertz : { 239.0, 1073.0, 2324.0, 6000.0 })
    {
        CLoFiTone stage;
        stage.setSampleRate (c.rate);
        int n = 0;
        const double measured = measureGain ([&] (float& l, float& r) {
            if (n++ % 32 == 0)
                stage.setTone (c.tone, 32);
            stage.process (&l, &r);
        }, hertz, c.rate);

        peak.reset(); highShelf.reset(); lowShelf.reset();
        const double reference = measureGain ([&] (float& l, float& r) {
            peak.process (l, r);
            highShelf.process (l, r);
            lowShelf.process (l, r);
        }, hertz, c.rate) * c.level;

        EXPECT_NEAR (toDb (measured), toDb (reference), 0.02) << "tone " << c.tone << " at " << hertz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Tones, CLoFiToneResponse, ::testing::Values (
    ToneCase { 0.0f, 44100.0f, -24.0, -20.16, 11.52, 1.0 },
    ToneCase { 0.25f, 44100.0f, -12.0, -10.08, 5.76, 1.0 },
    ToneCase { 0.5f, 44100.0f, 0.0, 0.0, 0.0, 1.0 },
    ToneCase { 0.75f, 44100.0f, 4.0, 9.36, -1.5, 1.0 / 1.5 },
    ToneCase { 1.0f, 44100.0f, 8.0, 18.72, -3.0, 0.5 },
    ToneCase { 0.0f, 96000.0f, -24.0, -20.16, 11.52, 1.0 },
    ToneCase { 1.0f, 22050.0f, 8.0, 18.72, -3.0, 0.5 },
    ToneCase { -2.0f, 44100.0f, -24.0, -20.16, 11.52, 1.0 },          // limited to 0
    ToneCase { std::numeric_limits<float>::quiet_NaN(), 44100.0f, 0.0, 0.0, 0.0, 1.0 }));

// The level follows the tone value ramped across the sub-block (1 / (2c) from c = 0.5 on),
// and a reset clears the filters but keeps the ramp where it was.
TEST (CLoFiTone, LevelRampsAcrossTheSubBlockAndAResetKeepsIt)
{
    CLoFiTone stage;
    const auto noise = repeatableNoise (2048, 4.0f);
    for (size_t n = 0; n < noise.size(); ++n)
    {
        if (n % 32 == 0)
            stage.setTone (1.0f, 32);
        float l = noise[n], r = -noise[n];
        stage.process (&l, &r);
    }

    stage.reset();
    stage.setTone (0.5f, 32);     // flat filters: a unit input passes as it is, times the level

    for (int i = 1; i <= 32; ++i)
    {
        const double c = 1.0 - 0.5 * i / 32.0;
        float l = 1.0f, r = 1.0f;
        stage.process (&l, &r);
        EXPECT_NEAR (l, 1.0 / (2.0 * c), 1e-5) << i;
        EXPECT_NEAR (r, 1.0 / (2.0 * c), 1e-5) << i;
    }
}

TEST (CLoFiTone, ABadSampleIsForgottenAtOnce)
{
    for (float bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::nanf ("") })
    {
        CLoFiTone stage;
        stage.setTone (0.0f, 32);
        float l = bad, r = 0.5f;
        stage.process (&l, &r);

        for (int i = 0; i < 31; ++i)
        {
            float x = 0.5f, y = -0.5f;
            stage.process (&x, &y);
            ASSERT_TRUE (std::isfinite (x) && std::isfinite (y)) << bad << ", sample " << i;
        }
    }
}
