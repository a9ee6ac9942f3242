#include "dsp/MathConstants.h"
#include "engine/CHarmonicFilter.h"
#include "engine/HarmonicOsc.h"
#include "engine/HarmonicTable.h"
#include "engine/SpectralEffects.h"

#include "support/AllocationCounter.h"
#include "support/ScopedReferenceTuning.h"
#include "support/TestSpectrum.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace zarvo;

namespace
{
constexpr int bins = 8192;

using test::Spectrum;
using test::testSpectrum;
using test::pitchOf;

// A one-frame filter table whose bin b (1..8191) holds magnitude (b) and phase (b).
std::unique_ptr<HarmonicTable> filterTable (const std::function<float (int)>& magnitude,
                                            const std::function<float (int)>& phase = [] (int) { return 0.0f; })
{
    auto table = std::make_unique<HarmonicTable> (bins, 1);
    std::vector<float> flat ((size_t) 2 * bins, 0.0f);
    for (int b = 1; b < bins; ++b)
    {
        flat[(size_t) b] = magnitude (b);
        flat[(size_t) (bins + b)] = phase (b);
    }
    table->loadFrom (flat.data());
    return table;
}

// The default filter table: every bin at 1.
std::unique_ptr<HarmonicTable> flatTable() { return filterTable ([] (int) { return 1.0f; }); }

// The filter set up by the voice, on by default here.
struct FilterFixture
{
    explicit FilterFixture (std::unique_ptr<HarmonicTable> t = flatTable()) : table (std::move (t))
    {
        filter.table = table.get();
        filter.enabled = true;
    }

    Spectrum run (float pitch, Spectrum s = testSpectrum())
    {
        filter.prepare();
        filter.pitch = pitch;
        for (int k = 0; k < 128; ++k)
            filter.process (k, &s.magnitudes[(size_t) k], &s.phases[(size_t) k]);
        return s;
    }

    // Gain of harmonic index k in one rebuild.
    float gainAt (float pitch, int k)
    {
        const Spectrum in = testSpectrum();
        return run (pitch, in).magnitudes[(size_t) k] / in.magnitudes[(size_t) k];
    }

    std::unique_ptr<HarmonicTable> table;
    CHarmonicFilter filter;
};

// The tilt's weight of harmonic index k: log10 (1 + (10^2.5 - 1) x) / 2.5 squared, x = k / 8192
// as the log curve reads it (the entry below x on a grid of 1 / 100002).
double tiltWeight (int k)
{
    const double x = std::floor (k / 8192.0 * 100002.0) / 100002.0;
    const double curve = std::log10 (1.0 + (std::pow (10.0, 2.5) - 1.0) * x) / 2.5;
    return curve * curve;
}
} // namespace

TEST (CHarmonicFilter, DefaultTableAtCentreLeavesTheSpectrumAlone)
{
    FilterFixture f;
    const Spectrum in = testSpectrum();
    const Spectrum out = f.run (60.0f, in);
    EXPECT_EQ (out.magnitudes, in.magnitudes);
    EXPECT_EQ (out.phases, in.phases);
    EXPECT_FLOAT_EQ (f.filter.gain, 1.0f);

    // Makeup: 2 minus the table's average level (8191 bins of 1 over 8192).
    f.filter.makeup = true;
    f.run (60.0f);
    EXPECT_FLOAT_EQ (f.filter.gain, 2.0f - 8191.0f / 8192.0f);

    // Makeup applies while the filter is off too; the spectrum then passes untouched.
    f.filter.enabled = false;
    f.table = filterTable ([] (int) { return 0.25f; });
    f.filter.table = f.table.get();
    const Spectrum bypassed = f.run (60.0f, in);
    EXPECT_EQ (bypassed.magnitudes, in.magnitudes);
    EXPECT_FLOAT_EQ (f.filter.gain, 2.0f - 0.25f * 8191.0f / 8192.0f);
}

TEST (CHarmonicFilter, MakeupStaysWithinWhatSaneTablesGive)
{
    struct Case
    {
        float binLevel;
        float expectedGain;
    };
    const Case cases[] {
        { 0.0f, 2.0f },
        { 0.5f, 2.0f - 0.5f * 8191.0f / 8192.0f },
        { 5.0f, 0.0f },                       // would invert the wave
        { -1.0f, 2.0f },                      // would more than double it
        { 3.0e38f, 1.0f },                    // the sum overflows: no level to make up
    };
    for (const auto& c : cases)
    {
        FilterFixture f (filterTable ([&] (int) { return c.binLevel; }));
        f.filter.makeup = true;
        f.filter.prepare();
        EXPECT_FLOAT_EQ (f.filter.gain, c.expectedGain) << "bins at " << c.binLevel;
    }
}

TEST (CHarmonicFilter, WithoutATableNothingChanges)
{
    FilterFixture f;
    f.filter.table = nullptr;
    f.filter.makeup = true;
    const Spectrum in = testSpectrum();
    const Spectrum out = f.run (60.0f, in);
    EXPECT_EQ (out.magnitudes, in.magnitudes);
    EXPECT_EQ (out.phases, in.phases);
    EXPECT_FLOAT_EQ (f.filter.gain, 1.0f);

    // A table of another shape is read within its bounds: a tiny one reaches no harmonic.
    auto tiny = std::make_unique<HarmonicTable> (2, 1);
    f.filter.table = tiny.get();
    f.filter.makeup = false;
    const Spectrum beyond = f.run (60.0f, in);
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ (beyond.magnitudes[(size_t) k], 0.0f) << k;     // the smoother's state after prepare
}

TEST (CHarmonicFilter, BalanceTiltsByTheHarmonicIndex)
{
    // u = 1 - 2 balance: for u > 0 the gain is 1 / (10000 u^2 v + 1), else 500 u^2 v + 1.
    struct Case
    {
        float balance;
        std::function<double (double)> gainOfWeight;
    };
    const Case cases[] {
        { 0.0f, [] (double v) { return 1.0 / (10000.0 * v + 1.0); } },
        { 0.25f, [] (double v) { return 1.0 / (2500.0 * v + 1.0); } },
        { 0.5f, [] (double) { return 1.0; } },
        { 1.0f, [] (double v) { return 500.0 * v + 1.0; } },
    };
    for (const auto& c : cases)
    {
        for (int k : { 0, 1, 10, 64, 127 })
        {
            FilterFixture f;
            f.filter.balance = c.balance;
            const double expected = c.gainOfWeight (tiltWeight (k));
            EXPECT_NEAR (f.gainAt (pitchOf (50.0), k), expected, expected * 2e-3) << "balance " << c.balance << ", k " << k;
        }
    }
}

TEST (CHarmonicFilter, StretchSetsTheHertzPerBin)
{
    // Bin b holds b / 8192: the gain tells which bin (plus one, and the fraction between two)
    // a harmonic read. Shape 0 gives 1/12 of 20000/8192 Hz per bin, 0.5 one, 1 twelve.
    struct Case
    {
        float stretch;
        double binHertz;
    };
    const Case cases[] { { 0.0f, 2.44140625 * (1.0 - 0.9166667) }, { 0.5f, 2.44140625 }, { 1.0f, 2.44140625 * 12.0 } };
    for (const auto& c : cases)
    {
        FilterFixture f (filterTable ([] (int b) { return (float) b / 8192.0f; }, [] (int b) { return (float) b / 8192.0f; }));
        f.filter.stretch = c.stretch;
        const double f0 = 130.0;
        const Spectrum in = testSpectrum();
        const Spectrum out = f.run (pitchOf (f0), in);
        for (int k : { 0, 3, 9 })
        {
            const double expected = (f0 * (k + 1) / c.binHertz + 1.0) / 8192.0;
            EXPECT_NEAR (out.magnitudes[(size_t) k] / in.magnitudes[(size_t) k], expected, expected * 1e-3)
                << "shape " << c.stretch << ", k " << k;
            EXPECT_NEAR (out.phases[(size_t) k] - in.phases[(size_t) k], expected, expected * 1e-3) << "phase added";
        }
    }
}

TEST (CHarmonicFilter, HarmonicsMoveWithTheReferenceTuning)
{
    // Bin b holds b / 8192, one bin per 2.44 Hz at the centre shape: a harmonic's gain tells
    // the hertz it was placed at. The note of 130 Hz at A4 = 440 Hz sits at 130 x 460 / 440
    // Hz after the tuning moved to 460, in the very filter that placed it at 130 Hz before.
    test::ScopedReferenceTuning tuning;
    FilterFixture f (filterTable ([] (int b) { return (float) b / 8192.0f; }));
    const float pitch = pitchOf (130.0);
    for (const double hertz : { 440.0, 460.0, 420.0 })
    {
        tuning.set ((float) hertz);
        const double f0 = 130.0 * hertz / 440.0;
        for (int k : { 0, 9 })
        {
            const double expected = (f0 * (k + 1) / 2.44140625 + 1.0) / 8192.0;
            EXPECT_NEAR (f.gainAt (pitch, k), expected, expected * 1e-3) << hertz << " Hz, k " << k;
        }
    }
}

TEST (CHarmonicFilter, HarmonicsAbove20kHzFoldBack)
{
    // Bins around 5 kHz (bin 2048) are lowered: a 5 kHz fundamental's fifth harmonic, at
    // 25 kHz, is lowered the same.
    FilterFixture f (filterTable ([] (int b) { return b > 1900 && b < 2200 ? 0.3f : 1.0f; }));
    const float pitch = pitchOf (5000.0);
    EXPECT_FLOAT_EQ (f.gainAt (pitch, 0), 0.3f);
    EXPECT_FLOAT_EQ (f.gainAt (pitch, 4), 0.3f);
}

TEST (CHarmonicFilter, BeyondTheTableHarmonicsTakeTheSmoothersStates)
{
    // Shape 0: the table ends at about 1667 Hz. Of a 250 Hz note harmonics 1 to 6 lie on it
    // (gain 1), each driving the gain smoother from 0 towards 1, so harmonic 7 takes
    // 1 - c^6 and harmonic 8 that times c. Phases there are multiplied by the phase
    // smoother's state, 0.
    FilterFixture f;
    f.filter.stretch = 0.0f;
    const double c = std::exp (-2.0 * kPi / 16.384);
    const Spectrum in = testSpectrum();
    const Spectrum first = f.run (pitchOf (250.0), in);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ (first.magnitudes[(size_t) k], in.magnitudes[(size_t) k]);
    EXPECT_NEAR (first.magnitudes[6] / in.magnitudes[6], 1.0 - std::pow (c, 6.0), 1e-5);
    EXPECT_NEAR (first.magnitudes[7] / in.magnitudes[7], (1.0 - std::pow (c, 6.0)) * c, 1e-5);
    EXPECT_EQ (first.phases[6], 0.0f);

    // Once settled (it reached 0 within the first rebuild) the gain smoother stays off: from
    // the next rebuild on, harmonics beyond the table take the 0 that prepare leaves.
    const Spectrum second = f.run (pitchOf (250.0), in);
    EXPECT_EQ (second.magnitudes[6], 0.0f);
}

namespace
{
// An oscillator playing a fixed spectrum.
class SpectrumOsc : public HarmonicOsc
{
public:
    explicit SpectrumOsc (const Spectrum& s) : spectrum (s) {}
    void fillHarmonics (float* magnitudes, float* phases) override
    {
        std::copy (spectrum.magnitudes.begin(), spectrum.magnitudes.end(), magnitudes);
        std::copy (spectrum.phases.begin(), spectrum.phases.end(), phases);
    }
    Spectrum spectrum;
};
} // namespace

TEST (CHarmonicFilter, RunsBeforeTheOscillatorEffect)
{
    // Filter (tilted down by harmonic index) then Shift by one harmonic: harmonic k + 1
    // carries harmonic k as the filter left it, so the FX sees the filtered spectrum; the
    // wave's level is the product of both gains.
    const Spectrum in = testSpectrum();
    FilterFixture f;
    f.filter.balance = 0.0f;
    f.filter.makeup = true;
    CSEShift shift;

    SpectrumOsc osc (in);
    osc.effectAmount = 1.0f / 24.0f;
    osc.effectPitch = 60.0f;
    osc.addEffect (&f.filter);
    osc.addEffect (&shift);
    osc.renderTable();

    Spectrum expected {};
    for (int k = 1; k < 128; ++k)
    {
        expected.magnitudes[(size_t) k] = (float) (in.magnitudes[(size_t) k - 1] / (10000.0 * tiltWeight (k - 1) + 1.0));
        expected.phases[(size_t) k] = in.phases[(size_t) k - 1];
    }
    SpectrumOsc reference (expected);
    reference.renderTable();

    const float gain = (2.0f - 8191.0f / 8192.0f) * (1.0f + 0.5f / 24.0f);
    EXPECT_FLOAT_EQ (osc.effectGain(), gain);
    for (int i = 0; i < HarmonicOsc::tableSize; ++i)
        EXPECT_NEAR (osc.getTable()[i], reference.getTable()[i] * gain, 2e-3f) << "sample " << i;
}

TEST (CHarmonicFilter, ARebuildThroughFilterAndEachEffectAllocatesNothing)
{
    const Spectrum in = testSpectrum();
    FilterFixture f;
    f.filter.balance = 0.3f;
    f.filter.makeup = true;
    CSEPhasor phasor;
    CSEScream scream;
    CSEWah wah;
    CSENotch notch;
    CSEShift shift;
    CSEComb comb;
    CSEHoover hoover;
    CSEPrimes primes;
    SpectrumOsc osc (in);
    osc.effectPitch = 48.0f;

    const test::AllocationCounter counter;
    for (ISpectralEffect* fx : std::initializer_list<ISpectralEffect*> { &phasor, &scream, &wah, &notch, &shift, &comb, &hoover, &primes })
    {
        osc.clearEffects();
        osc.addEffect (&f.filter);
        osc.addEffect (fx);
        osc.effectAmount = 0.7f;
        osc.renderTable();
    }
    EXPECT_EQ (counter.count(), 0u);
}
