// The built VST3 bundle's own interfaces, called directly as a host calls them: the whole
// process call counted for allocations, and the MIDI controller mapping a host queries.

#include "HostedVst3Fixture.h"
#include "Vst3HostObjects.h"
#include "support/AllocationCounter.h"
#include "support/Vst3MemoryStream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace zarvo
{
namespace
{

using namespace Steinberg;
using namespace zarvo::vst3test;

/** The VST3 id the host sees for the hosted parameter of the given name, or -1. */
int parameterIdNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                return withId->getParameterID().getIntValue();
    return -1;
}

//==============================================================================
/** Calls IAudioProcessor::process on the hosted plug-in with buffers, events and parameter
    changes of its own, all set up before the call, so nothing but the plug-in can allocate
    during it. */
class HostedProcessCallTest : public zarvo::vst3test::HostedVst3Fixture
{
protected:
    void SetUp() override
    {
        HostedVst3Fixture::SetUp();
        if (HasFatalFailure())
            return;

        component = componentOf (host.getPlugin());
        ASSERT_NE (component, nullptr);
        void* object = nullptr;
        ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, &object), kResultOk);
        processor = static_cast<Vst::IAudioProcessor*> (object);

        setUpBuses (Vst::kInput, inputs, inputChannels);
        setUpBuses (Vst::kOutput, outputs, outputChannels);

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = block;
        data.numInputs = (int32) inputs.size();
        data.numOutputs = (int32) outputs.size();
        data.inputs = inputs.data();
        data.outputs = outputs.data();
        data.inputEvents = &inputEvents;
        data.outputEvents = &outputEvents;
        data.inputParameterChanges = &parameterChanges;
        data.processContext = &context;

        context.sampleRate = rate;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                        | Vst::ProcessContext::kTimeSigValid;
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->release();
    }

    void setUpBuses (Vst::BusDirection direction, std::vector<Vst::AudioBusBuffers>& buses,
                     std::vector<std::vector<std::vector<float>>>& channels)
    {
        const auto numBuses = component->getBusCount (Vst::kAudio, direction);
        buses.resize ((size_t) numBuses);
        channels.resize ((size_t) numBuses);
        pointers.reserve (64);
        for (int32 b = 0; b < numBuses; ++b)
        {
            Vst::BusInfo info {};
            ASSERT_EQ (component->getBusInfo (Vst::kAudio, direction, b, info), kResultOk);
            auto& bus = channels[(size_t) b];
            bus.assign ((size_t) info.channelCount, std::vector<float> ((size_t) bufferCapacity, 0.0f));
            const auto first = pointers.size();
            for (auto& channel : bus)
                pointers.push_back (channel.data());
            buses[(size_t) b].numChannels = info.channelCount;
            buses[(size_t) b].channelBuffers32 = pointers.data() + first;
        }
    }

    /** One block's worth of host input: a note on and off, a parameter moved twice within the
        block, and a MIDI controller (which a VST3 host sends as a parameter change). */
    void queueBlockInput (int blockIndex)
    {
        inputEvents.clear();
        outputEvents.clear();
        parameterChanges.clear();

        Vst::Event on {};
        on.type = Vst::Event::kNoteOnEvent;
        on.sampleOffset = 10;
        on.noteOn.channel = 0;
        on.noteOn.pitch = (int16) (48 + blockIndex % 24);
        on.noteOn.velocity = 0.8f;
        on.noteOn.noteId = -1;
        inputEvents.addEvent (on);

        Vst::Event off {};
        off.type = Vst::Event::kNoteOffEvent;
        off.sampleOffset = 60;
        off.noteOff.channel = 0;
        off.noteOff.pitch = on.noteOn.pitch;
        off.noteOff.noteId = -1;
        inputEvents.addEvent (off);

        // A SysEx message among the notes: the synthesizer uses none, and it must cost no
        // allocation on the way in.
        Vst::Event sysEx {};
        sysEx.type = Vst::Event::kDataEvent;
        sysEx.sampleOffset = 30;
        sysEx.data.type = Vst::DataEvent::kMidiSysEx;
        sysEx.data.size = (uint32) sizeof (sysExBytes);
        sysEx.data.bytes = sysExBytes;
        inputEvents.addEvent (sysEx);

        int32 index = 0, point = 0;
        if (auto* queue = parameterChanges.addParameterData (0, index))
        {
            queue->addPoint (0, blockIndex % 2 == 0 ? 0.25 : 0.75, point);
            queue->addPoint (50, blockIndex % 2 == 0 ? 0.5 : 0.125, point);
        }
        if (auto* queue = parameterChanges.addParameterData ((Vst::ParamID) modWheelId, index))
            queue->addPoint (20, (blockIndex % 8) / 8.0, point);

        context.projectTimeSamples = (int64) blockIndex * block;
    }

    /** The first parameter's value as the plug-in stores it in its state. */
    juce::String firstParameterValue()
    {
        test::Vst3MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        const auto& bytes = stream.bytes;
        const auto* chunk = std::search (bytes.data(), bytes.data() + bytes.size(), "VC2!", "VC2!" + 4);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk, (int) (bytes.data() + bytes.size() - chunk));
        const auto* parameters = xml != nullptr ? xml->getChildByName ("parameters") : nullptr;
        const auto* first = parameters != nullptr ? parameters->getFirstChildElement() : nullptr;
        return first != nullptr ? first->getStringAttribute ("value") : juce::String();
    }

    /** Room in every host channel: a test may send blocks up to this long. */
    static constexpr int bufferCapacity = 8192;

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    int modWheelId = -1;
    static constexpr uint8 sysExBytes[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                            0x66, 0x77, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xF7 };

    std::vector<Vst::AudioBusBuffers> inputs, outputs;
    std::vector<std::vector<std::vector<float>>> inputChannels, outputChannels;
    std::vector<float*> pointers;
    EventList inputEvents, outputEvents;
    ParameterChanges parameterChanges;
    Vst::ProcessContext context {};
    Vst::ProcessData data {};
};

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
struct OversizedCase
{
    const char* name;
    int prepared;
    int sent;
};

/** A host that announces one block length and then sends longer blocks. */
class HostedOversizedBlockTest : public HostedProcessCallTest, public ::testing::WithParamInterface<OversizedCase>
{
protected:
    HostedOversizedBlockTest() { preparedBlock = GetParam().prepared; }
};

TEST_P (HostedOversizedBlockTest, LongerBlocksThanAnnouncedAreProcessedWhole)
{
    const auto& c = GetParam();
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
                       OversizedCase { "Prepared1Sent8192", 1, 8192 }),
    [] (const auto& row) { return std::string (row.param.name); });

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
