// Everything after the voices, in 32-sample sub-blocks: the master tone stage alone, the
// effect rack's update per sub-block and the engine's whole post-voice tail. Items are
// stereo sample frames, so the time per item is the time per frame.

#include "core/DenormalGuard.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "dsp/SubBlockSize.h"
#include "effects/CCompressor.h"
#include "effects/CDistortion.h"
#include "effects/CEqualizer.h"
#include "effects/CGlitch.h"
#include "effects/CLoFi.h"
#include "effects/CMasterTone.h"
#include "plugin/Processor.h"

#include <juce_events/juce_events.h>

#include <malloc.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using zarvo::kSubBlockSize;

/** A prepared plug-in with every effect, the glitch (all rows) and both master switches on. */
struct EngineWithEverythingOn
{
    explicit EngineWithEverythingOn (double rate = 44100.0)
    {
        plugin.reset (createPluginFilter());
        plugin->prepareToPlay (rate, 512);
        engine = dynamic_cast<zarvo::Processor*> (dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine());
        namespace Param = zarvo::Param;
        // Every insert effect, the glitch with all six rows and both master switches.
        for (int index : { (int) Param::fxPower, (int) Param::distortionPower, (int) Param::loFiPower,
                           (int) Param::chorusPower, (int) Param::phaserPower, (int) Param::flangerPower,
                           (int) Param::delayPower, (int) Param::reverbPower, (int) Param::eqPower,
                           (int) Param::compressorPower, (int) Param::glitchPower, (int) Param::glitchRpOn,
                           (int) Param::glitchLpOn, (int) Param::glitchHpOn, (int) Param::glitchSrOn,
                           (int) Param::glitchBtOn, (int) Param::glitchGtOn, (int) Param::masterToneBoost,
                           (int) Param::masterLowCut })
        {
            auto* p = engine->getParameter (index);
            p->setValue (p->getMaximum());
        }
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        engine->advanceTick();
        engine->updateBlock (kSubBlockSize);
    }

    ~EngineWithEverythingOn()
    {
        plugin.reset();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    zarvo::Processor* engine = nullptr;
};

/** A test signal: two detuned saws at a voice's level. */
void fillTestSignal (std::vector<float>& left, std::vector<float>& right, float& phase)
{
    for (size_t i = 0; i < left.size(); ++i)
    {
        phase += 220.0f / 44100.0f;
        phase -= std::floor (phase);
        left[i] = 2.0f * phase - 1.0f;
        right[i] = 1.0f - 2.0f * std::fmod (phase * 1.01f, 1.0f);
    }
}
} // namespace

static void masterToneStage (benchmark::State& state)
{
    zarvo::CMasterTone stage;
    stage.setSampleRate (44100.0f);
    stage.setTargets (1.0f, 1.0f);
    std::vector<float> left (kSubBlockSize), right (kSubBlockSize);
    float phase = 0.0f;
    fillTestSignal (left, right, phase);

    const zarvo::DenormalGuard guard;
    for (auto _ : state)
    {
        stage.prepareBlock (kSubBlockSize);
        stage.process (left.data(), right.data(), kSubBlockSize);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetItemsProcessed (state.iterations() * kSubBlockSize);
}
BENCHMARK (masterToneStage);

// The rack's settings, order copy, sort and notifications, once per sub-block.
static void effectRackUpdate (benchmark::State& state)
{
    EngineWithEverythingOn instance;
    auto& rack = instance.engine->getEffectRack();
    for (auto _ : state)
    {
        instance.engine->advanceTick(); // each sub-block is a tick
        rack.updateFromParameters (kSubBlockSize);
    }
    state.SetItemsProcessed (state.iterations() * kSubBlockSize);
}
BENCHMARK (effectRackUpdate);

// The engine's sub-block update (without voices) and everything after the voices: glitch,
// rack, pre-gain, master tone, volume, pan and clip.
static void engineTailAfterVoices (benchmark::State& state)
{
    EngineWithEverythingOn instance;
    // 64 sub-blocks of the test signal, copied in turn into the buffers (as the voices'
    // sum would be written there).
    constexpr int numBlocks = 64;
    std::vector<float> inputLeft (kSubBlockSize * numBlocks), inputRight (kSubBlockSize * numBlocks), left (kSubBlockSize), right (kSubBlockSize);
    float phase = 0.0f;
    fillTestSignal (inputLeft, inputRight, phase);
    int block = 0;
    for (auto _ : state)
    {
        const auto offset = (size_t) (block % numBlocks) * kSubBlockSize;
        std::copy_n (inputLeft.data() + offset, kSubBlockSize, left.data());
        std::copy_n (inputRight.data() + offset, kSubBlockSize, right.data());
        ++block;
        instance.engine->advanceTick();
        instance.engine->updateBlock (kSubBlockSize);
        const zarvo::DenormalGuard guard; // as render holds it
        instance.engine->renderAfterVoices (left.data(), right.data(), kSubBlockSize);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetItemsProcessed (state.iterations() * kSubBlockSize);
}
BENCHMARK (engineTailAfterVoices);

namespace
{
/** Heap bytes in use (small blocks and mapped ones). */
std::size_t heapBytesInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** Bytes of the process in memory (resident pages). */
std::size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* file = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (file);
    }
    return (std::size_t) resident * (std::size_t) sysconf (_SC_PAGESIZE);
}

/** Bytes a prepared object of type T holds: its own size and what it allocates. (Made on
    the stack: the allocator's per-thread cache would hide a small object's own block.) */
template <typename T, typename Prepare>
double bytesHeldBy (Prepare&& prepare)
{
    const auto before = heapBytesInUse();
    T object;
    prepare (object);
    return (double) (sizeof (T) + heapBytesInUse() - before);
}

/** A note played for a second through the plug-in in 512-sample host blocks. */
void playNoteForASecond (juce::AudioProcessor& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    for (int done = 0; done < (int) plugin.getSampleRate(); done += 512)
    {
        plugin.processBlock (buffer, midi);
        midi.clear();
    }
}
} // namespace

// Memory per instance of what runs after the voices (counters in bytes, prepared at
// 44.1 kHz with 512-sample host blocks), and of a whole prepared plug-in at the rate given
// for scale: its heap, and the resident memory a further instance adds once it has played a
// note for a second (the freed heap handed back to the system first, so that the instances
// fill new pages).
static void memoryAfterVoices (benchmark::State& state)
{
    const auto rate = (double) state.range (0);
    double masterTone = 0, glitch = 0, distortion = 0, loFi = 0, equalizer = 0, compressor = 0, plugin = 0, resident = 0;
    for (auto _ : state)
    {
        masterTone = bytesHeldBy<zarvo::CMasterTone> ([] (auto& m) { m.setSampleRate (44100.0f); });
        glitch = bytesHeldBy<zarvo::CGlitch> ([] (auto& g) { g.setSampleRate (44100.0f); });
        distortion = bytesHeldBy<zarvo::CDistortion> ([] (auto& d) { d.setSampleRate (44100.0f); d.setBlockSize (512); });
        loFi = bytesHeldBy<zarvo::CLoFi> ([] (auto& l) { l.setSampleRate (44100.0f); });
        equalizer = bytesHeldBy<zarvo::CEqualizer> ([] (auto& e) { e.setSampleRate (44100.0f); });
        compressor = bytesHeldBy<zarvo::CCompressor> ([] (auto& c) { c.setSampleRate (44100.0f); });

        // A further instance: the process-wide FFT plans and tables the first one makes stay.
        {
            EngineWithEverythingOn first (rate);
            playNoteForASecond (*first.plugin);
        }
        const auto before = heapBytesInUse();
        {
            EngineWithEverythingOn instance (rate);
            plugin = (double) (heapBytesInUse() - before);
        }

        malloc_trim (0);
        const auto residentBefore = residentBytes();
        {
            EngineWithEverythingOn a (rate), b (rate), c (rate), d (rate);
            for (auto* instance : { &a, &b, &c, &d })
                playNoteForASecond (*instance->plugin);
            resident = (double) (residentBytes() - residentBefore) / 4.0;
        }
    }
    state.counters["masterTone"] = masterTone;
    state.counters["glitch"] = glitch;
    state.counters["distortion"] = distortion;
    state.counters["loFi"] = loFi;
    state.counters["equalizer"] = equalizer;
    state.counters["compressor"] = compressor;
    state.counters["wholePlugin"] = plugin;
    state.counters["wholePluginResident"] = resident;
}
BENCHMARK (memoryAfterVoices)->Arg (44100)->Arg (96000)->Iterations (1)->Unit (benchmark::kMillisecond);
