#pragma once

// The few objects a VST3 host hands to a plug-in's interfaces (event lists, parameter change
// queues; the state stream is support/Vst3MemoryStream.h), written for tests that call those
// interfaces directly. None of them allocates once built, so an allocation counted during a
// call is the plug-in's own.
// The interface ids come from JUCE's hosting, which the test host links.

#include <juce_audio_processors/juce_audio_processors.h>

// The interface headers as JUCE's hosting includes them (they do not build warning-free).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant", "-Wsign-conversion")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <cstring>
#include <vector>

namespace zarvo::vst3test
{

using namespace Steinberg;

/** FUnknown for objects the test owns: found as themselves, never deleted by the plug-in. */
template <typename Interface>
class TestOwned : public Interface
{
public:
    virtual ~TestOwned() = default;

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

/** A fixed-capacity event list: the host's input events, or room for the plug-in's output. */
class EventList : public TestOwned<Vst::IEventList>
{
public:
    explicit EventList (size_t capacity = 1024) { events.reserve (capacity); }

    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }

    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || (size_t) index >= events.size())
            return kInvalidArgument;
        e = events[(size_t) index];
        return kResultOk;
    }

    tresult PLUGIN_API addEvent (Vst::Event& e) override
    {
        if (events.size() == events.capacity())
            return kOutOfMemory;
        events.push_back (e);
        return kResultOk;
    }

    void clear() { events.clear(); }

    std::vector<Vst::Event> events;
};

/** One parameter's changes within a block, at most a fixed number of points. */
class ParameterQueue : public TestOwned<Vst::IParamValueQueue>
{
public:
    explicit ParameterQueue (size_t capacity = 16) { points.reserve (capacity); }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || (size_t) index >= points.size())
            return kInvalidArgument;
        sampleOffset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (points.size() == points.capacity())
            return kOutOfMemory;
        index = (int32) points.size();
        points.push_back ({ sampleOffset, value });
        return kResultOk;
    }

    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };

    Vst::ParamID id = 0;
    std::vector<Point> points;
};

/** The parameter changes of one block, for at most a fixed number of parameters, each with
    at most a fixed number of points. */
class ParameterChanges : public TestOwned<Vst::IParameterChanges>
{
public:
    explicit ParameterChanges (size_t capacity = 16, size_t pointsPerParameter = 16)
    {
        queues.reserve (capacity);
        for (size_t i = 0; i < capacity; ++i)
            queues.emplace_back (pointsPerParameter);
    }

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
            return nullptr;
        index = numUsed++;
        auto& queue = queues[(size_t) index];
        queue.id = id;
        queue.points.clear();
        return &queue;
    }

    void clear() { numUsed = 0; }

private:
    std::vector<ParameterQueue> queues;
    int32 numUsed = 0;
};

/** One buffer set per audio bus of the direction, with the bus's channel count and silent
    channels of capacity samples each. The channels' pointers go into pointers, whose reserved
    room must hold them all (false, with nothing set, when it does not or a bus is unreadable). */
inline bool setUpBusBuffers (Vst::IComponent& component, Vst::BusDirection direction, size_t capacity,
                             std::vector<Vst::AudioBusBuffers>& buses,
                             std::vector<std::vector<std::vector<float>>>& channels,
                             std::vector<float*>& pointers)
{
    const auto numBuses = component.getBusCount (Vst::kAudio, direction);
    std::vector<Vst::BusInfo> infos ((size_t) std::max (0, numBuses));
    size_t numChannels = 0;
    for (int32 b = 0; b < numBuses; ++b)
    {
        if (component.getBusInfo (Vst::kAudio, direction, b, infos[(size_t) b]) != kResultOk)
            return false;
        numChannels += (size_t) std::max (0, infos[(size_t) b].channelCount);
    }
    if (pointers.size() + numChannels > pointers.capacity())
        return false; // the pointers handed out so far would move

    buses.assign (infos.size(), {});
    channels.resize (infos.size());
    for (size_t b = 0; b < infos.size(); ++b)
    {
        channels[b].assign ((size_t) infos[b].channelCount, std::vector<float> (capacity, 0.0f));
        const auto first = pointers.size();
        for (auto& channel : channels[b])
            pointers.push_back (channel.data());
        buses[b].numChannels = infos[b].channelCount;
        buses[b].channelBuffers32 = pointers.data() + first;
    }
    return true;
}

/** The processor component of a plug-in that JUCE's hosting loaded from a VST3 bundle. */
inline Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

} // namespace zarvo::vst3test
