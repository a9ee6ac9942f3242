// The cost of one host call through the wrapper with no notes playing: its fixed cost, the
// same call with 25 switch and Power changes in it, and the call in which one effect's
// Power (or "FX Power") switches. Parameters change as a host changes them, through the
// host parameters' setValue on the audio thread just before processBlock.

#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "plugin/Processor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using namespace zarvo;

constexpr double rate = 44100.0;

/** A plug-in prepared as a host prepares it, whose parameters are changed through the
    host's own parameter objects. */
struct HostedPlugin
{
    HostedPlugin()
        : plugin (createPluginFilter()),
          engine (dynamic_cast<Processor*> (dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine()))
    {
        plugin->prepareToPlay (rate, 512);
    }

    ~HostedPlugin()
    {
        plugin.reset();
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    }

    /** The host's parameter for an engine parameter, found by its name. */
    juce::AudioProcessorParameter* hostParameter (int index) const
    {
        const auto name = engine->getParameter (index)->getName();
        for (auto* p : plugin->getParameters())
            if (p->getName (1024) == name)
                return p;
        return nullptr;
    }

    std::vector<juce::AudioProcessorParameter*> hostParameters (const std::vector<int>& indices) const
    {
        std::vector<juce::AudioProcessorParameter*> found;
        for (int index : indices)
            if (auto* p = hostParameter (index))
                found.push_back (p);
        return found;
    }

    static void flip (juce::AudioProcessorParameter& p) { p.setValue (p.getValue() > 0.5f ? 0.0f : 1.0f); }

    std::unique_ptr<juce::AudioProcessor> plugin;
    Processor* engine;
};

/** Every switch a host may flip that is an on/off of a part: the nine effects, "FX Power",
    the glitch and its six rows, the arpeggiator, the matrix, the three oscillators, the
    noise oscillator, the harmonic filter and the filters. */
const std::vector<int> twentyFiveSwitches {
    Param::fxPower, Param::distortionPower, Param::loFiPower, Param::chorusPower, Param::phaserPower,
    Param::flangerPower, Param::delayPower, Param::reverbPower, Param::eqPower, Param::compressorPower,
    Param::glitchPower, Param::glitchRpOn, Param::glitchLpOn, Param::glitchHpOn, Param::glitchSrOn,
    Param::glitchBtOn, Param::glitchGtOn, Param::arpPower, Param::modMtxPower, Param::osc1Power,
    Param::osc2Power, Param::osc3Power, Param::noiseOscPower, Param::harmFilterPower, Param::fltPower
};

const std::vector<int> effectPowers {
    Param::distortionPower, Param::loFiPower, Param::chorusPower, Param::phaserPower, Param::flangerPower,
    Param::delayPower, Param::reverbPower, Param::eqPower, Param::compressorPower
};

// One 32-sample call of the default sound with nothing playing: arg 0 changes nothing, arg
// 25 flips each of 25 switches in every call (so every effect is reset in every call).
void wrapperFixedCost (benchmark::State& state)
{
    HostedPlugin hosted;
    const auto switches = hosted.hostParameters (twentyFiveSwitches);
    const auto changes = (size_t) state.range (0);
    if (switches.size() < changes)
    {
        state.SkipWithError ("a switch was not found");
        return;
    }

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (size_t k = 0; k < changes; ++k)
            HostedPlugin::flip (*switches[k]);
        hosted.plugin->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (wrapperFixedCost)->ArgName ("changes")->Arg (0)->Arg (25)->Unit (benchmark::kMicrosecond);

// The 64-sample call in which a Power switch flips, every effect on beforehand (the flipped
// one alternately off and on): arg 0..8 flips that effect's Power, 9 "FX Power", 10 all
// nine Powers and "FX Power" at once, 11 nothing (the call's own cost, for reference).
// Reports the mean and the slowest such call.
void effectPowerToggle (benchmark::State& state)
{
    HostedPlugin hosted;
    for (auto* p : hosted.hostParameters (effectPowers))
        p->setValue (1.0f);

    const int which = (int) state.range (0);
    std::vector<juce::AudioProcessorParameter*> flipped;
    if (which < (int) effectPowers.size())
        flipped.push_back (hosted.hostParameter (effectPowers[(size_t) which]));
    else if (which == (int) effectPowers.size())
        flipped.push_back (hosted.hostParameter (Param::fxPower));
    else if (which == (int) effectPowers.size() + 1)
    {
        flipped = hosted.hostParameters (effectPowers);
        flipped.push_back (hosted.hostParameter (Param::fxPower));
    }
    if (std::find (flipped.begin(), flipped.end(), nullptr) != flipped.end())
    {
        state.SkipWithError ("a Power switch was not found");
        return;
    }

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // A played note, so the effects have a signal to work on.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    hosted.plugin->processBlock (buffer, midi);
    midi.clear();

    double slowest = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto* p : flipped)
            HostedPlugin::flip (*p);
        hosted.plugin->processBlock (buffer, midi);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        slowest = std::max (slowest, took.count());
        state.SetIterationTime (took.count());
    }
    state.counters["slowestUs"] = slowest * 1e6;
}
BENCHMARK (effectPowerToggle)->ArgName ("power")->DenseRange (0, 11)->UseManualTime()->Unit (benchmark::kMicrosecond);

} // namespace
