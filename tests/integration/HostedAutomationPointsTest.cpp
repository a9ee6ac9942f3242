// Host automation as a VST3 host sends it: points at sample offsets inside its process calls.
// Each point is taken in the sub-block that holds it, so the same points give the same sound
// at every host block length that is a multiple of the sub-block.

#include "HostedProcessCallFixture.h"
#include "Vst3HostObjects.h"
#include "core/HostParameterPoints.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{

using namespace Steinberg;
using namespace zarvo::vst3test;

constexpr double sampleRate = 48000.0;
constexpr int longestBlock = 8192;
constexpr int subBlock = 32;

/** A change of a parameter (by name) to a normalised value at an absolute sample. */
struct AutomationPoint
{
    const char* parameter;
    int at;
    double value;
};

struct Render
{
    std::vector<float> left, right;

    /** The first sample at which the two renders differ, or -1. */
    int firstDifferenceFrom (const Render& other) const
    {
        for (size_t i = 0; i < left.size() && i < other.left.size(); ++i)
            if (left[i] != other.left[i] || right[i] != other.right[i])
                return (int) i;
        return left.size() == other.left.size() ? -1 : (int) std::min (left.size(), other.left.size());
    }
};

/** A fresh instance of the built bundle whose process call the test makes itself, with its
    transport stopped, prepared for the longest block any render here sends unless the host
    announces a shorter one. */
class BareVst3Host
{
public:
    explicit BareVst3Host (int announcedBlock = longestBlock)
    {
        const auto error = host.load (builtBundle(), sampleRate, announcedBlock);
        EXPECT_TRUE (error.isEmpty()) << error;
        if (! error.isEmpty())
            return;
        component = componentOf (host.getPlugin());
        void* object = nullptr;
        if (component == nullptr || component->queryInterface (Vst::IAudioProcessor::iid, &object) != kResultOk)
            return;
        processor = static_cast<Vst::IAudioProcessor*> (object);

        // The buses as the host agreed them: a call that leaves one out is refused.
        pointers.reserve (64);
        if (! setUpBusBuffers (*component, Vst::kOutput, (size_t) longestBlock, outputs, channels, pointers)
            || ! setUpBusBuffers (*component, Vst::kInput, (size_t) longestBlock, inputs, inputChannels, pointers))
            return;

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numOutputs = (int32) outputs.size();
        data.outputs = outputs.data();
        data.numInputs = (int32) inputs.size();
        data.inputs = inputs.empty() ? nullptr : inputs.data();
        data.inputEvents = &inputEvents;
        data.outputEvents = &outputEvents;
        data.inputParameterChanges = &changes;
        data.processContext = &context;
        context.sampleRate = sampleRate;
        context.tempo = 120.0;
        context.state = Vst::ProcessContext::kTempoValid;
    }

    ~BareVst3Host()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isReady() const { return processor != nullptr && ! channels.empty() && channels[0].size() == 2; }

    int idOf (const char* name) { return parameterIdNamed (host.getPlugin(), name); }

    /** Adds a point to this call's changes, at an offset within it. */
    void addPoint (const char* parameter, int offset, double value)
    {
        int32 index = 0, point = 0;
        const auto id = idOf (parameter);
        ASSERT_GE (id, 0) << parameter;
        auto* queue = changes.addParameterData ((Vst::ParamID) id, index);
        ASSERT_NE (queue, nullptr);
        ASSERT_EQ (queue->addPoint (offset, value, point), kResultOk);
    }

    /** One process call of the given length, starting at sample start, with the changes
        added since the last one (and a note on at sample 0); its output is appended. */
    void process (int start, int length, Render& into)
    {
        inputEvents.clear();
        outputEvents.clear();
        if (start == 0)
        {
            Vst::Event on {};
            on.type = Vst::Event::kNoteOnEvent;
            on.noteOn.pitch = 57;
            on.noteOn.velocity = 0.8f;
            on.noteOn.noteId = -1;
            inputEvents.addEvent (on);
        }
        context.projectTimeSamples = start;
        data.numSamples = length;
        ASSERT_EQ (processor->process (data), kResultOk);
        changes.clear();
        const auto& out = channels[0];
        into.left.insert (into.left.end(), out[0].begin(), out[0].begin() + length);
        into.right.insert (into.right.end(), out[1].begin(), out[1].begin() + length);
    }

    /** A held note for total samples in host blocks of blockLength, each point sent in the
        block that holds it at its offset there. */
    Render render (int blockLength, std::vector<AutomationPoint> points, int total)
    {
        std::stable_sort (points.begin(), points.end(), [] (const auto& a, const auto& b) { return a.at < b.at; });
        Render result;
        auto next = points.begin();
        for (int start = 0; start < total; start += blockLength)
        {
            const int length = std::min (blockLength, total - start);
            for (; next != points.end() && next->at < start + length; ++next)
                addPoint (next->parameter, next->at - start, next->value);
            process (start, length, result);
        }
        return result;
    }

    zarvo::PluginHost host;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    std::vector<Vst::AudioBusBuffers> outputs, inputs;
    std::vector<std::vector<std::vector<float>>> channels, inputChannels;
    std::vector<float*> pointers;
    EventList inputEvents, outputEvents;
    ParameterChanges changes { 32, 2048 };
    Vst::ProcessContext context {};
    Vst::ProcessData data {};
};

/** Runs the process calls on a thread of their own, as an audio thread does: each thread's
    random numbers start alike, so every render here starts from the same ones. */
template <typename Calls>
void onAudioThread (Calls&& calls)
{
    std::thread audio (calls);
    audio.join();
}

Render renderFresh (int blockLength, const std::vector<AutomationPoint>& points, int total, int announcedBlock = longestBlock)
{
    BareVst3Host host (announcedBlock);
    Render result;
    if (! host.isReady())
        ADD_FAILURE() << "the bundle did not load";
    else
        onAudioThread ([&] { result = host.render (blockLength, points, total); });
    return result;
}

constexpr int blockLengths[] = { 32, 512, 8192 };

TEST (HostedAutomationPoints, PointsInsideBlocksRenderTheSameAtEveryBlockLength)
{
    // A volume ramp as points every 64 samples at odd offsets, a cutoff moved several times
    // within single sub-blocks (each point at its own sample), and a pan that jumps back and
    // forth, some of its points sharing a sample.
    std::vector<AutomationPoint> points;
    for (int i = 0; i < 300; ++i)
        points.push_back ({ "OSC1 Volume", 2003 + 64 * i, 0.8 - 0.7 * i / 300.0 });
    for (int i = 0; i < 400; ++i)
        points.push_back ({ "FLT1 Cutoff", 9001 + 7 * i, 0.3 + 0.5 * ((i * 37) % 11) / 10.0 });
    for (int i = 0; i < 40; ++i)
    {
        points.push_back ({ "OSC1 Pan", 5000 + 333 * i, 0.1 });
        points.push_back ({ "OSC1 Pan", 5000 + 333 * i, i % 2 == 0 ? 0.9 : 0.2 });
    }
    constexpr int total = 3 * longestBlock;

    const auto reference = renderFresh (blockLengths[0], points, total);
    ASSERT_EQ ((int) reference.left.size(), total);
    const auto unchanged = renderFresh (blockLengths[0], {}, total);
    ASSERT_NE (reference.firstDifferenceFrom (unchanged), -1) << "the points change nothing: the test would prove nothing";

    for (const int length : blockLengths)
        EXPECT_EQ (renderFresh (length, points, total).firstDifferenceFrom (reference), -1) << "blocks of " << length;
    // A host that announced shorter blocks than it sends: each call renders in pieces, and
    // every point still lands in its own sub-block.
    EXPECT_EQ (renderFresh (longestBlock, points, total, 512).firstDifferenceFrom (reference), -1) << "8192 announced as 512";
}

TEST (HostedAutomationPoints, AGlideStartsInTheSubBlockHoldingItsPoint)
{
    // One change of the volume at sample 50,000, which lies in the sub-block 49,984 .. 50,015:
    // up to there every block length plays the unchanged note, and from there the glide.
    constexpr int changeAt = 50000, total = 7 * longestBlock;
    constexpr int subBlockStart = changeAt / subBlock * subBlock;
    const std::vector<AutomationPoint> change { { "OSC1 Volume", changeAt, 0.05 } };

    for (const int length : blockLengths)
    {
        const auto unchanged = renderFresh (length, {}, total);
        const auto changed = renderFresh (length, change, total);
        const int first = changed.firstDifferenceFrom (unchanged);
        EXPECT_GE (first, subBlockStart) << "blocks of " << length;
        EXPECT_LT (first, subBlockStart + subBlock) << "blocks of " << length;
    }
}

struct StrayPointCase
{
    const char* name;
    int offset; // of a point in the second of three calls of 512 samples
    int takenAs; // the offset within the call at which it counts
};

class HostedStrayPointTest : public ::testing::TestWithParam<StrayPointCase> {};

TEST_P (HostedStrayPointTest, APointOutsideItsCallCountsAtTheNearerEnd)
{
    const auto& c = GetParam();
    constexpr int length = 512;
    const auto play = [] (int offset)
    {
        BareVst3Host host;
        Render result;
        if (! host.isReady())
        {
            ADD_FAILURE() << "the bundle did not load";
            return result;
        }
        onAudioThread ([&]
        {
            host.process (0, length, result);
            host.addPoint ("OSC1 Volume", offset, 0.05);
            host.process (length, length, result);
            host.process (2 * length, length, result);
        });
        return result;
    };
    EXPECT_EQ (play (c.offset).firstDifferenceFrom (play (c.takenAs)), -1);
}

INSTANTIATE_TEST_SUITE_P (
    OffsetsOutsideTheCall, HostedStrayPointTest,
    ::testing::Values (StrayPointCase { "Negative", -40, 0 },
                       StrayPointCase { "PastTheEnd", 600, 511 },
                       StrayPointCase { "LargestOffset", std::numeric_limits<int32>::max(), 511 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (HostedAutomationPoints, ACallWithMorePointsThanItsRoomTakesTheRestAtItsEnd)
{
    // One call brings more points than the plug-in holds for a call: those that fit land at
    // their samples, the rest is taken in order at the end of the call, as though the host had
    // sent them at the start of the next one. Taking them costs no allocation.
    const char* const parameters[] = { "OSC1 Volume", "OSC1 Pan", "FLT1 Cutoff", "FLT1 Resonance",
                                       "OSC2 Volume", "OSC2 Pan", "OSC3 Volume", "OSC3 Pan",
                                       "FLT2 Cutoff", "OSC1 Pos", "OSC2 Pos", "Master Pan" };
    constexpr int perParameter = 1000; // at offsets 0, 8, 16 ...: 12 parameters send 12,000 points
    constexpr int room = HostParameterPoints::capacity;
    static_assert (std::size (parameters) * perParameter > room && std::size (parameters) * perParameter < 2 * room);

    // The host adds its queues in this order, and the points of each in order of their samples.
    struct Point
    {
        const char* parameter;
        int offset;
        double value;
    };
    std::vector<Point> sent;
    for (size_t p = 0; p < std::size (parameters); ++p)
        for (int i = 0; i < perParameter; ++i)
            sent.push_back ({ parameters[p], 8 * i, p == 0 ? 0.9 - 0.85 * i / perParameter : 0.2 + 0.6 * ((i * 7 + (int) p) % 13) / 12.0 });
    // The last parameter's last point is far from all its others, so that where it is taken shows.
    sent.back().value = 1.0;

    // The host sends them all in one call, or only those that fit and the rest at the start
    // of the next call, or only those that fit.
    enum class Sending { allInOneCall, restInTheNextCall, restNever };
    const auto play = [&] (Sending sending, size_t& allocations)
    {
        BareVst3Host host;
        Render result;
        result.left.reserve (3 * longestBlock);
        result.right.reserve (3 * longestBlock);
        if (! host.isReady())
        {
            ADD_FAILURE() << "the bundle did not load";
            return result;
        }
        onAudioThread ([&]
        {
            // A block to set things up first.
            host.process (0, longestBlock, result);
            for (size_t i = 0; i < sent.size(); ++i)
                if (sending == Sending::allInOneCall || i < (size_t) room)
                    host.addPoint (sent[i].parameter, sent[i].offset, sent[i].value);
            {
                test::AllocationCounter counter;
                host.process (longestBlock, longestBlock, result);
                allocations = counter.count();
            }
            if (sending == Sending::restInTheNextCall)
                for (size_t i = (size_t) room; i < sent.size(); ++i)
                    host.addPoint (sent[i].parameter, 0, sent[i].value);
            host.process (2 * longestBlock, longestBlock, result);
        });
        return result;
    };

    size_t allocations = 1, unused = 0;
    const auto whole = play (Sending::allInOneCall, allocations);
    ASSERT_EQ (whole.left.size(), (size_t) 3 * longestBlock);
    EXPECT_EQ (whole.firstDifferenceFrom (play (Sending::restInTheNextCall, unused)), -1);
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (whole.firstDifferenceFrom (play (Sending::restNever, unused)), 2 * longestBlock)
        << "the rest changes the sound from the next call on";
}

} // namespace
} // namespace zarvo
