#include "core/JuceProcessorWrapper.h"
#include "engine/CVoice.h"
#include "engine/SharedHarmonicTable.h"
#include "engine/SubOscShapes.h"
#include "plugin/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{
using namespace zarvo;

constexpr double rate = 44100.0;

struct Instance
{
    Instance()
        : plugin (createPluginFilter()),
          engine (dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine()))
    {
        plugin->prepareToPlay (rate, 512);
    }

    void setPlain (int index, float value) { engine->getParameter (index)->setValue (value); }
    void setNormalised (int index, float x) { auto* p = engine->getParameter (index); p->setValue (p->denormalise (x)); }

    /** Three oscillators with 8 unison voices each, oversampling, both filters. */
    void setFullPatch()
    {
        for (int o = 0; o < 3; ++o)
        {
            setPlain (Param::osc1Power + o, 1.0f);
            setNormalised (Param::osc1Unison + o, 1.0f);
        }
        setPlain (Param::oscOversampling, 1.0f);
        setPlain (Param::fltPower, 1.0f);
        setPlain (Param::flt1Mode, 1.0f);
        setPlain (Param::flt2Mode, 2.0f);
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    Processor* engine;
};

// The default patch playing an 8-note chord through the whole plug-in ("Max Voices" 16, so
// nothing is stolen), in 512-sample host blocks.
void defaultPatchChord (benchmark::State& state)
{
    Instance instance;
    instance.setPlain (Param::maxVoices, 16.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int k = 0; k < 8; ++k)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * k, (juce::uint8) 100), 0);
    instance.plugin->processBlock (buffer, midi);
    midi.clear();

    for (auto _ : state)
    {
        instance.plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double voiceSamples = (double) state.iterations() * 512.0 * 8.0;
    // The whole plug-in's time (effects and master stage included) over the voices' samples.
    state.counters["nsPerVoiceSample"] = benchmark::Counter (voiceSamples / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Share of one core per voice: seconds per voice-sample x 44100 voice-samples per second.
    state.counters["corePercentPerVoice"] = benchmark::Counter (voiceSamples / (rate * 100.0),
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (defaultPatchChord)->Unit (benchmark::kMicrosecond);

// N voices of the full patch rendered directly, sub-block by sub-block, without the effects.
void fullPatchVoices (benchmark::State& state)
{
    Instance instance;
    instance.setFullPatch();
    auto& engine = *instance.engine;

    SharedHarmonicTable wave (128, 16), sub (128, 16), filter (8192, 1);
    const auto& block = engine.getDataBlock (Block::osc1Wavetable)->getData();
    wave.loadFromBytes (block.getData(), block.getSize());
    sub.load (makeSubOscShapeFlat ((int) SubOscShape::square).data());
    const std::array<const HarmonicTable*, 3> waves { &wave.getActive(), &wave.getActive(), &wave.getActive() };
    const std::array<const HarmonicTable*, 3> subs { &sub.getActive(), &sub.getActive(), &sub.getActive() };

    const int n = (int) state.range (0);
    ParameterReadCache sharedReads (engine); // as the voice manager hands to its voices
    zarvo::VoiceShare share;
    std::vector<std::unique_ptr<CVoice>> voices;
    for (int v = 0; v < n; ++v)
    {
        voices.push_back (std::make_unique<CVoice> (engine, engine.getModMatrix(), sharedReads, share));
        voices.back()->setFilterSampleRate ((float) rate);
        voices.back()->setTables (waves, subs, &filter.getActive(), {});
        voices.back()->start (36 + v % 48, 0.8f, false, 1.0f / (float) (v + 2));
    }

    std::vector<float> left (32), right (32);
    for (auto _ : state)
    {
        for (int s = 0; s < 512 / 32; ++s)
        {
            engine.advanceTick();
            engine.getModMatrix().update();
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            for (auto& voice : voices)
            {
                voice->updateBlock (32);
                voice->renderAdding (left.data(), right.data(), 32);
            }
            benchmark::DoNotOptimize (left.data());
        }
    }
    // How many such voices one core renders in real time.
    state.counters["realTimeVoices"] = benchmark::Counter ((double) state.iterations() * n * 512.0 / rate,
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK (fullPatchVoices)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond);

// 64 note-ons in one 64-sample host block ("Max Voices" 16): the mean and the slowest such
// block, against a deadline of 64 / 44100 s = 1.45 ms, and the block after it, while the 48
// stolen voices fade. Arg 1 plays the full patch.
void noteBurst (benchmark::State& state)
{
    Instance instance;
    instance.setPlain (Param::maxVoices, 16.0f);
    if (state.range (0) != 0)
        instance.setFullPatch();
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer burst, none;
    for (int k = 0; k < 64; ++k)
        burst.addEvent (juce::MidiMessage::noteOn (1, 30 + k, (juce::uint8) 100), k);

    // The first burst meets a plug-in just made (memory and tables touched for the first
    // time); it is reported apart from the slowest of the later ones.
    double slowest = 0.0, slowestFade = 0.0, fadeSum = 0.0, firstBurst = -1.0, slowestLater = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        instance.plugin->processBlock (buffer, burst);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        slowest = std::max (slowest, took.count());
        if (firstBurst < 0.0)
            firstBurst = took.count();
        else
            slowestLater = std::max (slowestLater, took.count());
        state.SetIterationTime (took.count());

        // The next block, while the stolen voices fade (timed on its own), then the 64
        // voices die away before the next burst (not timed).
        const auto fadeStart = std::chrono::steady_clock::now();
        instance.plugin->processBlock (buffer, none);
        const std::chrono::duration<double> fadeTook = std::chrono::steady_clock::now() - fadeStart;
        slowestFade = std::max (slowestFade, fadeTook.count());
        fadeSum += fadeTook.count();

        instance.engine->allNotesOff();
        for (int b = 0; b < 20; ++b)
            instance.plugin->processBlock (buffer, none);
    }
    state.counters["slowestMs"] = slowest * 1000.0;
    state.counters["firstBurstMs"] = firstBurst * 1000.0;
    state.counters["slowestLaterBurstMs"] = slowestLater * 1000.0;
    state.counters["fadeBlockMeanMs"] = fadeSum / (double) std::max<int64_t> (1, state.iterations()) * 1000.0;
    state.counters["fadeBlockSlowestMs"] = slowestFade * 1000.0;
    state.counters["deadlineMs"] = 64.0 / rate * 1000.0;
}
BENCHMARK (noteBurst)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// The same burst as the first notes a new plug-in plays (after four silent blocks): a fresh
// instance per iteration, so the burst meets voices that have never sounded. Reports the
// mean, the 99th percentile and the slowest such block against the deadline; the slowest
// of many also carries the machine's own interruptions.
void firstNoteBurst (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer burst, none;
    for (int k = 0; k < 64; ++k)
        burst.addEvent (juce::MidiMessage::noteOn (1, 30 + k, (juce::uint8) 100), k);

    std::vector<double> times;
    for (auto _ : state)
    {
        Instance instance;
        instance.setPlain (Param::maxVoices, 16.0f);
        instance.setFullPatch();
        for (int b = 0; b < 4; ++b)
            instance.plugin->processBlock (buffer, none);

        const auto start = std::chrono::steady_clock::now();
        instance.plugin->processBlock (buffer, burst);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        times.push_back (took.count());
        state.SetIterationTime (took.count());
    }
    std::sort (times.begin(), times.end());
    if (! times.empty())
    {
        state.counters["p99Ms"] = times[(times.size() * 99) / 100] * 1000.0;
        state.counters["slowestMs"] = times.back() * 1000.0;
    }
    state.counters["deadlineMs"] = 64.0 / rate * 1000.0;
}
BENCHMARK (firstNoteBurst)->UseManualTime()->Unit (benchmark::kMillisecond);

// Memory per voice at the rate given: the heap one voice holds (its oscillators, filters and
// comb lines), measured around making 16 of them as the voice manager makes them, sharing
// their reads and the parts no voice keeps between its sub-blocks; and the heap those shared
// parts hold once per instance.
void voiceMemory (benchmark::State& state)
{
    const auto voiceRate = (float) state.range (0);
    Instance instance;
    ParameterReadCache sharedReads (*instance.engine);
    std::vector<std::unique_ptr<CVoice>> voices;
    voices.reserve (16);
    double perVoice = 0.0, share = 0.0;
    for (auto _ : state)
    {
        voices.clear();
        const auto shareBefore = mallinfo2().uordblks;
        auto voiceShare = std::make_unique<VoiceShare>();
        share = (double) (mallinfo2().uordblks - shareBefore);

        const auto before = mallinfo2().uordblks;
        for (int v = 0; v < 16; ++v)
        {
            voices.push_back (std::make_unique<CVoice> (*instance.engine, instance.engine->getModMatrix(), sharedReads, *voiceShare));
            voices.back()->setFilterSampleRate (voiceRate);
        }
        perVoice = (double) (mallinfo2().uordblks - before) / 16.0;
        voices.clear();
    }
    state.counters["bytesPerVoice"] = perVoice;
    state.counters["sizeofVoice"] = (double) sizeof (CVoice);
    state.counters["sharedBytesPerInstance"] = share;
}
BENCHMARK (voiceMemory)->Arg (44100)->Arg (96000)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace
