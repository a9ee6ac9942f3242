// The arpeggiator driven with event lists, block by block, as the MIDI queue drives it: what
// it plays comes back as events with absolute sample times.

#include "engine/CArpEffect.h"
#include "core/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/TableEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{
using T = MidiEventType;

constexpr int step = 5513; // one "1/16" step at 120 bpm and 44.1 kHz: 5512.5 samples, whole samples 0..5512

/** An event at an absolute sample time: input or output alike. */
struct Ev
{
    T type;
    int time;
    int key;
    float value = 1.0f;

    bool operator== (const Ev& other) const { return type == other.type && time == other.time && key == other.key; }
};

std::string typeName (T type)
{
    if (type == T::NoteOn)
        return "On";
    if (type == T::NoteOff)
        return "Off";
    return "type " + std::to_string ((int) type);
}

void PrintTo (const Ev& e, std::ostream* os) { *os << typeName (e.type) << " " << e.key << " @" << e.time; }

Ev on (int key, int time, float velocity = 1.0f) { return { T::NoteOn, time, key, velocity }; }
Ev off (int key, int time) { return { T::NoteOff, time, key, 0.0f }; }

enum { C = 60, E = 64, G = 67 };

/** A parameter set in its own units. */
struct Setting
{
    int index;
    float value;
};

/** The arpeggiator reads its parameters, the tempo and the rate from the engine core. */
using ArpEngineFixture = test::HostedEngineFixture<test::TableEngine>;

class ArpeggiatorTest : public ArpEngineFixture
{
protected:
    void SetUp() override
    {
        ArpEngineFixture::SetUp();
        engine->setSampleRate (44100.0f);
        engine->setTempo (120.0f);
        set (Param::arpPower, 1.0f);
        arp = std::make_unique<CArpEffect> (*engine);
    }

    void TearDown() override
    {
        arp.reset();
        ArpEngineFixture::TearDown();
    }

    void set (int index, float value) { engine->getParameter (index)->setValueWithoutGlide (value); }
    void set (const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            set (s.index, s.value);
    }

    /** Plays the input (absolute times) for numSamples samples in host blocks of blockSize
        and returns every event the arpeggiator put out, at absolute times. Each block's output
        must be in time order, as the queue dispatches it from the front. */
    std::vector<Ev> play (const std::vector<Ev>& input, int numSamples, int blockSize = 512)
    {
        std::vector<Ev> out;
        size_t next = 0;
        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int n = std::min (blockSize, numSamples - start);
            MidiEventList events;
            while (next < input.size() && input[next].time < start + n)
            {
                const auto& e = input[next++];
                events.push_back ({ e.type, e.time - start, e.key, e.value });
            }
            runBlock (events, n, start, out);
        }
        return out;
    }

    void runBlock (MidiEventList& events, int n, int start, std::vector<Ev>& out)
    {
        arp->process (events, n);
        EXPECT_TRUE (events.empty());
        auto* output = arp->getOutputEvents();
        ASSERT_NE (output, nullptr);
        for (int i = 0; i < output->size(); ++i)
        {
            const auto& e = (*output)[i];
            if (i > 0)
            {
                EXPECT_LE ((*output)[i - 1].time, e.time) << "output out of time order in the block at " << start;
            }
            out.push_back ({ e.type, start + e.time, e.data, e.value });
        }
        output->clear();
    }

    /** Switches the arpeggiator on (a block of no length), dropping its all-notes-off. */
    void switchOn()
    {
        MidiEventList none;
        arp->process (none, 0);
        ASSERT_EQ (arp->getOutputEvents()->size(), 1);
        arp->getOutputEvents()->clear();
    }

    static std::vector<Ev> only (T type, const std::vector<Ev>& events)
    {
        std::vector<Ev> found;
        std::copy_if (events.begin(), events.end(), std::back_inserter (found), [type] (const Ev& e) { return e.type == type; });
        return found;
    }

    static std::vector<int> keysOf (const std::vector<Ev>& events)
    {
        std::vector<int> keys;
        for (const auto& e : events)
            keys.push_back (e.key);
        return keys;
    }

    std::unique_ptr<CArpEffect> arp;
};

//==============================================================================
/** Timing: steps, gates, shuffle, ties and velocity-0 steps, as events with their times. */
struct TimingCase
{
    const char* name;
    std::vector<Setting> settings;
    std::vector<Ev> input;
    int numSamples;
    std::vector<Ev> expected;
};

class ArpTiming : public ArpeggiatorTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P (ArpTiming, PlaysTheExpectedEventsAtTheirTimes)
{
    const auto& c = GetParam();
    set (c.settings);
    switchOn();
    EXPECT_EQ (play (c.input, c.numSamples), c.expected);
}

// Step length 5512.5 samples: a step plays from its sample 0 to 5512 (5513 samples); a note
// at full gate ends at the step's last sample, int(5512.5).
INSTANTIATE_TEST_SUITE_P (Arpeggiator, ArpTiming, ::testing::Values (
    TimingCase { "StepsOf5513SamplesAtASixteenthAnd120Bpm", {},
                 { on (C, 0) }, 3 * step,
                 { on (C, 0), off (C, 5512), on (C, step), off (C, step + 5512), on (C, 2 * step), off (C, 2 * step + 5512) } },
    // Gate 0 and step gate 100 %: 10 % of 5512.5, int(551.25).
    TimingCase { "GateZeroGivesNotesOf551Samples", { { Param::arpGate, 0.0f } },
                 { on (C, 0) }, 2 * step,
                 { on (C, 0), off (C, 551), on (C, step), off (C, step + 551) } },
    // Step gate 50 % at global gate 100 %: int(2756.25).
    TimingCase { "StepGateHalvesTheNote", { { Param::arpGate01, 50.0f } },
                 { on (C, 0) }, step,
                 { on (C, 0), off (C, 2756) } },
    // Shuffle 100 %: odd steps start int(5512.5 / 2) = 2756 late and end with their step.
    TimingCase { "FullShuffleDelaysOddStepsByHalfAStep", { { Param::arpShuffle, 100.0f } },
                 { on (C, 0) }, 3 * step,
                 { on (C, 0), off (C, 5512), on (C, step + 2756), off (C, step + 5512), on (C, 2 * step), off (C, 2 * step + 5512) } },
    TimingCase { "KeyAtSample100StartsThePatternThere", {},
                 { on (C, 100) }, step + 100,
                 { on (C, 100), off (C, 5612) } },
    // Step 1 tied to step 2 with the same note: one note over both steps.
    TimingCase { "TieToTheSameNoteIsOneContinuousNote", { { Param::arpNumSteps, 2.0f }, { Param::arpTie0102, 1.0f } },
                 { on (C, 0) }, 2 * step + 1,
                 { on (C, 0), off (C, step + 5512), on (C, 2 * step) } },
    // Tied to another note: the new note starts, then the old one's held-back note off follows.
    TimingCase { "TieToAnotherNoteOverlapsThem", { { Param::arpNumSteps, 2.0f }, { Param::arpTie0102, 1.0f } },
                 { on (C, 0), on (E, 0) }, 2 * step,
                 { on (C, 0), on (E, step), off (C, step), off (E, step + 5512) } },
    // A velocity-0 step plays nothing and leaves the tie's held-back note sounding.
    TimingCase { "VelocityZeroStepKeepsTheTiedNoteUntilTheNextStepPlays",
                 { { Param::arpNumSteps, 3.0f }, { Param::arpTie0102, 1.0f }, { Param::arpVelocity02, 0.0f } },
                 { on (C, 0), on (E, 0), on (G, 0) }, 3 * step + 1,
                 { on (C, 0), on (E, 2 * step), off (C, 2 * step), off (E, 2 * step + 5512), on (G, 3 * step) } },
    // Releasing a key sends its note off; the last key also ends what sounds, and all notes.
    TimingCase { "ReleasingKeysEndsTheNotes", {},
                 { on (C, 0), on (E, 0), off (E, 1000), off (C, 2000) }, step,
                 { on (C, 0), off (E, 1000), off (C, 2000), off (C, 2000), { T::AllNotesOff, 2000, 0 } } }),
    [] (const ::testing::TestParamInfo<TimingCase>& param) { return std::string (param.param.name); });

TEST_F (ArpeggiatorTest, NoteVelocityIsTheStepVelocityTimesTheLastKeyVelocity)
{
    set (Param::arpVelocity02, 50.0f);
    switchOn();
    const auto notes = only (T::NoteOn, play ({ on (C, 0, 0.8f) }, 2 * step));
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_FLOAT_EQ (notes[0].value, 0.8f);
    EXPECT_FLOAT_EQ (notes[1].value, 0.4f);
}

//==============================================================================
/** The patterns: the notes of the first steps. */
struct PatternCase
{
    const char* name;
    ArpMode mode;
    int numOctaves; // "Arp Num Octaves": 0 is one octave
    std::vector<int> keys; // pressed in this order
    std::vector<int> expected;
};

class ArpPattern : public ArpeggiatorTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P (ArpPattern, PlaysTheNotesInOrder)
{
    const auto& c = GetParam();
    set ({ { Param::arpMode, (float) c.mode }, { Param::arpNumOctaves, (float) c.numOctaves } });
    switchOn();
    std::vector<Ev> input;
    for (size_t i = 0; i < c.keys.size(); ++i)
        input.push_back (on (c.keys[i], 0));
    const auto played = only (T::NoteOn, play (input, (int) c.expected.size() * step));
    EXPECT_EQ (keysOf (played), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Arpeggiator, ArpPattern, ::testing::Values (
    PatternCase { "UpPlaysSortedKeys", ArpMode::up, 0, { G, C, E }, { C, E, G, C, E, G } },
    PatternCase { "UpOverTwoOctaves", ArpMode::up, 1, { C, E, G }, { C, E, G, C + 12, E + 12, G + 12, C, E } },
    PatternCase { "DownFromTheTop", ArpMode::down, 1, { C, E, G }, { G + 12, E + 12, C + 12, G, E, C, G + 12 } },
    PatternCase { "UpDownOneOctave", ArpMode::upDown, 0, { C, E, G }, { C, E, G, E, C, E, G, E } },
    PatternCase { "UpDownTwoOctaves", ArpMode::upDown, 1, { C, E, G },
                  { C, E, G, C + 12, E + 12, G + 12, E + 12, C + 12, G, E, C, E } },
    PatternCase { "UpDownTwoKeys", ArpMode::upDown, 0, { E, C }, { C, E, C, E } },
    PatternCase { "DownUpOneOctave", ArpMode::downUp, 0, { C, E, G }, { G, E, C, E, G, E, C, E } },
    PatternCase { "DownUpTwoOctaves", ArpMode::downUp, 1, { C, E, G },
                  { G + 12, E + 12, C + 12, G, E, C, E, G, C + 12, E + 12, G + 12 } },
    PatternCase { "MonoPlaysTheLastKeyThroughTheOctaves", ArpMode::mono, 2, { C, G, E }, { E, E + 12, E + 24, E } }),
    [] (const ::testing::TestParamInfo<PatternCase>& param) { return std::string (param.param.name); });

TEST_F (ArpeggiatorTest, PolyPlaysEveryKeyAndMovesUpAnOctaveEachStep)
{
    set ({ { Param::arpMode, (float) ArpMode::poly }, { Param::arpNumOctaves, 1.0f } });
    switchOn();
    const auto played = play ({ on (C, 0), on (E, 0) }, 3 * step);
    EXPECT_EQ (played, (std::vector<Ev> { on (C, 0), on (E, 0), off (C, 5512), off (E, 5512),
                                           on (C + 12, step), on (E + 12, step), off (C + 12, step + 5512), off (E + 12, step + 5512),
                                           on (C, 2 * step), on (E, 2 * step), off (C, 2 * step + 5512), off (E, 2 * step + 5512) }));
}

TEST_F (ArpeggiatorTest, RandomPlaysOnlyHeldKeysAndReachesEachOfThem)
{
    set (Param::arpMode, (float) ArpMode::random);
    switchOn();
    const auto played = keysOf (only (T::NoteOn, play ({ on (C, 0), on (E, 0), on (G, 0) }, 40 * step, 4096)));
    ASSERT_EQ (played.size(), 40u);
    EXPECT_EQ (std::set<int> (played.begin(), played.end()), (std::set<int> { C, E, G }));
}

TEST_F (ArpeggiatorTest, NoteOffsetsGoBelowZeroOnlyToZeroAndAbove127Unchanged)
{
    set ({ { Param::arpNumSteps, 2.0f }, { Param::arpNote01, -24.0f }, { Param::arpNote02, 24.0f } });
    switchOn();
    EXPECT_EQ (keysOf (only (T::NoteOn, play ({ on (10, 0) }, 2 * step))), (std::vector<int> { 0, 34 }));

    // Up over four octaves from key 120 with +24: 144, 156, 168, 180 (the engine plays them).
    set ({ { Param::arpNumSteps, 1.0f }, { Param::arpNote01, 24.0f }, { Param::arpNumOctaves, 3.0f } });
    MidiEventList events;
    events.push_back ({ T::NoteOff, 0, 10, 0.0f });
    std::vector<Ev> out;
    runBlock (events, 1, 0, out);
    EXPECT_EQ (keysOf (only (T::NoteOn, play ({ on (120, 0) }, 4 * step))), (std::vector<int> { 144, 156, 168, 180 }));
}

//==============================================================================
TEST_F (ArpeggiatorTest, SwitchingOnEndsTheNotesAndPlaysTheKeysDownAndOffSendsAReset)
{
    // Off: the queue's own events pass untouched.
    set (Param::arpPower, 0.0f);
    MidiEventList events;
    events.push_back ({ T::NoteOn, 5, C, 1.0f });
    arp->process (events, 64);
    EXPECT_EQ (arp->getOutputEvents(), nullptr);
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0].type, T::NoteOn);

    // On in the same block: the block's events are taken, the notes played so far end (an
    // all-notes-off at 0 first), and the key pressed in the block starts the pattern at once.
    set (Param::arpPower, 1.0f);
    arp->process (events, 64);
    EXPECT_TRUE (events.empty());
    ASSERT_NE (arp->getOutputEvents(), nullptr);
    ASSERT_EQ (arp->getOutputEvents()->size(), 2);
    EXPECT_EQ (arp->getOutputEvents()->front().type, T::AllNotesOff);
    EXPECT_EQ (arp->getOutputEvents()->front().time, 0);
    const auto& first = (*arp->getOutputEvents())[1];
    EXPECT_EQ (first.type, T::NoteOn);
    EXPECT_EQ (first.time, 5);
    EXPECT_EQ (first.data, C);
    arp->getOutputEvents()->clear();

    // It goes on playing while the key is held, and stops when it goes up.
    EXPECT_FALSE (only (T::NoteOn, play ({}, 2 * step)).empty());
    for (const auto& e : only (T::NoteOn, play ({ off (C, 0) }, 2 * step)))
        EXPECT_EQ (e.time, 0) << "a note after the key went up";
    EXPECT_EQ (play ({ on (E, 100) }, 3 * step, 4096).front(), on (E, 100));
    EXPECT_NE (arp->getShownStep(), 0);

    // Off while a note sounds: the queue's list gets a Reset at 0 in place of the block's events.
    set (Param::arpPower, 0.0f);
    events.clear();
    events.push_back ({ T::NoteOff, 10, E, 0.0f });
    arp->process (events, 64);
    EXPECT_EQ (arp->getOutputEvents(), nullptr);
    ASSERT_EQ (events.size(), 1);
    EXPECT_EQ (events[0].type, T::Reset);
    EXPECT_EQ (events[0].time, 0);
    EXPECT_EQ (arp->getShownStep(), 0);

    // On again: that Reset ended every note, so the next key plays at once.
    set (Param::arpPower, 1.0f);
    switchOn();
    EXPECT_EQ (play ({ on (G, 7) }, 100).front(), on (G, 7));
}

TEST_F (ArpeggiatorTest, OtherEventsPassAtTheirTimeAndAResetForgetsTheKeys)
{
    switchOn();
    const auto played = play ({ on (C, 0), { T::PitchBend, 300, 0, 0.5f }, { T::Reset, 400, 0, 0.0f } }, 2 * step);
    EXPECT_EQ (played, (std::vector<Ev> { on (C, 0), { T::PitchBend, 300, 0 }, { T::Reset, 400, 0 } }));
    EXPECT_EQ (arp->getArpeggiator().getNumHeldKeys(), 0);
}

TEST_F (ArpeggiatorTest, ThirtyThreeKeysKeepTheNewest32InEveryMode)
{
    std::vector<Ev> keys;
    for (int k = 0; k < 33; ++k)
        keys.push_back (on (30 + k, 0));

    set (Param::arpMode, (float) ArpMode::poly);
    switchOn();
    const auto chord = keysOf (only (T::NoteOn, play (keys, step)));
    std::vector<int> newest;
    for (int k = 1; k < 33; ++k)
        newest.push_back (30 + k);
    EXPECT_EQ (chord, newest);

    // Mono used to keep every key: 128 keys leave 32 there too.
    set (Param::arpMode, (float) ArpMode::mono);
    std::vector<Ev> many;
    for (int k = 0; k < 128; ++k)
        many.push_back (on (k, 0));
    play (many, 64);
    EXPECT_EQ (arp->getArpeggiator().getNumHeldKeys(), Arpeggiator::maxKeys);
}

TEST_F (ArpeggiatorTest, ModeChangeDuringATieSendsTheHeldBackNoteOff)
{
    set ({ { Param::arpNumSteps, 2.0f }, { Param::arpTie0102, 1.0f } });
    switchOn();
    // The first step (C, tied) ends in the first block, its note off held back.
    EXPECT_EQ (play ({ on (C, 0), on (E, 0) }, step, step), (std::vector<Ev> { on (C, 0) }));

    set (Param::arpMode, (float) ArpMode::down);
    const auto next = play ({}, 1);
    EXPECT_EQ (next, (std::vector<Ev> { off (C, 0), on (E, 0) }));
}

//==============================================================================
// Tempo and rate the step length must survive: 120 bpm and 44.1 kHz take the place of
// unusable ones, and every step length stays within the sample counter's range.
struct ClockCase
{
    const char* name;
    float tempo;
    float sampleRate;
    int expectedStep; // samples between note ons
};

class ArpClock : public ArpeggiatorTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P (ArpClock, StepLengthIsUsable)
{
    const auto& c = GetParam();
    engine->setTempo (c.tempo);
    engine->setSampleRate (c.sampleRate);
    switchOn();
    const auto notes = only (T::NoteOn, play ({ on (C, 0) }, 2 * c.expectedStep + 1, 4096));
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (notes[1].time, c.expectedStep);
    EXPECT_EQ (notes[2].time, 2 * c.expectedStep);
}

INSTANTIATE_TEST_SUITE_P (Arpeggiator, ArpClock, ::testing::Values (
    ClockCase { "NaNTempo", std::numeric_limits<float>::quiet_NaN(), 44100.0f, step },
    ClockCase { "InfiniteTempo", std::numeric_limits<float>::infinity(), 44100.0f, step },
    ClockCase { "ZeroTempo", 0.0f, 44100.0f, step },
    ClockCase { "NegativeTempo", -90.0f, 44100.0f, step },
    // The shortest step: 4 samples (5 with the closing one) however fast the host runs.
    ClockCase { "HugeTempoGivesTheShortestStep", 1.0e30f, 44100.0f, 5 }),
    [] (const ::testing::TestParamInfo<ClockCase>& param) { return std::string (param.param.name); });

TEST_F (ArpeggiatorTest, EngineWithoutASampleRateStepsAt44100)
{
    test::HostedEngine<test::TableEngine> fresh;
    auto& freshEngine = *fresh.engine;
    ASSERT_EQ (freshEngine.getSampleRate(), 0.0f);
    freshEngine.getParameter (Param::arpPower)->setValueWithoutGlide (1.0f);
    arp = std::make_unique<CArpEffect> (freshEngine);
    switchOn();
    const auto notes = only (T::NoteOn, play ({ on (C, 0) }, step + 1));
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[1].time, step);
    arp.reset();
}

TEST_F (ArpeggiatorTest, TinyTempoKeepsTheStepWithinRange)
{
    engine->setTempo (1.0e-30f);
    set (Param::arpSpeed, 27.0f);
    switchOn();
    // One note on, and a step far too long to end: nothing else, and nothing undefined.
    EXPECT_EQ (play ({ on (C, 0) }, 8192, 8192), (std::vector<Ev> { on (C, 0) }));
}

//==============================================================================
// With constant parameters the host's block size (1 to 8192 samples) changes nothing: the
// same absolute times.
TEST_F (ArpeggiatorTest, HostBlockSizeDoesNotMoveAnyEvent)
{
    set ({ { Param::arpNumSteps, 5.0f }, { Param::arpShuffle, 60.0f }, { Param::arpGate, 30.0f },
           { Param::arpTie0203, 1.0f }, { Param::arpTie0304, 1.0f }, { Param::arpVelocity05, 0.0f },
           { Param::arpNote04, 7.0f }, { Param::arpMode, (float) ArpMode::upDown }, { Param::arpNumOctaves, 1.0f } });
    const std::vector<Ev> input { on (C, 0), on (E, 31), on (G, 4000), off (E, 20000), on (72, 33333),
                                  off (C, 50000), off (G, 50001), off (72, 61000), on (E, 70000), off (E, 99999) };
    constexpr int total = 120000;

    std::vector<std::vector<Ev>> runs;
    for (const int block : { 32, 1, 100, 512, 4096, 8192 })
    {
        arp = std::make_unique<CArpEffect> (*engine);
        switchOn();
        runs.push_back (play (input, total, block));
    }

    ASSERT_GT (only (T::NoteOn, runs[0]).size(), 10u);
    for (size_t r = 1; r < runs.size(); ++r)
        EXPECT_EQ (runs[r], runs[0]) << "run " << r;
}

//==============================================================================
// The worst a host can ask: Poly with 32 keys at the shortest step and the largest block.
TEST_F (ArpeggiatorTest, PolyWith32KeysAtTheShortestStepAllocatesNothing)
{
    engine->setTempo (1.0e30f);
    set ({ { Param::arpMode, (float) ArpMode::poly }, { Param::arpNumOctaves, 3.0f }, { Param::arpSpeed, 6.0f } });
    switchOn();
    MidiEventList events;
    for (int k = 0; k < 32; ++k)
        events.push_back ({ T::NoteOn, 0, 40 + k, 1.0f });

    size_t allocations = 0;
    for (int b = 0; b < 4; ++b)
    {
        test::AllocationCounter counter;
        arp->process (events, 8192);
        allocations += counter.count();
        events.clear();
        EXPECT_EQ (arp->getOutputEvents()->size(), MidiEventList::capacity);
        arp->getOutputEvents()->clear();
    }
    EXPECT_EQ (allocations, 0u);
}

} // namespace
