/*
 * Checks the plugin's data blocks: their count, byte sizes, group paths, unique identifiers and
 * default contents, plus the size rules for replace and reset. It also checks coalesced
 * asynchronous notification, the direct hand-over callback and lock clearing. The helpers read
 * little-endian 32-bit words by index, so float tables can be checked value by value. Most tests
 * use the engine from PluginFixture; the notification tests build standalone DataBlock objects.
 */
#include "core/DataBlock.h"
#include "core/JuceProcessorWrapper.h"
#include "plugin/Processor.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zarvo;

namespace
{

// Reads the four bytes at 4 * index, swaps them on big-endian hosts and copies the bits into a
// float; index 128 reads bytes 512 to 515.
float floatAt (const juce::MemoryBlock& block, size_t index)
{
    uint32_t bits = 0;
    std::memcpy (&bits, static_cast<const uint8_t*> (block.getData()) + 4 * index, 4);
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    float f;
    std::memcpy (&f, &bits, 4);
    return f;
}

// Like floatAt but keeps the raw word, for tests that compare exact bit patterns or small
// integers.
uint32_t bitsAt (const juce::MemoryBlock& block, size_t index)
{
    uint32_t bits = 0;
    std::memcpy (&bits, static_cast<const uint8_t*> (block.getData()) + 4 * index, 4);
    return juce::ByteOrder::swapIfBigEndian (bits);
}

bool allZero (const juce::MemoryBlock& block)
{
    for (size_t i = 0; i < block.getSize(); ++i)
        if (block[i] != 0)
            return false;
    return true;
}

using DataBlocks = zarvo::test::PluginFixture;

} // namespace

TEST_F (DataBlocks, TypesSizesGroupsAndIdentities)
{
    ASSERT_EQ (engine->getNumDataBlocks(), 57);
    // The sizes follow from the layouts tested below: 16384 bytes is 4096 floats, 768 is 64 points
    // of three floats, 128 is 16 steps of two floats, and 36 is nine words.
    const std::pair<int, size_t> sizes[] = {
        { Block::mainPresetFile, 1024 }, { Block::compressorPresetFile, 1024 }, { Block::osc1Wavetable, 16384 },
        { Block::osc3Wavetable, 16384 }, { Block::harmonicFilterCurve, 65536 }, { Block::mseg1Points, 768 },
        { Block::mseg2Points, 768 },     { Block::mseg1Steps, 128 },            { Block::mseg2Steps, 128 },
        { Block::effectOrder, 36 },      { Block::noiseSample, 4 },             { Block::noiseSampleFile, 1024 },
        { Block::modMtx01Target, 16 },   { Block::modMtx27Target, 16 } };
    for (auto [type, size] : sizes)
        EXPECT_EQ (engine->getDataBlock (type)->getData().getSize(), size) << type;

    // Groups are slash-separated paths.
    const std::pair<int, const char*> groups[] = {
        { Block::mainPresetFile, "Master" },
        { Block::osc2PresetFile, "Oscillator/OSC 2" },
        { Block::harmonicFilterPresetFile, "Harmonic Filter" },
        { Block::mseg2PresetFile, "MSEG/MSEG 2" },
        { Block::glitchPresetFile, "Glitch" },
        { Block::arpPresetFile, "Arp" },
        { Block::effectsPresetFile, "Effects" },
        { Block::distortionPresetFile, "Effects/Distortion" },
        { Block::compressorPresetFile, "Effects/Compressor" },
        { Block::osc3Wavetable, "Oscillator/OSC 3" },
        { Block::harmonicFilterCurve, "Harmonic Filter" },
        { Block::mseg2Points, "MSEG/MSEG 2" },
        { Block::mseg1Steps, "MSEG/MSEG 1" },
        { Block::effectOrder, "Effects" },
        { Block::noiseSample, "Oscillator/Noise OSC" },
        { Block::noiseSampleFile, "Oscillator/Noise OSC" },
        { Block::modMtx01Target, "Matrix" },
        { Block::modMtx27Target, "Matrix" } };
    for (auto [type, group] : groups)
        EXPECT_EQ (engine->getDataBlock (type)->getGroup(), juce::String (group)) << type;

    // The set is seeded with every parameter identifier, so a failed insert below means a block
    // shares its identifier with a parameter or with an earlier block.
    std::set<juce::String> ids;
    for (int i = 0; i < engine->getNumParameters(); ++i)
        ids.insert (engine->getParameter (i)->getUuidText());
    for (int type = 0; type < Block::count; ++type)
    {
        auto* block = engine->getDataBlock (type);
        EXPECT_EQ (block->getType(), type);
        EXPECT_TRUE (ids.insert (block->getUuidText()).second) << type;
        EXPECT_EQ (block->getData(), block->getDefaultData()) << type;
        // Only noiseSample may change size; every other block keeps its length.
        EXPECT_EQ (block->hasVariableSize(), type == Block::noiseSample);
    }
    // The identifiers are pinned to exact text, so changing one fails here.
    EXPECT_EQ (engine->getDataBlock (Block::mainPresetFile)->getUuidText(), "5173eea2b2364a319064b4dc4140d0b1");
    EXPECT_EQ (engine->getDataBlock (Block::osc1Wavetable)->getUuidText(), "681ca86f27b7455aa112375b5deba66d");
    EXPECT_EQ (engine->getDataBlock (Block::effectOrder)->getUuidText(), "2628348758c5464cbd41b64ebede5b3b");
    EXPECT_EQ (engine->getDataBlock (Block::modMtx01Target)->getUuidText(), "fb7741ca49164f31803af322f460074b");
}

// Each wavetable is 16 frames of 128 floats, where value v is 1 / v, followed by 2048 zero words;
// frame 3, value 4 sits at index 388 and must equal 0.25.
TEST_F (DataBlocks, DefaultWavetablesAndFilterCurve)
{
    // Every type number from osc1Wavetable to osc3Wavetable is checked as a wavetable.
    for (int type = Block::osc1Wavetable; type <= Block::osc3Wavetable; ++type)
    {
        const auto& b = engine->getDataBlock (type)->getData();
        // Word 0 of frame 0 is compared bit for bit with a fixed pattern, while word 0 of every
        // later frame must be zero.
        EXPECT_EQ (bitsAt (b, 0), 0x2CB5DA75u);
        for (size_t frame = 0; frame < 16; ++frame)
        {
            if (frame > 0)
            {
                EXPECT_EQ (bitsAt (b, frame * 128), 0u) << frame;
            }
            for (size_t v = 1; v < 128; ++v)
                ASSERT_EQ (floatAt (b, frame * 128 + v), 1.0f / (float) v) << type << " " << frame << " " << v;
        }
        for (size_t i = 2048; i < 4096; ++i)
            ASSERT_EQ (bitsAt (b, i), 0u) << "phase " << i;
    }

    // The filter curve is 16384 words: the same first word as the wavetables, 1.0 at indices 1 to
    // 8191, then zeros.
    const auto& filter = engine->getDataBlock (Block::harmonicFilterCurve)->getData();
    EXPECT_EQ (bitsAt (filter, 0), 0x2CB5DA75u);
    for (size_t v = 1; v < 8192; ++v)
        ASSERT_EQ (floatAt (filter, v), 1.0f) << v;
    for (size_t i = 8192; i < 16384; ++i)
        ASSERT_EQ (bitsAt (filter, i), 0u) << i;
}

TEST_F (DataBlocks, DefaultPointsStepsOrderAndEmptyBlocks)
{
    // Points are 64 triples: the first three are (0, 0, 0), (0, 1, 0) and (1, 0, 0), and points 3
    // to 63 are (-1, 0, 0).
    for (int type : { Block::mseg1Points, Block::mseg2Points })
    {
        const auto& b = engine->getDataBlock (type)->getData();
        const float expected[9] = { 0, 0, 0, 0, 1, 0, 1, 0, 0 };
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ (floatAt (b, i), expected[i]) << i;
        for (size_t point = 3; point < 64; ++point)
        {
            EXPECT_EQ (floatAt (b, 3 * point), -1.0f);
            EXPECT_EQ (floatAt (b, 3 * point + 1), 0.0f);
            EXPECT_EQ (floatAt (b, 3 * point + 2), 0.0f);
        }
    }
    // Steps are 16 pairs of (step + 1, 1.0); step 5 fills words 10 and 11 with 6.0 and 1.0.
    for (int type : { Block::mseg1Steps, Block::mseg2Steps })
        for (size_t step = 0; step < 16; ++step)
        {
            EXPECT_EQ (floatAt (engine->getDataBlock (type)->getData(), 2 * step), (float) (step + 1));
            EXPECT_EQ (floatAt (engine->getDataBlock (type)->getData(), 2 * step + 1), 1.0f);
        }
    // The effect order starts as the integers 0 to 8 in words 0 to 8.
    for (size_t kind = 0; kind < 9; ++kind)
        EXPECT_EQ (bitsAt (engine->getDataBlock (Block::effectOrder)->getData(), kind), kind);

    for (int type = 0; type < Block::count; ++type)
    {
        // Selected by enum position: every type up to compressorPresetFile and from noiseSample to
        // modMtx27Target starts all zero.
        if (type <= Block::compressorPresetFile || (type >= Block::noiseSample && type <= Block::modMtx27Target))
        {
            EXPECT_TRUE (allZero (engine->getDataBlock (type)->getData())) << type;
        }
    }
}

// A fixed-size block refuses 8 bytes and keeps 36 but accepts 36; the variable-size noiseSample
// takes 24 bytes, and restoreDefault returns it to 4 zero bytes.
TEST_F (DataBlocks, FixedSizeIsKeptAndResetRestoresDefault)
{
    auto* order = engine->getDataBlock (Block::effectOrder);
    const uint8_t tooShort[8] = {};
    EXPECT_FALSE (order->replaceData (tooShort, sizeof (tooShort)));
    EXPECT_EQ (order->getData().getSize(), 36u);
    std::vector<uint8_t> same (36, 0);
    EXPECT_TRUE (order->replaceData (same.data(), same.size()));
    order->restoreDefault();
    EXPECT_EQ (order->getData(), order->getDefaultData());

    auto* sample = engine->getDataBlock (Block::noiseSample);
    std::vector<uint8_t> longer (4 * 6, 1);
    EXPECT_TRUE (sample->replaceData (longer.data(), longer.size()));
    EXPECT_EQ (sample->getData().getSize(), 24u);
    sample->restoreDefault();
    EXPECT_EQ (sample->getData().getSize(), 4u);
    EXPECT_TRUE (allZero (sample->getData()));
}

namespace
{
// Appends its name on each notification and can remove itself from inside the callback, to test
// removal during dispatch.
struct BlockLog : BlockListener
{
    BlockLog (std::vector<std::string>& l, std::string n) : log (l), name (std::move (n)) {}
    void blockChanged (DataBlock* b) override
    {
        log.push_back (name);
        if (removeSelf)
            b->removeListener (this);
    }
    std::vector<std::string>& log;
    std::string name;
    bool removeSelf = false;
};
} // namespace

// a is added twice, yet it is logged once, and three triggers give one dispatch, newest listener
// first; b removed itself, so the next dispatch reaches only a.
TEST (DataBlockNotification, CoalescedNewestFirstAndSelfRemovalSafe)
{
    DataBlock block (Block::effectOrder, {}, 36, "Effects");
    std::vector<std::string> log;
    BlockLog a (log, "a"), b (log, "b");
    b.removeSelf = true;
    block.addListener (&a);
    block.addListener (&b);
    block.addListener (&a);

    block.triggerAsyncUpdate();
    block.triggerAsyncUpdate();
    block.triggerAsyncUpdate();
    // Runs the queued asynchronous update on this thread.
    zarvo::test::dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "b", "a" }));

    log.clear();
    block.triggerAsyncUpdate();
    zarvo::test::dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<std::string> { "a" }));
}

namespace
{
// Records the calling thread and the first data byte at the moment of each hand-over call.
struct HandOverLog : BlockListener
{
    void blockChanged (DataBlock* b) override
    {
        threads.push_back (std::this_thread::get_id());
        firstBytes.push_back (static_cast<const uint8_t*> (b->getData().getData())[0]);
    }
    std::vector<std::thread::id> threads;
    std::vector<uint8_t> firstBytes;
};
} // namespace

// The hand-over callback runs synchronously for each accepted change, on the thread that made it,
// and a refused replace does not call it; the first bytes 1, 2 and 0 are the ones, the in-place
// fill and the zero default.
TEST (DataBlockHandOver, ToldOfEveryChangeAtOnceOnTheWritingThread)
{
    DataBlock block (Block::osc1Wavetable, {}, 8, "Oscillator/OSC 1");
    HandOverLog handOver;
    block.setHandOver (&handOver);

    const uint8_t ones[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    ASSERT_TRUE (block.replaceData (ones, sizeof (ones)));
    EXPECT_FALSE (block.replaceData (ones, 4)) << "another size is refused";
    block.getData().fillWith (2);                  // written in place, then published
    block.publishSharedCopy();
    // restoreDefault runs on another thread, so the third record must carry a different thread id.
    std::thread writer ([&] { block.restoreDefault(); });
    writer.join();

    EXPECT_EQ (handOver.firstBytes, (std::vector<uint8_t> { 1, 2, 0 }));
    ASSERT_EQ (handOver.threads.size(), 3u);
    EXPECT_EQ (handOver.threads[0], std::this_thread::get_id());
    EXPECT_NE (handOver.threads[2], std::this_thread::get_id());

    // After the hand-over is cleared, changes no longer reach it and the count stays at 3.
    block.setHandOver (nullptr);
    block.replaceData (ones, sizeof (ones));
    EXPECT_EQ (handOver.firstBytes.size(), 3u);
}

TEST_F (DataBlocks, UnlockAllClearsParametersAndBlocks)
{
    engine->getParameter (Param::smoothAttack)->setLocked (true);
    engine->getDataBlock (Block::modMtx11Target)->setLocked (true);
    engine->unlockAll();
    EXPECT_FALSE (engine->getParameter (Param::smoothAttack)->isLocked());
    EXPECT_FALSE (engine->getDataBlock (Block::modMtx11Target)->isLocked());
}
