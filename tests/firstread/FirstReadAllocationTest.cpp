// The first reads of the process-wide tables, in a program of their own: nothing in this
// process has touched a table before, so a table built on first use would be built (and
// allocated) inside the counted reads.

#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "dsp/TriangleLfo.h"
#include "engine/CHarmonicFilter.h"
#include "engine/HarmonicOsc.h"
#include "engine/HarmonicTable.h"
#include "engine/LfoShapeTables.h"
#include "engine/SpectralCurves.h"
#include "engine/SpectralEffects.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zarvo;

namespace
{
class SawOsc : public HarmonicOsc
{
public:
    void fillHarmonics (float* magnitudes, float* phases) override
    {
        for (int k = 0; k < maxHarmonics; ++k)
        {
            magnitudes[k] = 1.0f / (float) (k + 1);
            phases[k] = 0.0f;
        }
    }
};
} // namespace

TEST (FirstRead, TheEngineFindsEveryTableReadyAndAllocatesNothing)
{
    // Set up as a voice is before the audio thread starts: construction may allocate.
    SawOsc osc;
    osc.setSampleRate (48000.0f);
    osc.setFrequency (32, 440.0f);
    TriangleLfo lfo;
    lfo.setRate (48000.0f, 5.0f);
    lfo.setPhase (0.25f);

    float hertz = 0.0f, vibrato = 0.0f, sample = 0.0f, curve = 0.0f;
    {
        const test::AllocationCounter counter;
        hertz = pitchToFrequency (69.0f);
        vibrato = lfo.next();
        sample = osc.readSample (0.25f, 0);
        curve = kLogCurve (1.0f) + kPowerCurve (1.0f) + kSineTable (0.25f) + kExpCurve (1.0f);
        EXPECT_EQ (counter.count(), 0u);
    }

    // The reads found complete tables (filled when the library loaded): A4 at the default
    // tuning (slightly sharp by the table's index spacing), the triangle's peak a quarter
    // cycle in, and a saw's quarter-cycle sample near its positive peak.
    EXPECT_NEAR (hertz, 440.0069, 0.0005);
    EXPECT_NEAR (vibrato, 1.0f, 1e-3f);
    EXPECT_GT (sample, 0.5f);
    EXPECT_NEAR (curve, 4.0f, 1e-5f);
}

TEST (FirstRead, SpectralEffectsFindTheirCurvesReady)
{
    // Made as a voice makes them, before the audio thread starts.
    HarmonicTable filterTable (8192, 1);
    filterTable.loadFrom (nullptr);
    CHarmonicFilter filter;
    filter.table = &filterTable;
    filter.enabled = true;
    filter.balance = 0.2f;
    CSEPhasor phaser;
    CSEScream screamer;
    CSEWah wah;
    CSENotch notch;

    float sum = 0.0f, curves = 0.0f;
    {
        const test::AllocationCounter counter;
        for (ISpectralEffect* effect : { (ISpectralEffect*) &filter, (ISpectralEffect*) &phaser, (ISpectralEffect*) &screamer,
                                         (ISpectralEffect*) &wah, (ISpectralEffect*) &notch })
        {
            effect->amount = 0.8f;
            effect->prepare();
            effect->pitch = 40.0f;
            for (int k = 0; k < 128; ++k)
            {
                float magnitude = 1.0f, phase = 0.0f;
                effect->process (k, &magnitude, &phase);
                sum += magnitude + phase;
            }
        }
        curves = kScreamCurve (0.85f) + kWahCurve[500] + kNotchCurve[100] + std::abs (kNoiseTable (0.5f));
        EXPECT_EQ (counter.count(), 0u);
    }

    EXPECT_TRUE (std::isfinite (sum));
    EXPECT_GT (curves, 0.881f + 0.975f + 1.0f - 0.01f);
}

TEST (FirstRead, ModulatorShapesAndTheFadeCurveAreReady)
{
    float sum = 0.0f;
    {
        const test::AllocationCounter counter;
        sum = kLfoSineTable (0.25f) + kLfoSawTable (0.5f) + kLfoSquareTable (0.25f) + kLfoFadeTable (1.0f)
            + kFadeCurve (1.0f);
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_TRUE (std::isfinite (sum));
    EXPECT_NE (sum, 0.0f);
}
