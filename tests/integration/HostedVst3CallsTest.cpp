// The built VST3 bundle's own interfaces, called directly as a host calls them: the whole
// process call counted for allocations, and the MIDI controller mapping a host queries.

#include "HostedProcessCallFixture.h"
#include "support/AllocationCounter.h"
#include "support/Vst3MemoryStream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace zarvo
{
namespace
{

using namespace Steinberg;
using namespace zarvo::vst3test;

TEST_F (HostedProcessCallTest, CounterSeesThePluginsAllocations)
{
    // Saving the state allocates inside the plug-in: the counter must see it, or a zero count
    // below would prove nothing.
    test::Vst3MemoryStream stream;
    const auto room = stream.bytes.capacity();
    size_t allocations = 0;
    {
        test::AllocationCounter counter;
        ASSERT_EQ (component->getState (&stream), kResultOk);
        allocations = counter.count();
    }
    EXPECT_GT (allocations, 0u);
    EXPECT_FALSE (stream.bytes.empty());
    EXPECT_EQ (stream.bytes.capacity(), room) << "the stream grew, so some allocations were the test's own";
}

TEST_F (HostedProcessCallTest, WholeProcessCallDoesNotAllocate)
{
    modWheelId = parameterIdNamed (host.getPlugin(), "MIDI CC 0|1");
    ASSERT_GE (modWheelId, 0);
    ASSERT_FALSE (inputs.empty()) << "the input bus is what the copied channel mapping came from";

    // A few blocks first: the first process calls may set things up.
    for (int b = 0; b < 4; ++b)
    {
        queueBlockInput (b);
        ASSERT_EQ (processor->process (data), kResultOk);
    }

    constexpr int numBlocks = 64;
    size_t allocations = 0;
    int notesSent = 0;
    for (int b = 4; b < 4 + numBlocks; ++b)
    {
        queueBlockInput (b);
        tresult result = kResultFalse;
        {
            test::AllocationCounter counter;
            result = processor->process (data);
            allocations += counter.count();
        }
        ASSERT_EQ (result, kResultOk);
        for (const auto& e : outputEvents.events)
            notesSent += e.type == Vst::Event::kNoteOnEvent ? 1 : 0;
    }

    EXPECT_EQ (allocations, 0u) << "allocations in " << numBlocks << " process calls";
    // The MIDI out path ran too: every block's note came back out.
    EXPECT_EQ (notesSent, numBlocks);

    // And the parameter changes arrived: the first parameter follows each block's last point
    // (0.125 in the last block above, 0.5 in the next).
    const auto afterLastBlock = firstParameterValue();
    queueBlockInput (4 + numBlocks);
    ASSERT_EQ (processor->process (data), kResultOk);
    EXPECT_NE (firstParameterValue(), afterLastBlock);
}

//==============================================================================
struct StormCase
{
    const char* name;
    int events;           // events in the block's list before its newest
    bool notes;           // notes on and off, else key pressures (which are not sent back)
    int controllerPoints; // changes of each of the 128 MIDI controller parameters of channel 1
    int announced;        // the longest block the host announces (the block is 100 samples)
};

/** A host that hands over more MIDI in one block than any player could send. */
class HostedMidiStormTest : public HostedProcessCallTest, public ::testing::WithParamInterface<StormCase>
{
protected:
    HostedMidiStormTest() : stormEvents ((size_t) GetParam().events + 1), controllerChanges (128, 64) {}

    /** The storm: events all through the block, the newest a note on of key 100, and the
        controllers of channel 1 moved again and again. */
    void queueStorm (int blockIndex)
    {
        const auto& c = GetParam();
        stormEvents.clear();
        for (int i = 0; i < c.events; ++i)
        {
            Vst::Event e {};
            e.sampleOffset = (int32) ((long long) i * 90 / c.events);
            const auto key = (int16) ((i / 2) % 96);
            if (! c.notes)
            {
                e.type = Vst::Event::kPolyPressureEvent;
                e.polyPressure.pitch = key;
                e.polyPressure.pressure = (float) (i % 100) / 100.0f;
                e.polyPressure.noteId = -1;
            }
            else if (i % 2 == 0)
            {
                e.type = Vst::Event::kNoteOnEvent;
                e.noteOn.pitch = key;
                e.noteOn.velocity = 0.5f;
                e.noteOn.noteId = -1;
            }
            else
            {
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff.pitch = key;
                e.noteOff.noteId = -1;
            }
            stormEvents.addEvent (e);
        }
        Vst::Event last {};
        last.type = Vst::Event::kNoteOnEvent;
        last.sampleOffset = 90; // dispatched in this block's last full sub-block
        last.noteOn.pitch = 100;
        last.noteOn.velocity = 0.9f;
        last.noteOn.noteId = -1;
        stormEvents.addEvent (last);

        controllerChanges.clear();
        for (int number = 0; number < 128; ++number)
        {
            int32 index = 0, point = 0;
            auto* queue = controllerChanges.addParameterData ((Vst::ParamID) controllerIds[(size_t) number], index);
            for (int p = 0; queue != nullptr && p < c.controllerPoints; ++p)
                queue->addPoint (p, ((p + number + blockIndex) % 128) / 128.0, point);
        }
        context.projectTimeSamples = (int64) blockIndex * block;
    }

    EventList stormEvents;
    ParameterChanges controllerChanges;
    std::vector<int> controllerIds;
};

TEST_P (HostedMidiStormTest, TakesInWhatFitsWithoutAllocatingAndKeepsTheNewestNote)
{
    const auto& c = GetParam();
    prepareAgain (rate, c.announced);
    const auto titles = [&] {
        std::map<juce::String, int> ids;
        for (auto* parameter : host.getPlugin().getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                ids[parameter->getName (1024)] = withId->getParameterID().getIntValue();
        return ids;
    }();
    for (int number = 0; number < 128; ++number)
    {
        const auto found = titles.find ("MIDI CC 0|" + juce::String (number));
        ASSERT_NE (found, titles.end()) << number;
        controllerIds.push_back (found->second);
    }

    data.inputEvents = &stormEvents;
    data.inputParameterChanges = &controllerChanges;
    outputEvents.events.reserve (16384);
    size_t allocations = 0;
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b)
    {
        queueStorm (b);
        outputEvents.clear();
        tresult result = kResultFalse;
        {
            test::AllocationCounter counter;
            result = processor->process (data);
            allocations += counter.count();
        }
        ASSERT_EQ (result, kResultOk);

        // The storm's newest note came through, and the plug-in went on playing.
        EXPECT_TRUE (std::any_of (outputEvents.events.begin(), outputEvents.events.end(), [] (const Vst::Event& e) {
            return e.type == Vst::Event::kNoteOnEvent && e.noteOn.pitch == 100;
        })) << "block " << b;
        const float blockPeak = outputPeak (block);
        ASSERT_TRUE (std::isfinite (blockPeak)) << "block " << b;
        peak = std::max (peak, blockPeak);
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Storms, HostedMidiStormTest,
    ::testing::Values (// One more than the 342 short messages JUCE's wrapper reserves room for.
                       StormCase { "Notes343", 342, true, 0, 100 },
                       // Notes up to the 2048 messages the plug-in sends back in one block.
                       StormCase { "Notes2047", 2046, true, 0, 100 },
                       StormCase { "Pressures5000", 5000, false, 0, 100 },
                       StormCase { "Pressures100000", 100000, false, 0, 100 },
                       StormCase { "Controllers128x64", 0, false, 64, 100 },
                       StormCase { "PressuresAndControllers", 5000, false, 64, 100 },
                       // The same, in pieces: a block longer than the host announced.
                       StormCase { "PressuresAndControllersInPieces", 5000, false, 64, 33 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
struct OversizedCase
{
    const char* name;
    int32 announced; // the longest block the host announces: 0 or less for none, or huge
    int sent;
};

/** A host that announces one block length (or none usable) and then sends longer blocks. */
class HostedOversizedBlockTest : public HostedProcessCallTest, public ::testing::WithParamInterface<OversizedCase> {};

TEST_P (HostedOversizedBlockTest, LongerBlocksThanAnnouncedAreProcessedWhole)
{
    const auto& c = GetParam();
    prepareAgain (rate, c.announced);
    modWheelId = parameterIdNamed (host.getPlugin(), "MIDI CC 0|1");
    data.numSamples = c.sent;

    int notesSent = 0;
    for (int b = 0; b < 6; ++b)
    {
        queueBlockInput (b);
        context.projectTimeSamples = (int64) b * c.sent;
        // A note near the block's end too, far past the announced length.
        Vst::Event late {};
        late.type = Vst::Event::kNoteOnEvent;
        late.sampleOffset = c.sent - 5;
        late.noteOn.pitch = 72;
        late.noteOn.velocity = 0.9f;
        late.noteOn.noteId = -1;
        inputEvents.addEvent (late);

        ASSERT_EQ (processor->process (data), kResultOk);
        for (const auto& e : outputEvents.events)
        {
            notesSent += e.type == Vst::Event::kNoteOnEvent ? 1 : 0;
            EXPECT_LT (e.sampleOffset, c.sent);
        }
        for (const auto& bus : outputChannels)
            for (const auto& channel : bus)
                for (int i = 0; i < c.sent; ++i)
                    ASSERT_TRUE (std::isfinite (channel[(size_t) i])) << "block " << b << " sample " << i;
    }
    EXPECT_EQ (notesSent, 12) << "each block's two notes came back out";

    float peak = 0.0f;
    for (const auto& bus : outputChannels)
        for (const auto& channel : bus)
            for (int i = 0; i < c.sent; ++i)
                peak = std::max (peak, std::abs (channel[(size_t) i]));
    EXPECT_GT (peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    PreparedThenSent, HostedOversizedBlockTest,
    ::testing::Values (OversizedCase { "Prepared33Sent512", 33, 512 },
                       OversizedCase { "Prepared1Sent8192", 1, 8192 },
                       // No usable length announced (0 or less): the plug-in prepares one of its own.
                       OversizedCase { "Announced0Sent512", 0, 512 },
                       OversizedCase { "AnnouncedMinus1Sent512", -1, 512 },
                       OversizedCase { "Announced0Sent16384", 0, 16384 },
                       // Far more than any block (a buffer of that length would not fit in memory).
                       OversizedCase { "Announced2To28Sent16384", 1 << 28, 16384 },
                       OversizedCase { "AnnouncedMaxSent16384", std::numeric_limits<int32>::max(), 16384 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
/** n buses of channels channels each, all reading one silent channel long enough for any
    block the tests send: more of them than a host of this plug-in would ever hand over. */
Vst::AudioBusBuffers* silentInputBuses (int n, int channels)
{
    static std::vector<float> silence (8192, 0.0f);
    static std::vector<float*> channelPointers (1024, silence.data());
    static std::vector<Vst::AudioBusBuffers> buses (64);
    for (int b = 0; b < n; ++b)
    {
        buses[(size_t) b] = {};
        buses[(size_t) b].numChannels = channels;
        buses[(size_t) b].channelBuffers32 = channelPointers.data();
    }
    return buses.data();
}

/** The call's main output bus with n channels: the test's own two first, then channels of
    scratch long enough for any block the tests send. */
void widenMainOutput (Vst::ProcessData& d, int n)
{
    static std::vector<std::vector<float>> scratch (16, std::vector<float> (16384, 0.0f));
    static std::vector<float*> channels (16);
    for (int c = 0; c < n; ++c)
        channels[(size_t) c] = c < 2 ? d.outputs[0].channelBuffers32[c] : scratch[(size_t) c].data();
    d.outputs[0].numChannels = n;
    d.outputs[0].channelBuffers32 = channels.data();
}

struct UnusableCallCase
{
    const char* name;
    /** Breaks the call; its output buses are a copy of the test's, free to change. */
    std::function<void (Vst::ProcessData&)> breakCall;
};

/** A host whose process call hands over buffers that cannot hold the block: the call is
    refused as an invalid argument. */
class HostedUnusableCallTest : public HostedProcessCallTest, public ::testing::WithParamInterface<UnusableCallCase> {};

TEST_P (HostedUnusableCallTest, RendersNothingAndChangesNothing)
{
    modWheelId = parameterIdNamed (host.getPlugin(), "MIDI CC 0|1");
    queueBlockInput (0);
    ASSERT_EQ (processor->process (data), kResultOk);
    const auto before = firstParameterValue();

    // A block that moves the first parameter and plays a note, in an unusable call.
    queueBlockInput (1);
    auto brokenOutputs = outputs;
    auto broken = data;
    broken.outputs = brokenOutputs.data();
    GetParam().breakCall (broken);
    fillOutputs (0.25f);
    EXPECT_EQ (processor->process (broken), kInvalidArgument);

    EXPECT_TRUE (outputEvents.events.empty());
    EXPECT_EQ (firstParameterValue(), before);
    for (const auto& bus : outputChannels)
        for (const auto& channel : bus)
            EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float x) { return x == 0.25f; }));

    // The next usable call plays as ever.
    queueBlockInput (3);
    ASSERT_EQ (processor->process (data), kResultOk);
    EXPECT_EQ (std::count_if (outputEvents.events.begin(), outputEvents.events.end(),
                              [] (const Vst::Event& e) { return e.type == Vst::Event::kNoteOnEvent; }), 1);
    EXPECT_NE (firstParameterValue(), before);
}

INSTANTIATE_TEST_SUITE_P (
    BrokenCalls, HostedUnusableCallTest,
    ::testing::Values (
        UnusableCallCase { "NegativeLength", [] (Vst::ProcessData& d) { d.numSamples = -1; } },
        UnusableCallCase { "VeryNegativeLength", [] (Vst::ProcessData& d) { d.numSamples = std::numeric_limits<int32>::min(); } },
        UnusableCallCase { "NoOutputBusArray", [] (Vst::ProcessData& d) { d.outputs = nullptr; } },
        UnusableCallCase { "NoInputBusArray", [] (Vst::ProcessData& d) { d.inputs = nullptr; } },
        UnusableCallCase { "NegativeBusCount", [] (Vst::ProcessData& d) { d.numOutputs = -1; } },
        UnusableCallCase { "SamplesWithoutOutputBuses", [] (Vst::ProcessData& d) { d.numOutputs = d.numInputs = 0; } },
        UnusableCallCase { "OutputBusWithoutChannels", [] (Vst::ProcessData& d) { d.outputs[0].channelBuffers32 = nullptr; } },
        UnusableCallCase { "OutputBusWithNoChannelCount", [] (Vst::ProcessData& d) { d.outputs[0].numChannels = 0; } },
        UnusableCallCase { "OutputChannelMissing", [] (Vst::ProcessData& d) {
            static float* channels[2];
            channels[0] = d.outputs[0].channelBuffers32[0];
            channels[1] = nullptr;
            d.outputs[0].channelBuffers32 = channels;
        } },
        // A channel count below zero, on either bus, with or without samples.
        UnusableCallCase { "OutputBusOfMinusOneChannelsWithoutSamples", [] (Vst::ProcessData& d) {
            d.numSamples = 0;
            d.outputs[0].numChannels = -1;
        } },
        UnusableCallCase { "InputBusOfMinusOneChannels", [] (Vst::ProcessData& d) { d.inputs = silentInputBuses (1, -1); } },
        UnusableCallCase { "InputBusOfMinusOneChannelsWithoutSamples", [] (Vst::ProcessData& d) {
            d.numSamples = 0;
            d.inputs = silentInputBuses (1, -1);
        } },
        // Buses other than the stereo input and output the host agreed to: a call with samples
        // is refused whole, not half taken.
        UnusableCallCase { "OutputBusOfOneChannel", [] (Vst::ProcessData& d) { d.outputs[0].numChannels = 1; } },
        UnusableCallCase { "OutputBusOfEightChannels", [] (Vst::ProcessData& d) { widenMainOutput (d, 8); } },
        UnusableCallCase { "InputBusOfOneChannel", [] (Vst::ProcessData& d) { d.inputs = silentInputBuses (1, 1); } },
        UnusableCallCase { "InputBusOfEightChannels", [] (Vst::ProcessData& d) { d.inputs = silentInputBuses (1, 8); } },
        UnusableCallCase { "InputChannelMissing", [] (Vst::ProcessData& d) {
            static float* channels[2] = { nullptr, nullptr };
            channels[0] = d.inputs[0].channelBuffers32[0];
            static Vst::AudioBusBuffers bus;
            bus = d.inputs[0];
            bus.channelBuffers32 = channels;
            d.inputs = &bus;
        } },
        UnusableCallCase { "ActiveInputBusLeftOut", [] (Vst::ProcessData& d) {
            d.numInputs = 0;
            d.inputs = nullptr;
        } },
        UnusableCallCase { "SecondInputBus", [] (Vst::ProcessData& d) {
            d.numInputs = 2;
            d.inputs = silentInputBuses (2, 2);
        } },
        UnusableCallCase { "SecondOutputBus", [] (Vst::ProcessData& d) {
            static Vst::AudioBusBuffers buses[2];
            buses[0] = buses[1] = d.outputs[0];
            d.numOutputs = 2;
            d.outputs = buses;
        } },
        // A block one sample longer than prepared (the fixture sends blocks of the prepared
        // length) runs in pieces, whose buses are carried in
        // room reserved beforehand: more buses or channels than fit there cannot be split.
        UnusableCallCase { "SplitBlockWithSeventeenInputBuses", [] (Vst::ProcessData& d) {
            d.numSamples += 1;
            d.numInputs = 17;
            d.inputs = silentInputBuses (17, 2);
        } },
        UnusableCallCase { "SplitBlockWithAnInputBusOf300Channels", [] (Vst::ProcessData& d) {
            d.numSamples += 1;
            d.numInputs = 1;
            d.inputs = silentInputBuses (1, 300);
        } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (HostedProcessCallTest, CallWithoutSamplesOrBusesStillTakesTheParameterChanges)
{
    // A host flushes parameter changes with a call that has neither samples nor buses.
    const auto before = firstParameterValue();
    queueBlockInput (0);
    inputEvents.clear();
    data.numSamples = data.numInputs = data.numOutputs = 0;
    data.inputs = data.outputs = nullptr;
    ASSERT_EQ (processor->process (data), kResultOk);
    EXPECT_NE (firstParameterValue(), before);
}

struct LooseBusCase
{
    const char* name;
    bool inputSwitchedOff; // the host switched the input bus off before the call
    std::function<void (Vst::ProcessData&)> loosen;
};

/** Calls whose buses the arrangement does not bind: one without samples carries no audio, and
    a bus the host switched off may come as it likes. */
class HostedLooseBusTest : public HostedProcessCallTest, public ::testing::WithParamInterface<LooseBusCase> {};

TEST_P (HostedLooseBusTest, CallIsTakenWhole)
{
    const auto& c = GetParam();
    if (c.inputSwitchedOff)
    {
        processor->setProcessing (false);
        component->setActive (false);
        ASSERT_EQ (component->activateBus (Vst::kAudio, Vst::kInput, 0, false), kResultTrue);
        ASSERT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);
    }
    modWheelId = parameterIdNamed (host.getPlugin(), "MIDI CC 0|1");
    queueBlockInput (0);
    ASSERT_EQ (processor->process (data), kResultOk);
    const auto before = firstParameterValue();

    queueBlockInput (1);
    auto looseInputs = inputs;
    auto looseOutputs = outputs;
    auto loose = data;
    loose.inputs = looseInputs.data();
    loose.outputs = looseOutputs.data();
    c.loosen (loose);
    fillOutputs (0.0f);
    ASSERT_EQ (processor->process (loose), kResultOk);
    EXPECT_NE (firstParameterValue(), before);

    if (loose.numSamples > 0)
    {
        EXPECT_EQ (std::count_if (outputEvents.events.begin(), outputEvents.events.end(),
                                  [] (const Vst::Event& e) { return e.type == Vst::Event::kNoteOnEvent; }), 1);
        EXPECT_GT (outputPeak (block), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (
    NotBoundByTheArrangement, HostedLooseBusTest,
    ::testing::Values (
        LooseBusCase { "WithoutSamplesOutputBusOfEightChannels", false, [] (Vst::ProcessData& d) {
            d.numSamples = 0;
            widenMainOutput (d, 8);
        } },
        LooseBusCase { "WithoutSamplesOutputBusWithoutChannels", false, [] (Vst::ProcessData& d) {
            d.numSamples = 0;
            d.outputs[0].numChannels = 0;
            d.outputs[0].channelBuffers32 = nullptr;
        } },
        LooseBusCase { "SwitchedOffInputBusWithoutChannels", true, [] (Vst::ProcessData& d) {
            d.inputs[0].channelBuffers32 = nullptr;
        } },
        LooseBusCase { "SwitchedOffInputBusOfOneChannel", true, [] (Vst::ProcessData& d) {
            d.inputs[0].numChannels = 1;
        } }),
    [] (const auto& row) { return std::string (row.param.name); });

struct EmptyCallCase
{
    const char* name;
    bool withBuses; // else a parameter flush: neither samples nor buses
};

/** A host that sends a note in a call without samples. */
class HostedEmptyCallTest : public HostedProcessCallTest, public ::testing::WithParamInterface<EmptyCallCase> {};

TEST_P (HostedEmptyCallTest, NoteIsSentOutAndPlayedFromTheNextBlock)
{
    const auto sentOut = [this] (int16 key) {
        return std::count_if (outputEvents.events.begin(), outputEvents.events.end(), [key] (const Vst::Event& e) {
            return e.type == Vst::Event::kNoteOnEvent && e.noteOn.pitch == key;
        });
    };

    auto empty = data;
    empty.numSamples = 0;
    if (! GetParam().withBuses)
    {
        empty.numInputs = empty.numOutputs = 0;
        empty.inputs = empty.outputs = nullptr;
    }
    // A block first: the first process call may set things up.
    ASSERT_EQ (processor->process (data), kResultOk);

    Vst::Event on {};
    on.type = Vst::Event::kNoteOnEvent;
    on.noteOn.pitch = 72;
    on.noteOn.velocity = 0.9f;
    on.noteOn.noteId = -1;
    inputEvents.addEvent (on);
    outputEvents.clear();
    tresult result = kResultFalse;
    size_t allocations = 0;
    {
        test::AllocationCounter counter;
        result = processor->process (empty);
        allocations = counter.count();
    }
    ASSERT_EQ (result, kResultOk);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (sentOut (72), 0) << "a call without samples plays nothing, so it sends nothing out";

    // The next blocks carry nothing of their own: the note sounds, and goes out, from the first.
    inputEvents.clear();
    float peak = 0.0f;
    for (int b = 1; b <= 10; ++b)
    {
        outputEvents.clear();
        context.projectTimeSamples = (int64) b * block;
        ASSERT_EQ (processor->process (data), kResultOk);
        EXPECT_EQ (sentOut (72), b == 1 ? 1 : 0) << "block " << b;
        peak = std::max (peak, outputPeak (block));
    }
    EXPECT_GT (peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    NoteOn, HostedEmptyCallTest,
    ::testing::Values (EmptyCallCase { "WithBuses", true }, EmptyCallCase { "ParameterFlush", false }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
Vst::Event noteOnAt (int16 key, int32 offset)
{
    Vst::Event on {};
    on.type = Vst::Event::kNoteOnEvent;
    on.sampleOffset = offset;
    on.noteOn.pitch = key;
    on.noteOn.velocity = 0.9f;
    on.noteOn.noteId = -1;
    return on;
}

/** The keys of the note ons a call sent out, in the order sent. */
std::vector<int> keysSentOn (const EventList& sent)
{
    std::vector<int> keys;
    for (const auto& e : sent.events)
        if (e.type == Vst::Event::kNoteOnEvent)
            keys.push_back (e.noteOn.pitch);
    return keys;
}

struct LateEventCase
{
    const char* name;
    bool flush;          // sent in a call without samples or buses, else in a block of its own
    int32 first, second; // offsets of two notes, both past the block
};

/** A host that times events past the end of the call they come in. */
class HostedLateEventTest : public HostedProcessCallTest, public ::testing::WithParamInterface<LateEventCase> {};

TEST_P (HostedLateEventTest, IsTakenAtTheBlocksLastSampleInOrderAndHoldsNoLaterEvent)
{
    const auto& c = GetParam();
    constexpr int length = 512, sub = 32;
    prepareAgain (rate, length);
    data.numSamples = length;
    ASSERT_EQ (processor->process (data), kResultOk); // the first call may set things up

    auto late = data;
    if (c.flush)
    {
        late.numSamples = late.numInputs = late.numOutputs = 0;
        late.inputs = late.outputs = nullptr;
    }
    inputEvents.clear();
    outputEvents.clear();
    auto first = noteOnAt (60, c.first), second = noteOnAt (64, c.second);
    inputEvents.addEvent (first);
    inputEvents.addEvent (second);
    fillOutputs (0.0f);
    ASSERT_EQ (processor->process (late), kResultOk);

    auto next = noteOnAt (72, 0);
    const auto expectedNext = c.flush ? std::vector<int> { 60, 64, 72 } : std::vector<int> { 72 };
    if (! c.flush)
    {
        // Both notes start in the sub-block that holds the block's last sample, in order.
        EXPECT_EQ (keysSentOn (outputEvents), (std::vector<int> { 60, 64 }));
        for (const auto& e : outputEvents.events)
            EXPECT_EQ (e.sampleOffset, length - 1);
        EXPECT_EQ (outputPeak (length - sub), 0.0f);
        EXPECT_GT (outputPeak (length), 0.0f);
    }
    else
    {
        EXPECT_TRUE (outputEvents.events.empty());
    }

    // The next block's own note at its start is not held behind them; a flush's notes play
    // from the next block's start, in order, before it.
    inputEvents.clear();
    inputEvents.addEvent (next);
    outputEvents.clear();
    context.projectTimeSamples = length;
    ASSERT_EQ (processor->process (data), kResultOk);
    EXPECT_EQ (keysSentOn (outputEvents), expectedNext);
    EXPECT_GT (outputPeak (sub), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (
    PastTheBlock, HostedLateEventTest,
    ::testing::Values (LateEventCase { "AtTenBlocks", false, 5000, 5001 },
                       LateEventCase { "AtTheLastOffset", false, std::numeric_limits<int32>::max() - 1,
                                       std::numeric_limits<int32>::max() },
                       LateEventCase { "JustPastTheEnd", false, 512, 512 },
                       LateEventCase { "FlushAtTenBlocks", true, 5000, 5001 },
                       LateEventCase { "FlushAtTheLastOffset", true, std::numeric_limits<int32>::max() - 1,
                                       std::numeric_limits<int32>::max() }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST_F (HostedProcessCallTest, AfterAStormOfFlushedNotesTheNextBlocksOwnNoteGoesOut)
{
    // 100 flushes of 600 notes each queue far more than one block can send out.
    EventList storm (600), sent (8192);
    for (int i = 0; i < 600; ++i)
    {
        auto e = noteOnAt ((int16) ((i / 2) % 96), 0);
        if (i % 2 == 1)
        {
            e.type = Vst::Event::kNoteOffEvent;
            e.noteOff.pitch = e.noteOn.pitch;
            e.noteOff.noteId = -1;
        }
        storm.addEvent (e);
    }
    ASSERT_EQ (processor->process (data), kResultOk);

    auto flush = data;
    flush.numSamples = flush.numInputs = flush.numOutputs = 0;
    flush.inputs = flush.outputs = nullptr;
    flush.inputEvents = &storm;
    flush.outputEvents = &sent;
    for (int f = 0; f < 100; ++f)
        ASSERT_EQ (processor->process (flush), kResultOk);
    ASSERT_TRUE (sent.events.empty());

    inputEvents.clear();
    auto own = noteOnAt (100, 0);
    inputEvents.addEvent (own);
    data.outputEvents = &sent;
    ASSERT_EQ (processor->process (data), kResultOk);

    // A block sends out at most 2048 events: the newest, which end with the block's own note.
    ASSERT_EQ (sent.events.size(), 2048u);
    EXPECT_EQ (sent.events.back().type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ (sent.events.back().noteOn.pitch, 100);
}

//==============================================================================
/** The plug-in's edit controller, made by the bundle's own factory as a host makes it and
    connected to the hosted plug-in's processor component. */
class HostedControllerTest : public HostedVst3Fixture
{
protected:
    void SetUp() override
    {
        HostedVst3Fixture::SetUp();
        if (HasFatalFailure())
            return;

        auto* component = componentOf (host.getPlugin());
        ASSERT_NE (component, nullptr);

        // The module JUCE's hosting opened; opening it again hands back the same one.
        const auto library = builtBundle().getChildFile ("Contents/x86_64-linux/Zarvo.so");
        module = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();
        auto getFactory = reinterpret_cast<IPluginFactory* (PLUGIN_API*) ()> (dlsym (module, "GetPluginFactory"));
        ASSERT_NE (getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE (factory, nullptr);

        TUID controllerClass {};
        ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        void* object = nullptr;
        ASSERT_EQ (factory->createInstance (controllerClass, Vst::IEditController::iid, &object), kResultOk);
        controller = static_cast<Vst::IEditController*> (object);
        ASSERT_EQ (controller->initialize (nullptr), kResultOk);

        ASSERT_EQ (component->queryInterface (Vst::IConnectionPoint::iid, &object), kResultOk);
        componentPoint = static_cast<Vst::IConnectionPoint*> (object);
        ASSERT_EQ (controller->queryInterface (Vst::IConnectionPoint::iid, &object), kResultOk);
        controllerPoint = static_cast<Vst::IConnectionPoint*> (object);
        ASSERT_EQ (controllerPoint->connect (componentPoint), kResultOk);
    }

    void TearDown() override
    {
        if (controllerPoint != nullptr)
        {
            controllerPoint->disconnect (componentPoint);
            controllerPoint->release();
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
            dlclose (module);
    }

    /** The controller's parameter titles by id. */
    std::map<Vst::ParamID, std::string> parameterTitles()
    {
        std::map<Vst::ParamID, std::string> titles;
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            if (controller->getParameterInfo (i, info) != kResultOk)
                continue;
            std::string title;
            for (int c = 0; c < 128 && info.title[c] != 0; ++c)
                title += (char) info.title[c];
            titles[info.id] = title;
        }
        return titles;
    }

    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

TEST_F (HostedControllerTest, MidiControllersMapOnlyInsideTheTable)
{
    void* object = nullptr;
    ASSERT_EQ (controller->queryInterface (Vst::IMidiMapping::iid, &object), kResultOk);
    auto* mapping = static_cast<Vst::IMidiMapping*> (object);
    const auto titles = parameterTitles();

    // Every controller of every channel has its own stand-in parameter.
    for (int16 channel = 0; channel < 16; ++channel)
        for (int16 number = 0; number < Vst::kCountCtrlNumber; ++number)
        {
            Vst::ParamID id = 0;
            ASSERT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), kResultTrue) << channel << "/" << number;
            const auto found = titles.find (id);
            ASSERT_NE (found, titles.end()) << channel << "/" << number;
            EXPECT_EQ (found->second, "MIDI CC " + std::to_string (channel) + "|" + std::to_string (number));
        }

    // What a validator asks beyond the table: controller 130 on every channel, and numbers or
    // channels that do not exist at all. None has a parameter, and the answer is left alone.
    struct Query
    {
        int16 channel;
        Vst::CtrlNumber number;
    };
    std::vector<Query> outside;
    for (int16 channel = 0; channel < 16; ++channel)
        outside.push_back ({ channel, (Vst::CtrlNumber) Vst::kCountCtrlNumber });
    outside.insert (outside.end(), { { 0, -1 }, { 15, 32767 }, { 16, 0 }, { -1, 7 }, { 32767, 1 } });
    for (const auto& query : outside)
    {
        Vst::ParamID id = 12345;
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, query.channel, query.number, id), kResultFalse)
            << query.channel << "/" << query.number;
        EXPECT_EQ (id, 12345u);
    }
    mapping->release();
}

} // namespace
} // namespace zarvo
