#include "engine/HarmonicOsc.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/MathConstants.h"
#include "engine/SpectrumToWave.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// 2048 and 512 samples at 44.1 kHz, in seconds.
constexpr float rebuildSeconds = 0.04643991f;
constexpr float fadeSeconds = 0.011609977f;

// Sigma factors sin (n pi / N) / (n pi / N) for every band limit N (1..128) and harmonic
// number n (1..129), computed once: a rebuild then needs no sine for them. At multiples of N
// the factor is exactly 0 (sin of whole turns); float's sin would leave a trace that peak
// normalisation could blow up to full level when it is all there is.
//
// A band limit of 1 (notes above 9 kHz) would weigh both harmonics that take part, 1 and 2,
// by 0 and silence the note although its fundamental lies below 18 kHz: there the
// fundamental keeps its full weight and sounds as a sine.
struct SigmaFactors
{
    SigmaFactors()
    {
        for (int N = 1; N <= HarmonicOsc::maxHarmonics; ++N)
        {
            for (int n = 1; n <= HarmonicOsc::maxHarmonics + 1; ++n)
            {
                const float x = (float) n * (kPiF / (float) N);
                values[(size_t) N][(size_t) n] = n % N == 0 ? 0.0f : std::sin (x) / x;
            }
        }
        values[1][1] = 1.0f;
    }

    std::array<std::array<float, HarmonicOsc::maxHarmonics + 2>, HarmonicOsc::maxHarmonics + 1> values {};
};

const SigmaFactors& sigmaFactors()
{
    static const SigmaFactors factors;
    return factors;
}
} // namespace

WaveBuildScratch::WaveBuildScratch() : fft (HarmonicOsc::tableSize, FftPlan::Direction::inverse) {}

HarmonicOsc::HarmonicOsc (WaveBuildShare* share)
    : ownScratch (share == nullptr ? std::make_unique<WaveBuildScratch>() : nullptr),
      ownShare (share == nullptr ? std::make_unique<WaveBuildShare> (*ownScratch) : nullptr),
      build (share != nullptr ? *share : *ownShare)
{
    sigmaFactors();                                 // built here, never on the audio thread
    setSampleRate (kDefaultSampleRate);
}

HarmonicOsc::~HarmonicOsc() = default;

void HarmonicOsc::setSampleRate (float rate) noexcept
{
    if (! isUsableSampleRate (rate))
        return;

    sampleRate = rate;
    regenStep = 1.0f / (rate * rebuildSeconds);
    crossfadeStep = 1.0f / (rate * fadeSeconds);
}

void HarmonicOsc::reset() noexcept
{
    regenClock = 1.0f;
    hasPrevious = false;
}

void HarmonicOsc::setFrequency (int, float hertz) noexcept
{
    const float harmonics = 18000.0f / hertz;
    if (! (harmonics >= 1.0f))                      // also negative and not-a-number rates
        harmonicsInUse = 1;
    else if (harmonics >= (float) maxHarmonics)
        harmonicsInUse = maxHarmonics;
    else
        harmonicsInUse = (int) harmonics;
}

void HarmonicOsc::addEffect (ISpectralEffect* effect) noexcept
{
    if (numEffects < maxEffects)
        effects[(size_t) numEffects++] = effect;
}

float HarmonicOsc::effectGain() const noexcept
{
    float g = 1.0f;
    for (int e = 0; e < numEffects; ++e)
        if (effects[(size_t) e] != nullptr)
            g *= effects[(size_t) e]->gain;
    return g;
}

void HarmonicOsc::renderTable() noexcept
{
    previousIsCurrent = false;

    // The harmonics a subclass leaves unwritten (a morph without a table) are silent, not
    // those of whichever oscillator built in the scratch before.
    auto& magnitudes = build.scratch.magnitudes;
    auto& phases = build.scratch.phases;
    magnitudes.fill (0.0f);
    phases.fill (0.0f);
    fillHarmonics (magnitudes.data(), phases.data());

    const int N = harmonicsInUse;

    for (int e = 0; e < numEffects; ++e)
    {
        if (auto* effect = effects[(size_t) e])
        {
            effect->amount = effectAmount;
            effect->pitch = effectPitch;
            effect->prepare();
        }
    }

    // Each effect runs over the harmonics in turn (each sees every harmonic in ascending
    // order, after the effects before it, as one harmonic at a time through all would).
    // Harmonic numbers 1 .. N + 1 take part; the sigma factor is 0 at N and slightly
    // negative at N + 1.
    const int taking = std::min (N + 1, maxHarmonics);
    for (int e = 0; e < numEffects; ++e)
        if (auto* effect = effects[(size_t) e])
            effect->processRange (taking, magnitudes.data(), phases.data());

    const auto& sigma = sigmaFactors().values[(size_t) N];

    // Harmonic 128 sits at half the table size and keeps its complex value.
    auto harmonicAt = [&] (int k, float& m, float& p) {
        if (k > N)
            return;

        m = magnitudes[(size_t) k] * sigma[(size_t) k + 1];
        p = phases[(size_t) k];

        // One broken harmonic must not silence (or poison) the whole wave.
        if (! std::isfinite (m))
            m = 0.0f;
    };

    renderSpectrumToWave (build.scratch.fft, maxHarmonics, harmonicAt, effectGain(), table.data(), &build.rotations);
    table[tableSize] = table[0];
}

float HarmonicOsc::wrapTablePosition (float phase) noexcept
{
    // Outside the documented 0..2 cycles: wrap, and read a phase that is not a number at 0.
    const float f = (float) tableSize * (phase - std::floor (phase));
    return f >= 0.0f && f < (float) tableSize ? f : 0.0f;
}

void HarmonicOsc::rebuildOnClock() noexcept
{
    if (hasPrevious)
        previousTable = table;

    renderTable();

    if (! hasPrevious)
    {
        previousTable = table;              // the first wave starts without a fade
        previousIsCurrent = true;
    }

    hasPrevious = true;
    regenClock = 0.0f;
    crossfade = 0.0f;
}

} // namespace zarvo
