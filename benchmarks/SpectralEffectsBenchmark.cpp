#include "engine/CHarmonicFilter.h"
#include "engine/HarmonicOsc.h"
#include "engine/HarmonicTable.h"
#include "engine/SpectralCurves.h"
#include "engine/SpectralEffects.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
class SawOsc : public zarvo::HarmonicOsc
{
public:
    void fillHarmonics (float* magnitudes, float* phases) override
    {
        for (int k = 0; k < maxHarmonics; ++k)
        {
            magnitudes[k] = 1.0f / (float) (k + 1);
            phases[k] = (float) (k % 7) / 7.0f;
        }
    }
};

// The default filter table with a dip, tilted, with makeup: every harmonic is filtered.
std::unique_ptr<zarvo::HarmonicTable> filterTable()
{
    constexpr int bins = 8192;
    auto table = std::make_unique<zarvo::HarmonicTable> (bins, 1);
    std::vector<float> flat ((size_t) 2 * bins, 0.0f);
    for (int b = 1; b < bins; ++b)
        flat[(size_t) b] = b > 200 && b < 400 ? 0.2f : 1.0f;
    table->loadFrom (flat.data());
    return table;
}
} // namespace

// One wave rebuild of a low note (all 128 harmonics in use) through the harmonic filter and
// the FX of one spectral mode (0 Phaser .. 7 Primes; 8 is the filter alone).
static void spectralRebuild (benchmark::State& state)
{
    const auto table = filterTable();
    zarvo::CHarmonicFilter filter;
    filter.table = table.get();
    filter.enabled = true;
    filter.makeup = true;
    filter.balance = 0.3f;
    filter.stretch = 0.6f;

    zarvo::CSEPhasor phasor;
    zarvo::CSEScream scream;
    zarvo::CSEWah wah;
    zarvo::CSENotch notch;
    zarvo::CSEShift shift;
    zarvo::CSEComb comb;
    zarvo::CSEHoover hoover;
    zarvo::CSEPrimes primes;
    const std::array<zarvo::ISpectralEffect*, 9> modes { &phasor, &scream, &wah, &notch, &shift, &comb, &hoover, &primes, nullptr };

    SawOsc osc;
    osc.setFrequency (32, 65.0f);
    osc.effectPitch = 36.0f;
    osc.addEffect (&filter);
    if (auto* fx = modes[(size_t) state.range (0)])
    {
        fx->amount = 0.6f;
        osc.addEffect (fx);
    }

    for (auto _ : state)
    {
        osc.renderTable();
        benchmark::DoNotOptimize (osc.getTable());
    }
}
BENCHMARK (spectralRebuild)->ArgName ("mode")->DenseRange (0, 8);

// The spectral curves, built when the library loads.
template <typename Table>
static void startupSpectralCurve (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto table = std::make_unique<Table>();
        benchmark::DoNotOptimize (table->data());
    }
}
BENCHMARK (startupSpectralCurve<zarvo::ScreamCurve>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupSpectralCurve<zarvo::NoiseTable>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupSpectralCurve<zarvo::WahCurve>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupSpectralCurve<zarvo::NotchCurve>)->Unit (benchmark::kMillisecond);
