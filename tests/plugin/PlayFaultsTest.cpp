// What a musician meets in play, through the whole plug-in as a host drives it: the first note
// of a mono sound, the arpeggiator switched on with keys down, and a panic from the host.

#include "core/ParameterIds.h"
#include "engine/VoiceAllocator.h"
#include "support/HostBlockRender.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zarvo;
using zarvo::test::TimedMessage;

namespace
{
// Must match the rate given to prepareToPlay, since at() converts seconds to sample positions with
// it. Example: at (0.5) is 22050, and fractions are truncated.
constexpr double rate = 44100.0;

int at (double seconds) { return (int) (seconds * rate); }

// Every message is on channel 1; note ons use velocity 100 and controllers the value 0.
TimedMessage on (double seconds, int key) { return { at (seconds), juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) }; }
TimedMessage off (double seconds, int key) { return { at (seconds), juce::MidiMessage::noteOff (1, key) }; }
TimedMessage controller (double seconds, int number) { return { at (seconds), juce::MidiMessage::controllerEvent (1, number, 0) }; }


class PlayFaults : public test::PluginFixture
{
protected:
    // Tests that loop call SetUp again at the top of each pass, so each pass begins from the
    // fixture's setup and a prepare at 44100 Hz in blocks of 512.
    void SetUp() override
    {
        PluginFixture::SetUp();
        plugin->prepareToPlay (rate, 512);
    }

    /** A loaded sound's setting: in force at once, without a glide. */
    void load (int parameter, float value) { engine->getParameter (parameter)->setValueWithoutGlide (value); }

    // Renders the input through the host for the given length, with every block the same size.
    test::HostRender play (const std::vector<TimedMessage>& input, double seconds, int block = 512)
    {
        return test::renderThroughHost (*plugin, input, at (seconds), [block] (int) { return block; });
    }

    // Counts note ons in the plug-in's output (r.sent) from the position of from, inclusive, up to
    // to, exclusive.
    int noteOnsSentBetween (const test::HostRender& r, double from, double to) const
    {
        int n = 0;
        for (const auto& s : r.sent)
            n += s.message.isNoteOn() && s.position >= at (from) && s.position < at (to) ? 1 : 0;
        return n;
    }
};

//==============================================================================
TEST_F (PlayFaults, AMonoSoundLoadedBeforeTheFirstNotePlaysThatNote)
{
    // Runs the same phrase in mono and in legato; load sets the mode without glide before the
    // first note, as a loaded sound would.
    for (const auto mode : { PolyMode::mono, PolyMode::legato })
    {
        SetUp();
        load (Param::polyMode, (float) mode);
        // The held A, a higher key over it for half a second, then the A again.
        const auto r = play ({ on (0.0, 57), on (0.5, 64), off (1.0, 64), off (2.0, 57) }, 2.0);
        // The reference level is taken while the higher key is held; the first note and the return
        // to the A must each reach at least half of it.
        const float level = r.peak (at (0.6), at (0.9));
        ASSERT_GT (level, 0.01f);
        EXPECT_GT (r.peak (at (0.1), at (0.45)), 0.5f * level) << "mode " << (int) mode << ": the first note sounds";
        EXPECT_GT (r.peak (at (1.2), at (1.9)), 0.5f * level) << "mode " << (int) mode << ": and comes back";
    }
}

//==============================================================================
TEST_F (PlayFaults, ArpeggiatorOnFromTheFirstBlockPlaysAChordPressedAtOnce)
{
    // Runs with large and with very small blocks, so the chord lands in one block or is spread
    // across many.
    for (const int block : { 512, 16 })
    {
        SetUp();
        load (Param::arpPower, 1.0f);
        const auto r = play ({ on (0.0, 60), on (0.0, 64), on (0.0, 67), off (1.0, 60), off (1.0, 64), off (1.0, 67) }, 1.2, block);
        // Three keys pressed at the same sample must yield at least three arpeggiated note ons
        // before they are released.
        EXPECT_GE (noteOnsSentBetween (r, 0.0, 1.0), 3) << "blocks of " << block;
        EXPECT_GT (r.peak (0, at (1.0)), 0.01f) << "blocks of " << block;
    }
}

TEST_F (PlayFaults, KeysHeldWhenTheArpeggiatorIsSwitchedOnAreArpeggiated)
{
    for (const int block : { 512, 16 })
    {
        SetUp();
        bool switched = false;
        const auto r = test::renderThroughHost (*plugin, { on (0.0, 60), on (0.0, 64), off (1.5, 60), off (1.5, 64) },
                                                at (1.6), [block] (int) { return block; },
                                                [&] (int position) {
                                                    // Switches the arpeggiator on once, at the first
                                                    // position reaching 0.5 s (22050). When the
                                                    // positions passed are block starts, with blocks of
                                                    // 512 that is 22528 (44 × 512).
                                                    if (! switched && position >= at (0.5))
                                                    {
                                                        engine->getParameter (Param::arpPower)->setValue (1.0f);
                                                        switched = true;
                                                    }
                                                });
        // Played directly first (two note ons echoed), then the pattern over both keys.
        EXPECT_EQ (noteOnsSentBetween (r, 0.0, 0.5), 2);
        // At least four note ons after the switch show that the pattern used the keys already
        // held.
        EXPECT_GE (noteOnsSentBetween (r, 0.5, 1.5), 4) << "blocks of " << block;
        EXPECT_GT (r.peak (at (0.7), at (1.5)), 0.01f) << "blocks of " << block;
    }
}

//==============================================================================
// Notes shorter than a sub-block (44100 / 32 ticks; 0.1 s falls 26 samples into one).
TEST_F (PlayFaults, AShortNoteUnderTheSustainPedalSoundsUntilThePedalLifts)
{
    const auto pedal = [] (double seconds, int value) {
        return TimedMessage { at (seconds), juce::MidiMessage::controllerEvent (1, 64, value) };
    };
    // The note off falls 3 samples after the note on at 4410, well inside one sub-block.
    const TimedMessage shortOff { at (0.1) + 3, juce::MidiMessage::noteOff (1, 60) };
    const auto r = play ({ pedal (0.0, 127), on (0.1, 60), shortOff, pedal (0.6, 0) }, 1.6);

    const float held = r.peak (at (0.5), at (0.6));
    EXPECT_GT (held, 0.01f) << "the pedal holds the note";
    // After the pedal lifts at 0.6 s, the output must fall below a hundredth of the held level by
    // 1.5 s.
    EXPECT_LT (r.peak (at (1.5), at (1.6)), 0.01f * held) << "and lets it go";
}

TEST_F (PlayFaults, ArpeggiatorStepsWithoutGateEachSound)
{
    load (Param::arpPower, 1.0f);
    // Sets all sixteen step gates to zero.
    for (int s = 0; s < 16; ++s)
        load (Param::arpGate01 + s, 0.0f); // one-sample notes
    const auto r = play ({ on (0.0, 60), off (1.0, 60) }, 1.0);

    int steps = 0;
    for (const auto& s : r.sent)
    {
        // Skips note ons too close to the end for a 1000-sample window to fit before 1 s.
        if (! s.message.isNoteOn() || s.position + 1000 > at (1.0))
            continue;
        ++steps;
        EXPECT_GT (r.peak (s.position, s.position + 1000), 0.01f) << "the step at " << s.position;
    }
    EXPECT_GE (steps, 4);
}

//==============================================================================
TEST_F (PlayFaults, AllNotesOffAndAllSoundOffFromTheHostEndEveryNote)
{
    // 123 is All Notes Off and 120 is All Sound Off; both must silence the three held keys.
    for (const int number : { 123, 120 })
    {
        SetUp();
        const auto r = play ({ on (0.0, 60), on (0.0, 64), on (0.0, 67), controller (0.5, number) }, 1.0);
        const float level = r.peak (at (0.3), at (0.5));
        ASSERT_GT (level, 0.01f);
        // After the controller at 0.5 s, the output must drop below a thousandth of the earlier
        // level, with no held keys and no live voices left.
        EXPECT_LT (r.peak (at (0.6), at (1.0)), 0.001f * level) << "controller " << number;
        EXPECT_EQ (wrapper->getMidiQueue().getNumHeldKeys(), 0) << "controller " << number;
        EXPECT_EQ (engine->getLiveVoiceCount(), 0) << "controller " << number;
        // The next key is the first after silence again, and sounds.
        const auto next = play ({ on (0.0, 62) }, 0.3);
        EXPECT_GT (next.peak(), 0.01f) << "controller " << number;
    }
}

TEST_F (PlayFaults, AllNotesOffReleasesTheArpeggiatorsKeys)
{
    load (Param::arpPower, 1.0f);
    const auto r = play ({ on (0.0, 60), on (0.0, 64), controller (0.6, 123) }, 1.5);
    EXPECT_GE (noteOnsSentBetween (r, 0.0, 0.6), 2);
    // The window starts just after the controller, so no note on may be sent after the keys are
    // released.
    EXPECT_EQ (noteOnsSentBetween (r, 0.62, 1.5), 0);
    EXPECT_LT (r.peak (at (1.0), at (1.5)), 0.001f);
    bool allOffSent = false;
    for (const auto& s : r.sent)
        allOffSent = allOffSent || (s.message.isAllNotesOff() && s.position >= at (0.6));
    EXPECT_TRUE (allOffSent);
}

} // namespace
