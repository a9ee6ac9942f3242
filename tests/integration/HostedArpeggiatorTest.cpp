// The arpeggiator through the built VST3 bundle: switched on by the host's parameter, a held
// chord comes back out as the arpeggio's notes.

#include "HostedVst3Fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo
{
namespace
{
using HostedArpeggiatorTest = vst3test::HostedVst3Fixture;

TEST_F (HostedArpeggiatorTest, HeldChordComesBackAsTheArpeggiosNotes)
{
    juce::AudioProcessorParameter* power = nullptr;
    for (auto* parameter : host.getPlugin().getParameters())
        if (parameter->getName (64) == "Arp Power")
            power = parameter;
    ASSERT_NE (power, nullptr);
    power->setValue (1.0f);

    // The first block switches the arpeggiator on; the chord is held from sample 200.
    constexpr int chordAt = 200;
    constexpr int stepLength = 6001; // "1/16" at 120 bpm and 48 kHz: 6000 samples, whole samples 0..6000
    juce::MidiBuffer input;
    for (const int key : { 64, 67, 60 })
        input.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), chordAt);

    RenderReport report;
    ASSERT_TRUE (host.render (input, chordAt + 2 * stepLength + 1000,
                              [] (const juce::AudioBuffer<float>&, int) { return true; }, report));

    // One note per step, in ascending order, each sent at the end of the 32-sample sub-block
    // it was dispatched in (a block's last 4 samples wait for the next block).
    std::vector<std::pair<int, juce::int64>> noteOns;
    for (const auto& sent : report.sentMidi)
        if (sent.message.isNoteOn())
            noteOns.push_back ({ sent.message.getNoteNumber(), sent.samplePosition });
    ASSERT_EQ (noteOns.size(), 3u);
    const int expectedKeys[] = { 60, 64, 67 };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (noteOns[(size_t) i].first, expectedKeys[i]);
        const juce::int64 due = chordAt + i * stepLength;
        EXPECT_GE (noteOns[(size_t) i].second, due);
        EXPECT_LE (noteOns[(size_t) i].second, due + 40);
    }
}
} // namespace
} // namespace zarvo
