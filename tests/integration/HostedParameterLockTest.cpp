// The process call takes the same locks whether or not the host moves parameters in it, also
// while the plug-in's window opens and closes: a host's parameter change reaches the sound
// without a lock, and its listeners hear of it on the message thread.

#include "HostedProcessCallFixture.h"
#include "LockCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{

using namespace Steinberg;
using namespace zarvo::vst3test;

/** A host that automates every parameter of the plug-in (the mapped MIDI controllers and
    the wrapper's bypass aside) in every call. */
class HostedParameterLockTest : public HostedProcessCallTest
{
protected:
    void SetUp() override
    {
        HostedProcessCallTest::SetUp();
        if (HasFatalFailure())
            return;
        for (auto* parameter : host.getPlugin().getParameters())
        {
            const auto name = parameter->getName (1024);
            if (name.startsWith ("MIDI CC") || name == "Bypass")
                continue;
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                ids.push_back ((Vst::ParamID) withId->getParameterID().getIntValue());
        }
        data.inputParameterChanges = &everyParameter;
    }

    /** Every parameter moved twice within the call, ending elsewhere than in the last call. */
    void automateEveryParameter (int call)
    {
        everyParameter.clear();
        for (const auto id : ids)
        {
            int32 index = 0, point = 0;
            if (auto* queue = everyParameter.addParameterData (id, index))
            {
                queue->addPoint (0, call % 2 == 0 ? 0.3 : 0.6, point);
                queue->addPoint (50, call % 2 == 0 ? 0.35 : 0.65, point);
            }
        }
    }

    size_t locksOfOneCall()
    {
        test::LockCounter counter;
        EXPECT_EQ (processor->process (data), kResultOk);
        return counter.count();
    }

    std::vector<Vst::ParamID> ids;
    ParameterChanges everyParameter { 512, 4 };
};

TEST_F (HostedParameterLockTest, AutomatingEveryParameterTakesNoLockWhileTheWindowOpensAndCloses)
{
    ASSERT_GT (ids.size(), 100u);

    // The locks of a call that moves nothing (the first calls may set things up).
    everyParameter.clear();
    for (int c = 0; c < 4; ++c)
        ASSERT_EQ (processor->process (data), kResultOk);
    const auto quietCall = locksOfOneCall();
    const auto valueBefore = firstParameterValue();

    // The audio thread automates everything while this thread, the host's message thread,
    // opens and closes the window, until both have done a few rounds.
    std::atomic<int> windowsClosed { 0 };
    std::atomic<bool> finished { false };
    std::vector<size_t> locks;
    locks.reserve (100000);
    std::thread audio ([&]
    {
        for (int call = 0; call < 200 || windowsClosed.load() < 3; ++call)
        {
            automateEveryParameter (call);
            context.projectTimeSamples = (int64) call * block;
            locks.push_back (locksOfOneCall());
        }
        finished = true;
    });
    while (! finished)
    {
        {
            std::unique_ptr<juce::AudioProcessorEditor> window (host.getPlugin().createEditor());
            ASSERT_NE (window, nullptr);
            test::dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            test::dispatchPendingMessages();
        }
        ++windowsClosed;
    }
    audio.join();

    ASSERT_GE (locks.size(), 200u);
    size_t callsWithMoreLocks = 0, most = 0;
    for (const auto n : locks)
    {
        callsWithMoreLocks += n != quietCall ? 1 : 0;
        most = std::max (most, n);
    }
    EXPECT_EQ (callsWithMoreLocks, 0u) << "a call that moves nothing takes " << quietCall << " locks, one that moves "
                                       << ids.size() << " parameters up to " << most;

    // And the changes arrived.
    EXPECT_NE (firstParameterValue(), valueBefore);
}

} // namespace
} // namespace zarvo
