#pragma once

// The MIDI round trip that every plug-in format runs through its own entry points: notes in,
// each sent back out at the end of the 32-sample sub-block that dispatched it, on its
// channel. One table of 64-sample blocks at 48 kHz; each format's test supplies the host.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace zarvo::test
{

struct RoundTripMessage
{
    int offset;
    unsigned char bytes[3];
};

/** What one block gave back to the host. */
struct RoundTripResult
{
    std::vector<RoundTripMessage> sent;
    bool silent = false;        // every output sample 0
    bool finite = false;        // every output sample a finite number
};

struct RoundTripBlock
{
    const char* what;
    std::vector<RoundTripMessage> in;
    std::vector<RoundTripMessage> expectedOut;
    bool expectSilence = false;
};

constexpr int roundTripBlockSize = 64;
constexpr double roundTripSampleRate = 48000.0;

inline const std::vector<RoundTripBlock>& midiRoundTripBlocks()
{
    static const std::vector<RoundTripBlock> blocks {
        { "without notes the output is silence, whatever the host left in its buffers", {}, {}, true },
        { "a note on at sample 0 leaves at the end of the first sub-block, on its channel",
          { { 0, { 0x94, 60, 100 } } }, { { 32, { 0x94, 60, 100 } } } },
        { "a block without incoming MIDI sends nothing", {}, {} },
        { "a note off in the second sub-block, whose end is past the block, leaves at the last sample",
          { { 40, { 0x84, 60, 0 } } }, { { 63, { 0x84, 60, 0 } } } },
        { "a note on within the first sub-block leaves at its end",
          { { 5, { 0x92, 60, 100 } } }, { { 32, { 0x92, 60, 100 } } } },
        { "its note off late in the block", { { 40, { 0x82, 60, 0 } } }, { { 63, { 0x82, 60, 0 } } } },
    };
    return blocks;
}

/** Runs the table through a format: processBlock (messages) renders one block with those
    messages in and returns what the plug-in sent back and how its output looked. */
template <typename ProcessBlock>
void checkMidiRoundTrip (ProcessBlock&& processBlock)
{
    for (const auto& block : midiRoundTripBlocks())
    {
        SCOPED_TRACE (block.what);
        const RoundTripResult result = processBlock (block.in);

        EXPECT_TRUE (result.finite);
        if (block.expectSilence)
        {
            EXPECT_TRUE (result.silent);
        }

        ASSERT_EQ (result.sent.size(), block.expectedOut.size());
        for (size_t i = 0; i < result.sent.size(); ++i)
        {
            EXPECT_EQ (result.sent[i].offset, block.expectedOut[i].offset);
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ (result.sent[i].bytes[b], block.expectedOut[i].bytes[b]) << "byte " << b;
        }
    }
}

} // namespace zarvo::test
