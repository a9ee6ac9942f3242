#include "controls/ModTargetControl.h"
#include "controls/NoiseOscMenu.h"
#include "core/BlockFileRef.h"
#include "core/BlockIds.h"
#include "core/EngineStateSupport.h"
#include "core/MatrixSlots.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "support/FullPatch.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

enum
{
    filter1Cutoff = 91,
    filterLink = 104
};

struct SavedState
{
    juce::MemoryBlock chunk;
    std::unique_ptr<EngineStateCopy> copy;
    juce::StringArray targetNames; // what the window shows for each matrix slot
    juce::String noiseName;        // and for the noise sample
};

/** Aims two of every three matrix slots at parameters (random bytes name none) and returns
    the names the window shows for them. */
juce::StringArray aimMatrixSlots (BaseProcessor& engine, int seed)
{
    juce::StringArray names;
    for (int slot = 0; slot < MatrixSlot::count; ++slot)
    {
        ParameterUuid uuid {};
        juce::String name (ModTargetControl::noTargetText);
        if ((slot + seed) % 3 != 0)
        {
            const auto* parameter = engine.getParameter ((seed * 31 + slot * 7) % engine.getNumParameters());
            uuid = parameter->getUuid();
            name = parameter->getName();
        }
        engine.getDataBlock (MatrixSlot::targetBlock (slot))->replaceData (uuid.data(), uuid.size());
        names.add (name);
    }
    return names;
}

/** A random sound with the filter link on or off, remembering the main preset named. */
SavedState makeState (int seed, const juce::String& presetName)
{
    EngineInstance source;
    juce::Random random (seed);
    randomise (source.engine, random);
    writeFileRefToBlock ("Plug-In Presets/" + presetName + ".zarvo",
                         *source.engine.getDataBlock (Block::mainPresetFile));
    auto* link = source.engine.getParameter (filterLink);
    link->setValue ((seed & 1) != 0 ? link->getMaximum() : link->getMinimum());

    SavedState state;
    state.targetNames = aimMatrixSlots (source.engine, seed);
    state.noiseName = "Sample " + juce::String (seed);
    writeFileRefToBlock (state.noiseName + ".wav", *source.engine.getDataBlock (Block::noiseSampleFile));
    dispatchPendingMessages();

    source.engine.getState (state.chunk);
    state.copy = std::make_unique<EngineStateCopy> (source.engine);
    return state;
}

} // namespace

/*  A host loads states on a thread of its own while the window is open and the message thread
    delivers the notifications to it (moving filter 1 now and then, as a user would), an audio
    thread runs the filter link and the glides, and a fourth thread asks for the program name.
    The name is always one of the loaded presets' names, never a mix; once the notifications
    are in, the window shows the last state loaded (its matrix targets and noise sample) and
    the instance holds that state bit for bit. Run under ThreadSanitizer (tools/tsan.sh), it
    also shows that no data race is left between these threads, the window's reads of the
    blocks a load rewrites (matrix targets, effect order, MSEG curves and steps, harmonic
    tables, preset and sample names) included. */
TEST (ThreadedState, HostThreadLoadsWhileTheOpenWindowFollowsAndAQueryThreadReadsTheName)
{
    TuningGuard tuning;
    TestUiEnvironment ui;
    const juce::StringArray names { "Alpha", "Bright Evening Pad With A Long Name", "C" };
    std::vector<SavedState> states;
    for (int seed = 1; seed <= 6; ++seed)
        states.push_back (makeState (seed, names[seed % names.size()]));

    // Named from the start, so every name the query thread reads must be one of these.
    EngineInstance target;
    target.wrapper.setStateInformation (states.back().chunk.getData(), (int) states.back().chunk.getSize());
    dispatchPendingMessages();
    std::unique_ptr<Editor> window (dynamic_cast<Editor*> (target.wrapper.createEditor()));
    ASSERT_NE (window, nullptr);

    constexpr int numLoads = 60;
    std::atomic<bool> loading { true };
    std::thread host ([&]
    {
        for (int i = 0; i < numLoads; ++i)
        {
            const auto& chunk = states[(size_t) i % states.size()].chunk;
            target.wrapper.setStateInformation (chunk.getData(), (int) chunk.getSize());
        }
        loading = false;
    });

    std::atomic<int> strangeNames { 0 }, queries { 0 };
    std::thread query ([&]
    {
        const std::set<juce::String> expected (names.begin(), names.end());
        do
        {
            if (expected.count (target.wrapper.getProgramName (0)) == 0)
                ++strangeNames;
            ++queries;
        }
        while (loading);
    });

    // The audio thread's part of each block that touches the parameters: the filter link
    // follows and the glides step.
    std::thread audio ([&]
    {
        while (loading)
        {
            target.engine.advanceTick();
            std::this_thread::yield();
        }
    });

    // The message thread: notifications, and a user nudging filter 1.
    auto* cutoff = target.engine.getParameter (filter1Cutoff);
    for (int round = 0; loading; ++round)
    {
        dispatchPendingMessages();
        if (round % 8 == 0)
            cutoff->setValue (cutoff->denormalise ((float) (round % 100) / 100.0f));
        std::this_thread::yield();
    }
    host.join();
    query.join();
    audio.join();

    EXPECT_EQ (strangeNames.load(), 0) << "of " << queries.load() << " names";

    // The window shows the state the host loaded last.
    dispatchPendingMessages();
    const auto& lastLoaded = states[(numLoads - 1) % states.size()];
    juce::StringArray shownTargets;
    for (const auto& control : window->getControls())
    {
        if (auto* targetControl = dynamic_cast<ModTargetControl*> (control.get()))
            shownTargets.add (targetControl->getText());
        if (auto* noise = dynamic_cast<NoiseOscMenu*> (control.get()))
        {
            EXPECT_EQ (noise->getShownName(), lastLoaded.noiseName);
        }
    }
    EXPECT_EQ (shownTargets.joinIntoString (" | "), lastLoaded.targetNames.joinIntoString (" | "));

    // The last load again, with nothing else running: its notifications leave it as saved.
    const auto& last = states[(numLoads - 1) % states.size()];
    dispatchPendingMessages();
    target.wrapper.setStateInformation (last.chunk.getData(), (int) last.chunk.getSize());
    dispatchPendingMessages();
    target.engine.advanceTick();
    target.engine.advanceTick();
    EXPECT_TRUE (EngineStateCopy (target.engine) == *last.copy);
    EXPECT_EQ (target.wrapper.getProgramName (0), names[(int) ((numLoads - 1) % states.size() + 1) % names.size()]);
    window.reset();
}

namespace
{

/** A random sound played with notes: every effect, the glitch and one matrix slot on (LFO 1
    on osc 2's position), the filter link off (it would move filter 2 on the audio thread). */
juce::MemoryBlock makePlayedState (int seed)
{
    EngineInstance source;
    juce::Random random (seed);
    randomise (source.engine, random);
    auto set = [&source] (int index, float value) { source.engine.getParameter (index)->setValue (value); };
    switchOnEveryEffect (source.engine);
    set (Param::modMtx01Power, 1.0f);
    set (Param::fltLink, 0.0f);
    set (Param::modMtx01Source, (float) ModSource::lfo1);
    const auto osc2Pos = source.engine.getParameter (Param::osc2Pos)->getUuid();
    source.engine.getDataBlock (Block::modMtx01Target)->replaceData (osc2Pos.data(), osc2Pos.size());
    dispatchPendingMessages();
    juce::MemoryBlock chunk;
    source.engine.getState (chunk);
    return chunk;
}

/** Every parameter's smoothed and stored value, normalised, by bits. */
std::vector<uint64_t> smoothedAndStored (const BaseProcessor& engine)
{
    std::vector<uint64_t> values;
    for (int i = 0; i < engine.getNumParameters(); ++i)
    {
        const float both[2] = { engine.getParameter (i)->getNormalisedValue (true, false),
                                engine.getParameter (i)->getNormalisedValue (false, false) };
        uint64_t bits;
        std::memcpy (&bits, both, sizeof (bits));
        values.push_back (bits);
    }
    return values;
}

} // namespace

/*  A host plays blocks of random lengths (256 samples at most) with notes, the matrix and
    every effect on, while its own thread loads states and another automates twenty gliding
    parameters. A load jumps wherever the glides stand: as soon as it returns, every parameter
    but the automated ones reads smoothed and stored as in a fresh instance that loaded the
    same state, whatever step the audio thread had under way. In the sanitizer build every kept
    read is held against a fresh one all the while: a write under way on another thread must
    not trip that check, a stale read must. */
TEST (ThreadedState, LoadsAndAutomationDuringPlayJumpAndEveryKeptReadFollows)
{
    std::vector<juce::MemoryBlock> states;
    std::vector<std::vector<uint64_t>> loaded;
    for (int seed = 21; seed <= 24; ++seed)
    {
        states.push_back (makePlayedState (seed));
        EngineInstance fresh;
        fresh.wrapper.setStateInformation (states.back().getData(), (int) states.back().getSize());
        loaded.push_back (smoothedAndStored (fresh.engine));
    }

    EngineInstance target;
    target.plugin->prepareToPlay (44100.0, 256);
    target.wrapper.setStateInformation (states[0].getData(), (int) states[0].getSize());
    std::vector<int> automated;
    for (int h = 0; h < target.engine.getNumHostParameters() && automated.size() < 20; ++h)
        if (target.engine.getHostParameter (h)->getSmoothingMs() > 0.0f)
            automated.push_back (h);

    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; running; ++block)
        {
            const int n = 1 + random.nextInt (256);
            midi.clear();
            if (block % 40 == 0)
                for (int k = 0; k < 4; ++k)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * k + block % 7, (juce::uint8) 100), 0);
            if (block % 40 == 30)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, n);
            target.plugin->processBlock (part, midi);
        }
    });
    std::thread automation ([&]
    {
        for (int round = 0; running; ++round)
        {
            for (int h : automated)
                target.plugin->getParameters()[h]->setValue (0.3f + 0.4f * (float) ((round + h) % 50) / 50.0f);
            std::this_thread::yield();
        }
    });

    const auto byHost = [&target] (int h) { return target.engine.getHostParameter (h)->getIndex(); };
    int mismatches = 0;
    for (int load = 0; load < 60; ++load)
    {
        const size_t s = (size_t) load % states.size();
        target.wrapper.setStateInformation (states[s].getData(), (int) states[s].getSize());
        auto now = smoothedAndStored (target.engine);
        for (int h : automated)
            now[(size_t) byHost (h)] = loaded[s][(size_t) byHost (h)];
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != loaded[s][i] && ++mismatches <= 5)
                ADD_FAILURE() << "load " << load << ": parameter " << i << " " << target.engine.getParameter ((int) i)->getName();
        dispatchPendingMessages();
    }
    running = false;
    audio.join();
    automation.join();
    EXPECT_EQ (mismatches, 0);
}
