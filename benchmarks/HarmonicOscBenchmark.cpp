#include "engine/HarmonicOsc.h"
#include "dsp/LookupTables.h"
#include "dsp/PitchTable.h"
#include "engine/SharedHarmonicTable.h"
#include "dsp/SyncStepTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// A full saw spectrum with varied phases: every harmonic in use.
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

void perSeconds (benchmark::State& state, int itemsPerIteration, const char* name)
{
    state.counters[name] = benchmark::Counter ((double) state.iterations() * itemsPerIteration,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// One oscillator read at 44.1 kHz for a 110 Hz note, rebuilds and fades included.
static void harmonicOscPerSample (benchmark::State& state)
{
    SawOsc osc;
    osc.setSampleRate (44100.0f);
    osc.reset();
    osc.setFrequency (32, 110.0f);
    const float increment = 110.0f / 44100.0f;
    float phase = 0.0f;
    constexpr int block = 4096;

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            sum += osc.readSample (phase, 0);
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;
        }
        benchmark::DoNotOptimize (sum);
    }
    perSeconds (state, block, "time_per_sample");
}
BENCHMARK (harmonicOscPerSample);

// One rebuild of the wave (harmonics, sigma factors, inverse FFT, normalisation).
static void harmonicOscRebuild (benchmark::State& state)
{
    SawOsc osc;
    osc.setFrequency (32, state.range (0) == 128 ? 100.0f : 18000.0f / (float) state.range (0));
    for (auto _ : state)
    {
        osc.renderTable();
        benchmark::DoNotOptimize (osc.getTable());
    }
}
BENCHMARK (harmonicOscRebuild)->ArgName ("harmonics")->Arg (128)->Arg (40);

// Creating an oscillator (its FFT plan and buffers), as a voice does once.
static void harmonicOscConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        SawOsc osc;
        benchmark::DoNotOptimize (osc.getTable());
    }
}
BENCHMARK (harmonicOscConstruction);

// The process-wide tables built when the library loads: the pitch ratios and the four
// curves, each built afresh (what loading the library costs once).
template <typename Table>
static void startupTable (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto table = std::make_unique<Table>();
        benchmark::DoNotOptimize (table->data());
    }
}
BENCHMARK (startupTable<zarvo::PitchTable::Ratios>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupTable<zarvo::LogCurve>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupTable<zarvo::ExpCurve>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupTable<zarvo::PowerCurve>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupTable<zarvo::SineTable>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupTable<zarvo::TriangleTable>)->Unit (benchmark::kMillisecond);
BENCHMARK (startupTable<zarvo::FadeCurve>)->Unit (benchmark::kMillisecond);

static void startupLookupTables (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto pitch = std::make_unique<zarvo::PitchTable::Ratios>();
        auto log = std::make_unique<zarvo::LogCurve>();
        auto exp = std::make_unique<zarvo::ExpCurve>();
        auto power = std::make_unique<zarvo::PowerCurve>();
        auto sine = std::make_unique<zarvo::SineTable>();
        auto triangle = std::make_unique<zarvo::TriangleTable>();
        benchmark::DoNotOptimize (pitch->data());
        benchmark::DoNotOptimize (log->data());
        benchmark::DoNotOptimize (exp->data());
        benchmark::DoNotOptimize (power->data());
        benchmark::DoNotOptimize (sine->data());
        benchmark::DoNotOptimize (triangle->data());
    }
}
BENCHMARK (startupLookupTables)->Unit (benchmark::kMillisecond);

// The band-limited sync step for one new sample rate.
static void startupSyncStep (benchmark::State& state)
{
    std::vector<float> table ((size_t) zarvo::SyncStepTable::size);
    for (auto _ : state)
    {
        zarvo::SyncStepTable::compute (44100.0f, table.data());
        benchmark::DoNotOptimize (table.data());
    }
}
BENCHMARK (startupSyncStep)->Unit (benchmark::kMillisecond);

// The seven shared tables a voice manager builds (six wavetables and the filter table).
static void startupSharedTables (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<zarvo::SharedHarmonicTable>> tables;
        for (int i = 0; i < 6; ++i)
            tables.push_back (std::make_unique<zarvo::SharedHarmonicTable> (128, 16));
        tables.push_back (std::make_unique<zarvo::SharedHarmonicTable> (8192, 1));
        benchmark::DoNotOptimize (tables.data());
    }
}
BENCHMARK (startupSharedTables)->Unit (benchmark::kMicrosecond);

// A wavetable block arriving: load, re-blend and publish, then render the display waveform.
static void sharedTableUpdate (benchmark::State& state)
{
    zarvo::SharedHarmonicTable shared (128, 16);
    const std::vector<float> flat = shared.getLatest().toFlat();
    for (auto _ : state)
    {
        shared.load (flat.data());
        shared.renderWaveform (0.3f);
    }
}
BENCHMARK (sharedTableUpdate);
