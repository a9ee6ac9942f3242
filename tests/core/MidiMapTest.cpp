/*
 * Checks the engine's MIDI controller map, where each controller 0..127 points at one parameter
 * index or at -1. A learn target takes the next controller that arrives, and a mapped controller
 * then moves its parameter. The fixture gives the engine a recording host, so begin, value and end
 * calls ('b', 'v', 'e') can be compared. A change set by handleController reaches the host only
 * when deliverAudioThreadChanges runs, and reaches listeners only when pending messages are
 * dispatched. Later tests read the map from state XML and save it to a file of its own.
 */
#include "core/ChunkFile.h"
#include "core/MidiMap.h"
#include "core/StateSerializer.h"
#include "EngineStateSupport.h"
#include "support/AllocationCounter.h"
#include "support/RecordingParameterHost.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** The synthesizer's engine telling a recording double, not a wrapper, what the host hears. */
class EngineWithRecordedHost : public Processor
{
public:
    // The wrapper goes only to the base constructor; host calls reach the recorder through the
    // override below.
    EngineWithRecordedHost (JuceProcessorWrapper& unusedWrapper, RecordingParameterHost& recorder)
        : Processor (unusedWrapper), host (recorder)
    {
    }
    IParameterHost* getReachableHost() const override { return &host; }

private:
    RecordingParameterHost& host;
};

struct CountingListener : ParameterListener
{
    void parameterChanged (BaseParameter*) override { ++calls; }
    int calls = 0;
};

class MidiMapTest : public ::testing::Test
{
protected:
    // Runs messages the test left queued while the engine and its parameters still exist.
    void TearDown() override
    {
        dispatchPendingMessages();
    }

    // Arms the target, then sends one controller message. That message also moves the newly mapped
    // parameter to value, which is why the learn of controller 10 below adds a host gesture.
    void learn (int parameter, int controller, float value = 0.0f)
    {
        map.setLearnTarget (parameter, true);
        map.handleController (controller, value);
    }

    /** The first host-visible linear parameter with a range of at least 0..100. */
    BaseParameter* wideLinearParameter() const
    {
        // Scans in index order for a host-visible linear parameter whose range is exactly 0..100,
        // so normalised 0.5 reads back as 50; gives null if none matches.
        for (int i = 0; i < engine.getNumParameters(); ++i)
        {
            auto* p = engine.getParameter (i);
            if (p->getCurve() == ParameterCurve::Linear && p->getHostIndex() >= 0 && p->getMinimum() == 0.0f
                && p->getMaximum() == 100.0f)
                return p;
        }
        return nullptr;
    }

    // host and wrapper are declared before recordedEngine because members are built in declaration
    // order, and the engine needs both at construction.
    RecordingParameterHost host;
    JuceProcessorWrapper wrapper; // the engine's constructor needs one; nothing reaches it
    EngineWithRecordedHost recordedEngine { wrapper, host };
    // Both references point into recordedEngine, so they must follow it in declaration order.
    Processor& engine = recordedEngine;
    MidiMap& map = engine.getMidiMap();
};

} // namespace

TEST_F (MidiMapTest, StartsEmptyWithoutALearnTarget)
{
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (map.getSlot (c), -1);
    EXPECT_EQ (map.getLearnTarget(), -1);
    EXPECT_EQ (map.findController (Param::masterVolume), -1);
}

TEST_F (MidiMapTest, LearningAControllerTakesItFromItsOwnerEntirely)
{
    const int a = Param::maxVoices, b = Param::pitchBendDown;
    learn (a, 20);
    learn (a, 30);
    EXPECT_EQ (map.getLearnTarget(), -1);
    EXPECT_EQ (map.getSlot (20), a);
    EXPECT_EQ (map.getSlot (30), a);

    // Taking controller 20 for b unmaps controller 30 as well, so a's earlier controllers do not
    // survive.
    learn (b, 20);
    EXPECT_EQ (map.getSlot (20), b);
    EXPECT_EQ (map.getSlot (30), -1); // A lost every controller it had
    EXPECT_EQ (map.findController (a), -1);
}

TEST_F (MidiMapTest, ALearnedParameterKeepsItsOtherControllersAndShowsTheLowest)
{
    learn (Param::maxVoices, 21);
    // 20 is learned after 21, yet findController reports 20, the lowest, rather than the latest.
    learn (Param::maxVoices, 20);
    EXPECT_EQ (map.getSlot (20), Param::maxVoices);
    EXPECT_EQ (map.getSlot (21), Param::maxVoices);
    EXPECT_EQ (map.findController (Param::maxVoices), 20);

    map.unmapParameter (Param::maxVoices);
    EXPECT_EQ (map.findController (Param::maxVoices), -1);
}

TEST_F (MidiMapTest, LearnTargetRules)
{
    map.setLearnTarget (Param::pitchBendUp, true);
    EXPECT_EQ (map.getLearnTarget(), Param::pitchBendUp);
    map.setLearnTarget (Param::pitchBendUp, false);
    EXPECT_EQ (map.getLearnTarget(), -1);

    // An invalid target is ignored and stays set; the controller keeps its slot.
    learn (Param::maxVoices, 5);
    // Index getNumParameters is one past the last parameter, so nothing takes controller 5: the
    // learn stays armed and slot 5 keeps maxVoices.
    map.setLearnTarget (engine.getNumParameters(), true);
    map.handleController (5, 0.5f);
    EXPECT_EQ (map.getSlot (5), Param::maxVoices);
    EXPECT_EQ (map.getLearnTarget(), engine.getNumParameters());

    // Clearing the map leaves a pending learn pending.
    map.setLearnTarget (Param::glideMode, true);
    map.clear();
    EXPECT_EQ (map.getSlot (5), -1);
    EXPECT_EQ (map.getLearnTarget(), Param::glideMode);

    // Controller numbers outside 0..127 are ignored, the learn stays pending.
    map.handleController (128, 0.5f);
    map.handleController (-1, 0.5f);
    EXPECT_EQ (map.getLearnTarget(), Param::glideMode);
}

TEST_F (MidiMapTest, MappedControllerIsOneHostGestureWithoutUndoOrImmediateNotification)
{
    auto* p = wideLinearParameter();
    ASSERT_NE (p, nullptr);
    // Learning with the parameter's own normalised value leaves it in place. The delivery and
    // clear that follow drop the learn's own gesture, so only the move below is recorded.
    learn (p->getIndex(), 7, p->normalise (p->getCurrentValue()));
    engine.deliverAudioThreadChanges();
    host.calls.clear();
    const auto undoSteps = engine.getUndoStack()->getNumUndoSteps();
    CountingListener listener;
    p->addListener (&listener);

    // 0.5 on a 0..100 linear parameter gives 50.
    engine.handleController (7, 0.5f); // as the wrapper dispatches it

    // The value is set at once; the host hears nothing from the audio thread.
    EXPECT_EQ (p->getCurrentValue(), 50.0f);
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (listener.calls, 0);

    // The message thread's delivery sends one gesture and posts the listener call.
    engine.deliverAudioThreadChanges();
    const int h = p->getHostIndex();
    using Call = RecordingParameterHost::Call;
    EXPECT_EQ (host.calls, (std::vector<Call> { { 'b', h, 0.0f }, { 'v', h, 0.5f }, { 'e', h, 0.0f } }));
    EXPECT_EQ (engine.getUndoStack()->getNumUndoSteps(), undoSteps);
    EXPECT_FALSE (p->isGestureOpen());

    // The editor hears of it later, through the message thread and the status hint.
    EXPECT_EQ (listener.calls, 0);
    dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 1);
    // The hint names the moved parameter once, then reads -1.
    EXPECT_EQ (map.takeStatusHint(), p->getIndex());
    EXPECT_EQ (map.takeStatusHint(), -1);

    // Delivered once: nothing more on the next round.
    engine.deliverAudioThreadChanges();
    EXPECT_EQ (host.calls.size(), 3u);
    p->removeListener (&listener);
}

TEST_F (MidiMapTest, ControllerMovingAParameterTheUserDragsSendsItsValueInsideTheUsersGesture)
{
    auto* p = wideLinearParameter();
    learn (p->getIndex(), 7);
    engine.deliverAudioThreadChanges();
    host.calls.clear();

    // With the user's gesture open, the controller's value lands between the user's begin and end:
    // three calls, with no second begin and end pair.
    p->beginGesture();
    engine.handleController (7, 0.25f);
    engine.deliverAudioThreadChanges();
    p->endGesture (true);

    const int h = p->getHostIndex();
    using Call = RecordingParameterHost::Call;
    EXPECT_EQ (host.calls, (std::vector<Call> { { 'b', h, 0.0f }, { 'v', h, 0.25f }, { 'e', h, 0.0f } }));
}

TEST_F (MidiMapTest, SteppedParameterMovesThroughItsSteps)
{
    BaseParameter* stepped = nullptr;
    for (int i = 0; i < engine.getNumParameters() && stepped == nullptr; ++i)
        if (engine.getParameter (i)->getCurve() == ParameterCurve::Stepped && engine.getParameter (i)->getMaximum() >= 4.0f)
            stepped = engine.getParameter (i);
    ASSERT_NE (stepped, nullptr);
    learn (stepped->getIndex(), 3);
    // 127/127 = 1.0 reaches the top step and 0 the bottom one, so the controller spans the whole
    // range.
    map.handleController (3, 127.0f / 127.0f);
    EXPECT_EQ (stepped->getCurrentValue(), stepped->getMaximum());
    map.handleController (3, 0.0f);
    EXPECT_EQ (stepped->getCurrentValue(), stepped->getMinimum());
}

TEST_F (MidiMapTest, ControllerPathAllocatesNothing)
{
    auto* p = wideLinearParameter();
    learn (p->getIndex(), 9);
    map.handleController (9, 0.1f);
    engine.deliverAudioThreadChanges();
    host.calls.clear();

    AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        engine.handleController (9, (float) (i % 128) / 127.0f);
    map.setLearnTarget (p->getIndex() + 1, true);
    engine.handleController (10, 0.5f);
    const auto allocations = counter.count();
    EXPECT_EQ (allocations, 0u);

    // Every move is one gesture once the message thread delivers them, in order.
    engine.deliverAudioThreadChanges();
    // 100 moves plus the learn's move of the next parameter give 101 gestures of three calls each:
    // 303.
    ASSERT_EQ (host.calls.size(), 303u);
    // calls[1] is the value of the first move, i = 0. Passing 0 through denormalise and normalise
    // matches whatever rounding the curve applies.
    EXPECT_FLOAT_EQ (host.calls[1].value, p->normalise (p->denormalise (0.0f)));
    // calls[300..302] form the learn's gesture, so index 301 is its value call on the next
    // parameter.
    EXPECT_EQ (host.calls[301].hostIndex, engine.getParameter (p->getIndex() + 1)->getHostIndex());
}

TEST_F (MidiMapTest, UnmappedControllerChangesNothing)
{
    // Copies the whole engine state, so the check covers more than the host calls.
    const EngineStateCopy before (engine);
    engine.handleController (44, 1.0f);
    engine.deliverAudioThreadChanges();
    EXPECT_TRUE (host.calls.empty());
    expectSameState (EngineStateCopy (engine), before);
}

//==============================================================================
TEST_F (MidiMapTest, ReadingReplacesTheWholeMap)
{
    learn (Param::masterPan, 1);
    learn (Param::limiter, 2);

    const auto uuid = [&] (int i) { return engine.getParameter (i)->getUuidText(); };
    const auto xml = juce::parseXML ("<plugin><parameters/><MIDIMAP>"
                                     "<controller cc=\"7\" parameter=\"" + uuid (Param::osc3Semitone) + "\"/>"
                                     "<controller cc=\"07\" parameter=\"" + uuid (Param::osc1Unison) + "\"/>"
                                     "<controller cc=\"8\" parameter=\"" + uuid (Param::osc2Unison) + "\"/>"
                                     "<controller cc=\"8\" parameter=\"" + uuid (Param::osc3Unison) + "\"/>"
                                     "<anything cc=\"9\" parameter=\"" + uuid (Param::osc1Detune) + "\"/>"
                                     "<controller cc=\"10\" parameter=\"00000000000000000000000000000001\"/>"
                                     "<controller cc=\"11\" parameter=\"\"/>"
                                     "<controller cc=\"128\" parameter=\"" + uuid (Param::osc2Detune) + "\"/>"
                                     "<controller cc=\"-1\" parameter=\"" + uuid (Param::osc3Detune) + "\"/>"
                                     "</MIDIMAP></plugin>");
    // Controllers 1 and 2 lose their earlier mappings. 7 and 8 each keep their first entry. An
    // element named anything still maps 9, so only the cc and parameter attributes count. A
    // parameter id that matches no parameter, an empty id, and cc 128 or -1 are dropped.
    map.readXml (*xml);

    std::vector<int> expected (128, -1);
    expected[7] = Param::osc3Semitone;
    expected[8] = Param::osc2Unison;
    expected[9] = Param::osc1Detune;
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (map.getSlot (c), expected[(size_t) c]) << c;

    map.readXml (juce::XmlElement ("plugin")); // no map: every controller unmapped
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (map.getSlot (c), -1);
}

TEST_F (MidiMapTest, MapFileRoundTripsAndHoldsOnlyTheMap)
{
    // getNonexistentChildFile picks an unused name in the temp directory; the file is deleted at
    // the end.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("map", ".mmap");
    learn (Param::flt2Src, 1);
    learn (Param::phaserFeedback, 74);
    learn (Param::allFltCutoff, 127);
    map.saveToFile (file);
    ASSERT_TRUE (file.existsAsFile());

    const auto xml = ChunkFile::loadCompressed (file);
    ASSERT_NE (xml, nullptr);
    // The map file has the preset layout: empty parameter and block lists, and one midimap child
    // per controller, 128.
    EXPECT_EQ (xml->getChildByName ("parameters")->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildByName ("blocks")->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildByName ("midimap")->getNumChildElements(), 128);

    EngineInstance other;
    juce::Random random (5);
    // Random values in the other engine show that loading keeps its parameter bits and blocks and
    // changes only the slots.
    randomise (other.engine, random);
    EngineStateCopy before (other.engine);
    other.engine.getMidiMap().loadFromFile (file);
    EngineStateCopy after (other.engine);
    EXPECT_EQ (after.valueBits, before.valueBits);
    EXPECT_TRUE (after.blocks == before.blocks);
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (other.engine.getMidiMap().getSlot (c), map.getSlot (c)) << c;

    // A missing or foreign file changes nothing.
    other.engine.getMidiMap().loadFromFile (file.getSiblingFile ("missing.mmap"));
    // A default juce::File names no file; like the missing one, it leaves slot 74 mapped.
    other.engine.getMidiMap().loadFromFile (juce::File());
    EXPECT_EQ (other.engine.getMidiMap().getSlot (74), Param::phaserFeedback);

    // A preset file read as a map clears it (it holds no map).
    const auto preset = file.getSiblingFile (file.getFileNameWithoutExtension() + ".zarvo");
    ASSERT_TRUE (engine.savePresetFile (preset));
    other.engine.getMidiMap().loadFromFile (preset);
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ (other.engine.getMidiMap().getSlot (c), -1);

    file.deleteFile();
    preset.deleteFile();
}
