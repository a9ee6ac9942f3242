/*
 * Drives the voice allocator and its pool through note, pedal, mode and kill events using a fake
 * voice that records every call, then checks the voices and held-note stack that result.
 * Allocation owns a pool and an allocator bound to it; it parses a compact event string into
 * allocator calls and prints the active list and the stack as short text. The parameterised
 * sequences cover stealing, release, pedal and mono or legato play. The other tests check legato
 * state handover, phase offsets, modulator redraws, the pool's voices built ahead, reuse of killed
 * voices when none is free, and the stack's removal rule.
 */
#include "engine/VoiceAllocator.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zarvo
{
namespace
{

/** Records what the allocator asks of a voice. Finished once killed (its fade is over at
    the next sub-block in these sequences). */
struct FakeVoice
{
    int key = -1;
    float velocity = 0.0f;
    bool gate = false, sustained = false, killed = false, smoothAttack = false, legatoStart = false;
    float phaseOffset = 0.0f;
    int copiedFromKey = -1;
    int monoResets = 0;

    // Finished means killed here, so a tick drops every killed voice at once, as if each fade had
    // just ended.
    bool isFinished() const noexcept { return killed; }
    void kill() noexcept { killed = true; }
    void setFilterSampleRate (float) noexcept {}
    void resetMonoModulators() noexcept { ++monoResets; }
    // Only the source key is kept; the legato test reads it to see which voice the state came
    // from.
    void copyModulatorState (const FakeVoice& other) noexcept { copiedFromKey = other.key; }

    // Clears copiedFromKey, so a state copy shows only if the allocator copies after starting the
    // voice; smoothAttack is left as it was.
    void start (int k, float v, bool legato, float offset) noexcept
    {
        key = k;
        velocity = v;
        gate = true;
        sustained = killed = false;
        legatoStart = legato;
        phaseOffset = offset;
        copiedFromKey = -1;
    }
};

struct Allocation
{
    // Members are built in declaration order, so the pool exists before the allocator is given a
    // reference to it.
    VoicePool<FakeVoice> pool { [] { return std::make_unique<FakeVoice>(); } };
    VoiceAllocator<FakeVoice> allocator { pool };
    NoteOnSettings settings;

    /** Runs events separated by spaces: "on60", "on60@0.5" (velocity), "off60", "pedal",
        "lift", "poly", "mono", "legato", "tick" (finished voices leave), "kill". */
    void run (const std::string& events)
    {
        std::istringstream in (events);
        std::string event;
        while (in >> event)
        {
            // rfind at position 0 is a starts-with test; "off" does not match "on" because their
            // second letters differ.
            if (event.rfind ("on", 0) == 0)
            {
                const auto at = event.find ('@');
                const int key = std::stoi (event.substr (2, at - 2));
                const float velocity = at == std::string::npos ? 1.0f : std::stof (event.substr (at + 1));
                allocator.noteOn (key, velocity, settings);
            }
            else if (event.rfind ("off", 0) == 0) allocator.noteOff (std::stoi (event.substr (3)), settings);
            else if (event == "pedal" || event == "lift") setPedal (event == "pedal");
            else if (event == "poly") allocator.setPolyMode (PolyMode::poly);
            else if (event == "mono") allocator.setPolyMode (PolyMode::mono);
            else if (event == "legato") allocator.setPolyMode (PolyMode::legato);
            else if (event == "tick") pool.removeFinished();
            else if (event == "kill") allocator.killAllVoices();
            else FAIL() << "unknown event " << event;
        }
    }

    void setPedal (bool down)
    {
        // Setting the pedal state does not touch any voice; each active voice is then passed to
        // applySustain, which is what sets the s markers checked in the sequences.
        allocator.setSustainPedal (down, settings);
        for (auto* voice : pool.getActive())
            allocator.applySustain (*voice);
    }

    /** The active list oldest first: key, then + gate, s sustained, x killed. */
    std::string voices() const
    {
        std::string text;
        for (const auto* voice : pool.getActive())
        {
            // Example: a voice on key 60 with its gate on that was stolen prints "60+x", a
            // released voice held by the pedal prints "60s".
            text += (text.empty() ? "" : " ") + std::to_string (voice->key);
            text += std::string (voice->gate ? "+" : "") + (voice->sustained ? "s" : "") + (voice->killed ? "x" : "");
        }
        return text;
    }

    std::string held() const
    {
        std::string text;
        // Index 0 is the oldest entry, so the text reads from the bottom of the stack to its top.
        const auto& stack = allocator.getHeldNotes();
        for (int i = 0; i < stack.size(); ++i)
            text += (i == 0 ? "" : " ") + std::to_string (stack[i].key);
        return text;
    }
};

struct SequenceCase
{
    const char* name;
    PolyMode mode;
    int maxVoices;
    bool stealing;
    const char* events;
    const char* expectedVoices;
    const char* expectedHeld;
};

class VoiceSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P (VoiceSequence, LeavesTheExpectedVoicesAndStack)
{
    const auto& c = GetParam();
    Allocation a;
    // Settings and mode are fixed before the first event and stay so for the whole sequence.
    a.settings.maxVoices = c.maxVoices;
    a.settings.stealing = c.stealing;
    a.allocator.setPolyMode (c.mode);
    a.run (c.events);
    EXPECT_EQ (a.voices(), c.expectedVoices);
    EXPECT_EQ (a.held(), c.expectedHeld);
}

constexpr auto poly = PolyMode::poly, mono = PolyMode::mono, legato = PolyMode::legato;

// The name lambda makes each case's name its test name, so every name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P (VoiceAllocator, VoiceSequence, testing::Values (
    SequenceCase { "FifthKeyStealsTheOldest", poly, 4, true, "on60 on62 on64 on65 on67", "60+x 62+ 64+ 65+ 67+", "" },
    SequenceCase { "StolenVoiceLeavesAfterItsFade", poly, 4, true, "on60 on62 on64 on65 on67 tick", "62+ 64+ 65+ 67+", "" },
    SequenceCase { "RepeatedKeyStealsItsOwnVoice", poly, 4, true, "on60 on60", "60+x 60+", "" },
    SequenceCase { "RepeatedKeyWithoutStealingSoundsTwice", poly, 4, false, "on60 on60", "60+ 60+", "" },
    SequenceCase { "OneNoteKillsItsKeyAndTheOldest", poly, 4, true, "on60 on62 on64 on65 on62", "60+x 62+x 64+ 65+ 62+", "" },
    SequenceCase { "ReleasingVoicesCountForTheLimit", poly, 2, true, "on60 off60 on62 on64", "60x 62+ 64+", "" },
    SequenceCase { "NoteOffReleasesOnlyOneVoiceOfTheKey", poly, 4, false, "on60 on60 off60", "60 60+", "" },
    SequenceCase { "NoteOffReleasesTheVoiceThatTookOverItsKey", poly, 4, true, "on60 on60 off60", "60+x 60", "" },
    SequenceCase { "StrayNoteOffChangesNothing", poly, 4, true, "on60 off61", "60+", "" },
    SequenceCase { "PedalHoldsReleasedPolyVoices", poly, 4, true, "on60 pedal off60", "60s", "" },
    SequenceCase { "PedalDoesNotCaptureAKeyAlreadyUp", poly, 4, true, "on60 off60 pedal", "60", "" },
    SequenceCase { "LiftingThePedalReleasesPolyVoices", poly, 4, true, "on60 pedal off60 lift", "60", "" },
    SequenceCase { "MonoPushesTheHeldKey", mono, 4, true, "on57 on59", "57+x 59+", "57" },
    SequenceCase { "MonoReleaseReturnsToTheHeldKey", mono, 4, true, "on57@0.5 on59 off59", "57+x 59x 57+", "" },
    SequenceCase { "MonoLastReleaseSilences", mono, 4, true, "on57 on59 off59 off57", "57+x 59x 57", "" },
    SequenceCase { "MonoReleaseOfAHeldKeyOnlyLeavesTheStack", mono, 4, true, "on57 on59 off57", "57+x 59+", "" },
    SequenceCase { "MonoStrayNoteOffLeavesTheStack", mono, 4, true, "on57 on59 off60", "57+x 59+", "57" },
    SequenceCase { "MonoPedalKeepsTheReleasedKey", mono, 4, true, "on57 on59 pedal off59", "57+sx 59s", "57" },
    SequenceCase { "MonoLiftPlaysTheTopOfTheStack", mono, 4, true, "on57 on59 pedal off59 lift", "57+x 59x 57+", "" },
    SequenceCase { "MonoLiftWithEmptyStackReleases", mono, 4, true, "on57 pedal off57 lift", "57", "" },
    SequenceCase { "MonoSustainedOnlyKeyIsNotPushed", mono, 4, true, "on57 pedal off57 on59", "57sx 59+", "" },
    SequenceCase { "LegatoSequenceAsMono", legato, 4, true, "on57 on59 off59 off57", "57+x 59x 57", "" },
    SequenceCase { "ModeChangeKillsAndForgets", mono, 4, true, "on57 on59 poly", "57+x 59+x", "" },
    SequenceCase { "SameModeChangesNothing", mono, 4, true, "on57 on59 mono", "57+x 59+", "57" },
    SequenceCase { "KillAllKillsAndForgets", legato, 4, true, "on57 on59 kill", "57+x 59+x", "" }),
    [] (const testing::TestParamInfo<SequenceCase>& testCase) { return std::string (testCase.param.name); });

TEST (VoiceAllocator, LegatoContinuesTheOldVoiceAndMonoRestarts)
{
    for (const auto mode : { mono, legato })
    {
        Allocation a;
        a.allocator.setPolyMode (mode);
        a.run ("on57@0.5 on59@0.8 off59");
        // The three voices are the first 57, then 59 which took over from it, then 57 again when
        // 59 was released and the stack's top played.
        const auto& active = a.pool.getActive();
        ASSERT_EQ (active.size(), 3u);
        const bool isLegato = mode == legato;

        // B takes over from A; then A comes back with its own velocity, taking over from B.
        EXPECT_TRUE (active[1]->legatoStart);
        EXPECT_EQ (active[1]->copiedFromKey, isLegato ? 57 : -1);
        EXPECT_EQ (active[1]->smoothAttack, isLegato);
        EXPECT_EQ (active[2]->copiedFromKey, isLegato ? 59 : -1);
        // The returning 57 gets the velocity stored with it on the stack, 0.5, not 59's 0.8.
        EXPECT_FLOAT_EQ (active[2]->velocity, 0.5f);
        EXPECT_EQ (active[2]->smoothAttack, isLegato);
        EXPECT_FALSE (active[0]->smoothAttack) << "the first note has nothing to glide from";
    }
}

TEST (VoiceAllocator, SmoothAttackAndPhaseOffsets)
{
    Allocation a;
    // Sixteen voices leave room for every note, so nothing is stolen and active[i] is the i-th
    // note.
    a.settings.maxVoices = 16;
    a.run ("on60 on62 on64");
    const auto& active = a.pool.getActive();
    // n counts the new voice: 1/2, 1/3, 1/4.
    EXPECT_FLOAT_EQ (active[0]->phaseOffset, 0.5f);
    EXPECT_FLOAT_EQ (active[1]->phaseOffset, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (active[2]->phaseOffset, 0.25f);
    EXPECT_FALSE (active[0]->legatoStart);
    EXPECT_TRUE (active[1]->legatoStart) << "poly legato: another key is down";
    EXPECT_FALSE (active[1]->smoothAttack) << "only legato play smooths the attack of a legato note";

    a.settings.smoothAttack = true;
    a.run ("on65");
    // active[3] is the voice started by on65, the fourth note.
    EXPECT_TRUE (active[3]->smoothAttack);
}

TEST (VoiceAllocator, ModulatorsRedrawnOnlyForTheFirstVoiceAfterSilence)
{
    Allocation a;
    a.settings.maxVoices = 16;
    a.run ("on60 on62");
    // The first voice after silence redraws its modulators once; the second finds a live voice and
    // does not.
    EXPECT_EQ (a.pool.getActive()[0]->monoResets, 1);
    EXPECT_EQ (a.pool.getActive()[1]->monoResets, 0);

    // Released voices still live: no redraw. After a kill all are dead: every active voice
    // (the fading ones too) is told again.
    a.run ("off60 off62 on64 kill on65");
    for (auto* voice : a.pool.getActive())
        EXPECT_EQ (voice->monoResets, voice->key == 60 ? 2 : 1) << voice->key;
}

TEST (VoicePool, BuildsAll272AheadThenTheNoteBeyondTakesOverTheVoiceItKilled)
{
    Allocation a;
    a.settings.stealing = false;
    // Before buildAll, the pool holds 64 voices, all offered to the allocator and all free.
    EXPECT_EQ (a.pool.getNumBuilt(), 64);
    EXPECT_EQ (a.pool.getNumOffered(), 64);
    EXPECT_EQ (a.pool.getNumFree(), 64);

    a.pool.buildAll();
    EXPECT_EQ (a.pool.getNumBuilt(), 272);
    EXPECT_EQ (a.pool.getNumOffered(), 64) << "taken in only when the free list runs dry";

    // The audio thread's side never allocates, taking the new voices in included.
    {
        test::AllocationCounter allocations;
        for (int i = 0; i < 272; ++i)
            a.allocator.noteOn (i % 128, 1.0f, a.settings);
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_EQ (a.pool.getActive().size(), 272u);
    EXPECT_EQ (a.pool.getNumOffered(), 272);
    EXPECT_EQ (a.pool.getNumFree(), 0);

    // The 273rd note kills the oldest live voice (the limit is checked first) and, with no
    // voice free, starts over in the voice fading out longest.
    EXPECT_EQ (a.allocator.countLive(), 4);
    a.run ("on100");
    EXPECT_EQ (a.pool.getActive().size(), 272u);
    // The new note goes to the back of the list, moved out of the oldest killed voice.
    EXPECT_EQ (a.pool.getActive().back()->key, 100);
    EXPECT_FALSE (a.pool.getActive().back()->killed);
    EXPECT_EQ (a.pool.getNumOffered(), 272);

    a.pool.buildAll();
    EXPECT_EQ (a.pool.getNumBuilt(), 272) << "a second call builds nothing";
}

TEST (VoicePool, WithOnlyTheFirst64ANoteFindingNoneFreeTakesOverTheOldestKilledVoice)
{
    Allocation a;
    a.settings.maxVoices = 16;
    for (int key = 0; key < 64; ++key)
        a.run ("on" + std::to_string (key));
    ASSERT_EQ (a.pool.getActive().size(), 64u);
    // The other 48 voices are killed but still listed, since no tick ran; all 64 built voices are
    // taken.
    EXPECT_EQ (a.allocator.countLive(), 16);
    FakeVoice* oldest = a.pool.getActive().front();
    EXPECT_TRUE (oldest->killed);

    {
        test::AllocationCounter allocations;
        a.run ("on100");
        EXPECT_EQ (allocations.count(), 0u);
    }
    EXPECT_EQ (a.pool.getActive().size(), 64u);
    EXPECT_EQ (a.pool.getActive().back(), oldest) << "the voice fading out longest starts over";
    EXPECT_EQ (oldest->key, 100);
    EXPECT_FALSE (oldest->killed);
    EXPECT_EQ (a.allocator.countLive(), 16) << "Max Voices holds";
    // The voice that was key 0 moved to the back, so key 1 is now the oldest at the front.
    EXPECT_EQ (a.pool.getActive().front()->key, 1);

    // Once all are built, notes get voices of their own again.
    a.pool.buildAll();
    a.run ("on101");
    // After buildAll there are free voices again, so the list grows to 65 instead of reusing a
    // killed voice.
    EXPECT_EQ (a.pool.getActive().size(), 65u);
    EXPECT_EQ (a.pool.getActive().back()->key, 101);
}

TEST (VoicePool, WithNoKilledVoiceANoteFindingNoneFreeGetsNone)
{
    Allocation a;
    a.settings.maxVoices = 272;
    a.settings.stealing = false;
    // All 64 built voices sound key 60 and none is killed, so on61 finds no free voice and no
    // voice to take over.
    for (int i = 0; i < 64; ++i)
        a.run ("on60");
    a.run ("on61");
    EXPECT_EQ (a.pool.getActive().size(), 64u);
    EXPECT_EQ (a.allocator.countLive(), 64);
    EXPECT_NE (a.pool.getActive().back()->key, 61) << "a sounding voice is never cut off";
}

TEST (VoiceAllocator, AMonoNoteWithEveryVoiceTakenStartsOverInTheOldestKilledVoice)
{
    Allocation a;
    a.pool.buildAll();
    a.allocator.setPolyMode (mono);
    // Each mono note kills the one before and pushes it; the stack keeps the newest 128.
    for (int i = 0; i < 272; ++i)
        a.run ("on" + std::to_string (i % 128));
    // Notes 0..270 were pushed, 271 entries; the newest 128 are 143..270, so the top is 270 % 128
    // = 14 and the bottom is 143 % 128 = 15.
    EXPECT_EQ (a.allocator.getHeldNotes().size(), HeldNoteStack::capacity);
    EXPECT_EQ (a.allocator.getHeldNotes().top().key, 270 % 128);
    EXPECT_EQ (a.allocator.getHeldNotes()[0].key, 143 % 128) << "the oldest entries made room";
    ASSERT_EQ (a.pool.getActive().size(), 272u);
    FakeVoice* oldest = a.pool.getActive().front();

    // All 272 are taken, all but the sounding one fading out: the next note starts over in
    // the voice fading longest, and the key it ends is pushed as for any mono note.
    a.run ("on5");
    EXPECT_EQ (a.allocator.getHeldNotes().size(), HeldNoteStack::capacity);
    // on5 ends note 271 and pushes it, dropping the bottom entry, so the size stays 128 and the
    // top becomes 271 % 128 = 15.
    EXPECT_EQ (a.allocator.getHeldNotes().top().key, 271 % 128);
    EXPECT_EQ (a.allocator.countLive(), 1);
    EXPECT_EQ (a.pool.getActive().back(), oldest);
    EXPECT_EQ (oldest->key, 5);
}

TEST (HeldNoteStack, RemovesOnlyTheTopmostEntryOfAKey)
{
    HeldNoteStack stack;
    for (int key : { 60, 62, 60, 64 })
        stack.push ({ key, 1.0f });
    // The second 60, at index 2, is the one removed; the 60 below 62 stays in place.
    EXPECT_TRUE (stack.removeTopmost (60));
    ASSERT_EQ (stack.size(), 3);
    EXPECT_EQ (stack[0].key, 60);
    EXPECT_EQ (stack[1].key, 62);
    EXPECT_EQ (stack[2].key, 64);
    // A key not on the stack returns false and leaves the stack unchanged.
    EXPECT_FALSE (stack.removeTopmost (61));
}

} // namespace
} // namespace zarvo
