// The arpeggiator inside the engine: installed in the host wrapper's MIDI queue when the
// engine is built, playing through the host block, and showing its step to the editor.

#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "plugin/Processor.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace zarvo;

namespace
{
class ArpeggiatorEngineTest : public test::PluginFixture
{
protected:
    static constexpr int block = 512;

    void SetUp() override
    {
        PluginFixture::SetUp();
        plugin->prepareToPlay (44100.0, block); // no play head: 120 bpm
    }

    /** One host block; the MIDI the plug-in sent back, at absolute sample positions. */
    void processBlock (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> audio (2, block);
        plugin->processBlock (audio, midi);
        for (const auto metadata : midi)
            sent.push_back ({ position + metadata.samplePosition, metadata.getMessage() });
        position += block;
    }

    int stepShownToTheEditor() const
    {
        int shown = -1;
        std::thread editor ([&] { shown = engine->getArpStep(); });
        editor.join();
        return shown;
    }

    struct Sent
    {
        int position;
        juce::MidiMessage message;
    };
    std::vector<Sent> sent;
    int position = 0;
};

TEST_F (ArpeggiatorEngineTest, InstalledInTheWrappersQueueWhenTheEngineIsBuilt)
{
    EXPECT_EQ (wrapper->getMidiQueue().getEffect(), static_cast<const IMidiEffect*> (&engine->getArpEffect()));
    EXPECT_FALSE (engine->getArpEffect().isOn());
}

TEST_F (ArpeggiatorEngineTest, HeldChordPlaysItsPatternAsMidiOutAndTheEditorSeesTheStep)
{
    engine->getParameter (Param::arpPower)->setValueWithoutGlide (1.0f);
    processBlock(); // switches it on
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].message.isAllNotesOff()); // its Reset

    juce::MidiBuffer chord;
    for (const int key : { 67, 60, 64 })
        chord.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    const int chordAt = position;
    sent.clear();
    processBlock (chord);
    while (position < chordAt + 2 * 5513 + 2000)
        processBlock();

    // Up: C, E, G one step (5513 samples) apart, each sent at the end of its 32-sample
    // sub-block; the host's own note ons are not echoed.
    std::vector<std::pair<int, int>> noteOns;
    for (const auto& s : sent)
        if (s.message.isNoteOn())
            noteOns.push_back ({ s.message.getNoteNumber(), s.position });
    ASSERT_EQ (noteOns.size(), 3u);
    const int expectedKeys[] = { 60, 64, 67 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (noteOns[(size_t) i].first, expectedKeys[i]);
        const int due = chordAt + i * 5513;
        EXPECT_GE (noteOns[(size_t) i].second, due);
        EXPECT_LE (noteOns[(size_t) i].second, due + 32);
    }
    EXPECT_EQ (stepShownToTheEditor(), 2);

    // Switched off: a Reset ends the notes and the editor's step goes back to 0.
    sent.clear();
    engine->getParameter (Param::arpPower)->setValueWithoutGlide (0.0f);
    processBlock();
    ASSERT_FALSE (sent.empty());
    EXPECT_TRUE (sent[0].message.isAllNotesOff());
    EXPECT_EQ (stepShownToTheEditor(), 0);
}
} // namespace
