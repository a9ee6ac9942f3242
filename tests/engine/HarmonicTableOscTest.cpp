#include "dsp/MathConstants.h"
#include "engine/HarmonicTableOsc.h"

#include "dsp/PitchTable.h"
#include "dsp/SubBlockSize.h"
#include "dsp/SyncStepTable.h"
#include "engine/CSENull.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{
constexpr float rate = 44100.0f;

float markerFloat()
{
    float f;
    std::memcpy (&f, &kKeyFrameMarker, sizeof f);
    return f;
}

// A 128 x 16 wavetable built from chosen frames; the frames given spectra are its key frames.
struct Wavetable
{
    Wavetable() : flat (2 * 128 * 16, 0.0f) {}

    float& magnitude (int frame, int harmonic) { return flat[(size_t) (frame * 128 + harmonic)]; }
    float& phase (int frame, int harmonic) { return flat[(size_t) (16 * 128 + frame * 128 + harmonic)]; }
    void markKey (int frame) { magnitude (frame, 0) = markerFloat(); }

    const HarmonicTable& load()
    {
        table.loadFrom (flat.data());
        return table;
    }

    std::vector<float> flat;
    HarmonicTable table { 128, 16 };
};

// One harmonic of magnitude 1 in every frame.
const HarmonicTable& singleHarmonic (Wavetable& w, int harmonic, float phase)
{
    w.markKey (0);
    w.magnitude (0, harmonic) = 1.0f;
    w.phase (0, harmonic) = phase;
    return w.load();
}

const HarmonicTable& sawTable (Wavetable& w)
{
    w.markKey (0);
    for (int n = 1; n < 128; ++n)
        w.magnitude (0, n) = 1.0f / (float) n;
    return w.load();
}

// An oscillator at note 60 reading a table, started with one voice and updated once.
struct TestOsc
{
    explicit TestOsc (const HarmonicTable& table, int voices = 1, const float* phases = nullptr)
    {
        osc.harmonicTable = &table;
        osc.pitch = osc.basePitch = 60.0f;
        osc.fxMode = -1;
        osc.start (rate, voices, phases);
    }

    // Renders n samples, updating every sub-block; records left, right, modOut and the phase
    // voice 0 was read at.
    void run (int n, float modIn = 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            if (i % kSubBlockSize == 0)
                osc.updateBlock (kSubBlockSize);
            phase.push_back (osc.unisonPhase[0]);
            float l, r, m = -99.0f;
            osc.render (&l, &r, &m, modIn);
            left.push_back (l);
            right.push_back (r);
            mod.push_back (m);
        }
    }

    HarmonicTableOsc osc;
    std::vector<float> left, right, mod, phase;
};

double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (x.size() - from));
}

// Distance of a phase from the nearest wrap of the cycle, in cycles.
double wrapDistance (double u)
{
    return std::min (u, 1.0 - u);
}

// Counts the rebuilds of the oscillator and of its sub, told apart by the pitch they carry.
struct RebuildCounter : public ISpectralEffect
{
    void process (int k, float*, float*) override
    {
        if (k == 0)
            (pitch > 54.0f ? mainRebuilds : subRebuilds).push_back (now);
    }

    int now = 0;
    std::vector<int> mainRebuilds, subRebuilds;
};
} // namespace

//==============================================================================
TEST (HarmonicTableOsc, MorphBlendsTheFramesAroundThePosition)
{
    // Key frames 0 and 15: frame i is (15 - i)/15 of frame 0 plus i/15 of frame 15.
    Wavetable w;
    w.markKey (0);
    w.markKey (15);
    for (int n = 1; n < 128; ++n)
    {
        w.magnitude (0, n) = 1.0f / (float) n;
        w.phase (0, n) = 0.1f;
        w.magnitude (15, n) = (float) (n % 5) * 0.2f;
        w.phase (15, n) = 0.7f;
    }
    const HarmonicTable& table = w.load();

    struct Case { float position, weightOf15; };
    for (const Case c : { Case { 0.0f, 0.0f }, Case { 0.5f, 0.5f }, Case { 1.0f, 1.0f },
                          Case { 2.0f, 1.0f }, Case { -1.0f, 0.0f },
                          Case { std::numeric_limits<float>::quiet_NaN(), 0.0f } })
    {
        MorphOsc osc;
        osc.harmonicTable = &table;
        osc.position = c.position;
        std::vector<float> mags (128, 9.0f), phs (128, 9.0f);
        osc.fillHarmonics (mags.data(), phs.data());

        for (int k = 0; k < 127; ++k)
        {
            const float m0 = 1.0f / (float) (k + 1), m15 = (float) ((k + 1) % 5) * 0.2f;
            ASSERT_NEAR (mags[(size_t) k], (1 - c.weightOf15) * m0 + c.weightOf15 * m15, 1e-6f) << c.position;
            ASSERT_NEAR (phs[(size_t) k], (1 - c.weightOf15) * 0.1f + c.weightOf15 * 0.7f, 1e-6f) << c.position;
        }
        EXPECT_EQ (mags[127], 0.0f);            // harmonic 128 is always silent
        EXPECT_EQ (phs[127], 0.0f);
    }
}

TEST (HarmonicTableOsc, MorphReadsOtherTablesWithinBoundsAndNothingWithoutOne)
{
    // A 64 x 4 table: position 1 reads its last frame, harmonics past 63 are 0.
    HarmonicTable small (64, 4);
    small.reset();
    MorphOsc osc;
    osc.harmonicTable = &small;
    osc.position = 1.0f;
    std::vector<float> mags (128, 9.0f), phs (128, 9.0f);
    osc.fillHarmonics (mags.data(), phs.data());
    EXPECT_FLOAT_EQ (mags[0], 1.0f);
    EXPECT_FLOAT_EQ (mags[62], 1.0f / 63.0f);
    for (int k = 63; k < 128; ++k)
        ASSERT_EQ (mags[(size_t) k], 0.0f);

    osc.harmonicTable = nullptr;
    std::fill (mags.begin(), mags.end(), 9.0f);
    osc.fillHarmonics (mags.data(), phs.data());
    for (float m : mags)
        ASSERT_EQ (m, 9.0f);
}

TEST (HarmonicTableOsc, UnisonGainFallsByEightDecibelsOverEightVoices)
{
    const float expected[] = { 1.0f, 0.54189f, 0.48585f, 0.45560f, 0.43523f, 0.42004f, 0.40801f, 0.39811f };
    for (int count = 1; count <= 8; ++count)
        EXPECT_NEAR (HarmonicTableOsc::unisonGainFor (count), expected[count - 1], 1e-4f) << count;
}

TEST (HarmonicTableOsc, FourVoicesAtFullSpreadAndDetune)
{
    Wavetable w;
    TestOsc t (sawTable (w), 4);
    t.osc.pitch = t.osc.basePitch = 69.0f;
    t.osc.detune = 1.0f;
    t.osc.unison.spread = 1.0f;
    t.osc.unison.detuneAmount = 1.0f;
    t.osc.updateBlock (kSubBlockSize);

    const float offsets[] = { 0.915f, 0.255f, 0.0f, -0.545f };
    const float pans[] = { 0.75f, 1.0f, 0.25f, 0.0f };
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_NEAR (t.osc.unison.detuneOffset[(size_t) j], offsets[j], 1e-6f);
        EXPECT_NEAR (t.osc.unison.pan[(size_t) j], pans[j], 1e-6f);
        // Several voices take no fine tune from Detune: A4 moved by the offset alone.
        EXPECT_NEAR (t.osc.unisonStep[(size_t) j] * rate, 440.0 * std::pow (2.0, offsets[j] / 12.0), 0.05) << j;
    }

    // The count holds until the next start, whatever the sub-blocks say.
    EXPECT_EQ (t.osc.getUnisonCount(), 4);
    t.osc.start (rate, 1, nullptr);
    EXPECT_EQ (t.osc.getUnisonCount(), 1);
}

TEST (HarmonicTableOsc, StepsFollowEveryChangeOfPitchDetuneAndRate)
{
    // One oscillator is updated through a run of settings, each held for a few sub-blocks;
    // its steps are always those of an oscillator given only the current settings.
    struct Setting
    {
        const char* name;
        float pitch, basePitch, detune, spread;
        bool oversampling;
        float sampleRate;
    };
    const Setting settings[] = {
        { "first", 60.0f, 60.0f, 0.7f, 0.5f, false, rate },
        { "pitch", 61.5f, 60.0f, 0.7f, 0.5f, false, rate },
        { "base pitch alone", 61.5f, 64.0f, 0.7f, 0.5f, false, rate },
        { "detune", 61.5f, 64.0f, 0.2f, 0.5f, false, rate },
        { "spread", 61.5f, 64.0f, 0.2f, 1.0f, false, rate },
        { "oversampling", 61.5f, 64.0f, 0.2f, 1.0f, true, rate },
        { "rate", 61.5f, 64.0f, 0.2f, 1.0f, true, 96000.0f },
        { "back to the first", 60.0f, 60.0f, 0.7f, 0.5f, false, rate },
    };
    Wavetable w;
    TestOsc held (sawTable (w), 5);
    float heldRate = rate;
    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.name);
        Wavetable freshTable;
        TestOsc fresh (sawTable (freshTable), 5);
        fresh.osc.start (s.sampleRate, 5, nullptr);
        if (s.sampleRate != heldRate)           // a note at the new rate
        {
            held.osc.start (s.sampleRate, 5, nullptr);
            heldRate = s.sampleRate;
        }
        for (auto* osc : { &held.osc, &fresh.osc })
        {
            osc->pitch = s.pitch;
            osc->basePitch = s.basePitch;
            osc->detune = s.detune;
            osc->unison.detuneAmount = 2.0f * s.detune - 1.0f;
            osc->unison.spread = s.spread;
            osc->oversampling = s.oversampling;
        }
        for (int b = 0; b < 3; ++b)
            held.osc.updateBlock (kSubBlockSize);
        fresh.osc.updateBlock (kSubBlockSize);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ (held.osc.unisonStep[(size_t) j], fresh.osc.unisonStep[(size_t) j]) << "voice " << j;
        EXPECT_EQ (held.osc.subStep, fresh.osc.subStep);
        EXPECT_EQ (held.osc.getHarmonicsInUse(), fresh.osc.getHarmonicsInUse());
    }
}

struct PitchCase
{
    float pitch, detune;
    bool oversampling;
    double mainHertz;           // voice 0's cycles per output sample, times the rate
    double subHertz;
};

class OscPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P (OscPitch, OneVoiceFineTuneAndTheSubOctave)
{
    const auto c = GetParam();
    Wavetable w;
    TestOsc t (sawTable (w));
    t.osc.pitch = t.osc.basePitch = c.pitch;
    t.osc.detune = c.detune;
    t.osc.oversampling = c.oversampling;
    t.osc.updateBlock (kSubBlockSize);

    const double passes = c.oversampling ? 2.0 : 1.0;
    EXPECT_NEAR (t.osc.unisonStep[0] * passes * rate, c.mainHertz, 0.01);
    EXPECT_NEAR (t.osc.subStep * rate, c.subHertz, 0.01);
}

INSTANTIATE_TEST_SUITE_P (Notes, OscPitch, ::testing::Values (
    PitchCase { 69.0f, 0.0f, false, 427.48, 213.74 },      // half a semitone flat
    PitchCase { 69.0f, 1.0f, false, 452.90, 226.45 },      // half a semitone sharp
    PitchCase { 60.0f, 0.5f, false, 261.63, 130.81 },
    PitchCase { 60.0f, 0.5f, true, 261.63, 130.81 }));     // the sub is never oversampled

//==============================================================================
// The per-sample FX modes on a cosine (harmonic 1 at phase 0.25), against the same
// oscillator without FX.
class PerSampleFx : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { buildBandLimitedStep (rate); }

    struct Played
    {
        std::vector<float> left, mod, phase;
        double step;                // voice 0's phase step
    };

    Played play (int mode, float amount, float modIn = 0.0f, float phaseTarget = 0.0f)
    {
        TestOsc t (singleHarmonic (w, 1, 0.25f));
        t.osc.fxMode = mode;
        t.osc.fxAmount = amount;
        t.osc.phaseTarget = phaseTarget;
        t.run (n, modIn);
        return { t.left, t.mod, t.phase, t.osc.unisonStep[0] };
    }

    static constexpr int n = 3000;
    Wavetable w;
};

TEST_F (PerSampleFx, RingModulation)
{
    const Played plain = play (-1, 0.0f);
    EXPECT_EQ (play ((int) OscFxMode::ringMod, 0.0f, -1.0f).left, plain.left);

    const Played silent = play ((int) OscFxMode::ringMod, 1.0f, -1.0f);
    for (float y : silent.left)
        ASSERT_EQ (y, 0.0f);

    // (o modIn + 1) / (o + 1): amount 1, modIn 0.5 gives three quarters.
    const Played partial = play ((int) OscFxMode::ringMod, 1.0f, 0.5f);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (partial.left[(size_t) i], 0.75f * plain.left[(size_t) i], 1e-6f);
}

TEST_F (PerSampleFx, FrequencyModulationShiftsThePhase)
{
    const Played shifted = play ((int) OscFxMode::fm, 1.0f, 0.25f);
    const Played offset = play (-1, 0.0f, 0.0f, 0.25f);
    EXPECT_EQ (shifted.left, offset.left);
    EXPECT_NE (shifted.left, play (-1, 0.0f).left);
}

TEST_F (PerSampleFx, PulseWidthSqueezesTheCycle)
{
    EXPECT_EQ (play ((int) OscFxMode::pwm, 0.0f).left, play (-1, 0.0f).left);

    // Amount 1: width 8, the whole cosine in the first eighth of each cycle, then silence.
    const Played t = play ((int) OscFxMode::pwm, 1.0f);
    int sounding = 0;
    for (int i = 0; i < n; ++i)
    {
        const double u = t.phase[(size_t) i];
        if (u * 8.0 <= 1.0)
        {
            ASSERT_NEAR (t.left[(size_t) i], std::cos (2 * kPi * 8 * u), 2e-3) << i;
            ++sounding;
        }
        else
        {
            ASSERT_EQ (t.left[(size_t) i], 0.0f) << i;
        }
    }
    EXPECT_NEAR (sounding, n / 8, n / 50);
}

TEST_F (PerSampleFx, SyncSoftensTheWrapAndMultipliesThePhase)
{
    const Played plain = play (-1, 0.0f);
    const double step = plain.step;

    // Amount 0 keeps the pitch: near 0 at each wrap (where the cosine is 1), untouched
    // from four samples away.
    const Played soft = play ((int) OscFxMode::sync, 0.0f);
    int wraps = 0;
    for (int i = 0; i < n; ++i)
    {
        const double d = wrapDistance (soft.phase[(size_t) i]);
        if (d >= 4.01 * step)           // past the step's end, whatever the rounding
        {
            ASSERT_EQ (soft.left[(size_t) i], plain.left[(size_t) i]) << i;
        }
        else if (d <= 0.5 * step)
        {
            EXPECT_LT (std::abs (soft.left[(size_t) i]), 0.1f) << i;
            ++wraps;
        }
    }
    EXPECT_GE (wraps, 10);

    // Amount 1: sixteen cycles of the wave per cycle of the clock.
    const Played hard = play ((int) OscFxMode::sync, 1.0f);
    for (int i = 0; i < n; ++i)
    {
        const double u = hard.phase[(size_t) i];
        if (wrapDistance (u) >= 4.0 * step)
        {
            ASSERT_NEAR (hard.left[(size_t) i], std::cos (2 * kPi * 16 * u), 5e-3) << i;
        }
    }
}

TEST_F (PerSampleFx, WindowedSyncFadesEachCycleInAndOut)
{
    const Played plain = play (-1, 0.0f);
    const double step = plain.step;
    const Played t = play ((int) OscFxMode::windowedSync, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const double u = t.phase[(size_t) i];
        if (wrapDistance (u) >= 4.0 * step)
        {
            ASSERT_NEAR (t.left[(size_t) i], plain.left[(size_t) i] * (1 - std::cos (2 * kPi * u)) / 2, 1e-4) << i;
        }
    }
}

TEST_F (PerSampleFx, ModulationOutputIsVoiceZerosSampleAndModesOutOfRangeAreNoFx)
{
    const Played plain = play (-1, 0.0f);
    EXPECT_EQ (plain.mod, plain.left);              // one centred voice: both the same

    for (int mode : { 13, 99, -7, std::numeric_limits<int>::min() })
        EXPECT_EQ (play (mode, 1.0f, 0.5f).left, plain.left) << mode;
}

//==============================================================================
struct RebuildCase
{
    bool oversampling;
    int mainInterval, fadeLength;
};

class OscRebuilds : public ::testing::TestWithParam<RebuildCase> {};

TEST_P (OscRebuilds, MainAndSubRebuildOnTheirClocks)
{
    const auto c = GetParam();
    Wavetable w, s;
    RebuildCounter counter;
    TestOsc t (sawTable (w));
    t.osc.subOsc.harmonicTable = &sawTable (s);
    t.osc.subEnabled = true;
    t.osc.subLevelTarget = 1.0f;
    t.osc.harmonicFilter = &counter;
    t.osc.oversampling = c.oversampling;

    std::vector<int> fadeEnds;
    bool fading = false;
    for (int i = 0; i < 4 * 2048 + 10; ++i)
    {
        counter.now = i;
        if (i % kSubBlockSize == 0)
            t.osc.updateBlock (kSubBlockSize);
        float l, r, m;
        t.osc.render (&l, &r, &m, 0.0f);
        if (! counter.mainRebuilds.empty() && counter.mainRebuilds.back() == i && counter.mainRebuilds.size() > 1)
            fading = true;
        if (fading && t.osc.getCrossfade() >= 1.0f)
        {
            fadeEnds.push_back (i - counter.mainRebuilds.back() + 1);
            fading = false;
        }
    }

    ASSERT_GE (counter.mainRebuilds.size(), 4u);
    EXPECT_EQ (counter.mainRebuilds[0], 0);
    for (size_t k = 1; k < counter.mainRebuilds.size(); ++k)
        EXPECT_EQ (counter.mainRebuilds[k] - counter.mainRebuilds[k - 1], c.mainInterval);
    for (int length : fadeEnds)
        EXPECT_EQ (length, c.fadeLength);
    EXPECT_FALSE (fadeEnds.empty());

    ASSERT_EQ (counter.subRebuilds.size(), 5u);
    for (size_t k = 0; k < counter.subRebuilds.size(); ++k)
        EXPECT_EQ (counter.subRebuilds[k], (int) k * 2048);
}

INSTANTIATE_TEST_SUITE_P (At44k, OscRebuilds, ::testing::Values (
    RebuildCase { false, 2048, 512 },
    RebuildCase { true, 1024, 256 }));

TEST (HarmonicTableOsc, TheHarmonicFilterActsBeforeTheFx)
{
    // The filter keeps only the fundamental, then Shift at amount 1 moves it up by 24
    // harmonics (gain 1.5): a pure harmonic 25. The other way round the filter would find
    // the shifted spectrum empty below harmonic 25 and leave silence.
    struct KeepFundamental : public ISpectralEffect
    {
        void process (int k, float* magnitude, float*) override
        {
            if (k != 0)
                *magnitude = 0.0f;
        }
    } filter;

    Wavetable w, s;
    TestOsc t (sawTable (w));
    t.osc.subOsc.harmonicTable = &sawTable (s);
    t.osc.subEnabled = true;
    t.osc.harmonicFilter = &filter;
    t.osc.fxMode = (int) OscFxMode::shift;
    t.osc.fxAmount = 1.0f;
    t.osc.pitch = t.osc.basePitch = 30.0f;          // 46 Hz: every harmonic in use
    t.run (1);

    for (const HarmonicOsc* osc : { (const HarmonicOsc*) &t.osc, (const HarmonicOsc*) &t.osc.subOsc })
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (osc->getTable()[i], 1.5 * std::sin (2 * kPi * 25 * i / 256), 1e-4) << i;
}

TEST (HarmonicTableOsc, PowerOffIsSilentAndNeverRebuilds)
{
    Wavetable w;
    RebuildCounter counter;
    TestOsc t (sawTable (w));
    t.osc.harmonicFilter = &counter;
    t.osc.subEnabled = true;
    t.osc.subOsc.harmonicTable = t.osc.harmonicTable;
    t.osc.subLevelTarget = 1.0f;
    t.osc.updateBlock (kSubBlockSize);
    t.osc.power = false;

    for (int i = 0; i < 5000; ++i)
    {
        float l = 1.0f, r = 1.0f, m = 5.0f;
        t.osc.render (&l, &r, &m, 0.3f);
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
        ASSERT_EQ (m, 5.0f);                        // modOut untouched
    }
    EXPECT_TRUE (counter.mainRebuilds.empty());
    EXPECT_TRUE (counter.subRebuilds.empty());
}

//==============================================================================
TEST (HarmonicTableOsc, OversampledUnisonIsTheScaledSumOfSingleVoices)
{
    // Spread 0 and Detune centred: two voices at one pitch, both in the middle. Each voice
    // must pass the decimator as it would alone, so the pair is the sum of two one-voice
    // oscillators started at its phases, times the two-voice gain.
    Wavetable w;
    const HarmonicTable& table = sawTable (w);
    const float phases[] = { 0.1f, 0.6f };

    auto configure = [] (TestOsc& t) {
        t.osc.oversampling = true;
        t.osc.pitch = t.osc.basePitch = 64.0f;
        t.osc.unison.spread = 0.0f;
        t.osc.unison.detuneAmount = 0.0f;
    };
    TestOsc pair (table, 2, phases), first (table, 1, phases), second (table, 1, phases + 1);
    configure (pair);
    configure (first);
    configure (second);
    pair.run (5000);
    first.run (5000);
    second.run (5000);

    for (size_t i = 0; i < 5000; ++i)
    {
        const float expected = 0.54189f * (first.left[i] + second.left[i]);
        ASSERT_NEAR (pair.left[i], expected, 2e-4f) << i;
        ASSERT_NEAR (pair.right[i], expected, 2e-4f) << i;
    }
}

TEST (HarmonicTableOsc, SidesPartingMidNoteContinueFromTheSharedDecimator)
{
    // While every voice is centred both sides are equal; when the spread opens a hair the
    // right side must go on as if it had been filtered all along, not start from silence.
    Wavetable w;
    const HarmonicTable& table = sawTable (w);
    const float phases[] = { 0.0f, 0.5f };
    TestOsc parting (table, 2, phases), centred (table, 2, phases);
    for (TestOsc* t : { &parting, &centred })
    {
        t->osc.oversampling = true;
        t->run (1000);
    }
    parting.osc.unison.spread = 1.0e-6f;
    parting.run (200);
    centred.run (200);

    for (size_t i = 1000; i < 1200; ++i)
    {
        ASSERT_NEAR (parting.left[i], centred.left[i], 1e-5f) << i;
        ASSERT_NEAR (parting.right[i], centred.right[i], 1e-5f) << i;
    }
}

struct AliasCase
{
    int voices;
    float spread, detuneAmount;
};

class AboveNyquist : public ::testing::TestWithParam<AliasCase> {};

TEST_P (AboveNyquist, OversamplingRemovesAToneAboveHalfTheRate)
{
    // 8.9 kHz plays harmonics 1 to 3 (18000 / 8900 = 2.02); the table holds only harmonic 3,
    // a 26.7 kHz tone, normalised to full level. Without oversampling it folds back to
    // 17.4 kHz at full level; oversampled, the decimator takes it down by at least 25 dB
    // (near the band edge, and the detuned voices lie lower still), each voice as if alone.
    const auto c = GetParam();
    Wavetable w;
    const HarmonicTable& table = singleHarmonic (w, 3, 0.0f);
    const float phases[8] = { 0.0f, 0.13f, 0.27f, 0.41f, 0.52f, 0.66f, 0.78f, 0.9f };
    const float note = 69.0f + 12.0f * std::log2 (8900.0f / 440.0f);

    double level[2] {};
    for (bool oversampling : { false, true })
    {
        TestOsc t (table, c.voices, phases);
        t.osc.pitch = t.osc.basePitch = note;
        t.osc.unison.spread = c.spread;
        t.osc.unison.detuneAmount = c.detuneAmount;
        t.osc.oversampling = oversampling;
        t.run (8192);
        level[oversampling] = std::max (rms (t.left, 1024), rms (t.right, 1024));
    }
    EXPECT_GT (level[0], 0.2);
    EXPECT_LT (level[1], level[0] * 0.056) << 20 * std::log10 (level[1] / level[0]) << " dB";
}

INSTANTIATE_TEST_SUITE_P (Unison, AboveNyquist, ::testing::Values (
    AliasCase { 1, 0.0f, 0.0f },
    AliasCase { 8, 1.0f, 0.6f }));

//==============================================================================
TEST (HarmonicTableOsc, HostileSettingsStayBoundedAndFinite)
{
    Wavetable w;
    const HarmonicTable& table = sawTable (w);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float phases[] = { nan, -3.5f, inf, 1e30f, 0.2f, 0.3f, 0.4f, 0.5f };

    HarmonicTableOsc osc;
    osc.harmonicTable = &table;
    osc.subOsc.harmonicTable = &table;
    osc.start (rate, 100, phases);
    EXPECT_EQ (osc.getUnisonCount(), 8);
    for (float phase : osc.unisonPhase)
        EXPECT_TRUE (phase >= 0.0f && phase <= 1.0f);

    osc.start (nan, -4, nullptr);                   // a rate that is not a number is ignored
    EXPECT_EQ (osc.getUnisonCount(), 1);
    EXPECT_FLOAT_EQ (osc.invSampleRate, 1.0f / rate);
    osc.start (-48000.0f, 8, phases);
    EXPECT_FLOAT_EQ (osc.invSampleRate, 1.0f / rate);

    osc.subEnabled = true;
    for (int mode : { 8, 9, 10, 11, 12, 77 })
    {
        osc.fxMode = mode;
        osc.fxAmount = mode % 2 ? nan : inf;
        osc.positionTarget = nan;
        osc.phaseTarget = -inf;
        osc.subLevelTarget = inf;
        osc.detune = nan;
        osc.unison.spread = inf;
        osc.unison.detuneAmount = nan;
        osc.pitch = nan;
        osc.basePitch = inf;
        osc.oversampling = mode % 2 == 0;
        for (int block = 0; block < 200; ++block)
        {
            osc.updateBlock (block % 3 - 1);        // lengths -1, 0 and 1
            for (int i = 0; i < 8; ++i)
            {
                float l, r, m = 0.0f;
                osc.render (&l, &r, &m, block % 3 == 0 ? nan : (block % 3 == 1 ? inf : -1.0f));
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::isfinite (m)) << mode;
                // Eight voices at gain 0.398 x 2 and a full sub stay below 8.
                ASSERT_LT (std::abs (l) + std::abs (r), 16.0f) << mode;
            }
        }
    }
}

TEST (HarmonicTableOsc, NothingAllocatesInUpdateOrRender)
{
    Wavetable w;
    const HarmonicTable& table = sawTable (w);
    CSENull filter;
    HarmonicTableOsc osc;
    osc.harmonicTable = &table;
    osc.subOsc.harmonicTable = &table;
    osc.harmonicFilter = &filter;
    osc.subEnabled = true;
    osc.subLevelTarget = 0.5f;
    osc.unison.spread = 0.7f;
    osc.start (48000.0f, 8, nullptr);

    const test::AllocationCounter counter;
    float sum = 0.0f;
    for (int mode = 0; mode < kNumOscFxModes; ++mode)
    {
        osc.fxMode = mode;
        osc.fxAmount = 0.6f;
        osc.oversampling = mode % 2 == 1;
        for (int i = 0; i < 2400; ++i)
        {
            if (i % kSubBlockSize == 0)
                osc.updateBlock (kSubBlockSize);
            float l, r, m;
            osc.render (&l, &r, &m, 0.2f);
            sum += l + r;
        }
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}

// A block render must give exactly the samples of render called sample by sample: every FX
// mode (and none), every unison count, plain and oversampled, with a sub, a moving phase
// offset and a modulation input, across wave rebuilds and their fades.
TEST (HarmonicTableOscBlock, blockRenderEqualsSampleRender)
{
    Wavetable w;
    const auto& table = sawTable (w);
    Wavetable s;
    const auto& subTable = singleHarmonic (s, 0, 0.0f);

    for (int mode = -1; mode < kNumOscFxModes; ++mode)
    {
        for (int voices = 1; voices <= HarmonicTableOsc::maxUnison; ++voices)
        {
            for (const bool oversampled : { false, true })
            {
                SCOPED_TRACE (::testing::Message() << "mode " << mode << ", voices " << voices << ", oversampled " << oversampled);
                const float phases[8] = { 0.1f, 0.7f, 0.33f, 0.9f, 0.5f, 0.05f, 0.61f, 0.27f };
                HarmonicTableOsc bySample, byBlock;
                for (auto* osc : { &bySample, &byBlock })
                {
                    osc->harmonicTable = &table;
                    osc->subOsc.harmonicTable = &subTable;
                    osc->fxMode = mode;
                    osc->fxAmount = 0.6f;
                    osc->oversampling = oversampled;
                    osc->subEnabled = voices % 2 == 0;
                    osc->subLevelTarget = 0.5f;
                    osc->detune = 0.8f;
                    osc->unison.spread = 0.7f;
                    osc->unison.detuneAmount = 0.6f;
                    osc->start (rate, voices, phases);
                }

                // Long enough for several rebuilds and fades.
                std::vector<float> modIn (kSubBlockSize);
                for (int b = 0; b < 200; ++b)
                {
                    for (auto* osc : { &bySample, &byBlock })
                    {
                        osc->pitch = 50.0f + 0.05f * (float) b;
                        osc->basePitch = 50.0f;
                        osc->phaseTarget = 0.3f + 0.3f * std::sin (0.1f * (float) b);
                        osc->positionTarget = 0.0f;
                        osc->updateBlock (kSubBlockSize);
                    }
                    for (int i = 0; i < kSubBlockSize; ++i)
                        modIn[(size_t) i] = 0.8f * (float) std::sin (0.05 * (double) (b * kSubBlockSize + i));

                    float left[kSubBlockSize], right[kSubBlockSize], mod[kSubBlockSize];
                    byBlock.renderBlock (left, right, mod, modIn.data(), kSubBlockSize);
                    for (int i = 0; i < kSubBlockSize; ++i)
                    {
                        float l, r, m = 0.0f;
                        bySample.render (&l, &r, &m, modIn[(size_t) i]);
                        ASSERT_EQ (l, left[i]) << "block " << b << ", sample " << i;
                        ASSERT_EQ (r, right[i]) << "block " << b << ", sample " << i;
                        ASSERT_EQ (m, mod[i]) << "block " << b << ", sample " << i;
                    }
                }
                for (int j = 0; j < HarmonicTableOsc::maxUnison; ++j)
                    EXPECT_EQ (bySample.unisonPhase[(size_t) j], byBlock.unisonPhase[(size_t) j]);
            }
        }
    }
}
