// A host automating many parameters at once while notes, all 27 matrix slots and every
// effect play: every host parameter that glides and most of the switches, modes and integers,
// set through the host's parameter objects before every block, some also from another thread.
// The sanitizer build holds every kept read against a fresh one all the while and stops on a
// stale one; every build checks that the sound stays finite and that the same automation
// sounds the same in short and long host blocks.

#include "core/MatrixSlots.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "support/FullPatch.h"
#include "support/HostBlockRender.h"
#include "support/PlayingTransport.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace zarvo;
using zarvo::test::TimedMessage;

namespace
{
constexpr double rate = 44100.0;
constexpr int total = 32768;

struct Route
{
    int source, control;
    float depthPercent;
    Param::Id target;
};

// Every slot, from the voices' modulators, the wheels, the note's own values and the random
// source onto oscillators, filters, envelopes, the master stage, every effect and the glitch:
// most targets are automated too, two are modulation-only, one is stepped (an oscillator's FX
// type) and two slots share a target.
constexpr Route routes[MatrixSlot::count] = {
    { ModSource::lfo1, ModSource::none, 40, Param::osc1Pos },
    { ModSource::lfo2, ModSource::none, 30, Param::flt1Cutoff },
    { ModSource::env1, ModSource::none, 50, Param::osc2Fx },
    { ModSource::env2, ModSource::modWheel, 60, Param::flt2Resonance },
    { ModSource::mseg1, ModSource::none, 40, Param::osc3Volume },
    { ModSource::mseg2, ModSource::none, -40, Param::masterPan },
    { ModSource::velocity, ModSource::none, 30, Param::ampEnvDecay },
    { ModSource::modWheel, ModSource::none, 50, Param::distortionDrive },
    { ModSource::lfo1, ModSource::aftertouch, 30, Param::chorusDepth },
    { ModSource::vibrato, ModSource::none, 20, Param::allOscPitch },
    { ModSource::ampEnv, ModSource::none, 30, Param::reverbMix },
    { ModSource::keyFollow, ModSource::none, 40, Param::allFltCutoff },
    { ModSource::random, ModSource::none, 20, Param::glitchMix },
    { ModSource::gate, ModSource::none, 50, Param::delayFeedback },
    { ModSource::pitchWheel, ModSource::none, 30, Param::phaserCenter },
    { ModSource::lfo2, ModSource::none, 40, Param::flangerDelay },
    { ModSource::mseg1, ModSource::none, 30, Param::eqMidGain },
    { ModSource::env1, ModSource::none, -30, Param::compThreshold },
    { ModSource::lfo1Env, ModSource::none, 40, Param::loFiSampleRate },
    { ModSource::env2, ModSource::none, 40, Param::osc1Detune },
    { ModSource::velocity, ModSource::none, 30, Param::noiseOscVolume },
    { ModSource::mseg2, ModSource::none, 50, Param::glitchLp01 },
    { ModSource::lfo2Env, ModSource::none, 30, Param::harmFilterShape },
    { ModSource::modWheel, ModSource::none, 100, Param::osc2FxType },
    { ModSource::expression, ModSource::lfo1, 40, Param::env1Sustain },
    { ModSource::vibratoEnv, ModSource::none, 30, Param::lfo2SpeedMs },
    { ModSource::env1, ModSource::velocity, -30, Param::osc1Pos },
};

/** Three oscillators (two with unison), the noise, both filters, every insert effect, the
    glitch and the matrix on, every slot routed. */
void setUpFullPatch (BaseProcessor& engine)
{
    const auto set = [&engine] (int index, float value) { engine.getParameter (index)->setValue (value); };
    for (int index : { (int) Param::osc2Power, (int) Param::osc3Power, (int) Param::noiseOscPower, (int) Param::fltPower,
                       (int) Param::modMtxPower, (int) Param::osc1SendF2 })
        set (index, 1.0f);
    test::switchOnEveryEffect (engine);
    set (Param::osc1Unison, 3.0f);
    set (Param::osc2Unison, 2.0f);
    set (Param::flt1Mode, 1.0f);
    set (Param::flt2Mode, 2.0f);
    set (Param::maxVoices, 8.0f);
    for (int slot = 0; slot < MatrixSlot::count; ++slot)
        test::aimMatrixSlot (engine, slot, routes[slot].source, routes[slot].control, routes[slot].depthPercent, routes[slot].target);
}

/** Switches the automation leaves alone: automated, they would turn off what the test is
    about or silence the notes it plays. */
std::set<int> unautomatedSwitches()
{
    std::set<int> left {
        Param::fxPower,     // the rack: every effect stays on
        Param::glitchPower, // the glitch stays on
        Param::modMtxPower, // the matrix stays on ...
        Param::polyMode,    // a change kills every voice and the held keys: the held notes would fall silent
        Param::osc1Power,   // one oscillator always sounds
        Param::arpPower,    // switched off, the arpeggiator drops the rest of its host block's events
    };
    for (int index = Param::distortionPower; index <= Param::compressorPower; ++index)
        left.insert (index);
    for (int slot = 0; slot < MatrixSlot::count; ++slot)
        left.insert (MatrixSlot::power (slot)); // ... with every slot powered (their sources and controls move)
    return left;
}

/** The host indices automated: every parameter that glides, and every stepped one but the
    switches above ("Max Voices" is among them: it is read at note-on only and never below
    2, so it silences nothing). */
struct AutomationPlan
{
    explicit AutomationPlan (const BaseProcessor& engine)
    {
        const auto left = unautomatedSwitches();
        juce::StringArray groups;
        for (int h = 0; h < engine.getNumHostParameters(); ++h)
        {
            const auto* p = engine.getHostParameter (h);
            if (p->getSmoothingMs() > 0.0f)
                gliding.push_back (h);
            else if (left.count (p->getIndex()) == 0)
                stepped.push_back (h);
            groups.addIfNotAlreadyThere (p->getGroup());
            wave.push_back (groups.indexOf (p->getGroup()) % 3);
        }
    }

    std::vector<int> gliding, stepped;
    std::vector<int> wave; // by host index: the wave its group moves in (groups dealt out in host order)
};

/** A value in 0..1 for automation point `point` of host parameter h, the same on every run. */
float pointValue (int h, int point)
{
    uint32_t x = (uint32_t) h * 0x9e3779b9u ^ (uint32_t) point * 0x85ebca6bu;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return (float) (x >> 8) / 16777216.0f;
}

/** Whether the parameter moves in the automation that starts at this sample: the groups move
    in three waves of 4096 samples, so each group's glides settle and its reads are kept for
    a while before it moves again. */
bool movesAt (const AutomationPlan& plan, int h, int position)
{
    return plan.wave[(size_t) h] == position / 4096 % 3;
}

/** The host's automation point `point`, before the block that starts at position: the gliding
    parameters of the moving groups to new values in 0.15 .. 0.85 (clear of the ends where an
    envelope or a level would silence the notes), the stepped ones anywhere in their range at
    every other point. Parameters `skip` says are left to another thread. */
template <typename Skip>
void automate (juce::AudioProcessor& plugin, const AutomationPlan& plan, int point, int position, Skip skip)
{
    const auto& hosted = plugin.getParameters();
    for (int h : plan.gliding)
        if (movesAt (plan, h, position) && ! skip (h))
            hosted[h]->setValue (0.15f + 0.7f * pointValue (h, point));
    for (int h : plan.stepped)
        if (movesAt (plan, h, position) && (point + h) % 2 == 0 && ! skip (h))
            hosted[h]->setValue (pointValue (h, point));
}

/** A four-note chord held throughout (one key struck again now and then), notes struck and
    released over it at positions off the 32-sample grid, and the wheels and pressure moving. */
std::vector<TimedMessage> playedNotes()
{
    std::vector<TimedMessage> notes;
    const int chord[] = { 48, 55, 60, 64 };
    for (int k = 0; k < 4; ++k)
        notes.push_back ({ 5 * k, juce::MidiMessage::noteOn (1, chord[k], (juce::uint8) (64 + 15 * k)) });
    for (int at = 1500, i = 0; at < total; at += 2900, ++i)
    {
        notes.push_back ({ at, juce::MidiMessage::noteOn (1, 67 + (i * 5) % 12, (juce::uint8) (40 + (i * 23) % 87)) });
        notes.push_back ({ at + 2100, juce::MidiMessage::noteOff (1, 67 + (i * 5) % 12) });
        if (i % 3 == 1)
        {
            notes.push_back ({ at + 333, juce::MidiMessage::noteOff (1, 55) });
            notes.push_back ({ at + 777, juce::MidiMessage::noteOn (1, 55, (juce::uint8) 90) });
        }
    }
    for (int at = 250, i = 0; at < total; at += 1000, ++i)
    {
        notes.push_back ({ at, juce::MidiMessage::controllerEvent (1, 1, (i * 37) % 128) });
        notes.push_back ({ at + 111, juce::MidiMessage::channelPressureChange (1, (i * 53) % 128) });
        notes.push_back ({ at + 222, juce::MidiMessage::pitchWheel (1, 8192 + ((i * 1231) % 8192) - 4096) });
        notes.push_back ({ at + 444, juce::MidiMessage::controllerEvent (1, 11, (i * 29) % 128) });
    }
    return notes;
}

/** A fresh instance with the full patch, prepared for blocks of up to 512 samples under a
    playing transport (so synced modulators and effects find the same beat at any block
    length). */
struct AutomatedInstance
{
    AutomatedInstance()
    {
        setUpFullPatch (*engine);
        test::dispatchPendingMessages();
        plugin->setPlayHead (&transport);
        plugin->prepareToPlay (rate, 512);
    }
    ~AutomatedInstance()
    {
        plugin.reset();
        test::dispatchPendingMessages();
    }

    /** Renders the notes from a new audio thread (its random numbers start where a new
        process's do) in blocks of the lengths given, the host's automation before each. */
    test::HostRender render (int length, const std::function<int (int)>& blockLength, const std::function<void (int)>& beforeBlock)
    {
        test::HostRender result;
        std::thread audio ([&]
        {
            result = test::renderThroughHost (*plugin, playedNotes(), length, blockLength, [&] (int position)
            {
                transport.timeInSamples = position;
                beforeBlock (position);
            });
        });
        audio.join();
        return result;
    }

    std::unique_ptr<juce::AudioProcessor> plugin { createPluginFilter() };
    BaseProcessor* engine = dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine();
    test::PlayingTransport transport;
    AutomationPlan plan { *engine };
};

int firstDifference (const test::HostRender& a, const test::HostRender& b)
{
    for (size_t i = 0; i < a.left.size() && i < b.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return (int) i;
    return a.left.size() == b.left.size() ? -1 : (int) std::min (a.left.size(), b.left.size());
}

} // namespace

/*  Blocks of random lengths up to 512 samples, multiples of 32 and not, the host's automation
    before every block, while the message thread delivers the notifications and moves every
    eighth gliding parameter itself. */
TEST (ManyParameterAutomation, EveryKeptReadFollowsAutomationInBlocksOfAnyLength)
{
    AutomatedInstance instance;
    const auto& plan = instance.plan;
    const auto byMessageThread = [] (int h) { return h % 8 == 0; };

    std::atomic<bool> rendering { true };
    juce::Random lengths (11);
    test::HostRender render;
    std::thread audio ([&]
    {
        int point = 0;
        render = test::renderThroughHost (*instance.plugin, playedNotes(), total, [&] (int)
        {
            return lengths.nextBool() ? 32 * (1 + lengths.nextInt (16)) : 1 + lengths.nextInt (512);
        }, [&] (int position)
        {
            instance.transport.timeInSamples = position;
            automate (*instance.plugin, plan, point++, position, byMessageThread);
        });
        rendering = false;
    });

    const auto& hosted = instance.plugin->getParameters();
    for (int round = 0; rendering; ++round)
    {
        for (int h : plan.gliding)
            if (byMessageThread (h))
                hosted[h]->setValue (0.15f + 0.7f * pointValue (h, 1000 + round));
        instance.engine->deliverAudioThreadChanges();
        test::dispatchPendingMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    audio.join();

    EXPECT_TRUE (render.allFinite());
    // The notes sound all along: the voices' reads are at work throughout.
    for (int from = 0; from < total; from += 4096)
        EXPECT_GT (render.peak (from, from + 4096), 0.001f) << "from " << from;
}

/*  The same automation, set before the blocks that start at multiples of 512 samples, sounds
    the same bit for bit in 32-sample and in 512-sample blocks: no kept read lags or leads its
    parameters by a host block. */
TEST (ManyParameterAutomation, TheSameAutomationSoundsTheSameIn32And512SampleBlocks)
{
    const auto renderInBlocksOf = [] (int length)
    {
        AutomatedInstance instance;
        return instance.render (total / 2, [length] (int) { return length; }, [&instance] (int position)
        {
            if (position % 512 == 0)
                automate (*instance.plugin, instance.plan, position / 512, position, [] (int) { return false; });
        });
    };
    const auto long512 = renderInBlocksOf (512);
    ASSERT_TRUE (long512.allFinite());
    ASSERT_GT (long512.peak(), 0.001f);
    EXPECT_EQ (firstDifference (long512, renderInBlocksOf (32)), -1);
}

