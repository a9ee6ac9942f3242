#include "dsp/SubBlockSize.h"
#include "dsp/SyncStepTable.h"
#include "engine/CHarmonicFilter.h"
#include "engine/HarmonicTableOsc.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using zarvo::HarmonicTableOsc;
using zarvo::OscFxMode;
using zarvo::kSubBlockSize;

// The tables a voice manager keeps: a wavetable with two different key frames, a sub shape
// and the harmonic filter's table.
struct Tables
{
    Tables()
    {
        std::vector<float> flat = wave.getLatest().toFlat();
        for (int n = 1; n < 128; ++n)
        {
            flat[(size_t) (15 * 128 + n)] = (n % 2 == 1) ? 1.0f / (float) n : 0.0f;
            flat[(size_t) (16 * 128 + n)] = (float) (n % 5) * 0.1f;
        }
        std::memcpy (&flat[15 * 128], &zarvo::kKeyFrameMarker, sizeof (float));
        wave.load (flat.data());
        sub.load (zarvo::makeSubOscShapeFlat ((int) zarvo::SubOscShape::sub2).data());
        zarvo::buildBandLimitedStep (48000.0f);
    }

    zarvo::SharedHarmonicTable wave { 128, 16 }, sub { 128, 16 }, filter { 8192, 1 };
};

// The voice's harmonic filter, on, with the shared filter table.
std::unique_ptr<zarvo::ISpectralEffect> makeHarmonicFilter (Tables& tables)
{
    auto filter = std::make_unique<zarvo::CHarmonicFilter>();
    filter->table = &tables.filter.getLatest();
    filter->enabled = true;
    filter->stretch = 0.6f;
    filter->balance = 0.4f;
    filter->makeup = true;
    return filter;
}

// One oscillator as a voice sets it up: sub, filter and an FX mode on.
void setUp (HarmonicTableOsc& osc, Tables& tables, zarvo::ISpectralEffect* filter, int fxMode,
            int unison, bool oversampling, float sampleRate)
{
    osc.harmonicTable = &tables.wave.getLatest();
    osc.subOsc.harmonicTable = &tables.sub.getLatest();
    osc.harmonicFilter = filter;
    osc.fxMode = fxMode;
    osc.fxAmount = 0.4f;
    osc.positionTarget = 0.3f;
    osc.subEnabled = true;
    osc.subLevelTarget = 0.5f;
    osc.oversampling = oversampling;
    osc.pitch = osc.basePitch = 45.0f;
    osc.detune = 0.6f;
    osc.unison.spread = 0.8f;
    osc.unison.detuneAmount = 0.2f;

    float phases[8];
    for (int j = 0; j < 8; ++j)
        phases[j] = (float) j / 8.0f;
    osc.start (sampleRate, unison, phases);
}

void perSample (benchmark::State& state, int samplesPerIteration)
{
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// One oscillator with sub, harmonic filter and an FX mode, per output sample at 44.1 kHz,
// rebuilds and fades included. Arguments: unison voices, oversampling, FX mode.
static void harmonicTableOscPerSample (benchmark::State& state)
{
    Tables tables;
    auto filter = makeHarmonicFilter (tables);
    HarmonicTableOsc osc;
    setUp (osc, tables, filter.get(), (int) state.range (2), (int) state.range (0), state.range (1) != 0, 44100.0f);

    constexpr int block = 4096;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            if (i % kSubBlockSize == 0)
                osc.updateBlock (kSubBlockSize);
            float l, r, m;
            osc.render (&l, &r, &m, 0.1f);
            sum += l + r;
        }
        benchmark::DoNotOptimize (sum);
    }
    perSample (state, block);
}
BENCHMARK (harmonicTableOscPerSample)
    ->ArgNames ({ "unison", "oversampling", "fx" })
    ->ArgsProduct ({ { 1, 8 }, { 0, 1 }, { (int) OscFxMode::wah, (int) OscFxMode::windowedSync } });

// One wave rebuild with the harmonic filter and each FX mode.
static void harmonicTableOscRebuild (benchmark::State& state)
{
    Tables tables;
    auto filter = makeHarmonicFilter (tables);
    HarmonicTableOsc osc;
    setUp (osc, tables, filter.get(), (int) state.range (0), 1, false, 44100.0f);
    osc.pitch = osc.basePitch = 30.0f;          // every harmonic in use
    osc.updateBlock (kSubBlockSize);

    for (auto _ : state)
    {
        osc.renderTable();
        benchmark::DoNotOptimize (osc.getTable());
    }
}
BENCHMARK (harmonicTableOscRebuild)->ArgName ("fx")->DenseRange (0, zarvo::kNumOscFxModes - 1);

// A chord starting: voices of three oscillators with subs and one harmonic filter each, all
// started together at 48 kHz with eight oversampled unison voices, updated per 32-sample
// sub-block in 64-sample host blocks. Every rebuild of every voice falls in the first
// sample and again in lock-step later. The iteration time is the first host block;
// worst_us is the slowest block of the following second (the least of the iterations', so
// that a thread preempted by another program does not count as the oscillators' cost).
static void chordStart (benchmark::State& state)
{
    const int voices = (int) state.range (0);
    constexpr float sampleRate = 48000.0f;
    constexpr int hostBlock = 64;
    constexpr int blocksPerSecond = (int) sampleRate / hostBlock;

    Tables tables;
    struct Voice
    {
        std::unique_ptr<zarvo::ISpectralEffect> filter;
        HarmonicTableOsc osc[3];
    };
    std::vector<std::unique_ptr<Voice>> pool;
    for (int v = 0; v < voices; ++v)
    {
        pool.push_back (std::make_unique<Voice>());
        pool.back()->filter = makeHarmonicFilter (tables);
    }

    float out[2][hostBlock];
    auto renderBlock = [&] {
        std::fill (&out[0][0], &out[0][0] + 2 * hostBlock, 0.0f);
        for (int start = 0; start < hostBlock; start += kSubBlockSize)
        {
            for (auto& voice : pool)
            {
                for (auto& osc : voice->osc)
                {
                    osc.updateBlock (kSubBlockSize);
                    for (int i = start; i < start + kSubBlockSize; ++i)
                    {
                        float l, r, m;
                        osc.render (&l, &r, &m, 0.0f);
                        out[0][i] += l;
                        out[1][i] += r;
                    }
                }
            }
        }
        benchmark::DoNotOptimize (out);
    };

    using Clock = std::chrono::steady_clock;
    double worstBlock = 1.0e30, meanBlock = 1.0e30;
    for (auto _ : state)
    {
        for (auto& voice : pool)
            for (int o = 0; o < 3; ++o)
                setUp (voice->osc[o], tables, voice->filter.get(), (int) OscFxMode::wah + o, 8, true, sampleRate);

        const auto t0 = Clock::now();
        renderBlock();
        const auto t1 = Clock::now();
        state.SetIterationTime (std::chrono::duration<double> (t1 - t0).count());

        double worst = 0.0, total = 0.0;
        for (int b = 0; b < blocksPerSecond; ++b)
        {
            const auto b0 = Clock::now();
            renderBlock();
            const double micros = std::chrono::duration<double, std::micro> (Clock::now() - b0).count();
            worst = std::max (worst, micros);
            total += micros;
        }
        worstBlock = std::min (worstBlock, worst);
        meanBlock = std::min (meanBlock, total / blocksPerSecond);
    }
    state.counters["worst_us"] = worstBlock;
    state.counters["mean_us"] = meanBlock;
    state.counters["budget_us"] = 1.0e6 * hostBlock / sampleRate / 2.0;
}
// Each iteration renders a second of audio beside the block it times: a fixed count of
// iterations keeps the run short.
BENCHMARK (chordStart)->ArgName ("voices")->Arg (16)->Arg (64)->UseManualTime()->Iterations (3)->Unit (benchmark::kMicrosecond);
