/*
 * Tests the wrapper that turns host blocks and MIDI into engine calls by giving it a
 * RecordingEngine that logs the calls it receives, the length of each render and the position
 * updates. The fixture owns the wrapper and hands it the engine. It then prepares the wrapper and
 * clears the log, processes cleared buffers, and reads back both the log and the MIDI buffer the
 * wrapper rewrote in place. The cases pin down rendering in 32-sample sub-blocks, when queued
 * events reach the engine and where the MIDI out writes them, and transport and tempo handling.
 * They also cover how the wrapper copes with hosts that send odd rates, sizes, layouts or bytes.
 */
#include "core/JuceProcessorWrapper.h"
#include "support/RecordingEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

using namespace zarvo;
using zarvo::test::FakePlayHead;
using zarvo::test::RecordingEngine;

namespace
{
// One event read back from a MidiBuffer, with its sample position kept beside the message so tests
// can check both.
struct OutMessage
{
    int position;
    juce::MidiMessage message;
};

// Copies the buffer's events in iteration order, which the tests rely on when they index out[0]
// and out[1]; an empty buffer gives an empty vector.
std::vector<OutMessage> messagesOf (const juce::MidiBuffer& buffer)
{
    std::vector<OutMessage> out;
    for (const auto metadata : buffer)
        out.push_back ({ metadata.samplePosition, metadata.getMessage() });
    return out;
}
} // namespace

class WrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The wrapper takes ownership of the engine; the raw pointer kept for inspection stays
        // valid only as long as the wrapper member lives, which is the whole fixture.
        auto owned = std::make_unique<RecordingEngine> (wrapper);
        engine = owned.get();
        wrapper.setEngine (std::move (owned));
    }

    void prepare (double rate = 48000.0, int block = 512)
    {
        wrapper.prepareToPlay (rate, block);
        // Clearing after prepareToPlay keeps whatever prepare itself logged out of the tests'
        // counts and render indices.
        engine->clearLog();
    }

    // MIDI is taken by value so the caller's buffer is untouched; the wrapper rewrites this copy,
    // so the returned buffer is the wrapper's MIDI out, not the input. channels = 0 gives a buffer
    // with no channels at all.
    juce::MidiBuffer process (int n, juce::MidiBuffer midi = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, n);
        // Cleared so the audio seen afterwards is only what the wrapper wrote.
        buffer.clear();
        wrapper.processBlock (buffer, midi);
        return midi;
    }

    // Filters the log by call name, keeping order, so tests can read the first or last call of one
    // kind and its renderIndex.
    std::vector<RecordingEngine::Call> callsNamed (const std::string& what) const
    {
        std::vector<RecordingEngine::Call> found;
        for (const auto& c : engine->calls)
            if (c.what == what)
                found.push_back (c);
        return found;
    }

    JuceProcessorWrapper wrapper;
    // Borrowed from the wrapper in SetUp; null only before SetUp runs.
    RecordingEngine* engine = nullptr;
};

//==============================================================================
struct DispatchCase
{
    // Also the suffix of the generated test name.
    const char* name;
    // Host block lengths, one processBlock call each.
    std::vector<int> blockLengths;
    int eventTime;      // a note on in the first block at this sample
    int dispatchBlock;  // block in which the engine receives it
    int subBlock;       // sub-block of that block before which it is dispatched
    int outputPosition; // where the note on is written to that block's MIDI output
};

class WrapperDispatch : public WrapperTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P (WrapperDispatch, EventReachesEngineBeforeItsSubBlockAndMidiOutAtItsEnd)
{
    const auto& c = GetParam();
    prepare();

    // Only block 0 carries the note; later blocks must stay silent, so for
    // Block100EventAt97BeforeTheRest the second block shows nothing leaks past the first even
    // though the note came late in it.
    for (size_t block = 0; block < c.blockLengths.size(); ++block)
    {
        juce::MidiBuffer in;
        if (block == 0)
            in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), c.eventTime);

        // The test compares renderIndex with c.subBlock, a sub-block number inside this block, so
        // the log is cleared before each block.
        engine->clearLog();
        const auto out = process (c.blockLengths[block], in);
        const auto notes = callsNamed ("noteOn");

        if ((int) block != c.dispatchBlock)
        {
            EXPECT_TRUE (notes.empty()) << "block " << block;
            EXPECT_TRUE (out.isEmpty()) << "block " << block;
            continue;
        }

        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].a, 60);
        // Velocity reaches the engine scaled to 0..1: 100 becomes 100/127.
        EXPECT_FLOAT_EQ (notes[0].b, 100.0f / 127.0f);
        EXPECT_EQ (notes[0].renderIndex, c.subBlock);

        const auto messages = messagesOf (out);
        ASSERT_EQ (messages.size(), 1u);
        EXPECT_TRUE (messages[0].message.isNoteOn());
        EXPECT_EQ (messages[0].message.getNoteNumber(), 60);
        EXPECT_EQ (messages[0].message.getVelocity(), 100);
        // The note on goes out at the end of the sub-block that carried it, moved back to the last
        // sample when that end is the block's end.
        EXPECT_EQ (messages[0].position, c.outputPosition);
    }
}

// Traced rows: an event at 70 of a 100-sample block falls in sub-block 2 (64..95) and is written
// at 96. At 97 it is in the 4-sample rest (96..99), sub-block 3, and the end 100 becomes 99. At 32
// of a 64-sample block, sub-block 1 ends at 64 and is written at 63. A 16-sample block is all
// sub-block 0, written at 15. In a 33-sample block sample 32 is a one-sample rest, sub-block 1,
// written at 32.
INSTANTIATE_TEST_SUITE_P (
    BlockLengthsAndEventTimes, WrapperDispatch,
    ::testing::Values (
        DispatchCase { "Block100EventAt10", { 100 }, 10, 0, 0, 32 },
        DispatchCase { "Block100EventAt70", { 100 }, 70, 0, 2, 96 },
        DispatchCase { "Block100EventAt97BeforeTheRest", { 100, 100 }, 97, 0, 3, 99 },
        DispatchCase { "Block64EventAt32", { 64 }, 32, 0, 1, 63 },
        DispatchCase { "Block64EventAt63", { 64 }, 63, 0, 1, 63 },
        DispatchCase { "ShortBlockDispatchesItsOwnEvents", { 16, 20, 64 }, 5, 0, 0, 15 },
        DispatchCase { "Block33EventAt32BeforeItsLastSample", { 33, 32 }, 32, 0, 1, 32 }),
    [] (const auto& row) { return std::string (row.param.name); });

// 100 samples split into three 32-sample sub-blocks and a 4-sample rest; the engine's update and
// render see the same lengths.
TEST_F (WrapperTest, SubBlockLoopRendersFullSubBlocksThenTheRest)
{
    prepare();
    process (100);
    EXPECT_EQ (engine->renderSizes, (std::vector<int> { 32, 32, 32, 4 }));
    EXPECT_EQ (engine->updateSizes, (std::vector<int> { 32, 32, 32, 4 }));
}

// Both events fall in sub-block 1 (32..63) of a 64-sample block, so both reach the engine before
// it and both go out at 63, the last sample, in input order.
TEST_F (WrapperTest, EventsAt40And63OfA64SampleBlockLeaveTogetherAtTheLastSample)
{
    prepare();
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 40);
    in.addEvent (juce::MidiMessage::noteOff (1, 62, (juce::uint8) 10), 63);
    const auto out = messagesOf (process (64, in));

    const auto on = callsNamed ("noteOn");
    const auto off = callsNamed ("noteOff");
    ASSERT_EQ (on.size(), 1u);
    ASSERT_EQ (off.size(), 1u);
    EXPECT_EQ (on[0].renderIndex, 1);
    EXPECT_EQ (off[0].renderIndex, 1);

    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].message.isNoteOn());
    EXPECT_TRUE (out[1].message.isNoteOff());
    EXPECT_EQ (out[0].position, 63);
    EXPECT_EQ (out[1].position, 63);
}

//==============================================================================
// Every note reaches the engine for at least one sub-block (32 samples rendered), whatever
// the host's block lengths; the MIDI out still sends its note off where it came.
struct ShortNoteCase
{
    const char* name;
    int blockLength;
    int onAt, offAt;        // samples from the start
    int renderedBeforeOff;  // samples the engine renders between the note on and the note off
    int offSentAt;          // the note off's place in the MIDI out, from the start
};

class WrapperShortNotes : public WrapperTest, public ::testing::WithParamInterface<ShortNoteCase> {};

TEST_P (WrapperShortNotes, NoteOffReachesTheEngineOnlyAfterTheNoteSoundedOneSubBlock)
{
    const auto& c = GetParam();
    prepare();

    std::vector<OutMessage> sent;
    // Feeds 1024 samples in blocks of c.blockLength, placing each event in the block holding its
    // absolute sample, and gathers the MIDI out with positions turned back into absolute samples.
    for (int start = 0; start < 1024; start += c.blockLength)
    {
        juce::MidiBuffer in;
        if (c.onAt >= start && c.onAt < start + c.blockLength)
            in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), c.onAt - start);
        if (c.offAt >= start && c.offAt < start + c.blockLength)
            in.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 20), c.offAt - start);
        for (const auto& m : messagesOf (process (c.blockLength, in)))
            sent.push_back ({ start + m.position, m.message });
    }

    const auto on = callsNamed ("noteOn");
    const auto off = callsNamed ("noteOff");
    ASSERT_EQ (on.size(), 1u);
    ASSERT_EQ (off.size(), 1u);
    // Sums the lengths rendered from the note on's sub-block up to, not including, the one before
    // which the note off arrived; the log is cleared only in prepare, so renderIndex and
    // renderSizes span every block of the loop.
    int rendered = 0;
    for (int r = on[0].renderIndex; r < off[0].renderIndex; ++r)
        rendered += engine->renderSizes[(size_t) r];
    EXPECT_EQ (rendered, c.renderedBeforeOff);
    // The held-back note off keeps its velocity: 20 becomes 20/127.
    EXPECT_FLOAT_EQ (off[0].b, 20.0f / 127.0f);

    ASSERT_EQ (sent.size(), 2u);
    EXPECT_TRUE (sent[0].message.isNoteOn());
    EXPECT_TRUE (sent[1].message.isNoteOff());
    EXPECT_EQ (sent[1].position, c.offSentAt);
}

// Traced: with 7-sample blocks, on at 30 and off at 33 both fall in block 28..34. The off waits
// for 5 renders of 7 (35, the first total of at least 32) and goes out at 34, its own block's end.
// With 100-sample blocks, on at 97 sounds 4 samples in the rest. The off at 110 lies in the next
// block's sub-block 0 (100..131), so the engine hears 4 + 32 = 36 and the MIDI out writes 132.
INSTANTIATE_TEST_SUITE_P (
    BlockLengthsAndNoteLengths, WrapperShortNotes,
    ::testing::Values (
        ShortNoteCase { "OnAndOffInOneSubBlock", 512, 40, 63, 32, 64 },
        ShortNoteCase { "OnAndOffAtOneSample", 512, 31, 31, 32, 32 },
        ShortNoteCase { "OffAtTheLastSampleOfItsBlock", 64, 40, 63, 32, 63 },
        ShortNoteCase { "SevenSampleBlocks", 7, 30, 33, 35, 34 },
        ShortNoteCase { "OneSampleBlocks", 1, 10, 10, 32, 10 },
        ShortNoteCase { "InTheRestOfAHundredSampleBlock", 100, 97, 98, 36, 99 },
        ShortNoteCase { "OverABlockEndSoonerThanASubBlock", 100, 97, 110, 36, 132 },
        ShortNoteCase { "OneSubBlockLongAsBefore", 512, 32, 64, 32, 96 },
        ShortNoteCase { "LongerInShortBlocksAsBefore", 7, 30, 100, 70, 104 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (WrapperTest, AHeldBackNoteOffNeverEndsTheNextNoteOfItsKey)
{
    // A key pressed again in the same sub-block, and a key pressed again after an all notes
    // off: the new note sounds until its own note off.
    const auto noteOn = [] { return juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100); };
    const auto noteOff = [] { return juce::MidiMessage::noteOff (1, 60); };
    // Both runs share one fixture; prepare empties the queue and clears the log between them.
    for (const bool allNotesOffBetween : { false, true })
    {
        prepare();
        juce::MidiBuffer in;
        in.addEvent (noteOn(), 40);
        in.addEvent (noteOff(), 45);
        if (allNotesOffBetween)
            in.addEvent (juce::MidiMessage::allNotesOff (1), 47);
        in.addEvent (noteOn(), 50);
        // 300 lies in sub-block 9 (288..319), so this note off reaches the engine before render 9.
        in.addEvent (noteOff(), 300);
        process (512, in);
        process (512);

        const auto ons = callsNamed ("noteOn");
        ASSERT_EQ (ons.size(), 2u);
        for (const auto& off : callsNamed ("noteOff"))
            EXPECT_FALSE (off.renderIndex > ons[1].renderIndex && off.renderIndex < 9)
                << "released at sub-block " << off.renderIndex << (allNotesOffBetween ? " after all notes off" : "");
        EXPECT_EQ (callsNamed ("noteOff").back().renderIndex, 9); // the one at 300
    }
}

//==============================================================================
TEST_F (WrapperTest, OutputChannelFollowsLastIncomingNoteMessage)
{
    // The controller on channel 9 is not a note message and is not sent, so only the two notes go
    // out, both on channel 3 taken from the note off, the last note message.
    prepare();
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100), 0);
    in.addEvent (juce::MidiMessage::controllerEvent (9, 1, 64), 1);
    in.addEvent (juce::MidiMessage::noteOff (3, 60, (juce::uint8) 0), 2);
    const auto out = messagesOf (process (64, in));
    ASSERT_EQ (out.size(), 2u);
    for (const auto& m : out)
        EXPECT_EQ (m.message.getChannel(), 3);
}

TEST_F (WrapperTest, OutputGoesOnChannelOneWhenNoNoteCameInThisBlock)
{
    prepare();
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (7, 64, (juce::uint8) 100), 20);
    // The zero-length call still takes the MIDI in.
    process (0, in); // a call without samples: the note plays from the next block

    // This block brought no incoming note, so the note from channel 7 is written on channel 1.
    const auto out = messagesOf (process (32));
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].message.isNoteOn());
    EXPECT_EQ (out[0].message.getChannel(), 1);
}

TEST_F (WrapperTest, IncomingMidiIsNeverEchoedAndProgramAndSystemMessagesProduceNothing)
{
    prepare();
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    in.addEvent (juce::MidiMessage::pitchWheel (1, 0x3000), 1);
    in.addEvent (juce::MidiMessage::channelPressureChange (1, 50), 2);
    in.addEvent (juce::MidiMessage::aftertouchChange (1, 60, 50), 3);
    in.addEvent (juce::MidiMessage::programChange (1, 4), 4);
    in.addEvent (juce::MidiMessage::midiClock(), 5);
    const juce::uint8 sysex[] = { 1, 2, 3 };
    // A three-byte sysex payload; only that it is sysex matters here.
    in.addEvent (juce::MidiMessage::createSysExMessage (sysex, 3), 6);

    const auto out = process (64, in);
    // None of these inputs comes back in the MIDI out.
    EXPECT_TRUE (out.isEmpty());

    EXPECT_EQ (callsNamed ("controller").size(), 1u);
    EXPECT_EQ (callsNamed ("pitchBend").size(), 1u);
    // Channel pressure and polyphonic aftertouch both arrive as "aftertouch" calls, hence two.
    EXPECT_EQ (callsNamed ("aftertouch").size(), 2u);
    EXPECT_EQ (engine->calls.size(), 4u); // nothing for the program change, clock or sysex
}

TEST_F (WrapperTest, FirstNoteOnRestartsTheKeyPosition)
{
    prepare();
    // With the transport stopped, 256 samples move both positions on, so a key position of 0 later
    // can only come from the note on.
    process (256); // stopped: positions have run on
    engine->clearLog();

    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    process (64, in);

    const auto first = callsNamed ("firstNoteOn");
    ASSERT_EQ (first.size(), 1u);
    // The first note on is handled before the first sub-block renders.
    EXPECT_EQ (first[0].renderIndex, 0);
    // Every sub-block after the first key sees key position 0 and the running song position.
    ASSERT_GE (engine->positions.size(), 3u);
    EXPECT_FLOAT_EQ (engine->positions.back().second, 0.0f);
    // The song position has run on to 256 + 64 = 320 while the key position was set back to 0.
    EXPECT_FLOAT_EQ (engine->positions.back().first, 256.0f + 64.0f);
}

TEST_F (WrapperTest, ResetEventEmptiesTheQueueAndSendsAllNotesOff)
{
    prepare();
    // A Reset queued ahead of a note on in the queue's own events; the reset empties the queue, so
    // the note on never reaches the engine.
    auto& own = wrapper.getMidiQueue().getOwnEvents();
    own.push_back ({ MidiEventType::Reset, 0, 0, 0.0f });
    own.push_back ({ MidiEventType::NoteOn, 5, 60, 1.0f });

    const auto out = messagesOf (process (64));
    EXPECT_EQ (callsNamed ("reset").size(), 1u);
    EXPECT_TRUE (callsNamed ("noteOn").empty());
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].message.isAllNotesOff());
    // The all notes off goes out at the end of sub-block 0, sample 32.
    EXPECT_EQ (out[0].position, 32);
}

TEST_F (WrapperTest, AllNotesOffEventGoesToEngineAndOut)
{
    prepare();
    wrapper.getMidiQueue().getOwnEvents().push_back ({ MidiEventType::AllNotesOff, 3, 0, 0.0f });
    const auto out = messagesOf (process (32));
    EXPECT_EQ (callsNamed ("allNotesOff").size(), 1u);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].message.isAllNotesOff());
    // In a 32-sample block the only sub-block ends at the block's end, so the message moves back
    // to 31.
    EXPECT_EQ (out[0].position, 31);
}

// The arpeggiator can play notes above 127: the engine gets them, the MIDI out has no key
// for them (masked they would sound as another key).
TEST_F (WrapperTest, NotesOutsideTheMidiRangeReachTheEngineButNotTheMidiOut)
{
    prepare();
    auto& own = wrapper.getMidiQueue().getOwnEvents();
    // Two notes above 127 (an on and off at 144, and an off at 128 with no matching on) and one
    // pair at 127.
    own.push_back ({ MidiEventType::NoteOn, 0, 144, 1.0f });
    own.push_back ({ MidiEventType::NoteOn, 1, 127, 1.0f });
    own.push_back ({ MidiEventType::NoteOff, 34, 144, 0.0f });
    own.push_back ({ MidiEventType::NoteOff, 35, 128, 0.0f });
    own.push_back ({ MidiEventType::NoteOff, 36, 127, 0.0f });

    const auto out = messagesOf (process (64));
    const auto ons = callsNamed ("noteOn");
    const auto offs = callsNamed ("noteOff");
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].a, 144);
    ASSERT_EQ (offs.size(), 3u);
    EXPECT_EQ (offs[0].a, 144);
    // The 128 note off reaches the engine even though no note on for 128 was queued.
    EXPECT_EQ (offs[1].a, 128);

    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].message.isNoteOn());
    EXPECT_EQ (out[0].message.getNoteNumber(), 127);
    EXPECT_TRUE (out[1].message.isNoteOff());
    EXPECT_EQ (out[1].message.getNoteNumber(), 127);
}

TEST_F (WrapperTest, PendingEventsLightTheMidiActivity)
{
    prepare();
    process (64);
    // No MIDI has arrived yet, so the activity level is exactly zero.
    EXPECT_EQ (engine->getMidiActivity(), 0.0f);

    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::controllerEvent (1, 1, 1), 0);
    process (64, in);
    // A single controller event is enough to raise the level near full.
    EXPECT_GT (engine->getMidiActivity(), 0.9f);
}

//==============================================================================
TEST_F (WrapperTest, MonoBusGetsTheAverageOfBothRenderedChannels)
{
    // Disables the input bus and makes the output mono, the layout in which the stereo render must
    // be folded into one channel.
    auto layout = wrapper.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (wrapper.setBusesLayout (layout));
    prepare (48000.0, 256);

    engine->leftLevel = 1.0f;
    engine->rightLevel = 0.25f;
    juce::AudioBuffer<float> buffer (1, 100);
    buffer.clear();
    juce::MidiBuffer midi;
    wrapper.processBlock (buffer, midi);

    EXPECT_EQ (engine->renderSizes, (std::vector<int> { 32, 32, 32, 4 }));
    for (int i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ (buffer.getSample (0, i), 0.625f) << i;
}

TEST_F (WrapperTest, StereoOutputHoldsWhatTheEngineRendered)
{
    prepare();
    engine->leftLevel = 0.5f;
    engine->rightLevel = -0.5f;
    // 70 samples: two full sub-blocks and a 6-sample rest, all holding the engine's levels
    // unchanged.
    juce::AudioBuffer<float> buffer (2, 70);
    buffer.clear();
    juce::MidiBuffer midi;
    wrapper.processBlock (buffer, midi);
    for (int i = 0; i < 70; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 0.5f);
        ASSERT_EQ (buffer.getSample (1, i), -0.5f);
    }
}

//==============================================================================
TEST_F (WrapperTest, StoppedTransportRunsPositionsOnAndWrapsByFourBars)
{
    prepare (48000.0, 512);
    // Starts the song position just below the wrap so one block crosses it.
    engine->setPositions (999900.0f, 500.0f);
    engine->clearLog();

    process (100); // no play head: 120 bpm, stopped
    ASSERT_FALSE (engine->positions.empty());
    // Four bars at 120 bpm and 48 kHz are 384,000 samples.
    EXPECT_FLOAT_EQ (engine->positions.front().first, 999900.0f + 100.0f - 384000.0f);
    // Traced: 999900 + 100 = 1000000, less one four-bar length gives 616000; the key position runs
    // on from 500 to 600 without wrapping.
    EXPECT_FLOAT_EQ (engine->positions.front().second, 600.0f);
    // With no play head the tempo defaults to 120 and the transport reads as stopped.
    EXPECT_FLOAT_EQ (engine->getTempo(), 120.0f);
    EXPECT_FALSE (engine->isPlaying());
}

TEST_F (WrapperTest, PlayingHostSetsBothPositionsToItsTime)
{
    FakePlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (90.0);
    head.info.setTimeInSamples (123456);
    // The wrapper holds this pointer until it is set back to null at the end, before head goes out
    // of scope.
    wrapper.setPlayHead (&head);
    prepare();

    process (64);
    EXPECT_EQ (callsNamed ("transportStarted").size(), 1u);
    EXPECT_FLOAT_EQ (engine->getTempo(), 90.0f);
    EXPECT_FLOAT_EQ (engine->getSongPosition(), 123456.0f);
    // While the host plays, song and key position both take the host's sample time.
    EXPECT_FLOAT_EQ (engine->getKeyPosition(), 123456.0f);

    engine->clearLog();
    process (64);
    // The play head still says playing, so no new start is logged.
    EXPECT_TRUE (callsNamed ("transportStarted").empty()); // only on a change

    head.info.setIsPlaying (false);
    process (64);
    EXPECT_EQ (callsNamed ("transportStopped").size(), 1u);
    // Once stopped, the song position runs on from the last host time by the 64 samples of this
    // block.
    EXPECT_FLOAT_EQ (engine->getSongPosition(), 123456.0f + 64.0f);
    wrapper.setPlayHead (nullptr);
}

struct PlayHeadCase
{
    const char* name;
    bool answers;
    // NegativeTempo uses -0.5, above the cut, so its tempo is still handed to the play head.
    double bpm; // <= -1: no tempo given
    float expectedTempo;
};

class WrapperPlayHead : public WrapperTest, public ::testing::WithParamInterface<PlayHeadCase> {};

TEST_P (WrapperPlayHead, UnusableTempoFallsBackTo120AndOthersAreHeldInRange)
{
    const auto& c = GetParam();
    FakePlayHead head;
    // PlayHeadAnswersNothing holds a valid 100 bpm but answers false, so the 120 it expects can
    // only come from the fallback.
    head.answers = c.answers;
    if (c.bpm > -1.0)
        head.info.setBpm (c.bpm);
    head.info.setTimeInSamples (1000);
    wrapper.setPlayHead (&head);
    prepare();
    process (64);
    EXPECT_FLOAT_EQ (engine->getTempo(), c.expectedTempo);
    // No row sets playing, so the transport stays stopped and no start is logged.
    EXPECT_FALSE (engine->isPlaying());
    EXPECT_TRUE (callsNamed ("transportStarted").empty());
    wrapper.setPlayHead (nullptr);
}

// A tempo that is missing, zero, negative, NaN or infinite gives 120; finite tempi are clamped, so
// 999.5 and 1e300 give 999, and 0.25 and 1e-300 give 1.
INSTANTIATE_TEST_SUITE_P (
    Tempi, WrapperPlayHead,
    ::testing::Values (PlayHeadCase { "PlayHeadAnswersNothing", false, 100.0, 120.0f },
                       PlayHeadCase { "NoTempo", true, -2.0, 120.0f },
                       PlayHeadCase { "TempoZero", true, 0.0, 120.0f },
                       PlayHeadCase { "NegativeTempo", true, -0.5, 120.0f },
                       PlayHeadCase { "NotANumber", true, std::nan (""), 120.0f },
                       PlayHeadCase { "Infinite", true, HUGE_VAL, 120.0f },
                       PlayHeadCase { "Valid", true, 133.0, 133.0f },
                       // Tempos beyond every host's range are held to 1 .. 999 bpm.
                       PlayHeadCase { "Fastest", true, 999.0, 999.0f },
                       PlayHeadCase { "JustAboveFastest", true, 999.5, 999.0f },
                       PlayHeadCase { "TenThousand", true, 10000.0, 999.0f },
                       PlayHeadCase { "Ten30", true, 1e30, 999.0f },
                       PlayHeadCase { "BeyondFloat", true, 1e300, 999.0f },
                       PlayHeadCase { "Slowest", true, 1.0, 1.0f },
                       PlayHeadCase { "BelowSlowest", true, 0.25, 1.0f },
                       PlayHeadCase { "Tiny", true, 1e-300, 1.0f }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// Hosts that misbehave.

TEST_F (WrapperTest, ProcessBeforePrepareRendersWithoutCrashing)
{
    engine->leftLevel = 0.1f;
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    const auto out = process (96, in);
    // With no prepare, 96 samples still run as three 32-sample sub-blocks and the note on comes
    // back out.
    EXPECT_EQ (engine->renderSizes.size(), 3u);
    EXPECT_EQ (messagesOf (out).size(), 1u);
}

TEST_F (WrapperTest, StereoBlockLargerThanAnnouncedIsRenderedInPiecesOfTheAnnouncedLength)
{
    // 33 is announced, then a 100-sample block arrives, longer than prepared.
    prepare (44100.0, 33);
    engine->leftLevel = 0.3f;
    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 40);
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 99);
    wrapper.processBlock (buffer, midi);

    // Pieces of 33, 33, 33 and 1, each cut into a sub-block and the rest.
    EXPECT_EQ (engine->renderSizes, (std::vector<int> { 32, 1, 32, 1, 32, 1, 1 }));
    // The last sample, alone in the one-sample piece, was rendered too.
    EXPECT_EQ (buffer.getSample (0, 99), 0.3f);

    // Each event in its own piece, in the sub-block it falls in; MIDI out at host positions.
    const auto on = callsNamed ("noteOn");
    ASSERT_EQ (on.size(), 3u);
    // The note at 5 is in piece 0, sub-block 0. The note at 40 is 7 samples into piece 1 (33..65),
    // whose first sub-block is render 2. The note at 99 is the one-sample piece 3, render 6.
    EXPECT_EQ (on[0].renderIndex, 0);
    EXPECT_EQ (on[1].renderIndex, 2);
    EXPECT_EQ (on[2].renderIndex, 6);
    const auto out = messagesOf (midi);
    ASSERT_EQ (out.size(), 3u);
    // Positions are in the host block: piece 0's sub-block ends at 32, piece 1's at 33 + 32 = 65,
    // and the last piece ends at 100, moved back to 99.
    EXPECT_EQ (out[0].position, 32);
    EXPECT_EQ (out[1].position, 33 + 32);
    EXPECT_EQ (out[2].position, 99);
}

TEST_F (WrapperTest, MonoBlockLargerThanAnnouncedIsRenderedInPiecesInsideTheScratch)
{
    auto layout = wrapper.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (wrapper.setBusesLayout (layout));
    prepare (44100.0, 64);

    engine->leftLevel = engine->rightLevel = 0.5f;
    juce::AudioBuffer<float> buffer (1, 200);
    // Filled with 9 so any sample left unwritten would show.
    for (int i = 0; i < 200; ++i)
        buffer.setSample (0, i, 9.0f);
    juce::MidiBuffer midi;
    wrapper.processBlock (buffer, midi);
    // Samples either side of the first 64-sample piece boundary, and the last one, hold the
    // render.
    EXPECT_EQ (buffer.getSample (0, 63), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 64), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 199), 0.5f);
    // Even when rendered in pieces, no render is longer than a sub-block.
    for (const int size : engine->renderSizes)
        EXPECT_LE (size, 32);
}

TEST_F (WrapperTest, BufferWithoutChannelsStillConsumesMidi)
{
    prepare (44100.0, 128);
    juce::MidiBuffer in;
    in.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // A buffer with zero channels: the MIDI in is still read and the note on still goes out.
    const auto out = process (64, in, 0);
    EXPECT_EQ (callsNamed ("noteOn").size(), 1u);
    EXPECT_EQ (messagesOf (out).size(), 1u);
}

TEST_F (WrapperTest, BufferWithOneChannelOnAStereoBusIsTreatedAsMono)
{
    prepare (44100.0, 128);
    engine->leftLevel = 1.0f;
    engine->rightLevel = 0.0f;
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    wrapper.processBlock (buffer, midi);
    // One channel on the stereo bus is folded as mono: (1.0 + 0.0) / 2 = 0.5.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.5f);
}

TEST_F (WrapperTest, EveryStatusByteIsHandledWithoutCrashing)
{
    prepare();
    // Every status byte, data bytes and system bytes included, at lengths 1 to 3 with 0x7F data;
    // position status % 64 keeps each event inside the 64-sample block.
    for (int status = 0; status < 256; ++status)
    {
        for (int length = 1; length <= 3; ++length)
        {
            const juce::uint8 bytes[] = { (juce::uint8) status, 0x7F, 0x7F };
            juce::MidiBuffer in;
            in.addEvent (bytes, length, status % 64);
            const auto out = process (64, in);
            for (const auto metadata : out)
            {
                const auto m = metadata.getMessage();
                // Whatever comes in, the MIDI out holds only note ons, note offs or all notes off.
                EXPECT_TRUE (m.isNoteOnOrOff() || m.isAllNotesOff()) << status;
            }
        }
    }
}

TEST_F (WrapperTest, RejectsUnusableSampleRates)
{
    // The first valid prepare sets the rate; the NaN and negative calls after it must not change
    // it.
    wrapper.prepareToPlay (48000.0, 256);
    wrapper.prepareToPlay (std::nan (""), 256);
    wrapper.prepareToPlay (-1.0, -5);
    EXPECT_EQ (engine->getSampleRate(), 48000.0f);
    // Processing after the refused prepares must still run.
    process (64);
}

struct RateCase
{
    const char* name;
    double rate;
};

/** Sample rates outside the supported 8 kHz .. 768 kHz. */
class WrapperUnsupportedRate : public WrapperTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P (WrapperUnsupportedRate, IsSilentAndLeavesTheEngineAsItWas)
{
    prepare (48000.0, 512);
    engine->leftLevel = engine->rightLevel = 0.3f;

    // A refused rate leaves both the rate and the host block size from the last good prepare.
    wrapper.prepareToPlay (GetParam().rate, 256);
    EXPECT_EQ (engine->getSampleRate(), 48000.0f);
    EXPECT_EQ (engine->getHostBlockSize(), 512);

    juce::AudioBuffer<float> buffer (2, 100);
    // Prefilled with 0.7 so a block left unwritten would not read as silence.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 100; ++i)
            buffer.setSample (c, i, 0.7f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    wrapper.processBlock (buffer, midi);

    // Nothing sounds, nothing is sent back, and the engine heard of nothing (not even a panic).
    EXPECT_EQ (buffer.getMagnitude (0, 100), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (engine->calls.empty());
    EXPECT_TRUE (engine->renderSizes.empty());
    // The incoming note on was dropped, not kept queued for later.
    EXPECT_EQ (wrapper.getMidiQueue().getNumPending(), 0);

    // A supported rate again, and it plays.
    prepare (44100.0, 512);
    buffer.clear();
    wrapper.processBlock (buffer, midi);
    // 0.3 on the right channel's last sample shows rendering resumed.
    EXPECT_EQ (buffer.getSample (1, 99), 0.3f);
}

// Values just outside either end of the range, and NaN and infinity, are refused; 8 kHz and 768
// kHz themselves are accepted in the next test.
INSTANTIATE_TEST_SUITE_P (
    Rates, WrapperUnsupportedRate,
    ::testing::Values (RateCase { "JustBelowLowest", 7999.99 },
                       RateCase { "JustAboveHighest", 768000.01 },
                       RateCase { "Hundred", 100.0 },
                       RateCase { "Zero", 0.0 },
                       RateCase { "Negative", -44100.0 },
                       RateCase { "NotANumber", std::nan ("") },
                       RateCase { "Infinite", HUGE_VAL }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (WrapperTest, LowestAndHighestSupportedRatesReachTheEngine)
{
    // Both ends of the supported range, prepared in turn on the same fixture.
    for (const double rate : { 8000.0, 768000.0 })
    {
        prepare (rate, 512);
        EXPECT_EQ (engine->getSampleRate(), (float) rate);
        engine->leftLevel = 0.2f;
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        wrapper.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (0, 63), 0.2f);
    }
}

struct PreparedSizeCase
{
    const char* name;
    int announced;
    int prepared;
};

/** A host that announces no usable longest block (0 or less), or a huge one. */
class WrapperPreparedSize : public WrapperTest, public ::testing::WithParamInterface<PreparedSizeCase> {};

TEST_P (WrapperPreparedSize, IsHeldToWhatTheBuffersCanTakeAndLongerBlocksRunInPieces)
{
    const auto& c = GetParam();
    auto layout = wrapper.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (wrapper.setBusesLayout (layout));
    // Announced lengths above 8192, and 0 or below, are prepared as 8192; 512 and 8192 are kept.
    prepare (44100.0, c.announced);
    EXPECT_EQ (engine->getHostBlockSize(), c.prepared);

    // A mono block longer than any prepared length: every sample is rendered, through the
    // scratch channel, in sub-blocks.
    engine->leftLevel = engine->rightLevel = 0.5f;
    juce::AudioBuffer<float> buffer (1, 20000);
    for (int i = 0; i < 20000; ++i)
        buffer.setSample (0, i, 9.0f);
    juce::MidiBuffer midi;
    wrapper.processBlock (buffer, midi);
    // With the buffer prefilled with 9, a largest magnitude of 0.5 means every sample was
    // overwritten by the mono render.
    EXPECT_EQ (buffer.getMagnitude (0, 20000), 0.5f);
    // The rendered lengths add up to all 20000 samples, so no piece was skipped.
    EXPECT_EQ (std::accumulate (engine->renderSizes.begin(), engine->renderSizes.end(), 0), 20000);
}

INSTANTIATE_TEST_SUITE_P (
    Announced, WrapperPreparedSize,
    ::testing::Values (PreparedSizeCase { "Usual", 512, 512 },
                       PreparedSizeCase { "Longest", 8192, 8192 },
                       PreparedSizeCase { "JustPastLongest", 8193, 8192 },
                       PreparedSizeCase { "Zero", 0, 8192 },
                       PreparedSizeCase { "MinusOne", -1, 8192 },
                       PreparedSizeCase { "Lowest", std::numeric_limits<int>::min(), 8192 },
                       PreparedSizeCase { "TwoTo28", 1 << 28, 8192 },
                       PreparedSizeCase { "Highest", std::numeric_limits<int>::max(), 8192 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
TEST_F (WrapperTest, PrepareHandsOnlyChangedSettingsAndResetsTheQueue)
{
    // Called directly rather than through prepare() since the log is not checked here.
    wrapper.prepareToPlay (44100.0, 256);
    EXPECT_EQ (engine->getSampleRate(), 44100.0f);
    EXPECT_EQ (engine->getHostBlockSize(), 256);

    auto& own = wrapper.getMidiQueue().getOwnEvents();
    // A pending event and a held key, so the later prepare can be seen to drop both.
    own.push_back ({ MidiEventType::NoteOn, 500, 60, 1.0f });
    wrapper.getMidiQueue().updateHeldNotes (60, true);

    wrapper.prepareToPlay (48000.0, 128);
    EXPECT_EQ (engine->getSampleRate(), 48000.0f);
    EXPECT_EQ (engine->getHostBlockSize(), 128);
    EXPECT_EQ (wrapper.getMidiQueue().getNumPending(), 0);
    EXPECT_EQ (wrapper.getMidiQueue().getNumHeldKeys(), 0);
    // Preparing also leaves the wrapper not suspended.
    EXPECT_FALSE (wrapper.isSuspended());
}

TEST_F (WrapperTest, BypassIsSilentAndPassesNothingThrough)
{
    prepare();
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.7f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Bypass clears the 0.7 signal and removes the incoming note instead of passing it through.
    wrapper.processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

//==============================================================================
TEST (WrapperIdentity, ReportsTheProductIdentity)
{
    // Checks what the host reads about the plugin: its name, MIDI in and out, no tail, a single
    // program, no latency, and two input and two output channels by default.
    JuceProcessorWrapper wrapper;
    EXPECT_EQ (wrapper.getName(), "Zarvo");
    EXPECT_TRUE (wrapper.acceptsMidi());
    EXPECT_TRUE (wrapper.producesMidi());
    EXPECT_EQ (wrapper.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (wrapper.getNumPrograms(), 1);
    EXPECT_EQ (wrapper.getCurrentProgram(), 0);
    EXPECT_EQ (wrapper.getReportedLatency(), 0);
    EXPECT_EQ (wrapper.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (wrapper.getTotalNumInputChannels(), 2);

    // These macros are set by the build; the checks pin the name, codes, version and category it
    // sets.
    EXPECT_STREQ (JucePlugin_Name, "Zarvo");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Kelvane");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x4b4c564e); // 'KLVN'
    EXPECT_EQ (JucePlugin_PluginCode, 0x5a72566f);       // 'ZrVo'
    EXPECT_STREQ (JucePlugin_VersionString, "1.0.1");
    EXPECT_EQ (JucePlugin_VersionCode, 0x10001);
    EXPECT_STREQ (JucePlugin_Vst3Category, "Instrument|Synth");
    EXPECT_EQ (JucePlugin_IsSynth, 1);
}

TEST (WrapperIdentity, HostCallsWithoutAnEngineAnswerTheFallbacks)
{
    // No engine is set; each host-facing call below must answer a fallback without one.
    JuceProcessorWrapper wrapper;
    // No engine, no parameters: the host finds none, and gestures by index go nowhere.
    EXPECT_TRUE (wrapper.getParameters().isEmpty());
    // Indexing the empty parameter array gives nullptr rather than a parameter.
    EXPECT_EQ (wrapper.getParameters()[0], nullptr);
    // Gestures and changes by index, with no parameters to reach, must return without effect.
    wrapper.beginHostGesture (0);
    wrapper.sendHostParameterChange (0, 0.5f);
    wrapper.endHostGesture (0);
    wrapper.refreshHostDisplay();
    EXPECT_FALSE (wrapper.hasEditor());
    EXPECT_EQ (wrapper.createEditor(), nullptr);
    EXPECT_EQ (wrapper.getProgramName (0), "");

    juce::MemoryBlock state;
    wrapper.getStateInformation (state);
    // With no engine, the saved state is empty.
    EXPECT_EQ (state.getSize(), 0u);
    // Four bytes that are no valid state, given with no engine to load them.
    wrapper.setStateInformation ("junk", 4);
    wrapper.prepareToPlay (44100.0, 64);
    wrapper.reset();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.25f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    wrapper.processBlock (buffer, midi);
    // Without an engine the block is left as it came: both the test sample and the note on stay.
    EXPECT_EQ (buffer.getSample (0, 0), 0.25f); // untouched
    EXPECT_EQ (midi.getNumEvents(), 1);
}
