// The whole plug-in driven as hosts drive it at their edges: every block length, blocks longer
// than the host announced, with notes and automation.

#include "core/ParameterIds.h"
#include "engine/VoiceAllocator.h"
#include "support/HostBlockRender.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace zarvo;
using zarvo::test::TimedMessage;

namespace
{
constexpr double rate = 44100.0;
constexpr int total = 13230; // 0.3 s
constexpr int noteAt = 100;

std::vector<TimedMessage> notesAt (std::initializer_list<int> keys, int at, int length)
{
    std::vector<TimedMessage> messages;
    for (const int key : keys)
        messages.push_back ({ at, juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
    for (const int key : keys)
        messages.push_back ({ at + length, juce::MidiMessage::noteOff (1, key) });
    return messages;
}

struct BlockLengthCase
{
    const char* name;
    std::function<int (int)> length;
};

class FreshPluginRenders : public test::PluginFixture
{
protected:
    /** A new plug-in, set up by setup when given, renders the input. */
    test::HostRender render (const std::vector<TimedMessage>& input, const std::function<int (int)>& length,
                             const std::function<void (Processor&)>& setup = {})
    {
        SetUp();
        if (setup)
            setup (*engine);
        plugin->prepareToPlay (rate, 512);
        // On a thread of its own, as an audio thread: its random numbers start afresh, so
        // every render of the table hears the same detuning and phases.
        test::HostRender result;
        std::thread audio ([&] { result = test::renderThroughHost (*plugin, input, total, length); });
        audio.join();
        return result;
    }
};

class HostBlockLengths : public FreshPluginRenders,
                         public ::testing::WithParamInterface<BlockLengthCase> {};

TEST_P (HostBlockLengths, EveryNoteSoundsAsInLongBlocksWithinOneSubBlock)
{
    for (const auto& input : { notesAt ({ 60 }, noteAt, 8000), notesAt ({ 60, 64, 67 }, noteAt, 8000) })
    {
        const auto reference = render (input, [] (int) { return 512; });
        const auto played = render (input, GetParam().length);

        ASSERT_TRUE (played.allFinite());
        const float referencePeak = reference.peak();
        ASSERT_GT (referencePeak, 0.01f);
        EXPECT_NEAR (played.peak(), referencePeak, 0.1f * referencePeak);

        // The note starts where the long blocks start it, give or take one sub-block: events
        // act at sub-block boundaries.
        const float threshold = 0.01f * referencePeak;
        EXPECT_NEAR (played.onset (threshold), reference.onset (threshold), 32);

        // And it ends as it does there: the release is as far along at the end.
        const float referenceTail = reference.peak (total - 500);
        EXPECT_LT (referenceTail, 0.5f * referencePeak);
        EXPECT_NEAR (played.peak (total - 500), referenceTail, 0.2f * referenceTail);

        // The MIDI out holds the same notes, each within a sub-block of the long blocks' one.
        const auto isOn = [] (const juce::MidiMessage& m) { return m.isNoteOn(); };
        const auto isOff = [] (const juce::MidiMessage& m) { return m.isNoteOff(); };
        EXPECT_EQ (played.countSent (isOn), reference.countSent (isOn));
        EXPECT_EQ (played.countSent (isOff), reference.countSent (isOff));
        for (size_t i = 0; i < std::min (played.sent.size(), reference.sent.size()); ++i)
            EXPECT_NEAR (played.sent[i].position, reference.sent[i].position, 32);
    }
}

INSTANTIATE_TEST_SUITE_P (
    HostBlockLengthsTable, HostBlockLengths,
    ::testing::Values (
        BlockLengthCase { "One", [] (int) { return 1; } },
        BlockLengthCase { "Two", [] (int) { return 2; } },
        BlockLengthCase { "Sixteen", [] (int) { return 16; } },
        BlockLengthCase { "ThirtyOne", [] (int) { return 31; } },
        BlockLengthCase { "ThirtyTwo", [] (int) { return 32; } },
        BlockLengthCase { "ThirtyThree", [] (int) { return 33; } },
        BlockLengthCase { "ChangingEveryCall", [] (int call) { return 1 + (call * 37) % 97; } }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
// Drum pads and step sequencers send notes shorter than a sub-block: each sounds at least one
// sub-block, at any block length and alignment and in every play mode.
struct ShortNoteCase
{
    const char* name;
    std::function<int (int)> length;
    PolyMode mode;
    int at, noteLength; // samples
};

class ShortNotes : public FreshPluginRenders,
                   public ::testing::WithParamInterface<ShortNoteCase> {};

TEST_P (ShortNotes, SoundLikeANoteOfOneSubBlock)
{
    const auto& c = GetParam();
    const auto mode = [&c] (Processor& e) { e.getParameter (Param::polyMode)->setValueWithoutGlide ((float) c.mode); };
    const int subBlockStart = 4800;
    const auto reference = render (notesAt ({ 60 }, subBlockStart, 32), [] (int) { return 512; }, mode);
    const auto played = render (notesAt ({ 60 }, c.at, c.noteLength), c.length, mode);

    const float referencePeak = reference.peak();
    ASSERT_GT (referencePeak, 0.01f);
    EXPECT_GT (played.peak(), 0.5f * referencePeak);
    EXPECT_LT (played.peak(), 1.5f * referencePeak);
    EXPECT_LT (played.peak (total - 500), 2.0f * reference.peak (total - 500)) << "and it ends as that one does";
}

INSTANTIATE_TEST_SUITE_P (
    ShortNotesTable, ShortNotes,
    ::testing::Values (
        ShortNoteCase { "FromASubBlockStart", [] (int) { return 512; }, PolyMode::poly, 4800, 24 },
        ShortNoteCase { "OnAndOffAtTheSubBlocksLastSample", [] (int) { return 512; }, PolyMode::poly, 4831, 0 },
        ShortNoteCase { "Mono", [] (int) { return 512; }, PolyMode::mono, 4810, 5 },
        ShortNoteCase { "Legato", [] (int) { return 512; }, PolyMode::legato, 4810, 5 },
        ShortNoteCase { "SevenSampleBlocks", [] (int) { return 7; }, PolyMode::poly, 4802, 3 },
        ShortNoteCase { "OneSampleBlocks", [] (int) { return 1; }, PolyMode::poly, 4800, 0 },
        ShortNoteCase { "InTheRestOfAHundredSampleBlock", [] (int) { return 100; }, PolyMode::poly, 4896, 2 },
        ShortNoteCase { "ChangingBlocks", [] (int call) { return 1 + (call * 37) % 97; }, PolyMode::poly, 4800, 0 }),
    [] (const auto& row) { return std::string (row.param.name); });

//==============================================================================
struct OversizedCase
{
    const char* name;
    int prepared;
    int sent;
};

class OversizedHostBlocks : public test::PluginFixture,
                            public ::testing::WithParamInterface<OversizedCase> {};

TEST_P (OversizedHostBlocks, AreProcessedWholeWithTheirNotesAndAutomation)
{
    const auto& c = GetParam();
    plugin->prepareToPlay (rate, c.prepared);

    // Notes and controllers all through the block, parameters moved before every block.
    std::vector<TimedMessage> input;
    for (int at = 0; at < 4 * c.sent; at += c.sent / 4 + 1)
    {
        input.push_back ({ at, juce::MidiMessage::noteOn (1, 48 + (at / 7) % 24, (juce::uint8) 90) });
        input.push_back ({ at + 3, juce::MidiMessage::controllerEvent (1, 1, (at / 5) % 128) });
        input.push_back ({ at + c.sent / 8, juce::MidiMessage::noteOff (1, 48 + (at / 7) % 24) });
    }
    auto& parameters = plugin->getParameters();
    int moves = 0;
    const auto render = test::renderThroughHost (*plugin, input, 4 * c.sent, [&] (int) { return c.sent; },
                                                 [&] (int) {
                                                     for (int k = 0; k < 25; ++k, ++moves)
                                                         parameters[(moves * 131) % parameters.size()]->setValue ((float) ((moves * 37) % 101) / 100.0f);
                                                 });

    EXPECT_TRUE (render.allFinite());
    const auto isOn = [] (const juce::MidiMessage& m) { return m.isNoteOn(); };
    EXPECT_GT (render.countSent (isOn), 0);
    for (const auto& s : render.sent)
        EXPECT_LT (s.position, 4 * c.sent);
}

INSTANTIATE_TEST_SUITE_P (
    PreparedThenSent, OversizedHostBlocks,
    ::testing::Values (OversizedCase { "Prepared33Sent512", 33, 512 },
                       OversizedCase { "Prepared1Sent8192", 1, 8192 }),
    [] (const auto& row) { return std::string (row.param.name); });

} // namespace
