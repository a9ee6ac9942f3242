// The first reads of the process-wide tables, in a program of their own: nothing in this
// process has touched a table before, so a table built on first use would be built (and
// allocated) inside the counted reads.

#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "dsp/TriangleLfo.h"
#include "engine/HarmonicOsc.h"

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
        curve = kLogCurve (1.0f) + kPowerCurve (1.0f) + kSineTable (0.25f);
        EXPECT_EQ (counter.count(), 0u);
    }

    // The reads found complete tables (filled when the library loaded): A4 at the default
    // tuning (slightly sharp by the table's index spacing), the triangle's peak a quarter
    // cycle in, and a saw's quarter-cycle sample near its positive peak.
    EXPECT_NEAR (hertz, 440.0069, 0.0005);
    EXPECT_NEAR (vibrato, 1.0f, 1e-3f);
    EXPECT_GT (sample, 0.5f);
    EXPECT_NEAR (curve, 3.0f, 1e-5f);
}
