#include "core/GroupUndoItem.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterGroupRegistry.h"
#include "core/Processor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{

std::vector<int> range (int first, int last, int step = 1)
{
    std::vector<int> v;
    for (int i = first; i <= last; i += step)
        v.push_back (i);
    return v;
}

std::vector<int> oscillatorParameters (int n)
{
    std::vector<int> v;
    for (int k = 0; k < 18; ++k)
        v.push_back (19 + 3 * k + n);
    v.push_back (524 + n);
    return v;
}

class GroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin.reset (createPluginFilter());
        engine = dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine();
        zarvo::test::dispatchPendingMessages();
    }
    void TearDown() override { zarvo::test::dispatchPendingMessages(); }

    ParameterGroupRegistry& registry() { return engine->getGroupRegistry(); }

    std::unique_ptr<juce::AudioProcessor> plugin;
    BaseProcessor* engine = nullptr;
};

struct GroupRow
{
    const char* path;
    std::vector<int> parameters;
    std::vector<int> blocks;
};

} // namespace

TEST_F (GroupTest, TreeHoldsEachItemOnTheNodeOfItsOwnPath)
{
    const std::vector<GroupRow> rows {
        { "Master", range (0, 18), { 0 } },
        { "Oscillator", { 527 }, {} },
        { "Oscillator/OSC 1", oscillatorParameters (0), { 1, 19 } },
        { "Oscillator/OSC 2", oscillatorParameters (1), { 2, 20 } },
        { "Oscillator/OSC 3", oscillatorParameters (2), { 3, 21 } },
        { "Oscillator/Noise OSC", range (77, 85), { 28, 29 } },
        { "Harmonic Filter", range (73, 76), { 4, 22 } },
        { "Filter", { 86, 87, 88, 89, 102, 103, 104, 528 }, {} },
        { "Filter/Filter 1", range (90, 95), {} },
        { "Filter/Filter 2", range (96, 101), {} },
        { "Envelope/Amp Env", range (105, 110), {} },
        { "Envelope/Env 1", range (111, 116), {} },
        { "Envelope/Env 2", range (117, 122), {} },
        { "Lfo/Lfo 1", range (123, 141, 2), {} },
        { "Lfo/Lfo 2", range (124, 142, 2), {} },
        { "Lfo/Vibrato", range (143, 146), {} },
        { "MSEG/MSEG 1", range (147, 165, 2), { 5, 23, 25 } },
        { "MSEG/MSEG 2", range (148, 166, 2), { 6, 24, 26 } },
        { "Effects", {}, { 9, 27 } },
        { "Glitch", range (239, 345), { 7 } },
        { "Arp", range (346, 415), { 8 } },
        { "Matrix", range (416, 523), range (30, 56) },
        // Nodes that only hold other groups.
        { "Envelope", {}, {} },
        { "Lfo", {}, {} },
        { "MSEG", {}, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.path);
        const auto* node = registry().findGroup (row.path, false);
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->parameters, row.parameters);
        EXPECT_EQ (node->blocks, row.blocks);
        const bool holdsItems = ! row.parameters.empty() || ! row.blocks.empty();
        EXPECT_EQ (node->path, holdsItems ? juce::String (row.path) : juce::String());
        EXPECT_EQ (node->name, juce::String (row.path).fromLastOccurrenceOf ("/", false, false));
    }
}

TEST_F (GroupTest, EveryEffectGroupStartsWithItsPowerSwitchAndOwnsOneBlock)
{
    const char* effects[] = { "Distortion", "LoFi", "Chorus", "Phaser", "Flanger", "Delay", "Reverb", "Equalizer", "Compressor" };
    std::set<int> all;
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (effects[i]);
        const auto* node = registry().findGroup (juce::String ("Effects/") + effects[i], false);
        ASSERT_NE (node, nullptr);
        ASSERT_GE (node->parameters.size(), 2u);
        EXPECT_EQ (node->parameters.front(), 167 + i);
        EXPECT_GT (node->parameters[1], 175);
        EXPECT_EQ (node->blocks, std::vector<int> { 10 + i });
        all.insert (node->parameters.begin(), node->parameters.end());
    }
    const auto expected = range (167, 238);
    EXPECT_EQ (std::vector<int> (all.begin(), all.end()), expected);
}

TEST_F (GroupTest, EveryParameterAndBlockSitsOnExactlyOneNode)
{
    std::map<int, int> parameterCount, blockCount;
    std::vector<const ParameterGroup*> pending { &registry().getRoot() };
    while (! pending.empty())
    {
        const auto* node = pending.back();
        pending.pop_back();
        for (int p : node->parameters)
            ++parameterCount[p];
        for (int b : node->blocks)
            ++blockCount[b];
        for (auto& child : node->children)
        {
            EXPECT_EQ (child->parent, node);
            pending.push_back (child.get());
        }
    }
    EXPECT_TRUE (registry().getRoot().parameters.empty());
    ASSERT_EQ ((int) parameterCount.size(), engine->getNumParameters());
    ASSERT_EQ ((int) blockCount.size(), engine->getNumDataBlocks());
    for (auto& [index, count] : parameterCount)
        EXPECT_EQ (count, 1) << "parameter " << index;
    for (auto& [type, count] : blockCount)
        EXPECT_EQ (count, 1) << "block " << type;
}

TEST_F (GroupTest, LookupsOfNoGroupGiveNull)
{
    for (const char* path : { "", "/", "//", "Unknown", "Filter/Filter 3", "filter", "Filter/Filter 1/Extra" })
        EXPECT_EQ (registry().findGroup (path, false), nullptr) << path;

    // Extra separators are ignored on the way down.
    EXPECT_EQ (registry().findGroup ("/Filter//Filter 1/", false), registry().findGroup ("Filter/Filter 1", false));
}

TEST_F (GroupTest, TheLastFoundCacheNeverAnswersForAnotherPath)
{
    // "MSEG" holds no item, so its own path is empty; the empty path must still give null
    // after it was found.
    auto& r = registry();
    ASSERT_NE (r.findGroup ("MSEG", false), nullptr);
    EXPECT_EQ (r.findGroup ("", false), nullptr);

    const auto* filter = r.findGroup ("Filter", false);
    EXPECT_EQ (r.findGroup ("Filter", false), filter);
    EXPECT_EQ (r.findGroup ("Unknown", false), nullptr);
    EXPECT_EQ (r.findGroup ("Filter/Filter 2", false)->parameters.front(), 96);
    EXPECT_EQ (r.findGroup ("Filter", false), filter);
}

TEST_F (GroupTest, LookupsFromTwoThreadsAgree)
{
    // The state serializers look groups up on the host's thread while the editor does on
    // the message thread.
    const auto& r = std::as_const (registry());
    const auto* glitch = r.findGroup ("Glitch", false);
    const auto* arp = r.findGroup ("Arp", false);
    bool allRight = true;
    std::thread other ([&] {
        for (int i = 0; i < 20000; ++i)
            allRight = allRight && r.findGroup ("Glitch", false) == glitch;
    });
    for (int i = 0; i < 20000; ++i)
        EXPECT_EQ (r.findGroup ("Arp", false), arp);
    other.join();
    EXPECT_TRUE (allRight);
}
