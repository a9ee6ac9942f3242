/*
 * Builds engines the way a host does and snapshots their whole state, so tests can compare an
 * engine before and after a load. EngineInstance owns one plugin and reaches its wrapper and
 * engine through checked casts. EngineStateCopy records parameter bits, data blocks and the
 * controller map, and expectSameState reports which entry differs. randomise fills an engine with
 * content unlike its defaults, using noiseSample for variable-size blocks. TuningGuard puts the
 * process-wide tuning back when a test ends.
 */
#pragma once

#include "core/JuceProcessorWrapper.h"
#include "plugin/Processor.h"
#include "dsp/PitchTable.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zarvo::test
{

/** One engine inside its host wrapper, as the host creates it. */
struct EngineInstance
{
    // plugin is declared first, so it is built before the two references bind to it; a reference
    // dynamic_cast throws std::bad_cast instead of yielding null when the type does not match.
    EngineInstance()
        : plugin (createPluginFilter()),
          wrapper (dynamic_cast<JuceProcessorWrapper&> (*plugin)),
          engine (dynamic_cast<Processor&> (*wrapper.getEngine()))
    {
    }

    ~EngineInstance()
    {
        // The plugin goes first and pending messages are dispatched after it, so whatever is still
        // queued is handled here and not during a later test.
        plugin.reset();
        dispatchPendingMessages();
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    JuceProcessorWrapper& wrapper;
    Processor& engine;
};

/** Everything a state holds, compared bit for bit. */
struct EngineStateCopy
{
    std::vector<uint32_t> valueBits;
    std::vector<juce::MemoryBlock> blocks;
    std::vector<int> midiSlots;

    explicit EngineStateCopy (const BaseProcessor& engine)
    {
        for (int i = 0; i < engine.getNumParameters(); ++i)
        {
            const float v = engine.getParameter (i)->getCurrentValue();
            uint32_t bits;
            // Comparing raw bits instead of floats makes NaN equal to itself and keeps 0 and -0
            // apart; memcpy reads the bits without breaking aliasing rules.
            std::memcpy (&bits, &v, 4);
            valueBits.push_back (bits);
        }
        for (int i = 0; i < engine.getNumDataBlocks(); ++i)
            blocks.push_back (engine.getDataBlock (i)->getData());
        // One slot for each MIDI controller number, 0 to 127.
        for (int c = 0; c < 128; ++c)
            midiSlots.push_back (engine.getMidiMap().getSlot (c));
    }

    bool operator== (const EngineStateCopy& other) const
    {
        return valueBits == other.valueBits && blocks == other.blocks && midiSlots == other.midiSlots;
    }
};

inline void expectSameState (const EngineStateCopy& a, const EngineStateCopy& b)
{
    // An ASSERT returns from this function when the sizes differ, so the loops below never index
    // past the shorter list.
    ASSERT_EQ (a.valueBits.size(), b.valueBits.size());
    for (size_t i = 0; i < a.valueBits.size(); ++i)
        EXPECT_EQ (a.valueBits[i], b.valueBits[i]) << "parameter " << i;
    ASSERT_EQ (a.blocks.size(), b.blocks.size());
    for (size_t i = 0; i < a.blocks.size(); ++i)
        EXPECT_TRUE (a.blocks[i] == b.blocks[i]) << "block " << i;
    EXPECT_EQ (a.midiSlots, b.midiSlots);
}

// Stores the float as four little-endian bytes at byte offset 4 * index on any machine; index 2
// lands in bytes 8 to 11.
inline void writeFloat (juce::MemoryBlock& block, size_t index, float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, 4);
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    block.copyFrom (&bits, (int) (4 * index), 4);
}

/** A noise-sample record of n stereo frames. */
inline juce::MemoryBlock noiseSample (int frames, float rate, float level)
{
    // Layout in floats: rate, frame count, then 2 * frames interleaved samples, zero-filled before
    // writing; 3 frames give 8 floats, 32 bytes. Samples rise as level * 1, level * 2, up to level
    // * 2 * frames.
    juce::MemoryBlock record ((size_t) (2 * frames + 2) * 4, true);
    writeFloat (record, 0, rate);
    writeFloat (record, 1, (float) frames);
    for (int i = 0; i < 2 * frames; ++i)
        writeFloat (record, (size_t) i + 2, level * (float) (i + 1));
    return record;
}

/** Every parameter and block set to random content, and some controllers mapped. */
inline void randomise (BaseProcessor& engine, juce::Random& random)
{
    for (int i = 0; i < engine.getNumParameters(); ++i)
    {
        auto* p = engine.getParameter (i);
        p->setValue (p->denormalise (random.nextFloat()));
    }
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
    {
        auto* block = engine.getDataBlock (i);
        if (block->hasVariableSize())
        {
            // Values up to the peak of 1 an imported file has.
            const int frames = 1 + random.nextInt (50);
            const auto record = noiseSample (frames, 44100.0f, random.nextFloat() / (float) (2 * frames));
            block->replaceData (record.getData(), record.getSize());
        }
        else
        {
            // Fixed-size blocks get random bytes over their whole current size, so they may hold
            // any bit pattern.
            random.fillBitsRandomly (block->getData().getData(), block->getData().getSize());
        }
    }
    // Maps controllers 0, 9, up to 126, fifteen in all: each step arms learning for a random
    // parameter and then moves the controller so it gets assigned; the comma keeps both calls in
    // the loop body.
    for (int c = 0; c < 128; c += 9)
        engine.getMidiMap().setLearnTarget (random.nextInt (engine.getNumParameters()), true),
            engine.getMidiMap().handleController (c, random.nextFloat());
}

/** The process-wide tuning back to 440 Hz when a test is done with it. */
struct TuningGuard
{
    // Tests may set the tuning freely; this destructor restores it even when an assertion ends the
    // test early.
    ~TuningGuard() { setReferenceTuning (kDefaultReferenceTuning); }
};

} // namespace zarvo::test
