// JUCE's VST3 hosting, for the render host and the integration tests alone.
//
// The JUCE library the plug-in links (zarvo_juce) is built without plug-in hosting. The hosting
// half is one source of JUCE's audio_processors module, written to be compiled inside that
// module's own source after a few of its definitions; this file compiles it the same way.

#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#if ! JUCE_PLUGINHOST_VST3
 #error "zarvo_host is built with JUCE_PLUGINHOST_VST3=1"
#endif

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/utsname.h>
#undef KeyPress

namespace juce
{

// Runs a call on the message thread and waits for it (the hosting code's helper from the
// module's own source).
template <typename Callback>
void callOnMessageThread (Callback&& callback)
{
    if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
    {
        callback();
        return;
    }

    WaitableEvent done;
    MessageManager::callAsync ([&callback, &done]
                               {
                                   callback();
                                   done.signal();
                               });
    done.wait();
}

} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>

//==============================================================================
// The render host's own process call for blocks with mapped controllers
// (ControllerPointsCall.h). It sits here because it hands the rest of the block over through
// the same conversions JUCE's hosting uses (its event list and process context), which are
// defined only in the source above.

#include "ControllerPointsCall.h"

#include <array>
#include <vector>

namespace zarvo
{

namespace
{
    using namespace Steinberg;

    /** Reference counting for objects the call owns: the plug-in never deletes them. */
    template <typename Interface>
    class CallOwned : public Interface
    {
    public:
        virtual ~CallOwned() = default;

        tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override
        {
            if (FUnknownPrivate::iidEqual (wanted, Interface::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
            {
                *object = static_cast<Interface*> (this);
                return kResultOk;
            }
            *object = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    /** The points of one parameter within a block, in the order they were added. */
    class PointQueue : public CallOwned<Vst::IParamValueQueue>
    {
    public:
        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index < 0 || (size_t) index >= points.size())
                return kInvalidArgument;
            sampleOffset = points[(size_t) index].first;
            value = points[(size_t) index].second;
            return kResultOk;
        }

        tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
        {
            index = (int32) points.size();
            points.emplace_back (sampleOffset, value);
            return kResultOk;
        }

        Vst::ParamID id = Vst::kNoParamId;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    /** The parameter changes of one block: a queue per parameter, in first-use order. */
    class PointChanges : public CallOwned<Vst::IParameterChanges>
    {
    public:
        int32 PLUGIN_API getParameterCount() override { return numUsed; }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            return index >= 0 && index < numUsed ? &queues[(size_t) index] : nullptr;
        }

        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            for (int32 i = 0; i < numUsed; ++i)
                if (queues[(size_t) i].id == id)
                    return &queues[(size_t) (index = i)];
            if ((size_t) numUsed == queues.size())
                queues.emplace_back();
            index = numUsed++;
            auto& queue = queues[(size_t) index];
            queue.id = id;
            queue.points.clear();
            return &queue;
        }

        void add (Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
        {
            int32 index = 0;
            addParameterData (id, index)->addPoint (sampleOffset, value, index);
        }

        void clear() { numUsed = 0; }

    private:
        std::vector<PointQueue> queues;
        int32 numUsed = 0;
    };

    /** The stand-in parameter's channel (0..15) and controller (0..129) from its title
        "MIDI CC <channel>|<controller>"; false for any other title. */
    bool parseControllerTitle (const juce::String& title, int& channel, int& controller)
    {
        const juce::String prefix ("MIDI CC ");
        if (! title.startsWith (prefix) || ! title.contains ("|"))
            return false;
        const auto channelText = title.substring (prefix.length()).upToFirstOccurrenceOf ("|", false, false);
        const auto controllerText = title.fromFirstOccurrenceOf ("|", false, false);
        if (! channelText.containsOnly ("0123456789") || ! controllerText.containsOnly ("0123456789")
            || channelText.isEmpty() || controllerText.isEmpty())
            return false;
        channel = channelText.getIntValue();
        controller = controllerText.getIntValue();
        return channel < 16 && controller < Vst::kCountCtrlNumber;
    }
} // namespace

struct ControllerPointsCall::Impl
{
    explicit Impl (juce::AudioPluginInstance& p) : plugin (p)
    {
        for (auto& channel : mapping)
            channel.fill (Vst::kNoParamId);
        for (auto* parameter : plugin.getParameters())
        {
            int channel = 0, controller = 0;
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (parseControllerTitle (hosted->getName (1024), channel, controller))
                {
                    mapping[(size_t) channel][(size_t) controller] = (Vst::ParamID) hosted->getParameterID().getLargeIntValue();
                    mapsAny = true;
                }
        }

        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Vst::IComponent* component = nullptr;
        } visitor;
        plugin.getExtensions (visitor);
        void* object = nullptr;
        if (visitor.component != nullptr && visitor.component->queryInterface (Vst::IAudioProcessor::iid, &object) == kResultOk)
            processor = static_cast<Vst::IAudioProcessor*> (object);
    }

    ~Impl()
    {
        if (processor != nullptr)
            processor->release();
    }

    /** The parameter and value JUCE's hosting would set for the message: the controller's
        value over 127, the bend's over 16383, the pressure's over 127. False when the
        message is no controller, bend or pressure; id is kNoParamId when it is one the
        plug-in does not map (JUCE's hosting drops those). */
    bool controlOf (const juce::MidiMessage& message, Vst::ParamID& id, Vst::ParamValue& value) const
    {
        int controller = 0;
        if (message.isController())
        {
            controller = message.getControllerNumber();
            value = message.getControllerValue() / 127.0;
        }
        else if (message.isPitchWheel())
        {
            controller = Vst::kPitchBend;
            value = message.getPitchWheelValue() / 16383.0;
        }
        else if (message.isChannelPressure())
        {
            controller = Vst::kAfterTouch;
            value = message.getChannelPressureValue() / 127.0;
        }
        else
        {
            return false;
        }
        id = mapping[(size_t) (message.getChannel() - 1)][(size_t) controller];
        return true;
    }

    void bindBuses (juce::AudioBuffer<float>& buffer, bool isInput, std::vector<Vst::AudioBusBuffers>& buses);
    bool process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& blockMidi);

    juce::AudioPluginInstance& plugin;
    Vst::IAudioProcessor* processor = nullptr;
    std::array<std::array<Vst::ParamID, Vst::kCountCtrlNumber>, 16> mapping {};
    bool mapsAny = false;

    std::vector<Vst::AudioBusBuffers> inputs, outputs;
    std::vector<float*> channelPointers;
    std::vector<float> silence;
    juce::VSTComSmartPtr<juce::MidiEventList> inputEvents { new juce::MidiEventList },
                                              outputEvents { new juce::MidiEventList };
    PointChanges inputChanges, outputChanges;
    juce::MidiBuffer otherMessages;
    juce::StoredMidiMapping noMapping;
    Vst::ProcessContext context {};
};

void ControllerPointsCall::Impl::bindBuses (juce::AudioBuffer<float>& buffer, bool isInput,
                                            std::vector<Vst::AudioBusBuffers>& buses)
{
    // As JUCE's hosting lays a buffer out: each direction's buses take the buffer's channels
    // from the first on; a channel past the buffer's reads (and writes) scratch silence.
    buses.assign ((size_t) plugin.getBusCount (isInput), {});
    int next = 0;
    for (size_t b = 0; b < buses.size(); ++b)
    {
        const int channels = plugin.getChannelCountOfBus (isInput, (int) b);
        buses[b].numChannels = channels;
        buses[b].channelBuffers32 = channelPointers.data() + channelPointers.size();
        for (int c = 0; c < channels; ++c, ++next)
            channelPointers.push_back (next < buffer.getNumChannels() ? buffer.getWritePointer (next) : silence.data());
    }
}

bool ControllerPointsCall::Impl::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& blockMidi)
{
    const int numSamples = buffer.getNumSamples();
    silence.assign ((size_t) numSamples, 0.0f);
    // Room for every channel first, so the buses' pointers into it stay put.
    channelPointers.clear();
    channelPointers.reserve ((size_t) (plugin.getTotalNumInputChannels() + plugin.getTotalNumOutputChannels()));
    bindBuses (buffer, true, inputs);
    bindBuses (buffer, false, outputs);

    inputChanges.clear();
    outputChanges.clear();
    otherMessages.clear();
    for (const auto metadata : blockMidi)
    {
        const auto message = metadata.getMessage();
        Vst::ParamID id = Vst::kNoParamId;
        Vst::ParamValue value = 0.0;
        if (! controlOf (message, id, value))
            otherMessages.addEvent (message, metadata.samplePosition);
        else if (id != Vst::kNoParamId)
            inputChanges.add (id, metadata.samplePosition, value);
    }

    // The other messages hold no controller, bend or pressure: the mapping is never asked.
    inputEvents->clear();
    outputEvents->clear();
    juce::MidiEventList::hostToPluginEventList (*inputEvents, otherMessages, noMapping, [] (auto, auto) {});

    juce::toProcessContext (context, plugin.getPlayHead(), plugin.getSampleRate());

    Vst::ProcessData data;
    data.processMode = plugin.isNonRealtime() ? Vst::kOffline : Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = (int32) numSamples;
    data.numInputs = (int32) inputs.size();
    data.numOutputs = (int32) outputs.size();
    data.inputs = inputs.data();
    data.outputs = outputs.data();
    data.inputParameterChanges = &inputChanges;
    // What the plug-in reports back only tells its own controller what it already knows.
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = inputEvents;
    data.outputEvents = outputEvents;
    data.processContext = &context;

    const auto result = processor->process (data);
    blockMidi.clear();
    juce::MidiEventList::toMidiBuffer (blockMidi, *outputEvents);
    return result == kResultOk;
}

ControllerPointsCall::ControllerPointsCall (juce::AudioPluginInstance& plugin) : impl (std::make_unique<Impl> (plugin)) {}

ControllerPointsCall::~ControllerPointsCall() = default;

bool ControllerPointsCall::isUsable() const noexcept
{
    return impl->processor != nullptr && impl->mapsAny;
}

bool ControllerPointsCall::holdsMappedController (const juce::MidiBuffer& blockMidi) const
{
    for (const auto metadata : blockMidi)
    {
        Vst::ParamID id = Vst::kNoParamId;
        Vst::ParamValue value = 0.0;
        if (impl->controlOf (metadata.getMessage(), id, value) && id != Vst::kNoParamId)
            return true;
    }
    return false;
}

bool ControllerPointsCall::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& blockMidi)
{
    return impl->process (buffer, blockMidi);
}

} // namespace zarvo
