// Host automation through the wrapper's processBlock, with the message loop run never, often
// or seldom: a change glides from where it stood, and what the plug-in plays does not depend
// on when another thread delivers the change notifications.

#include "core/ParameterIds.h"
#include "support/HostBlockRender.h"
#include "support/PlayingTransport.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

using namespace zarvo;
using zarvo::test::TimedMessage;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockLength = 512;
constexpr int changeAt = 48128; // the block boundary nearest 1.0 s
constexpr int total = changeAt + 48000;

struct HostChange
{
    int parameter;
    float normalised;
};

/** Renders the notes (by default a held note 48) on a fresh plug-in from a thread of its own (the audio thread),
    setting the given host values at the block that starts at changeAt. Every pumpEvery
    samples of audio (never when 0) the audio thread waits while this thread, the message
    thread, runs the message loop: the notifications of the host's changes arrive then. */
test::HostRender renderWithMessageLoop (const std::vector<HostChange>& atStart, const std::vector<HostChange>& atChange,
                                       int pumpEvery,
                                       const std::vector<TimedMessage>& notes = { { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) } },
                                       float* filter2CutoffAfter = nullptr)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* wrapper = dynamic_cast<JuceProcessorWrapper*> (plugin.get());
    auto* engine = wrapper->getEngine();
    plugin->prepareToPlay (rate, blockLength);
    test::dispatchPendingMessages();

    const auto setHost = [&] (const std::vector<HostChange>& changes)
    {
        for (const auto& c : changes)
            plugin->getParameters()[engine->getParameter (c.parameter)->getHostIndex()]->setValue (c.normalised);
    };

    std::mutex lock;
    std::condition_variable wake;
    bool pumpWanted = false, finished = false;
    int nextPump = pumpEvery;

    test::HostRender result;
    std::thread audio ([&]
    {
        result = test::renderThroughHost (*plugin, notes, total, [] (int) { return blockLength; }, [&] (int position)
        {
            if (position == 0)
                setHost (atStart);
            if (position == changeAt)
                setHost (atChange);
            if (pumpEvery > 0 && position >= nextPump)
            {
                nextPump += pumpEvery;
                std::unique_lock<std::mutex> l (lock);
                pumpWanted = true;
                wake.notify_all();
                wake.wait (l, [&] { return ! pumpWanted; });
            }
        });
        const std::lock_guard<std::mutex> l (lock);
        finished = true;
        wake.notify_all();
    });

    for (;;)
    {
        std::unique_lock<std::mutex> l (lock);
        wake.wait (l, [&] { return pumpWanted || finished; });
        if (finished)
            break;
        engine->deliverAudioThreadChanges();
        test::dispatchPendingMessages();
        pumpWanted = false;
        wake.notify_all();
    }
    audio.join();
    if (filter2CutoffAfter != nullptr)
        *filter2CutoffAfter = engine->getNormalisedParameter (Param::flt2Cutoff, false, false);
    plugin.reset();
    test::dispatchPendingMessages();
    return result;
}

float rms (const std::vector<float>& signal, int from, int length)
{
    double sum = 0.0;
    for (int i = from; i < from + length; ++i)
        sum += (double) signal[(size_t) i] * signal[(size_t) i];
    return (float) std::sqrt (sum / length);
}

constexpr int threeMs = 144, twentyMs = 960;
} // namespace

TEST (HostAutomationGlide, OutputIsTheSameHoweverOftenTheMessageLoopRuns)
{
    // A volume, a pan and a cutoff, moved by the host at a block boundary under a held note,
    // with the filters linked: filter 2 follows filter 1's cutoff in the same block.
    const std::vector<HostChange> start { { Param::flt1Mode, 1.0f / 16.0f },  // "Clean LP"
                                          { Param::flt2Mode, 2.0f / 16.0f },  // "Clean BP"
                                          { Param::flt2Cutoff, 0.9f }, { Param::fltLink, 1.0f } };
    const std::vector<HostChange> change { { Param::osc1Volume, 0.1f }, { Param::osc1Pan, 0.9f }, { Param::flt1Cutoff, 0.4f } };

    float filter2Cutoff = 0.0f;
    const auto never = renderWithMessageLoop (start, change, 0, { { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) } },
                                              &filter2Cutoff);
    ASSERT_GT (never.peak (changeAt - 4800, changeAt), 0.001f);
    EXPECT_NEAR (filter2Cutoff, 0.3f, 1e-5f); // 0.9 at its distance -0.1 from filter 1's 1.0
    for (const int every : { threeMs, twentyMs })
    {
        const auto pumped = renderWithMessageLoop (start, change, every);
        ASSERT_EQ (pumped.left.size(), never.left.size());
        int firstDifference = -1;
        for (size_t i = 0; i < never.left.size() && firstDifference < 0; ++i)
            if (pumped.left[i] != never.left[i] || pumped.right[i] != never.right[i])
                firstDifference = (int) i;
        EXPECT_EQ (firstDifference, -1) << "message loop every " << every << " samples";
    }
}

TEST (HostAutomationGlide, AVolumeChangeGlidesFromTheOldLevelToTheNewWithoutJumps)
{
    // The note's level relative to the same note without the change, in 5 ms windows: the
    // wave's own ripple cancels, leaving the gain the change applies. The note is high enough
    // for a window to hold a few of its periods, as the 50 ms glide passes in a few windows.
    const std::vector<TimedMessage> note { { 0, juce::MidiMessage::noteOn (1, 84, (juce::uint8) 100) } };
    const auto unchanged = renderWithMessageLoop ({}, {}, 0, note);
    for (const int every : { 0, threeMs, twentyMs })
    {
        const auto render = renderWithMessageLoop ({}, { { Param::osc1Volume, 0.1f } }, every, note);
        constexpr int window = 240;
        const auto relativeLevel = [&] (int from) { return rms (render.left, from, window) / rms (unchanged.left, from, window); };

        const float before = relativeLevel (changeAt - window);
        const float after = relativeLevel (total - window);
        ASSERT_NEAR (before, 1.0f, 1e-4f) << "every " << every;
        ASSERT_LT (after, 0.5f) << "every " << every;

        float previous = before;
        for (int from = changeAt; from + window <= total; from += window)
        {
            const float level = relativeLevel (from);
            // Never above the old level nor below the new one, and never back up beyond the
            // few percent by which the other oscillators' share moves the ratio.
            EXPECT_LE (level, before * 1.0001f) << "every " << every << ", at " << from;
            EXPECT_GE (level, after * 0.9999f) << "every " << every << ", at " << from;
            EXPECT_LE (level, previous * 1.05f) << "every " << every << ", at " << from;
            previous = level;
        }
        // A glide, not a step: the first window after the change is still near the old level,
        // and the new level is reached.
        EXPECT_GT (relativeLevel (changeAt), 0.5f * (before + after)) << "every " << every;
        EXPECT_NEAR (relativeLevel (total - 10 * window), after, 0.01f * after) << "every " << every;
    }
}

TEST (HostAutomationGlide, AMonoLineWithGlideRendersTheSameTwiceInOneProcess)
{
    // A held note with three more over it in mono play with a glide, the play mode and glide
    // time set by the host before the first block, as a command-line render sets them.
    std::vector<TimedMessage> notes;
    const auto note = [&] (int key, double at, double length)
    {
        notes.push_back ({ (int) (at * rate), juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
        notes.push_back ({ (int) ((at + length) * rate), juce::MidiMessage::noteOff (1, key) });
    };
    note (57, 0.0, 1.9);
    note (64, 0.5, 0.5);
    note (60, 1.0, 0.5);
    note (67, 1.5, 0.4);
    const std::vector<HostChange> mono { { Param::polyMode, 0.5f }, { Param::glide, 0.3f } };

    const auto first = renderWithMessageLoop (mono, {}, 0, notes);
    const auto second = renderWithMessageLoop (mono, {}, threeMs, notes);
    ASSERT_GT (first.peak(), 0.01f);
    EXPECT_TRUE (first.left == second.left && first.right == second.right);
}

namespace
{
/** Key 84 held on a fresh plug-in prepared for blocks of length samples, the transport
    playing; the host's changes arrive before the block that starts at at. */
test::HostRender renderInBlocksOf (int length, int at, int until, const std::vector<HostChange>& changes)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<JuceProcessorWrapper*> (plugin.get())->getEngine();
    // A playing transport: the song position comes from the host's time, the same at any
    // block length (a stopped one runs on by whole blocks).
    test::PlayingTransport transport;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (rate, length);
    // A new audio thread: its random numbers start where a new process's do.
    test::HostRender result;
    std::thread audio ([&]
    {
        result = test::renderThroughHost (*plugin, { { 0, juce::MidiMessage::noteOn (1, 84, (juce::uint8) 100) } }, until,
                                          [=] (int) { return length; }, [&] (int position)
        {
            transport.timeInSamples = position;
            if (position == at)
                for (const auto& c : changes)
                    plugin->getParameters()[engine->getParameter (c.parameter)->getHostIndex()]->setValue (c.normalised);
        });
    });
    audio.join();
    plugin.reset();
    test::dispatchPendingMessages();
    return result;
}
} // namespace

TEST (HostAutomationGlide, AGlideTakesOneStepPerSubBlockAtAnyHostBlockLength)
{
    // A volume, a pan and a cutoff moved at a sample that starts a block at every length: the
    // glides take one step per 32 samples, so the output does not depend on the host's blocks.
    constexpr int at = 49152, total = at + 24000;
    const std::vector<HostChange> change { { Param::osc1Volume, 0.1f }, { Param::osc1Pan, 0.9f }, { Param::flt1Cutoff, 0.4f } };
    const auto reference = renderInBlocksOf (32, at, total, change);
    ASSERT_GT (reference.peak (at - 4800, at), 0.001f);
    for (const int blockLength : { 512, 8192 })
    {
        const auto render = renderInBlocksOf (blockLength, at, total, change);
        int firstDifference = -1;
        for (size_t i = 0; i < reference.left.size() && firstDifference < 0; ++i)
            if (render.left[i] != reference.left[i] || render.right[i] != reference.right[i])
                firstDifference = (int) i;
        EXPECT_EQ (firstDifference, -1) << blockLength << "-sample blocks";
    }

    // The 50 ms glides have arrived (within 0.1 dB) 0.1 s after the change, and the first
    // 5 ms still sound well above the new level: a glide, not a jump.
    constexpr int window = 480;
    const float arrived = rms (reference.left, at + 4800, window), end = rms (reference.left, total - window, window);
    EXPECT_NEAR (20.0f * std::log10 (arrived / end), 0.0f, 0.1f);
    EXPECT_GT (rms (reference.left, at, 240), 2.0f * end);
}

TEST (HostAutomationGlide, ASubnormalHostValueIsStoredAsZero)
{
    // The smallest subnormal host value for the noise offset, under a held note with the noise
    // oscillator on. Read in the audio thread's flush-to-zero mode and outside it, a subnormal
    // would read two ways (the build that holds kept reads against fresh ones stops on that).
    constexpr int total = 4096;
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<JuceProcessorWrapper*> (plugin.get())->getEngine();
    plugin->prepareToPlay (rate, blockLength);
    const auto setHost = [&] (int parameter, float normalised)
    {
        plugin->getParameters()[engine->getParameter (parameter)->getHostIndex()]->setValue (normalised);
    };
    setHost (Param::noiseOscPower, 1.0f);
    setHost (Param::noiseOscOffset, std::numeric_limits<float>::denorm_min());
    const auto render = test::renderThroughHost (*plugin, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } }, total,
                                                 [] (int) { return blockLength; });
    EXPECT_TRUE (render.allFinite());
    EXPECT_GT (render.peak(), 0.001f);
    EXPECT_EQ (engine->getParameter (Param::noiseOscOffset)->getCurrentValue(), 0.0f);
    plugin.reset();
    test::dispatchPendingMessages();
}



TEST (HostAutomationGlide, AGlideStepsOncePer32SamplesAlsoInShortAndUnevenBlocks)
{
    // A volume change glides one step per 32 samples whatever the host's blocks: the step due
    // at 32 k samples (the first at once) is taken at the start of the first sub-block that
    // starts there or later. So once the sub-block that starts at sample s has run, the glide
    // has taken s / 32 + 1 steps (rounded down). It is checked before every host block of
    // one sample, seven, a sub-block, 40 (a sub-block and 8) and 224 samples, against the
    // values the glide takes step by step when the engine's ticks are called directly.
    constexpr int length = 3136; // 98 steps
    struct Host
    {
        Host()
        {
            plugin->prepareToPlay (rate, 512);
            plugin->getParameters()[engine->getParameter (Param::osc1Volume)->getHostIndex()]->setValue (0.1f);
        }
        ~Host()
        {
            plugin.reset();
            test::dispatchPendingMessages();
        }
        float volume() const { return engine->getNormalisedParameter (Param::osc1Volume, true, false); }

        std::unique_ptr<juce::AudioProcessor> plugin { createPluginFilter() };
        BaseProcessor* engine = dynamic_cast<JuceProcessorWrapper*> (plugin.get())->getEngine();
    };

    std::vector<float> afterSteps;
    {
        Host stepped;
        for (int k = 0; k <= length / 32; ++k)
        {
            afterSteps.push_back (stepped.volume());
            stepped.engine->advanceTick();
        }
    }
    ASSERT_NE (afterSteps[1], afterSteps[0]);
    ASSERT_NE (afterSteps[2], afterSteps[1]);
    EXPECT_GT (afterSteps.back(), 0.1001f); // still gliding: 98 steps of a 50 ms glide

    for (const int blockLength : { 1, 7, 32, 40, 224 })
    {
        Host host;
        int lastSubBlockStart = -1, firstWrong = -1;
        const auto stepsTaken = [&] { return lastSubBlockStart < 0 ? 0 : lastSubBlockStart / 32 + 1; };
        test::renderThroughHost (*host.plugin, {}, length, [=] (int) { return blockLength; }, [&] (int start)
        {
            if (firstWrong < 0 && host.volume() != afterSteps[(size_t) stepsTaken()])
                firstWrong = start;
            const int n = std::min (blockLength, length - start);
            lastSubBlockStart = start + (n - 1) / 32 * 32;
        });
        EXPECT_EQ (firstWrong, -1) << blockLength << "-sample blocks: the glide is off before the block at this sample";
        EXPECT_EQ (host.volume(), afterSteps[(size_t) stepsTaken()]) << blockLength << "-sample blocks, at the end";
    }
}
