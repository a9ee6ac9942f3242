/*
 * Checks the parameter group registry: a tree of named nodes found by slash-separated path, with
 * each parameter index and data block type on exactly one node. It also keeps a clipboard of
 * snapshots under string keys. A snapshot copies a group's normalised values and block bytes. A
 * paste applies them to another group of the same shape as one undo step and notifies the target
 * blocks' listeners. Tests read the tree through findGroup, disturb state with scramble, and
 * compare through normalisedValues and blockContents.
 */
#include "core/GroupUndoItem.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterGroupRegistry.h"
#include "plugin/Processor.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{

// Inclusive range from first to last by step, empty when first > last: range (2, 6, 2) is {2, 4,
// 6}.
std::vector<int> range (int first, int last, int step = 1)
{
    std::vector<int> v;
    for (int i = first; i <= last; i += step)
        v.push_back (i);
    return v;
}

// Oscillator parameters interleave three apart. For n = 1 this yields osc1Power + 1, + 4, ..., +
// 52, then osc1Pitch + 1: 19 indices in all.
std::vector<int> oscillatorParameters (int n)
{
    std::vector<int> v;
    for (int k = 0; k < 18; ++k)
        v.push_back (Param::osc1Power + 3 * k + n);
    v.push_back (Param::osc1Pitch + n);
    return v;
}

class GroupTest : public zarvo::test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        // Runs messages posted while the plugin was created, so each test starts with an empty
        // queue.
        zarvo::test::dispatchPendingMessages();
    }

    ParameterGroupRegistry& registry() { return engine->getGroupRegistry(); }
};

// Expected contents of one node, in the order the node lists its parameters and blocks.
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
        { "Master", range (Param::masterVolume, Param::modMtxPower), { Block::mainPresetFile } },
        { "Oscillator", { Param::allOscPitch }, {} },
        { "Oscillator/OSC 1", oscillatorParameters (0), { Block::osc1PresetFile, Block::osc1Wavetable } },
        { "Oscillator/OSC 2", oscillatorParameters (1), { Block::osc2PresetFile, Block::osc2Wavetable } },
        { "Oscillator/OSC 3", oscillatorParameters (2), { Block::osc3PresetFile, Block::osc3Wavetable } },
        { "Oscillator/Noise OSC", range (Param::noiseOscPower, Param::noiseOscSendF2),
          { Block::noiseSample, Block::noiseSampleFile } },
        { "Harmonic Filter", range (Param::harmFilterPower, Param::harmFilterMakeup),
          { Block::harmonicFilterPresetFile, Block::harmonicFilterCurve } },
        { "Filter", { Param::fltPower, Param::fltDrive, Param::fltKeyTrack, Param::fltVelTrack, Param::fltInFromOsc,
                      Param::fltInFromF1, Param::fltLink, Param::allFltCutoff }, {} },
        { "Filter/Filter 1", range (Param::flt1Mode, Param::flt1Output), {} },
        { "Filter/Filter 2", range (Param::flt2Mode, Param::flt2Output), {} },
        { "Envelope/Amp Env", range (Param::ampEnvAttack, Param::ampEnvVelScale), {} },
        { "Envelope/Env 1", range (Param::env1Attack, Param::env1VelScale), {} },
        { "Envelope/Env 2", range (Param::env2Attack, Param::env2VelScale), {} },
        { "Lfo/Lfo 1", range (Param::lfo1Speed, Param::lfo1AmountCtrl, 2), {} },
        { "Lfo/Lfo 2", range (Param::lfo2Speed, Param::lfo2AmountCtrl, 2), {} },
        { "Lfo/Vibrato", range (Param::vibratoRate, Param::vibratoAmountCtrl), {} },
        { "MSEG/MSEG 1", range (Param::mseg1Trigger, Param::mseg1StepGate, 2),
          { Block::mseg1PresetFile, Block::mseg1Points, Block::mseg1Steps } },
        { "MSEG/MSEG 2", range (Param::mseg2Trigger, Param::mseg2StepGate, 2),
          { Block::mseg2PresetFile, Block::mseg2Points, Block::mseg2Steps } },
        { "Effects", {}, { Block::effectsPresetFile, Block::effectOrder } },
        { "Glitch", range (Param::glitchSpeed, Param::glitchGt16), { Block::glitchPresetFile } },
        { "Arp", range (Param::arpSpeed, Param::arpTie1601), { Block::arpPresetFile } },
        { "Matrix", range (Param::modMtx01Power, Param::modMtx27Control),
          range (Block::modMtx01Target, Block::modMtx27Target) },
        // Nodes that only hold other groups.
        { "Envelope", {}, {} },
        { "Lfo", {}, {} },
        { "MSEG", {}, {} },
    };

    for (const auto& row : rows)
    {
        // Names the failing path in any assertion message inside the loop.
        SCOPED_TRACE (row.path);
        const auto* node = registry().findGroup (row.path, false);
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->parameters, row.parameters);
        EXPECT_EQ (node->blocks, row.blocks);
        const bool holdsItems = ! row.parameters.empty() || ! row.blocks.empty();
        // A node holding items stores its full path, while one that only holds children stores an
        // empty path. The name is the last segment, so "Oscillator/OSC 1" is named "OSC 1".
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
        // Power switches are consecutive from distortionPower, one per effect in this order. Each
        // group's second parameter comes after compressorPower, the ninth switch, so all switches
        // precede the effects' other parameters.
        EXPECT_EQ (node->parameters.front(), Param::distortionPower + i);
        EXPECT_GT (node->parameters[1], Param::compressorPower);
        EXPECT_EQ (node->blocks, std::vector<int> { Block::distortionPresetFile + i });
        all.insert (node->parameters.begin(), node->parameters.end());
    }
    const auto expected = range (Param::distortionPower, Param::compOutput);
    // Compared as a sorted vector against the full range, the nine groups leave no index between
    // distortionPower and compOutput uncovered.
    EXPECT_EQ (std::vector<int> (all.begin(), all.end()), expected);
}

TEST_F (GroupTest, EveryParameterAndBlockSitsOnExactlyOneNode)
{
    std::map<int, int> parameterCount, blockCount;
    // Walks the tree depth-first with an explicit stack, counting each index seen and checking
    // each child's parent pointer on the way.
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
    // Equal sizes together with counts of 1 rule out both a missing and a repeated item.
    ASSERT_EQ ((int) parameterCount.size(), engine->getNumParameters());
    ASSERT_EQ ((int) blockCount.size(), engine->getNumDataBlocks());
    for (auto& [index, count] : parameterCount)
        EXPECT_EQ (count, 1) << "parameter " << index;
    for (auto& [type, count] : blockCount)
        EXPECT_EQ (count, 1) << "block " << type;
}

TEST_F (GroupTest, LookupsOfNoGroupGiveNull)
{
    // Matching is case sensitive ("filter"), and a path running past a leaf fails. "", "/" and
    // "//" name no group even though the root exists.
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

    // Repeated lookups, with a miss and another path in between, must give back the same node
    // pointer.
    const auto* filter = r.findGroup ("Filter", false);
    EXPECT_EQ (r.findGroup ("Filter", false), filter);
    EXPECT_EQ (r.findGroup ("Unknown", false), nullptr);
    EXPECT_EQ (r.findGroup ("Filter/Filter 2", false)->parameters.front(), Param::flt2Mode);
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
    // Each thread looks up its own path 20000 times. allRight is written only by the other thread
    // and read after join, which orders the read after every write.
    std::thread other ([&] {
        for (int i = 0; i < 20000; ++i)
            allRight = allRight && r.findGroup ("Glitch", false) == glitch;
    });
    for (int i = 0; i < 20000; ++i)
        EXPECT_EQ (r.findGroup ("Arp", false), arp);
    other.join();
    EXPECT_TRUE (allRight);
}

//==============================================================================
namespace
{

// Current values in the group's parameter order, normalised through each parameter.
std::vector<float> normalisedValues (BaseProcessor& engine, const ParameterGroup& group)
{
    std::vector<float> v;
    for (int index : group.parameters)
    {
        auto* p = engine.getParameter (index);
        v.push_back (p->normalise (p->getCurrentValue()));
    }
    return v;
}

// Copies each block's bytes, so later scrambling does not change the saved vector.
std::vector<juce::MemoryBlock> blockContents (BaseProcessor& engine, const ParameterGroup& group)
{
    std::vector<juce::MemoryBlock> v;
    for (int type : group.blocks)
        v.push_back (engine.getDataBlock (type)->getData());
    return v;
}

/** Gives every parameter of the group a distinct value and scribbles over its blocks. */
void scramble (BaseProcessor& engine, const ParameterGroup& group, float seed)
{
    // Values step by 0.377 modulo 1 from the seed: 0.1 gives 0.477, 0.854, 0.231, and so on. Every
    // seventh block byte becomes i * 31 plus seed × 100, truncated to a byte: seed 0.1 writes 10
    // at byte 0 and 227 at byte 7.
    float x = seed;
    for (int index : group.parameters)
    {
        x = std::fmod (x + 0.377f, 1.0f);
        auto* p = engine.getParameter (index);
        p->setValue (p->denormalise (x));
    }
    for (int type : group.blocks)
    {
        auto& data = engine.getDataBlock (type)->getData();
        auto* bytes = static_cast<uint8_t*> (data.getData());
        for (size_t i = 0; i < data.getSize(); i += 7)
            bytes[i] = (uint8_t) (i * 31 + (size_t) (seed * 100.0f));
    }
}

void expectNear (const std::vector<float>& a, const std::vector<float>& b)
{
    // Values pass through denormalise and normalise, so they are compared within 1e-5 rather than
    // exactly.
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR (a[i], b[i], 1e-5f) << "item " << i;
}

} // namespace

TEST_F (GroupTest, PasteBetweenOscillatorsTakesTheCopiedStateAndUndoRestores)
{
    auto& r = registry();
    const auto& osc1 = *r.findGroup ("Oscillator/OSC 1", false);
    const auto& osc2 = *r.findGroup ("Oscillator/OSC 2", false);
    auto* undo = engine->getUndoStack();

    scramble (*engine, osc1, 0.1f);
    scramble (*engine, osc2, 0.6f);
    const auto copiedValues = normalisedValues (*engine, osc1);
    const auto copiedBlocks = blockContents (*engine, osc1);
    const auto osc2Values = normalisedValues (*engine, osc2);
    const auto osc2Blocks = blockContents (*engine, osc2);

    r.copyGroup ("osc", "Oscillator/OSC 1");
    scramble (*engine, osc1, 0.3f); // changes after the copy do not reach the paste
    const auto osc1Later = normalisedValues (*engine, osc1);

    const auto stepsBefore = undo->getNumUndoSteps();
    // One paste adds exactly one undo step, covers both values and blocks, and leaves the source
    // group in its later state.
    r.pasteGroup ("osc", "Oscillator/OSC 2");
    EXPECT_EQ (undo->getNumUndoSteps(), stepsBefore + 1);
    expectNear (normalisedValues (*engine, osc2), copiedValues);
    EXPECT_EQ (blockContents (*engine, osc2), copiedBlocks);
    expectNear (normalisedValues (*engine, osc1), osc1Later);

    // Undo restores osc2's values and bytes from before the paste; redo then applies the copied
    // state again.
    undo->undo();
    expectNear (normalisedValues (*engine, osc2), osc2Values);
    EXPECT_EQ (blockContents (*engine, osc2), osc2Blocks);

    undo->redo();
    expectNear (normalisedValues (*engine, osc2), copiedValues);
    EXPECT_EQ (blockContents (*engine, osc2), copiedBlocks);
}

TEST_F (GroupTest, PasteTellsTheTargetBlocksListeners)
{
    struct Counter : BlockListener
    {
        void blockChanged (DataBlock* b) override { changed.push_back (b->getType()); }
        std::vector<int> changed;
    } counter;

    // Listens on the source blocks too, so a notice sent to OSC 1 instead of OSC 3 would show up.
    for (int type : { Block::osc1PresetFile, Block::osc3PresetFile, Block::osc1Wavetable, Block::osc3Wavetable })
        engine->getDataBlock (type)->addListener (&counter);
    registry().copyGroup ("osc", "Oscillator/OSC 1");
    registry().pasteGroup ("osc", "Oscillator/OSC 3");
    // Notices arrive only once pending messages are dispatched; sorting removes any dependence on
    // their order.
    zarvo::test::dispatchPendingMessages();
    std::sort (counter.changed.begin(), counter.changed.end());
    EXPECT_EQ (counter.changed, (std::vector<int> { Block::osc3PresetFile, Block::osc3Wavetable }));
    for (int type : { Block::osc1PresetFile, Block::osc3PresetFile, Block::osc1Wavetable, Block::osc3Wavetable })
        engine->getDataBlock (type)->removeListener (&counter);
}

TEST_F (GroupTest, CopyingUnderAKeyAgainReplacesThatSnapshotInPlace)
{
    auto& r = registry();
    r.copyGroup ("first", "Master");
    r.copyGroup ("osc", "Oscillator/OSC 1");
    r.copyGroup ("last", "Arp");
    r.copyGroup ("osc", "Oscillator/OSC 3");
    // A second copy under "osc" keeps that key's first position, and the entry now holds OSC 3's
    // 19 values.
    EXPECT_EQ (r.getClipboardKeys(), juce::StringArray ({ "first", "osc", "last" }));
    EXPECT_EQ (r.getClipboardEntry ("osc")->getGroupPath(), "Oscillator/OSC 3");
    EXPECT_EQ (r.getClipboardEntry ("osc")->getValues().size(), 19u);
    EXPECT_EQ (r.getClipboardEntry ("nothing"), nullptr);
}

TEST_F (GroupTest, PastesThatCannotApplyChangeNothing)
{
    auto& r = registry();
    auto* undo = engine->getUndoStack();
    const auto& master = *r.findGroup ("Master", false);
    const auto masterValues = normalisedValues (*engine, master);
    const auto masterBlocks = blockContents (*engine, master);

    // A key never copied: no step either.
    r.pasteGroup ("osc", "Master");
    EXPECT_EQ (undo->getNumUndoSteps(), 0u);

    // Another shape: the step is recorded, nothing changes.
    scramble (*engine, *r.findGroup ("Filter/Filter 1", false), 0.2f);
    r.copyGroup ("filter", "Filter/Filter 1");
    r.pasteGroup ("filter", "Master");
    // Master and Filter 1 differ in shape, yet the attempt still counts as one undo step.
    EXPECT_EQ (undo->getNumUndoSteps(), 1u);
    expectNear (normalisedValues (*engine, master), masterValues);
    EXPECT_EQ (blockContents (*engine, master), masterBlocks);

    // The same number of parameters (ten each) but not of blocks.
    const auto& mseg = *r.findGroup ("MSEG/MSEG 1", false);
    ASSERT_EQ (mseg.parameters.size(), r.findGroup ("Lfo/Lfo 1", false)->parameters.size());
    scramble (*engine, *r.findGroup ("Lfo/Lfo 1", false), 0.7f);
    const auto msegValues = normalisedValues (*engine, mseg);
    // Lfo 1 holds no blocks while MSEG 1 holds three, so equal parameter counts are not enough for
    // a paste to apply.
    ParameterGroupSnapshot (*engine, "Lfo/Lfo 1", "x").applyTo ("MSEG/MSEG 1");
    expectNear (normalisedValues (*engine, mseg), msegValues);

    // Unknown paths on either side.
    ParameterGroupSnapshot (*engine, "Unknown", "x").applyTo ("Master");
    ParameterGroupSnapshot (*engine, "Master", "x").applyTo ("Unknown");
    ParameterGroupSnapshot (*engine, "Master", "x").applyTo ("");
    expectNear (normalisedValues (*engine, master), masterValues);
    EXPECT_TRUE (ParameterGroupSnapshot (*engine, "Unknown", "x").getValues().empty());
}

TEST_F (GroupTest, ABlockThatChangedSizeSinceTheSnapshotIsLeftAlone)
{
    // The noise sample is the one block whose size varies.
    const auto& noise = *registry().findGroup ("Oscillator/Noise OSC", false);
    ASSERT_EQ (noise.blocks, (std::vector<int> { Block::noiseSample, Block::noiseSampleFile }));
    auto* sample = engine->getDataBlock (Block::noiseSample);
    auto* reference = engine->getDataBlock (Block::noiseSampleFile);
    ASSERT_TRUE (sample->hasVariableSize());

    const auto values = normalisedValues (*engine, noise);
    const auto referenceBefore = reference->getData();
    ParameterGroupSnapshot snapshot (*engine, "Oscillator/Noise OSC", "empty");

    scramble (*engine, noise, 0.4f);
    std::vector<uint8_t> longer (sample->getData().getSize() + 64, 0x5a);
    // The sample grows by 64 bytes of 0x5a, so its length no longer matches the snapshot's copy.
    ASSERT_TRUE (sample->replaceData (longer.data(), longer.size()));

    // Applying restores the parameters and the reference block, while the resized sample keeps its
    // longer bytes.
    snapshot.applyTo ("Oscillator/Noise OSC");
    expectNear (normalisedValues (*engine, noise), values);
    EXPECT_EQ (reference->getData(), referenceBefore);
    EXPECT_EQ (sample->getData(), juce::MemoryBlock (longer.data(), longer.size()));
}
