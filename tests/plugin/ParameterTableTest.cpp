/*
 * Checks the engine's parameter table against what a host sees through the JUCE wrapper. It
 * compares each host row's name, group, steps, default and text conversions with a reference
 * table, then checks engine indices, identities, hidden rows, smoothing and exponents, and round
 * trips of stepped values. The last tests cover how host automation and gestures reach the undo
 * stack, the listeners and the host. Each test gets the engine and its wrapper from PluginFixture.
 * Host writes are expected to bypass undo and to reach listeners only after the engine hands them
 * over and the message thread is pumped.
 */
#include "core/JuceProcessorWrapper.h"
#include "plugin/Processor.h"
#include "core/HostParameterRows.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace zarvo;

namespace
{

using EngineFixture = zarvo::test::PluginFixture;

using ParameterTable = EngineFixture;

} // namespace

TEST_F (ParameterTable, HostSeesEveryRowAsTabled)
{
    // The wrapper and the reference table both hold 524 rows; the loop indexes the engine and the
    // wrapper with each row's hostIndex, so a gap or mismatch shows as a wrong name or index
    // below.
    ASSERT_EQ (wrapper->getParameters().size(), 524);
    ASSERT_EQ (std::size (zarvo::test::kHostParameterRows), 524u);

    for (const auto& row : zarvo::test::kHostParameterRows)
    {
        SCOPED_TRACE (row.name);
        const int h = row.hostIndex;
        // p is the engine's view of the row and hosted is the wrapper's; the checks below compare
        // each with the reference row.
        auto* p = engine->getHostParameter (h);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (wrapper->getParameters()[h]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (p->getIndex(), row.index);
        EXPECT_EQ (p->getHostIndex(), h);
        EXPECT_EQ (hosted->getName (1024), juce::String (row.name));
        EXPECT_EQ (p->getGroup(), juce::String (row.group));
        // The step count a VST3 host reads: one less than the discrete values, 0 when continuous.
        EXPECT_EQ (hosted->isDiscrete() ? hosted->getNumSteps() - 1 : 0, row.steps);
        // The tabled default may lie outside 0..1, while the value read back is clamped into that
        // range, so these two comparisons differ for such rows.
        EXPECT_EQ (hosted->getDefaultValue(), row.normalisedDefault);
        EXPECT_EQ (hosted->getValue(), std::clamp (row.normalisedDefault, 0.0f, 1.0f));
        EXPECT_EQ (hosted->getCurrentValueAsText(), juce::String (row.defaultText));
        EXPECT_EQ (hosted->getLabel(), "");
        // The identifier the host stores is the engine's identity text, not the index or the name.
        EXPECT_EQ (hosted->getParameterID(), p->getUuidText());
        // kTextValues are probe values shared by all rows; textAt holds each row's expected text
        // for those probes, in the same order.
        for (size_t k = 0; k < std::size (zarvo::test::kTextValues); ++k)
            EXPECT_EQ (hosted->getText (zarvo::test::kTextValues[k], 1024), juce::String (row.textAt[k]))
                << "at " << zarvo::test::kTextValues[k];
    }
}

TEST_F (ParameterTable, IndicesIdentitiesAndHiddenRows)
{
    ASSERT_EQ (engine->getNumParameters(), Param::count);
    std::set<juce::String> ids;
    for (int i = 0; i < engine->getNumParameters(); ++i)
    {
        auto* p = engine->getParameter (i);
        EXPECT_EQ (p->getIndex(), i);
        EXPECT_EQ (p->getOwner(), engine);
        EXPECT_NE (p->getConverter(), nullptr);
        const auto id = p->getUuidText();
        // An identity is exactly 32 lowercase hex digits; a false second from the set insert means
        // an earlier parameter already had it.
        EXPECT_TRUE (id.containsOnly ("0123456789abcdef") && id.length() == 32) << id;
        EXPECT_TRUE (ids.insert (id).second) << "duplicate identity " << id;
        // Lookup by the raw identity must return this same object, not just a parameter with the
        // same text.
        EXPECT_EQ (engine->findParameterById (p->getUuid()), p);
    }

    // These rows are pinned to fixed identities, so changing any of them fails here even when all
    // identities stay unique.
    EXPECT_EQ (engine->getParameter (Param::masterVolume)->getUuidText(), "c31a25da191611e793ae92361f002671");
    EXPECT_EQ (engine->getParameter (Param::osc1Power)->getUuidText(), "4fb52ccf90b1481abe7c51a5760f818b");
    EXPECT_EQ (engine->getParameter (Param::modMtx01Power)->getUuidText(), "21b928e01dfe4f619046a11c2446b478");
    EXPECT_EQ (engine->getParameter (Param::allFltCutoff)->getUuidText(), "6ac5776d5f674ae2a58cb26f7d6ffd30");

    const char* hidden[] = { "OSC1 Pitch", "OSC2 Pitch", "OSC3 Pitch", "All OSC Pitch", "All FLT Cutoff" };
    // The loop assumes osc1Pitch through allFltCutoff are five consecutive indices in the order of
    // hidden; i - Param::osc1Pitch selects the expected name.
    for (int i = Param::osc1Pitch; i <= Param::allFltCutoff; ++i)
    {
        auto* p = engine->getParameter (i);
        EXPECT_EQ (p->getName(), hidden[i - Param::osc1Pitch]);
        // A host index of -1 means the row is not among the wrapper's parameters.
        EXPECT_EQ (p->getHostIndex(), -1);
        EXPECT_EQ (p->getCurve(), ParameterCurve::Linear);
    }
    // Hidden rows still carry a group.
    EXPECT_EQ (engine->getParameter (Param::allFltCutoff)->getGroup(), "Filter");
    EXPECT_EQ (engine->getParameter (Param::allOscPitch)->getGroup(), "Oscillator");
}

TEST_F (ParameterTable, SmoothingAndExponentOverrides)
{
    // Rebuilds the smoothing rule from index ranges and names; the first match wins. Example: a
    // row outside every range gets -1 if stepped and 50 otherwise.
    auto expectedSmoothing = [] (BaseParameter* p) -> float
    {
        const int i = p->getIndex();
        const auto name = p->getName();
        if (i == Param::masterTune || i == Param::pitchBendDown || i == Param::pitchBendUp || name.endsWith ("Octave")
            || name.endsWith ("Semitone"))
            return 25.0f;
        if (i >= Param::osc1Power && i <= Param::osc3SendF2 && name.endsWith (" FX"))
            return 75.0f;
        if (i >= Param::modMtx01Depth && i <= Param::modMtx27Depth)
            return 7.0f;
        if (i >= Param::arpNote01 && i <= Param::arpTie1601)
            return 0.0f;
        return p->getCurve() == ParameterCurve::Stepped ? -1.0f : 50.0f;
    };

    int overridden = 0;
    for (int i = 0; i < engine->getNumParameters(); ++i)
    {
        auto* p = engine->getParameter (i);
        EXPECT_EQ (p->getSmoothingMs(), expectedSmoothing (p)) << p->getName();
        // Only reverbPreDelay has an exponent other than 1.
        EXPECT_EQ (p->getExponent(), i == Param::reverbPreDelay ? 2.0f : 1.0f) << p->getName();
        overridden += p->getSmoothingMs() == 25.0f || p->getSmoothingMs() == 75.0f || p->getSmoothingMs() == 7.0f ? 1 : 0;
    }
    // Fixes the total of rows at 25, 75 or 7 ms, 39 in all. A row that moves into or out of these
    // groups changes the count even where expectedSmoothing agrees with it.
    EXPECT_EQ (overridden, 3 + 6 + 3 + 27);
}

TEST_F (ParameterTable, EveryWholeNumberOfEverySteppedRowRoundTrips)
{
    int rows = 0;
    for (int i = 0; i < engine->getNumParameters(); ++i)
    {
        auto* p = engine->getParameter (i);
        if (p->getCurve() != ParameterCurve::Stepped)
            continue;
        ++rows;
        // Every whole number from minimum to maximum must survive normalise then denormalise
        // exactly, and setValue then getValue. Example: a row from 0 to 3 probes 0, 1, 2 and 3.
        const int lo = (int) p->getMinimum(), hi = (int) p->getMaximum();
        for (int v = lo; v <= hi; ++v)
        {
            const float x = p->normalise ((float) v);
            EXPECT_EQ (p->denormalise (x), (float) v) << p->getName() << " " << v;
            p->setValue ((float) v);
            EXPECT_EQ (p->getValue (false, false), (float) v) << p->getName() << " " << v;
        }
        // The ends of the normalised range map exactly onto the row's limits.
        EXPECT_EQ (p->denormalise (0.0f), p->getMinimum());
        EXPECT_EQ (p->denormalise (1.0f), p->getMaximum());
        // Sync rows never reach the free rate (index 30) through their range.
        if (p->getConverter() == syncDivisionText)
        {
            EXPECT_LT (p->getMaximum(), 30.0f);
        }
        // Restores the row after the setValue calls so later rows run against an engine at its
        // defaults.
        p->resetToDefault();
    }
    EXPECT_GT (rows, 0);
}

TEST_F (ParameterTable, HostChangesNeitherRecordUndoNorAllocate)
{
    auto* undo = engine->getUndoStack();
    ASSERT_NE (undo, nullptr);
    const auto& hosted = wrapper->getParameters();
    // The host index is looked up from the engine, not assumed.
    const int host = engine->getParameter (Param::masterVolume)->getHostIndex();

    // Normalised 0.8 reads back as 80 in the engine and as the text 80%.
    hosted[host]->setValue (0.8f);
    EXPECT_FLOAT_EQ (engine->getParameter (Param::masterVolume)->getCurrentValue(), 80.0f);
    EXPECT_FLOAT_EQ (hosted[host]->getValue(), 0.8f);
    EXPECT_EQ (hosted[host]->getCurrentValueAsText(), "80%");
    EXPECT_EQ (undo->getNumUndoSteps(), 0u);

    hosted[host]->setValue (std::numeric_limits<float>::quiet_NaN());
    // NaN does not keep the earlier 80: the volume reads 25 afterwards.
    EXPECT_FLOAT_EQ (engine->getParameter (Param::masterVolume)->getCurrentValue(), 25.0f);

    const int maxVoices = engine->getParameter (Param::maxVoices)->getHostIndex();
    hosted[maxVoices]->setValue (0.5f);
    // The normalised midpoint of maxVoices lands on the whole value 9.
    EXPECT_EQ (engine->getParameter (Param::maxVoices)->getCurrentValue(), 9.0f);

    // As the audio thread would: automation of every host parameter allocates nothing.
    {
        zarvo::test::AllocationCounter counter;
        for (int round = 0; round < 4; ++round)
            for (int h = 0; h < hosted.size(); ++h)
                hosted[h]->setValue ((float) ((h + round) % 10) / 9.0f);
        EXPECT_EQ (counter.count(), 0u);
    }
    EXPECT_EQ (undo->getNumUndoSteps(), 0u);

    // The listeners hear of it on the message thread.
    struct Counter : ParameterListener
    {
        void parameterChanged (BaseParameter*) override { ++calls; }
        int calls = 0;
    } listener;
    // Drains notifications from the earlier writes before the listener is added, so calls counts
    // only the write below.
    zarvo::test::dispatchPendingMessages();
    engine->getParameter (Param::masterVolume)->addListener (&listener);
    hosted[host]->setValue (0.1f);
    // A host write reaches listeners only after deliverAudioThreadChanges hands it over and the
    // message queue is dispatched; exactly one call is expected.
    engine->deliverAudioThreadChanges();
    zarvo::test::dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 1);
    engine->getParameter (Param::masterVolume)->removeListener (&listener);
}

TEST_F (ParameterTable, GesturesReachTheHostOnlyOnceTheEngineIsInPlace)
{
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { begins.push_back (index); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }
        std::vector<std::pair<int, float>> changes;
        std::vector<int> begins, ends;
    } listener;
    wrapper->addListener (&listener);

    // Unlike the host writes above, an engine-side gesture goes out to the host as begin, change
    // and end, and endGesture (true) adds one undo step.
    auto* p = engine->getParameter (Param::noiseOscPower); // the last host index
    p->beginGesture();
    p->setValue (1);
    p->notifyHost();
    p->endGesture (true);
    wrapper->removeListener (&listener);

    EXPECT_EQ (listener.begins, std::vector<int> { 523 });
    EXPECT_EQ (listener.ends, std::vector<int> { 523 });
    ASSERT_EQ (listener.changes.size(), 1u);
    // The change reaches the host as the host index 523 with the normalised value 1.
    EXPECT_EQ (listener.changes[0], (std::pair<int, float> { 523, 1.0f }));
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), 1u);

    // A gesture on a parameter the host does not see still records its step.
    auto* hidden = engine->getParameter (Param::allFltCutoff);
    hidden->beginGesture();
    hidden->setValue (40);
    hidden->endGesture (true);
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), 2u);
}

TEST_F (ParameterTable, EngineListensToEveryParameterOnce)
{
    // The voices listen as well to the parameters of the renderings they keep for the
    // window (the sub oscillators' shapes they read as they play).
    const std::set<int> voiceTableParameters { Param::osc1Pos, Param::osc2Pos, Param::osc3Pos,
                                               Param::harmFilterBalance, Param::harmFilterShape };
    // The voice manager is cast to ParameterListener so that it compares as the same pointer as
    // the stored listener entries.
    auto* voices = static_cast<ParameterListener*> (&static_cast<Processor*> (engine)->getVoiceManager());
    for (int i = 0; i < engine->getNumParameters(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& listeners = engine->getParameter (i)->getListeners();
        const bool voicesListen = voiceTableParameters.count (i) > 0;
        // The listener order is fixed: the parameter itself first, then the engine, and the voice
        // manager third only for the five rows in voiceTableParameters.
        ASSERT_EQ (listeners.size(), voicesListen ? 3 : 2);
        EXPECT_EQ (listeners[0], engine->getParameter (i));
        EXPECT_EQ (listeners[1], static_cast<ParameterListener*> (engine));
        if (voicesListen)
        {
            EXPECT_EQ (listeners[2], voices);
        }
    }
}
