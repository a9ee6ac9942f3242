#include "dsp/MathConstants.h"
#include "engine/HarmonicOsc.h"
#include "engine/CSENull.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <limits>
#include <vector>

using namespace zarvo;

namespace
{

// An oscillator whose spectrum the test sets directly.
class SpectrumOsc : public HarmonicOsc
{
public:
    void fillHarmonics (float* magnitudes, float* phases) override
    {
        ++fills;
        std::copy (mags.begin(), mags.end(), magnitudes);
        std::copy (phs.begin(), phs.end(), phases);
    }

    void setOnly (int harmonicNumber, float magnitude, float phase = 0.0f)
    {
        std::fill (mags.begin(), mags.end(), 0.0f);
        std::fill (phs.begin(), phs.end(), 0.0f);
        mags[(size_t) harmonicNumber - 1] = magnitude;
        phs[(size_t) harmonicNumber - 1] = phase;
    }

    std::vector<float> mags = std::vector<float> (128, 0.0f);
    std::vector<float> phs = std::vector<float> (128, 0.0f);
    int fills = 0;
};

// The wave by a plain sum over the harmonics: each harmonic of number n <= N + 1 weighted by
// the sigma factor sin (n pi / N) / (n pi / N), harmonic n with phase p as sin (n x + 2 pi p);
// harmonic 128 sits on the Nyquist bin, where only the cosine part of its angle survives.
std::vector<double> naiveWave (const std::vector<float>& mags, const std::vector<float>& phs, int N)
{
    std::vector<double> wave (256, 0.0);
    for (int n = 1; n <= std::min (N + 1, 128); ++n)
    {
        const double x = n * kPi / N;
        const double m = mags[(size_t) n - 1] * std::sin (x) / x;
        const double p = phs[(size_t) n - 1];
        for (int i = 0; i < 256; ++i)
        {
            if (n == 128)
                wave[(size_t) i] += m * std::cos (2 * kPi * p + 1.5 * kPi) * ((i & 1) ? -1.0 : 1.0);
            else
                wave[(size_t) i] += 2.0 * m * std::sin (2 * kPi * n * i / 256.0 + 2 * kPi * p);
        }
    }
    double peak = 0.0;
    for (double v : wave)
        peak = std::max (peak, std::abs (v));
    if (peak > 1e-12)
        for (double& v : wave)
            v /= peak;
    return wave;
}

// An effect that records its calls and can change the harmonics.
class RecordingEffect : public ISpectralEffect
{
public:
    void prepare() override
    {
        ++prepares;
        pitchAtPrepare = pitch;
        calls.clear();
    }
    void process (int k, float* magnitude, float* phase) override
    {
        calls.push_back (k);
        seenMagnitudes.push_back (*magnitude);
        *magnitude *= scale;
        *phase += phaseShift;
    }

    int prepares = 0;
    float pitchAtPrepare = -1.0f;
    float scale = 1.0f, phaseShift = 0.0f;
    std::vector<int> calls;
    std::vector<float> seenMagnitudes;
};
TEST (HarmonicOsc, ReadsBeforeRebuildAreExactlyTheReadsThatLeaveTheWave)
{
    // At every read of several rebuild periods, at rates whose clock steps round differently:
    // the count given is how many of voice 0's next reads leave the wave (up to the most
    // asked for), and the read after them rebuilds it.
    for (float rate : { 8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 44100.0f * 3.0f / 7.0f })
    {
        SpectrumOsc osc;
        osc.setOnly (1, 1.0f);
        osc.setSampleRate (rate);
        osc.reset();
        osc.readSample (0.0f, 0);                   // the first wave

        std::vector<std::array<int, 3>> counts;     // for each read since the last rebuild
        int rebuilds = 0;
        for (int read = 0; rebuilds < 3; ++read)
        {
            counts.push_back ({ osc.readsBeforeRebuild (1), osc.readsBeforeRebuild (32), osc.readsBeforeRebuild (64) });
            const int fillsBefore = osc.fills;
            osc.readSample (0.25f, 0);
            if (osc.fills == fillsBefore)
                continue;

            // This read rebuilt: the one asked about n reads before it had n reads left.
            const int n = (int) counts.size() - 1;
            for (int k = 0; k <= n; ++k)
            {
                const int left = n - k;
                EXPECT_EQ (counts[(size_t) k][0], std::min (left, 1)) << "rate " << rate << ", read " << k;
                EXPECT_EQ (counts[(size_t) k][1], std::min (left, 32)) << "rate " << rate << ", read " << k;
                EXPECT_EQ (counts[(size_t) k][2], std::min (left, 64)) << "rate " << rate << ", read " << k;
            }
            counts.clear();
            ++rebuilds;
        }
    }
}

} // namespace

TEST (HarmonicOsc, WaveMatchesANaiveSumForEachBandLimit)
{
    SpectrumOsc osc;
    uint32_t seed = 99;
    for (int n = 0; n < 128; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        osc.mags[(size_t) n] = (float) (seed >> 8) / 16777216.0f / (float) (n + 1);
        seed = seed * 1664525u + 1013904223u;
        osc.phs[(size_t) n] = (float) (seed >> 8) / 16777216.0f;
    }

    struct Case { float hertz; int harmonics; };
    const Case cases[] = { { 20.0f, 128 }, { 140.0f, 128 }, { 141.0f, 127 }, { 440.0f, 40 },
                           { 1000.0f, 18 }, { 5000.0f, 3 }, { 9000.0f, 2 } };

    for (const auto& c : cases)
    {
        osc.setFrequency (32, c.hertz);
        ASSERT_EQ (osc.getHarmonicsInUse(), c.harmonics) << c.hertz;
        osc.renderTable();

        const std::vector<double> expected = naiveWave (osc.mags, osc.phs, c.harmonics);
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (osc.getTable()[i], expected[(size_t) i], 2e-5) << c.hertz << " Hz, sample " << i;
    }
}

TEST (HarmonicOsc, BandLimitEdgeAt440Hz)
{
    SpectrumOsc osc;
    osc.setFrequency (32, 440.0f);                  // N = 40

    osc.setOnly (40, 1.0f);                         // sigma 0: silent
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (osc.getTable()[i], 0.0f);

    osc.setOnly (41, 1.0f);                         // sigma slightly negative: inverted
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (osc.getTable()[i], -std::sin (2 * kPi * 41 * i / 256), 1e-5);

    osc.setOnly (42, 1.0f);                         // above the band limit: nothing
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (osc.getTable()[i], 0.0f);

    // Harmonic 41 at most 0.22 of its level beside a full fundamental.
    const double sigma41 = std::sin (41 * kPi / 40) / (41 * kPi / 40);
    EXPECT_NEAR (sigma41, -std::sin (kPi / 40) / (kPi * 41 / 40), 1e-12);
    EXPECT_LT (std::abs (sigma41), 0.22 / 2);
}

TEST (HarmonicOsc, AboveNineKilohertzOnlyTheFundamentalSoundsAsASine)
{
    // N = 1: the fundamental lies below 18 kHz and keeps weight 1; harmonic 2 weighs
    // sin (2 pi) / 2 pi = 0, so whatever the table holds above it, a plain sine sounds.
    SpectrumOsc osc;
    std::fill (osc.mags.begin(), osc.mags.end(), 1.0f);
    osc.phs[0] = 0.25f;
    for (float hertz : { 9001.0f, 17000.0f, 50000.0f })
    {
        osc.setFrequency (32, hertz);
        ASSERT_EQ (osc.getHarmonicsInUse(), 1);
        osc.renderTable();
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (osc.getTable()[i], std::sin (2 * kPi * i / 256 + 2 * kPi * 0.25), 1e-5) << hertz;
    }

    // A silent fundamental stays silent: harmonic 2 never takes its place.
    osc.mags[0] = 0.0f;
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (osc.getTable()[i], 0.0f);
}

TEST (HarmonicOsc, ZeroSpectrumGivesASilentTable)
{
    SpectrumOsc osc;
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (osc.getTable()[i], 0.0f);
    EXPECT_EQ (osc.readSample (0.3f, 0), 0.0f);
}

TEST (HarmonicOsc, HarmonicFrequencyLimits)
{
    SpectrumOsc osc;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float hertz; int harmonics; };
    for (const Case& c : { Case { 0.0f, 128 }, Case { -100.0f, 1 }, Case { inf, 1 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 1 }, Case { 18000.0f, 1 },
                           Case { 8999.0f, 2 }, Case { 1e-20f, 128 } })
    {
        osc.setFrequency (32, c.hertz);
        EXPECT_EQ (osc.getHarmonicsInUse(), c.harmonics) << c.hertz;
    }
}

struct ClockCase
{
    float sampleRate;
    int rebuildInterval;
    int fadeLength;
};

class HarmonicOscClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P (HarmonicOscClock, RebuildsAndFadesOnTheClock)
{
    const auto c = GetParam();
    SpectrumOsc osc;
    osc.setSampleRate (c.sampleRate);
    osc.reset();

    // Every rebuild flips the wave's sign, so a reading at the peak shows the fade.
    std::vector<int> rebuildAt;
    std::vector<int> fadeLengths;
    int lastFills = 0, fading = 0;
    for (int s = 0; s < 5 * c.rebuildInterval + 10; ++s)
    {
        osc.setOnly (1, 1.0f, (osc.fills % 2) == 0 ? 0.0f : 0.5f);
        const float y = osc.readSample (0.25f, 0);
        if (osc.fills != lastFills)
        {
            if (! rebuildAt.empty())
                fadeLengths.push_back (fading);
            rebuildAt.push_back (s);
            lastFills = osc.fills;
            fading = 0;
        }
        if (std::abs (std::abs (y) - 1.0f) > 1e-6f)
            ++fading;
    }

    ASSERT_GE (rebuildAt.size(), 5u);
    EXPECT_EQ (rebuildAt[0], 0);                    // the first read builds at once
    for (size_t i = 1; i < rebuildAt.size(); ++i)
        EXPECT_EQ (rebuildAt[i] - rebuildAt[i - 1], c.rebuildInterval) << "rebuild " << i;

    // The first wave starts without a fade; each later one fades in over the fade length
    // (its first sample is all old wave, which also reads +-1, hence one less).
    EXPECT_EQ (fadeLengths[0], 0);
    for (size_t i = 1; i < fadeLengths.size(); ++i)
        EXPECT_EQ (fadeLengths[i], c.fadeLength - 1) << "fade " << i;
}

INSTANTIATE_TEST_SUITE_P (Rates, HarmonicOscClock, ::testing::Values (
    ClockCase { 44100.0f, 2048, 512 },
    ClockCase { 48000.0f, 2230, 558 },
    ClockCase { 96000.0f, 4459, 1115 }));

TEST (HarmonicOsc, ResetStartsTheNextReadWithANewWaveAndNoFade)
{
    SpectrumOsc osc;
    osc.setOnly (1, 1.0f);
    EXPECT_NEAR (osc.readSample (0.25f, 0), 1.0f, 1e-6f);

    osc.setOnly (1, 1.0f, 0.5f);                    // inverted
    osc.reset();
    EXPECT_NEAR (osc.readSample (0.25f, 2), -1.0f, 1e-6f);   // even from another voice
    EXPECT_EQ (osc.fills, 2);
    EXPECT_NEAR (osc.readSample (0.25f, 0), -1.0f, 1e-6f);
}

TEST (HarmonicOsc, TheFadeSourceIsLeftOutOnlyWhileItCopiesTheCurrentWave)
{
    // Null stands for "the previous wave is the current one": true after the first wave of
    // a reset, false as soon as the wave is built again, by the clock or directly.
    SpectrumOsc osc;
    osc.setOnly (1, 1.0f);
    osc.readSample (0.0f, 0);
    EXPECT_EQ (osc.getFadeSource(), nullptr);
    for (int i = 0; i <= 256; ++i)
        ASSERT_EQ (osc.getPreviousTable()[i], osc.getTable()[i]) << "sample " << i;

    osc.setOnly (1, 1.0f, 0.5f);
    for (int i = 0; i < 2048; ++i)
        osc.readSample (0.1f, 0);
    EXPECT_EQ (osc.fills, 2);
    EXPECT_EQ (osc.getFadeSource(), osc.getPreviousTable());
    EXPECT_NE (osc.getPreviousTable()[64], osc.getTable()[64]);

    osc.reset();
    osc.readSample (0.0f, 0);
    EXPECT_EQ (osc.getFadeSource(), nullptr);
    osc.setOnly (2, 1.0f);
    osc.renderTable();
    EXPECT_EQ (osc.getFadeSource(), osc.getPreviousTable());
}

TEST (HarmonicOsc, OnlyVoiceZeroDrivesTheClocks)
{
    SpectrumOsc osc;
    osc.setOnly (1, 1.0f);
    osc.readSample (0.0f, 0);
    osc.setOnly (1, 1.0f, 0.5f);

    // Thousands of reads from other voices never rebuild...
    for (int i = 0; i < 10000; ++i)
        osc.readSample (0.1f, 1 + i % 7);
    EXPECT_EQ (osc.fills, 1);

    // ...and voice 0 still rebuilds after exactly its own 2048 samples.
    for (int i = 0; i < 2047; ++i)
        osc.readSample (0.1f, 0);
    EXPECT_EQ (osc.fills, 1);
    osc.readSample (0.1f, 0);
    EXPECT_EQ (osc.fills, 2);

    // During the fade other voices read the mix without moving it.
    const float fade = osc.getCrossfade();
    const float y1 = osc.readSample (0.25f, 3);
    const float y2 = osc.readSample (0.25f, 3);
    EXPECT_EQ (y1, y2);
    EXPECT_EQ (osc.getCrossfade(), fade);
}

TEST (HarmonicOsc, PhasesFromOneToTwoReadTheSameWave)
{
    SpectrumOsc osc;
    osc.setOnly (3, 1.0f, 0.1f);
    osc.renderTable();
    for (float phase : { 0.0f, 0.123f, 0.5f, 0.999f })
        EXPECT_NEAR (HarmonicOsc::readTable (osc.getTable(), phase + 1.0f),
                     HarmonicOsc::readTable (osc.getTable(), phase), 2e-5f);

    // Interpolation between two samples.
    const float* t = osc.getTable();
    EXPECT_FLOAT_EQ (HarmonicOsc::readTable (t, 10.25f / 256.0f), 0.75f * t[10] + 0.25f * t[11]);
    EXPECT_FLOAT_EQ (HarmonicOsc::readTable (t, 255.5f / 256.0f), 0.5f * t[255] + 0.5f * t[0]);

    // Phases outside 0..2 are wrapped rather than read outside the wave.
    EXPECT_NEAR (HarmonicOsc::readTable (t, 5.25f), HarmonicOsc::readTable (t, 0.25f), 1e-5f);
    EXPECT_NEAR (HarmonicOsc::readTable (t, -0.75f), HarmonicOsc::readTable (t, 0.25f), 1e-5f);
    EXPECT_EQ (HarmonicOsc::readTable (t, std::numeric_limits<float>::quiet_NaN()), t[0]);
    EXPECT_EQ (HarmonicOsc::readTable (t, std::numeric_limits<float>::infinity()), t[0]);
}

TEST (HarmonicOsc, EffectsSeeTheHarmonicsInUseInOrderAndScaleTheWave)
{
    SpectrumOsc osc;
    for (int n = 0; n < 128; ++n)
        osc.mags[(size_t) n] = 1.0f / (float) (n + 1);

    RecordingEffect first, second;
    CSENull null;
    first.scale = 2.0f;
    first.gain = 0.5f;
    second.gain = 0.8f;
    first.pitch = 3.0f;

    osc.addEffect (&first);
    osc.addEffect (nullptr);
    osc.addEffect (&null);
    osc.addEffect (&second);
    osc.effectPitch = 64.0f;
    osc.setFrequency (32, 1000.0f);                 // N = 18: harmonics 1 .. 19

    EXPECT_FLOAT_EQ (osc.effectGain(), 0.4f);
    osc.renderTable();

    EXPECT_EQ (first.prepares, 1);
    EXPECT_EQ (first.pitchAtPrepare, 64.0f);        // prepared with this oscillator's pitch, not the last one's
    EXPECT_EQ (first.pitch, 64.0f);
    ASSERT_EQ (first.calls.size(), 19u);
    for (int k = 0; k < 19; ++k)
    {
        EXPECT_EQ (first.calls[(size_t) k], k);
        EXPECT_FLOAT_EQ (second.seenMagnitudes[(size_t) k], 2.0f / (float) (k + 1));   // after first
    }

    float peak = 0.0f;
    for (int i = 0; i < 256; ++i)
        peak = std::max (peak, std::abs (osc.getTable()[i]));
    EXPECT_NEAR (peak, 0.4f, 1e-6f);                // normalised, then the gains

    osc.clearEffects();
    EXPECT_EQ (osc.effectGain(), 1.0f);
}

TEST (HarmonicOsc, EveryRebuildGivesTheWaveOfItsOwnSpectrum)
{
    // One oscillator rebuilds through a run of spectra, some repeating the one before; after
    // each rebuild its wave is the one a fresh oscillator builds from that spectrum alone.
    struct Step
    {
        const char* name;
        int harmonic;
        float magnitude, phase, gain, hertz;
    };
    const Step steps[] = {
        { "first", 3, 1.0f, 0.0f, 1.0f, 440.0f },
        { "the same again", 3, 1.0f, 0.0f, 1.0f, 440.0f },
        { "another magnitude", 3, 0.5f, 0.0f, 1.0f, 440.0f },
        { "another phase", 3, 0.5f, 0.25f, 1.0f, 440.0f },
        { "another gain", 3, 0.5f, 0.25f, 0.3f, 440.0f },
        { "the same again", 3, 0.5f, 0.25f, 0.3f, 440.0f },
        { "a band limit that drops the harmonic", 3, 0.5f, 0.25f, 0.3f, 8000.0f },
        { "back to the first", 3, 1.0f, 0.0f, 1.0f, 440.0f },
    };

    SpectrumOsc osc;
    RecordingEffect level;
    osc.addEffect (&level);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        osc.setOnly (1, 0.25f);
        osc.mags[(size_t) step.harmonic - 1] = step.magnitude;
        osc.phs[(size_t) step.harmonic - 1] = step.phase;
        level.gain = step.gain;
        osc.setFrequency (0, step.hertz);
        osc.renderTable();

        SpectrumOsc fresh;
        fresh.mags = osc.mags;
        fresh.phs = osc.phs;
        RecordingEffect freshLevel;
        freshLevel.gain = step.gain;
        fresh.addEffect (&freshLevel);
        fresh.setFrequency (0, step.hertz);
        fresh.renderTable();
        for (int i = 0; i <= 256; ++i)
            ASSERT_EQ (osc.getTable()[i], fresh.getTable()[i]) << "sample " << i;
    }
}

TEST (HarmonicOsc, BrokenHarmonicsNeverPoisonTheWave)
{
    SpectrumOsc osc;
    osc.setOnly (1, 1.0f);
    osc.mags[4] = std::numeric_limits<float>::quiet_NaN();
    osc.mags[5] = std::numeric_limits<float>::infinity();
    osc.phs[6] = 1.0e30f;
    osc.mags[6] = 0.5f;
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (osc.getTable()[i]));

    // Magnitudes at the float limit overflow the sum: the wave goes silent, not infinite.
    std::fill (osc.mags.begin(), osc.mags.end(), 3.0e38f);
    std::fill (osc.phs.begin(), osc.phs.end(), 0.25f);
    osc.renderTable();
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (osc.getTable()[i]));
}

TEST (HarmonicOsc, NothingAllocatesAfterConstruction)
{
    // Everything a voice does with its oscillator on the audio thread: rate and pitch
    // changes, reads across several rebuilds and fades, resets, with an effect in the chain.
    SpectrumOsc osc;
    osc.setOnly (3, 0.5f, 0.25f);
    CSENull effect;
    osc.addEffect (&effect);
    osc.setSampleRate (48000.0f);

    const test::AllocationCounter counter;
    float sum = 0.0f, phase = 0.0f;
    for (float hertz : { 55.0f, 440.0f, 7000.0f })
    {
        osc.setFrequency (32, hertz);
        for (int i = 0; i < 6000; ++i)
        {
            sum += osc.readSample (phase, 0) + osc.readSample (phase + 0.5f, 1);
            phase += hertz / 48000.0f;
            phase -= std::floor (phase);
        }
        osc.reset();
    }
    osc.setSampleRate (96000.0f);
    sum += osc.readSample (0.1f, 0);
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
