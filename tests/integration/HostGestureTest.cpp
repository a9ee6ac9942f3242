// Parameter gestures as a VST3 host sees them: JUCE's VST3 hosting turns the component
// handler's beginEdit / performEdit / endEdit into parameter listener calls.

#include "HostedVst3Fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace juce
{
// The message loop's single step, as JUCE's own dispatch loop uses it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace zarvo
{
namespace
{
using vst3test::builtBundle;
using vst3test::stateXmlOf;

/** Runs the host's message loop for a while (the test runs on its message thread). */
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

/** "Master Volume": host index and VST3 id 0, 0..100 on a straight line. */
constexpr int masterVolume = 0;
const char* const masterVolumeId = "c31a25da191611e793ae92361f002671";

/** Records a hosted parameter's listener calls; the plug-in makes them on its own thread. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        char kind; // 'b'egin, 'v'alue, 'e'nd
        int index;
        float value;
    };

    void parameterValueChanged (int index, float value) override { add ({ 'v', index, value }); }
    void parameterGestureChanged (int index, bool starting) override { add ({ starting ? 'b' : 'e', index, 0.0f }); }

    std::vector<Event> snapshot() const
    {
        const std::scoped_lock lock (mutex);
        return events;
    }

    /** Runs the host's message loop until count events arrived or the time is up. */
    std::vector<Event> waitFor (size_t count, int milliseconds) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (snapshot().size() < count && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return snapshot();
    }

private:
    void add (Event e)
    {
        const std::scoped_lock lock (mutex);
        events.push_back (e);
    }

    mutable std::mutex mutex;
    std::vector<Event> events;
};

class HostGestureTest : public zarvo::vst3test::HostedVst3Fixture
{
protected:

    void TearDown() override
    {
        if (listening != nullptr)
            listening->removeListener (&log);
    }

    /** Maps a controller to a parameter through a state with that MIDI map. */
    void mapController (int controller, const char* parameterId)
    {
        auto xml = stateXmlOf (host.getComponentState());
        ASSERT_NE (xml, nullptr);
        auto* map = xml->getChildByName ("midimap");
        ASSERT_NE (map, nullptr);
        for (auto* entry : map->getChildIterator())
            if (entry->getIntAttribute ("cc", -1) == controller)
                entry->setAttribute ("parameter", parameterId);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        host.setComponentState (edited);
    }

    void listenTo (int index)
    {
        listening = host.getPlugin().getParameters()[index];
        ASSERT_NE (listening, nullptr);
        listening->addListener (&log);
    }

    void renderWithController (int controller, int value)
    {
        juce::MidiBuffer input;
        input.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
        RenderReport report;
        ASSERT_TRUE (host.render (input, block, nullptr, report));
    }

    GestureLog log;
    juce::AudioProcessorParameter* listening = nullptr;
};

TEST_F (HostGestureTest, AMappedControllerIsOneBeginValueEndInTheHostsView)
{
    mapController (20, masterVolumeId);
    listenTo (masterVolume);

    renderWithController (20, 64);
    auto events = log.waitFor (3, 5000);

    // Wait a little longer: nothing more may follow, not even after the next blocks.
    pumpMessages (200);
    RenderReport report;
    ASSERT_TRUE (host.render ({}, 2 * block, nullptr, report));
    pumpMessages (200);
    events = log.snapshot();

    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].kind, 'b');
    EXPECT_EQ (events[1].kind, 'v');
    EXPECT_EQ (events[2].kind, 'e');
    for (const auto& e : events)
        EXPECT_EQ (e.index, masterVolume);
    EXPECT_NEAR (events[1].value, 64.0f / 127.0f, 1.0e-6f);
    EXPECT_NEAR (host.getPlugin().getParameters()[masterVolume]->getValue(), 64.0f / 127.0f, 1.0e-6f);
}

TEST_F (HostGestureTest, AnUnmappedControllerMakesNoGesture)
{
    listenTo (masterVolume);
    renderWithController (21, 100);
    pumpMessages (300);
    EXPECT_TRUE (log.snapshot().empty());
}

} // namespace
} // namespace zarvo
