#pragma once

// A hosted plug-in whose IAudioProcessor::process a test calls directly, as a host calls it,
// with buffers, events and parameter changes of the test's own.

#include "HostedVst3Fixture.h"
#include "Vst3HostObjects.h"
#include "support/Vst3MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zarvo::vst3test
{

using namespace Steinberg;

/** The VST3 id the host sees for the hosted parameter of the given name, or -1. */
inline int parameterIdNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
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
        pointers.reserve (64);
        ASSERT_TRUE (setUpBusBuffers (*component, direction, (size_t) bufferCapacity, buses, channels, pointers));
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

    /** Announces another rate and longest block, as a host does between two playbacks. */
    void prepareAgain (double sampleRate, int32 longestBlock)
    {
        processor->setProcessing (false);
        component->setActive (false);
        Vst::ProcessSetup setup {};
        setup.processMode = Vst::kRealtime;
        setup.symbolicSampleSize = Vst::kSample32;
        setup.maxSamplesPerBlock = longestBlock;
        setup.sampleRate = sampleRate;
        ASSERT_EQ (processor->setupProcessing (setup), kResultTrue);
        ASSERT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);
        context.sampleRate = sampleRate;
    }

    /** Queues a change of the named parameter (normalised) at the start of the next block. */
    void queueParameter (const juce::String& name, double value)
    {
        const auto id = parameterIdNamed (host.getPlugin(), name);
        ASSERT_GE (id, 0) << name;
        int32 index = 0, point = 0;
        auto* queue = parameterChanges.addParameterData ((Vst::ParamID) id, index);
        ASSERT_NE (queue, nullptr) << name;
        queue->addPoint (0, value, point);
    }

    /** Sets every output sample to value, so a test sees which ones the plug-in wrote. */
    void fillOutputs (float value)
    {
        for (auto& bus : outputChannels)
            for (auto& channel : bus)
                std::fill (channel.begin(), channel.end(), value);
    }

    /** The largest magnitude among the outputs' first n samples; NaN once any is not finite. */
    float outputPeak (int n) const
    {
        float peak = 0.0f;
        for (const auto& bus : outputChannels)
            for (const auto& channel : bus)
                for (int i = 0; i < n; ++i)
                {
                    if (! std::isfinite (channel[(size_t) i]))
                        return std::nanf ("");
                    peak = std::max (peak, std::abs (channel[(size_t) i]));
                }
        return peak;
    }

    /** Room in every host channel: a test may send blocks up to this long. */
    static constexpr int bufferCapacity = 16384;

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    int modWheelId = -1;
    static constexpr uint8 sysExBytes[] = { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                                            0x66, 0x77, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xF7 };

    std::vector<Vst::AudioBusBuffers> inputs, outputs;
    std::vector<std::vector<std::vector<float>>> inputChannels, outputChannels;
    std::vector<float*> pointers;
    EventList inputEvents, outputEvents;
    ParameterChanges parameterChanges { 64 };
    Vst::ProcessContext context {};
    Vst::ProcessData data {};
};

} // namespace zarvo::vst3test
