// The engine's wiring of everything after the voices: the effect rack, the master tone stage
// and what the host's timing, transport and panic do to them.

#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "effects/CChorus.h"
#include "effects/CCompressor.h"
#include "effects/CDelay.h"
#include "effects/CDistortion.h"
#include "effects/CEqualizer.h"
#include "effects/CFlanger.h"
#include "effects/CLoFi.h"
#include "effects/CPhaser.h"
#include "effects/ReverbSelector.h"
#include "support/AllocationCounter.h"
#include "support/PluginFixture.h"
#include "support/RecordingEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace zarvo;
using test::kindsThatGot;

// Fixture for driving the engine directly, one sub-block at a time, without going through the
// host's processBlock; it adds plain-unit parameter setting, a rate-and-tempo prepare, and a log
// of calls made to recording effects placed in the rack.
class EngineEffectsTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        // The fixture's setup runs first; pending messages are then dispatched so each test starts
        // from an engine that has settled after construction.
        PluginFixture::SetUp();
        test::dispatchPendingMessages();
    }

    /** Recording effects in every slot of the engine's rack, with the start-up resets taken. */
    void recordEffects()
    {
        // Every rack slot gets a recording effect that appends to log; the update that follows
        // delivers the start-up calls, and clearing the log afterwards means tests count only
        // calls that they cause themselves.
        test::fillWithRecordingEffects (engine->getEffectRack(), log);
        engine->updateBlock (32);
        log.clear();
    }

    // Sets a parameter in its own units (a note number, milliseconds, a mode index or an on/off
    // value), while the fixture's setNormalised takes the 0..1 form; the tests use whichever form
    // the effect field is expected to hold.
    void setPlain (int index, float value)
    {
        engine->getParameter (index)->setValue (value);
    }

    /** Prepared at a rate with the host's tempo, parameters read afresh. */
    void prepare (double rate = 44100.0)
    {
        // The tempo is set after prepareToPlay and is fixed at 120 here, so tempo-synced effects
        // run at a known rate even with no host play head.
        plugin->prepareToPlay (rate, 512);
        engine->setTempo (120.0f);
        test::dispatchPendingMessages();
    }

    /** One sub-block of the engine without voices: update, then the tail on the buffers. */
    void runSubBlock (std::vector<float>& left, std::vector<float>& right)
    {
        // The tick comes before the update so the settings written for this sub-block are the ones
        // stepped forward for it; the buffers are processed in place, so callers refill them when
        // they need a fixed input.
        engine->advanceTick();
        engine->updateBlock ((int) left.size());
        engine->renderAfterVoices (left.data(), right.data(), (int) left.size());
    }

    // Calls recorded by the recording effects, in order; kindsThatGot reads from it which effect
    // kinds received a given call.
    std::vector<test::EffectCall> log;
};

// One tick and one update write the distortion's settings into its fields: the mode and the post
// filters in plain units, everything else in the 0..1 form it was set in.
TEST_F (EngineEffectsTest, DistortionSettingsAreWrittenInTheirReadForms)
{
    auto* distortion = dynamic_cast<CDistortion*> (engine->getEffectRack().getEffect (EffectKind::distortion));
    ASSERT_NE (distortion, nullptr);

    setPlain (Param::distortionPower, 1.0f);
    setPlain (Param::distortionMode, 3.0f); // "Hard"
    setNormalised (Param::distortionMix, 0.4f);
    setNormalised (Param::distortionDrive, 0.9f);
    setNormalised (Param::distortionFuzz, 0.1f);
    setNormalised (Param::distortionTone, 0.65f);
    setPlain (Param::distortionPostHp, 60.0f);  // note numbers, in their own units
    setPlain (Param::distortionPostLp, 100.0f);
    // The fields change only when updateBlock writes them; setting parameters alone leaves the
    // effect untouched.
    engine->advanceTick();
    engine->updateBlock (32);

    EXPECT_TRUE (distortion->on);
    EXPECT_EQ (distortion->mode, 3);
    EXPECT_FLOAT_EQ (distortion->mix, 0.4f);
    EXPECT_FLOAT_EQ (distortion->drive, 0.9f);
    EXPECT_FLOAT_EQ (distortion->fuzz, 0.1f);
    EXPECT_FLOAT_EQ (distortion->tone, 0.65f);
    EXPECT_NEAR (distortion->postHighPass, 60.0f, 1e-4f);
    EXPECT_NEAR (distortion->postLowPass, 100.0f, 1e-4f);
}

// Per-step glitch rows are addressed as a row's first parameter plus a step offset, so glitchRpt01
// + 2 lands in repeats[2] (step 3) and glitchHp01 + 15 lands in highPass[15], the sixteenth step.
TEST_F (EngineEffectsTest, GlitchSettingsComeFromTheirRowsAndSteps)
{
    auto& glitch = engine->getGlitch();
    setPlain (Param::glitchPower, 1.0f);
    setPlain (Param::glitchNumSteps, 5.0f);
    setPlain (Param::glitchSpeed, 9.0f);
    setNormalised (Param::glitchMix, 0.8f);
    setPlain (Param::glitchRpOn, 0.0f);
    setPlain (Param::glitchGtOn, 1.0f);
    setPlain (Param::glitchRpt01 + 2, 4.0f);      // step 3's repeat
    setPlain (Param::glitchLp01 + 4, 70.0f);      // step 5's low-pass note
    setPlain (Param::glitchHp01 + 15, 90.0f);     // step 16's high-pass note
    setNormalised (Param::glitchSr01 + 1, 0.25f); // step 2's hold
    setNormalised (Param::glitchBt01 + 7, 0.5f);  // step 8's crush
    setNormalised (Param::glitchGt01 + 9, 0.125f);
    engine->advanceTick();
    engine->updateBlock (32);

    // Row switches are read by indexing rowOn with the GlitchRow value.
    EXPECT_TRUE (glitch.on);
    EXPECT_EQ (glitch.numSteps, 5);
    EXPECT_EQ (glitch.requestedSpeed, 9);
    EXPECT_FLOAT_EQ (glitch.mix, 0.8f);
    EXPECT_FALSE (glitch.rowOn[(int) GlitchRow::repeat]);
    EXPECT_TRUE (glitch.rowOn[(int) GlitchRow::gate]);
    EXPECT_NEAR (glitch.repeats[2], 4.0f, 1e-5f);
    EXPECT_NEAR (glitch.lowPass[4], 70.0f, 1e-4f);
    EXPECT_NEAR (glitch.highPass[15], 90.0f, 1e-4f);
    EXPECT_FLOAT_EQ (glitch.hold[1], 0.25f);
    EXPECT_FLOAT_EQ (glitch.crush[7], 0.5f);
    EXPECT_FLOAT_EQ (glitch.gate[9], 0.125f);
    // The defaults of the rows the test left alone: no repeat, LP open, HP off, gate open.
    EXPECT_EQ (glitch.repeats[0], 0.0f);
    // Step 0 was never set, so it holds the row defaults; the LP and HP rows keep note numbers, in
    // the same units as the steps that were set.
    EXPECT_NEAR (glitch.lowPass[0], 136.0f, 1e-4f);
    EXPECT_NEAR (glitch.highPass[0], 40.0f, 1e-4f);
    EXPECT_EQ (glitch.gate[0], 1.0f);
}

TEST_F (EngineEffectsTest, TheWindowSeesTheGlitchStepOnlyWhileTheGlitchIsOn)
{
    // A real prepare is needed here because the glitch's step only advances as sub-blocks are
    // rendered.
    prepare();
    std::vector<float> left (32, 0.1f), right (32, 0.1f);
    EXPECT_EQ (engine->getGlitchStep(), 0);

    setPlain (Param::glitchPower, 1.0f);
    std::vector<int> seen;
    for (int i = 0; i < 2000; ++i) // about 1.45 s, several steps at the default speed
    {
        runSubBlock (left, right);
        // The value shown to the window has to match the glitch's own display step after every
        // single sub-block, not only at the end.
        ASSERT_EQ (engine->getGlitchStep(), engine->getGlitch().getDisplayStep());
        // Only changes are recorded, so seen lists the consecutive distinct steps; more than two
        // entries shows that the step actually moved.
        if (seen.empty() || seen.back() != engine->getGlitchStep())
            seen.push_back (engine->getGlitchStep());
    }
    EXPECT_GT (seen.size(), 2u);

    setPlain (Param::glitchPower, 0.0f);
    // A single sub-block after switching off is enough for the shown step to fall back to 0.
    runSubBlock (left, right);
    EXPECT_EQ (engine->getGlitchStep(), 0);
}

/*  A rack that adds a constant and a glitch whose high-pass removes it: with the glitch after
    the rack the constant is gone, with the glitch before it the constant stays. */
TEST_F (EngineEffectsTest, GlitchRunsBeforeOrAfterTheRackAsPrePostSays)
{
    // The rack is filled with recording effects, which add a constant, and FX power is switched on
    // so the rack runs. The glitch high-pass is on at note 100 on all 16 steps with the mix fully
    // wet, so any path through the glitch removes that constant.
    prepare();
    recordEffects();
    setPlain (Param::fxPower, 1.0f);
    setPlain (Param::glitchPower, 1.0f);
    setPlain (Param::glitchHpOn, 1.0f);
    for (int s = 0; s < 16; ++s)
        setPlain (Param::glitchHp01 + s, 100.0f);
    setNormalised (Param::glitchMix, 1.0f);
    setNormalised (Param::masterVolume, 1.0f);
    setPlain (Param::limiter, 0.0f);

    // The same run is repeated with the glitch after the rack (false) and then before it (true),
    // and only the last output sample is checked.
    for (const bool preFx : { false, true })
    {
        setPlain (Param::glitchPrePostFx, preFx ? 1.0f : 0.0f);
        std::vector<float> left (32), right (32);
        // The input is zeroed before every sub-block, so the rack's constant is the only signal;
        // 2000 sub-blocks give the high-pass time to settle before the check.
        for (int block = 0; block < 2000; ++block)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            runSubBlock (left, right);
        }
        if (preFx)
            EXPECT_GT (std::abs (left.back()), 0.1f) << "the rack's constant after the glitch";
        else
            EXPECT_LT (std::abs (left.back()), 1.0e-3f) << "the glitch's high-pass after the rack";
    }
}

// Restarting is detected as the glitch's record position returning to 0 right after the trigger
// call.
TEST_F (EngineEffectsTest, GlitchRestartsOnTheTriggersItsSyncChooses)
{
    prepare();
    setPlain (Param::glitchPower, 1.0f);

    struct Case
    {
        const char* trigger;
        bool envSync;
        bool restarts;
    };
    // Under Key sync (envSync false) the first key restarts it and the first voice does not; under
    // Env sync it is the other way round. A transport stop restarts it under both, and so does a
    // panic (reset).
    const Case cases[] = {
        { "first key", false, true }, { "first key", true, false },
        { "first voice", true, true }, { "first voice", false, false },
        { "transport stop", false, true }, { "transport stop", true, true },
        { "panic", true, true },
    };
    for (const auto& c : cases)
    {
        setPlain (Param::glitchSync, c.envSync ? 1.0f : 0.0f);
        std::vector<float> left (32), right (32);
        // Ten sub-blocks move the record position past 0, and the assertion below makes sure of
        // that, so a restart shows up as a return to 0.
        for (int block = 0; block < 10; ++block)
            runSubBlock (left, right);
        ASSERT_GT (engine->getGlitch().getRecordPosition(), 0);

        const std::string trigger = c.trigger;
        if (trigger == "first key")
            engine->firstNoteOn();
        else if (trigger == "first voice")
            engine->firstVoiceAfterSilence();
        else if (trigger == "transport stop")
            engine->transportStopped();
        else
            engine->reset();
        // Compares restarted-or-not against the expected case, so a restart that should not happen
        // fails just as a missing one does.
        EXPECT_EQ (engine->getGlitch().getRecordPosition() == 0, c.restarts) << c.trigger << (c.envSync ? ", Env" : ", Key");
    }
}

// Announced sizes of 0 and 1 are included along with 16 and 4096; every host size must produce
// finite output whatever was announced, for example a 100-sample block runs as 32, 32, 32 and a
// 4-sample rest.
TEST_F (EngineEffectsTest, AnyAnnouncedBlockSizeTakesAnyHostBlock)
{
    // Hosts announce one size and send others; sub-blocks of 32 and shorter rests follow.
    for (int announced : { 0, 1, 16, 4096 })
    {
        plugin->prepareToPlay (48000.0, announced);
        // The effects are switched on again after every prepare, each with a different kind of
        // memory, and the fuzz is at maximum so the output is driven hard.
        for (int index : { (int) Param::distortionPower, (int) Param::loFiPower, (int) Param::glitchPower })
            setPlain (index, 1.0f);
        setNormalised (Param::distortionFuzz, 1.0f);

        for (int size : { 1, 17, 32, 100, 4096 })
        {
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            for (int block = 0; block < 3; ++block)
            {
                // The output replaces the input in place, so the buffer is refilled with 0.8
                // before each of the three blocks.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (ch, i, 0.8f);
                plugin->processBlock (buffer, midi);
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (0, i))) << announced << " announced, " << size << " sent";
            }
        }
    }
}

// Every effect is on with its most extreme settings, at four sample rates and in both reverb
// modes; one NaN and one infinity are injected into otherwise loud input, and every other
// sub-block must stay finite.
TEST_F (EngineEffectsTest, TailStaysFiniteAfterBadSamplesAtEveryRate)
{
    for (const float reverbMode : { 0.0f, 1.0f })
    for (const double rate : { 22050.0, 32000.0, 44100.0, 96000.0 })
    {
        prepare (rate);
        setPlain (Param::reverbMode, reverbMode);
        for (int index : { (int) Param::distortionPower, (int) Param::loFiPower, (int) Param::eqPower,
                           (int) Param::compressorPower, (int) Param::delayPower, (int) Param::reverbPower,
                           (int) Param::chorusPower, (int) Param::phaserPower, (int) Param::flangerPower,
                           (int) Param::glitchPower, (int) Param::masterLowCut, (int) Param::glitchLpOn,
                           (int) Param::glitchHpOn })
            setPlain (index, 1.0f);
        // Full feedback, full gain, the shortest echoes and flanger sweep, and a large, fully wet
        // reverb give a bad sample the most paths to circulate through.
        setNormalised (Param::distortionFuzz, 1.0f);
        setNormalised (Param::eqBassGain, 1.0f);
        setNormalised (Param::eqHighGain, 1.0f);
        setNormalised (Param::compThreshold, 1.0f);
        setNormalised (Param::delayFeedback, 1.0f);
        setNormalised (Param::phaserFeedback, 1.0f);
        setNormalised (Param::flangerFeedback, 1.0f);
        setNormalised (Param::flangerDelay, 0.0f);  // the shortest sweep
        setPlain (Param::delayLeft, 6.0f);      // the shortest echoes return within the run
        setPlain (Param::delayRight, 7.0f);
        setNormalised (Param::reverbMix, 1.0f);
        setNormalised (Param::reverbSize, 1.0f);
        setNormalised (Param::reverbDamp, 1.0f);
        setPlain (Param::limiter, 0.0f);

        std::vector<float> left (32), right (32);
        for (int block = 0; block < 300; ++block)
        {
            for (size_t i = 0; i < left.size(); ++i)
            {
                // The phase uses the absolute sample index 32 * block + i, so the sine runs on
                // continuously across sub-blocks; an amplitude of 20 is well above full scale.
                left[i] = 20.0f * std::sin (0.05f * (float) (32 * block + (int) i)); // loud
                right[i] = -left[i];
            }
            // The NaN goes into sub-block 100 and the infinity into sub-block 200, each on one
            // channel only, so the right channel's copy of the left (-left) does not carry the
            // NaN.
            if (block == 100)
                left[7] = std::numeric_limits<float>::quiet_NaN();
            if (block == 200)
                right[20] = std::numeric_limits<float>::infinity();
            runSubBlock (left, right);

            // The two sub-blocks that carry the bad samples are not checked; every sub-block
            // before and after them has to be finite on both channels.
            if (block == 100 || block == 200)
                continue;
            for (size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]))
                    << rate << " Hz, reverb mode " << reverbMode << ", block " << block << ", sample " << i;
            }
        }
    }
}

// The lo-fi's fields take the 0..1 values as set; after one tick and update, on follows the power
// switch.
TEST_F (EngineEffectsTest, LoFiSettingsAreWrittenNormalisedEverySubBlock)
{
    auto* loFi = dynamic_cast<CLoFi*> (engine->getEffectRack().getEffect (EffectKind::loFi));
    ASSERT_NE (loFi, nullptr);

    setNormalised (Param::loFiPower, 1.0f);
    setNormalised (Param::loFiMix, 0.75f);
    setNormalised (Param::loFiSampleRate, 0.3f);
    setNormalised (Param::loFiBitDepth, 1.0f);
    setNormalised (Param::loFiTone, 0.2f);
    engine->advanceTick();
    engine->updateBlock (32);
    EXPECT_TRUE (loFi->on);
    EXPECT_FLOAT_EQ (loFi->mix, 0.75f);
    EXPECT_FLOAT_EQ (loFi->sampleRateAmount, 0.3f);
    EXPECT_FLOAT_EQ (loFi->bitDepthAmount, 1.0f);
    EXPECT_FLOAT_EQ (loFi->tone, 0.2f);

    // Switched off, it still runs through the sub-block it fades out in.
    setNormalised (Param::loFiPower, 0.0f);
    // The first sub-block after switching off still has on set, because the effect runs through
    // its fade-out; only at the second update does on become false.
    engine->advanceTick();
    engine->updateBlock (32);
    EXPECT_TRUE (loFi->on);
    engine->advanceTick();
    engine->updateBlock (32);
    EXPECT_FALSE (loFi->on);
}

TEST_F (EngineEffectsTest, EachEffectFollowsItsOwnSettingsStepByStepWhileAnotherSwitches)
{
    // Checks that one effect switching off does not stop or freeze another's settings: each field
    // must equal the engine's smoothed value on every single tick.
    auto& rack = engine->getEffectRack();
    auto* distortion = dynamic_cast<CDistortion*> (rack.getEffect (EffectKind::distortion));
    auto* loFi = dynamic_cast<CLoFi*> (rack.getEffect (EffectKind::loFi));
    ASSERT_NE (distortion, nullptr);
    ASSERT_NE (loFi, nullptr);
    const auto tick = [this]
    {
        engine->advanceTick();
        engine->updateBlock (32);
    };
    // The value the engine currently holds for a parameter on its gliding path, read fresh on each
    // tick for the comparison.
    const auto smoothed = [this] (int index) { return engine->getNormalisedParameter (index, true, false); };

    setNormalised (Param::distortionPower, 1.0f);
    setNormalised (Param::loFiPower, 1.0f);
    // 400 ticks let both switches and any glides finish before the checks start.
    for (int t = 0; t < 400; ++t)
        tick();
    ASSERT_TRUE (distortion->on);
    ASSERT_TRUE (loFi->on);

    // The drive glides while the LoFi switches off (it runs through its fade, then stops) and
    // its mix glides too: each effect takes every step of its own settings.
    setNormalised (Param::distortionDrive, 0.9f);
    setNormalised (Param::loFiPower, 0.0f);
    for (int t = 0; t < 400; ++t)
    {
        // The lo-fi mix is changed at tick 100, after the lo-fi has already stopped running, and
        // its field must still follow the glide while it is off.
        if (t == 100)
            setNormalised (Param::loFiMix, 0.25f);
        tick();
        ASSERT_EQ (distortion->drive, smoothed (Param::distortionDrive)) << "tick " << t;
        ASSERT_EQ (loFi->mix, smoothed (Param::loFiMix)) << "tick " << t;
        ASSERT_TRUE (distortion->on);
        // on is true only at tick 0, the fade-out sub-block, and false from then on.
        ASSERT_EQ (loFi->on, t == 0) << "tick " << t;
    }
    // By tick 400 both glides have reached their exact targets, so the comparison is exact.
    EXPECT_EQ (distortion->drive, 0.9f);
    EXPECT_EQ (loFi->mix, 0.25f);

    // Switched on again while the drive glides back: it runs from the next sub-block on.
    setNormalised (Param::distortionDrive, 0.2f);
    setNormalised (Param::loFiPower, 1.0f);
    // A single tick after switching back on, the lo-fi runs again while the drive is still
    // following its new glide.
    tick();
    EXPECT_TRUE (loFi->on);
    EXPECT_EQ (distortion->drive, smoothed (Param::distortionDrive));
}

TEST_F (EngineEffectsTest, EqualizerAndCompressorSettingsAreWrittenInTheirReadForms)
{
    auto& rack = engine->getEffectRack();
    auto* eq = dynamic_cast<CEqualizer*> (rack.getEffect (EffectKind::equalizer));
    auto* comp = dynamic_cast<CCompressor*> (rack.getEffect (EffectKind::compressor));
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (comp, nullptr);

    setPlain (Param::eqPower, 1.0f);
    // Each of the seven EQ settings gets a distinct value, 0.1 * (k + 1): mix 0.1 through highGain
    // 0.7, so a field written from the wrong parameter shows up.
    const int eqSettings[] = { Param::eqMix, Param::eqBassFreq, Param::eqBassGain, Param::eqMidFreq,
                               Param::eqMidGain, Param::eqHighFreq, Param::eqHighGain };
    for (size_t k = 0; k < std::size (eqSettings); ++k)
        setNormalised (eqSettings[k], 0.1f * (float) (k + 1));
    setPlain (Param::compressorPower, 1.0f);
    setNormalised (Param::compMix, 0.25f);
    setNormalised (Param::compThreshold, 0.6f); // normalised: -18 dB
    setNormalised (Param::compRatio, 0.35f);
    // Attack, release and output are set and read back in their own units, unlike threshold and
    // ratio, which stay normalised.
    setPlain (Param::compAttack, 20.0f);         // milliseconds, decibels: their own units
    setPlain (Param::compRelease, 300.0f);
    setPlain (Param::compOutput, -6.0f);
    engine->advanceTick();
    engine->updateBlock (32);

    EXPECT_TRUE (eq->on);
    const float eqValues[] = { eq->mix, eq->bassFreq, eq->bassGain, eq->midFreq, eq->midGain, eq->highFreq, eq->highGain };
    for (size_t k = 0; k < std::size (eqValues); ++k)
        EXPECT_NEAR (eqValues[k], 0.1f * (float) (k + 1), 1e-6) << "setting " << k;
    EXPECT_TRUE (comp->on);
    EXPECT_NEAR (comp->mix, 0.25f, 1e-6);
    EXPECT_NEAR (comp->threshold, 0.6f, 1e-6);
    EXPECT_NEAR (comp->ratio, 0.35f, 1e-6);
    EXPECT_NEAR (comp->attackMs, 20.0f, 1e-3);
    EXPECT_NEAR (comp->releaseMs, 300.0f, 1e-2);
    EXPECT_NEAR (comp->outputDb, -6.0f, 1e-4);
}

// A full-scale constant into a compressor with maximum threshold and ratio settings pushes the
// gain-reduction display above 0.5 within 50 sub-blocks.
TEST_F (EngineEffectsTest, GainReductionDisplayFollowsTheCompressorMeterAndDecaysWhileItIsOff)
{
    prepare (44100.0);
    setPlain (Param::fxPower, 1.0f);
    setPlain (Param::compressorPower, 1.0f);
    setNormalised (Param::compThreshold, 1.0f);
    setNormalised (Param::compRatio, 1.0f);
    std::vector<float> left (32), right (32);
    for (int block = 0; block < 50; ++block)
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        runSubBlock (left, right);
    }
    const float shown = engine->getDisplayValue (DisplayState::compressorGainReduction);
    EXPECT_GT (shown, 0.5f);

    // Switched off (the switch does not reach the rack's reset in this test): the display
    // falls by 10^(-64/44100) per sub-block.
    auto* comp = dynamic_cast<CCompressor*> (engine->getEffectRack().getEffect (EffectKind::compressor));
    ASSERT_NE (comp, nullptr);
    // Switching the effect off directly, rather than through its Power parameter, leaves the meter
    // uncleared, so the decay of the display can be measured on its own.
    comp->on = false;
    engine->getEffectRack().process (left.data(), right.data(), 32);
    engine->getEffectRack().process (left.data(), right.data(), 32);
    // Two sub-blocks give 10^(-128/44100) ≈ 0.9933 times the value shown before.
    EXPECT_NEAR (engine->getDisplayValue (DisplayState::compressorGainReduction),
                 shown * std::pow (10.0, -128.0 / 44100.0), 1e-5);
}

TEST_F (EngineEffectsTest, OnePowerSwitchClearsOnlyItsOwnEffect)
{
    // After a loud stretch every effect with memory holds a tail (the compressor its meter).
    // A Power switch's reset clears its own effect's tail only: a second of silence through
    // each effect alone stays silent exactly for the switched one.
    prepare (44100.0);
    // FX power and every effect that has memory are switched on; mid gain, threshold and reverb
    // mix are raised so each one builds up a tail.
    for (int index : { (int) Param::fxPower, (int) Param::chorusPower, (int) Param::phaserPower, (int) Param::flangerPower,
                       (int) Param::delayPower, (int) Param::reverbPower, (int) Param::eqPower, (int) Param::compressorPower })
        setPlain (index, 1.0f);
    setNormalised (Param::eqMidGain, 1.0f);
    setNormalised (Param::compThreshold, 1.0f);
    setNormalised (Param::reverbMix, 0.5f);
    auto& rack = engine->getEffectRack();
    auto* comp = dynamic_cast<CCompressor*> (rack.getEffect (EffectKind::compressor));
    ASSERT_NE (comp, nullptr);

    // Effects whose tail shows up as output; the compressor has no audible tail here and is
    // checked through its meter instead.
    const EffectKind withTails[] = { EffectKind::chorus, EffectKind::phaser, EffectKind::flanger, EffectKind::delay,
                                     EffectKind::reverb, EffectKind::equalizer };
    for (const int power : { (int) Param::chorusPower, (int) Param::phaserPower, (int) Param::flangerPower,
                             (int) Param::delayPower, (int) Param::reverbPower, (int) Param::eqPower,
                             (int) Param::compressorPower })
    {
        std::vector<float> left (32), right (32);
        // The loud stretch is played again before each switch, so tails cleared in an earlier
        // round are built up again. The input is a square wave of ±1 with a 16-sample period.
        for (int block = 0; block < 200; ++block)
        {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = (i % 16 < 8 ? 1.0f : -1.0f);
            runSubBlock (left, right);
        }
        rack.resetForParameter (power);
        // Assumes each Power parameter sits at the same offset from distortionPower as its
        // effect's EffectKind value, for example compressorPower - distortionPower ==
        // EffectKind::compressor.
        const int clearedKind = power - Param::distortionPower;

        // The meter reads zero exactly when the switch that was reset is the compressor's.
        EXPECT_EQ (comp->getMeter() == 0.0f, clearedKind == (int) EffectKind::compressor) << power;
        for (const auto kind : withTails)
        {
            double energy = 0.0;
            // Each effect is processed on its own, outside the rack, for 1400 sub-blocks of
            // silence (44800 samples, about a second at 44100 Hz); energy sums the squares in
            // double precision.
            for (int block = 0; block < 1400; ++block)
            {
                std::fill (left.begin(), left.end(), 0.0f);
                std::fill (right.begin(), right.end(), 0.0f);
                rack.getEffect (kind)->process (left.data(), right.data(), 32);
                for (size_t i = 0; i < left.size(); ++i)
                    energy += (double) left[i] * left[i] + (double) right[i] * right[i];
            }
            // Silence must give zero energy exactly for the effect that was reset, and nonzero
            // energy for every other effect.
            EXPECT_EQ (energy == 0.0, (int) kind == clearedKind) << "switch " << power << ", effect " << (int) kind;
        }
    }
}

TEST_F (EngineEffectsTest, ChorusPhaserAndFlangerSettingsAreWrittenInTheirReadForms)
{
    auto& rack = engine->getEffectRack();
    auto* chorus = dynamic_cast<CChorus*> (rack.getEffect (EffectKind::chorus));
    auto* phaser = dynamic_cast<CPhaser*> (rack.getEffect (EffectKind::phaser));
    auto* flanger = dynamic_cast<CFlanger*> (rack.getEffect (EffectKind::flanger));
    ASSERT_NE (chorus, nullptr);
    ASSERT_NE (phaser, nullptr);
    ASSERT_NE (flanger, nullptr);

    // The sync switches are mixed, with chorus and flanger synced and phaser not, so each effect's
    // own sync flag is checked rather than a shared one.
    for (int index : { (int) Param::chorusPower, (int) Param::phaserPower, (int) Param::flangerPower,
                       (int) Param::chorusSync, (int) Param::flangerSync })
        setPlain (index, 1.0f);
    setPlain (Param::phaserSync, 0.0f);
    setPlain (Param::chorusSpeed, 12.0f);       // tempo-sync indices
    setPlain (Param::phaserSpeed, 20.0f);
    setPlain (Param::flangerSpeed, 29.0f);
    setPlain (Param::chorusSpeedMs, 400.0f);    // milliseconds
    setPlain (Param::phaserSpeedMs, 2500.0f);
    setPlain (Param::flangerSpeedMs, 60.0f);
    setPlain (Param::phaserMode, 3.0f);         // "Wide 4X"
    // Each entry ties a parameter to the address of the effect field it should reach, so the same
    // table both sets the values and checks them.
    struct Normalised
    {
        int parameter;
        float* setting;
        float value;
    };
    // All the values differ from one another, so a field written from a neighbouring parameter
    // fails the check.
    const Normalised normalisedSettings[] = {
        { Param::chorusMix, &chorus->mix, 0.11f },           { Param::chorusDepth, &chorus->depth, 0.22f },
        { Param::chorusWidth, &chorus->width, 0.33f },       { Param::phaserMix, &phaser->mix, 0.44f },
        { Param::phaserDepth, &phaser->depth, 0.55f },       { Param::phaserWidth, &phaser->width, 0.66f },
        { Param::phaserFeedback, &phaser->feedback, 0.77f }, { Param::phaserCenter, &phaser->center, 0.88f },
        { Param::phaserLfoPhase, &phaser->lfoPhase, 0.99f }, { Param::flangerMix, &flanger->mix, 0.12f },
        { Param::flangerDepth, &flanger->depth, 0.23f },     { Param::flangerWidth, &flanger->width, 0.34f },
        { Param::flangerFeedback, &flanger->feedback, 0.45f }, { Param::flangerDelay, &flanger->delay, 0.56f },
        { Param::flangerLfoPhase, &flanger->lfoPhase, 0.67f },
    };
    for (const auto& n : normalisedSettings)
        setNormalised (n.parameter, n.value);
    engine->advanceTick();
    engine->updateBlock (32);

    EXPECT_TRUE (chorus->on && phaser->on && flanger->on);
    EXPECT_TRUE (chorus->sync);
    EXPECT_FALSE (phaser->sync);
    EXPECT_TRUE (flanger->sync);
    EXPECT_EQ (chorus->speedIndex, 12);
    EXPECT_EQ (phaser->speedIndex, 20);
    EXPECT_EQ (flanger->speedIndex, 29);
    // The tolerances grow with the size of the value, allowing for the float round trip through
    // the normalised form.
    EXPECT_NEAR (chorus->speedMs, 400.0f, 0.05f);
    EXPECT_NEAR (phaser->speedMs, 2500.0f, 0.5f);
    EXPECT_NEAR (flanger->speedMs, 60.0f, 0.01f);
    EXPECT_EQ (phaser->mode, 3);
    for (const auto& n : normalisedSettings)
        EXPECT_NEAR (*n.setting, n.value, 1e-6) << "parameter " << n.parameter;
}

TEST_F (EngineEffectsTest, DelayAndReverbSettingsAreWrittenInTheirReadForms)
{
    auto& rack = engine->getEffectRack();
    auto* delay = dynamic_cast<CDelay*> (rack.getEffect (EffectKind::delay));
    auto* reverb = dynamic_cast<ReverbSelector*> (rack.getEffect (EffectKind::reverb));
    ASSERT_NE (delay, nullptr);
    ASSERT_NE (reverb, nullptr);

    // The delay's left and right times are sync indices stored as integers; the filters and the
    // rest stay normalised.
    setPlain (Param::delayPower, 1.0f);
    setNormalised (Param::delayMix, 0.3f);
    setPlain (Param::delayLeft, 9.0f);          // tempo-sync indices
    setPlain (Param::delayRight, 24.0f);
    setNormalised (Param::delayFeedback, 0.7f);
    setNormalised (Param::delayWidth, 0.45f);
    setNormalised (Param::delayLp, 0.15f);
    setNormalised (Param::delayHp, 0.85f);
    setPlain (Param::reverbPower, 1.0f);
    setPlain (Param::reverbMode, 0.0f);         // "Plate"
    setNormalised (Param::reverbMix, 0.6f);
    setNormalised (Param::reverbSize, 0.2f);
    setPlain (Param::reverbPreDelay, 250.0f);   // milliseconds
    setNormalised (Param::reverbDamp, 0.35f);
    setNormalised (Param::reverbBass, 0.55f);
    setNormalised (Param::reverbTreble, 0.95f);
    engine->advanceTick();
    engine->updateBlock (32);

    EXPECT_TRUE (delay->on);
    EXPECT_NEAR (delay->mix, 0.3f, 1e-6);
    EXPECT_EQ (delay->leftIndex, 9);
    EXPECT_EQ (delay->rightIndex, 24);
    EXPECT_NEAR (delay->feedback, 0.7f, 1e-6);
    EXPECT_NEAR (delay->width, 0.45f, 1e-6);
    EXPECT_NEAR (delay->lowPass, 0.15f, 1e-6);
    EXPECT_NEAR (delay->highPass, 0.85f, 1e-6);
    EXPECT_TRUE (reverb->on);
    // The reverb mode reads as a bool: 0 ("Plate") is false.
    EXPECT_FALSE (reverb->mode);
    EXPECT_NEAR (reverb->mix, 0.6f, 1e-6);
    EXPECT_NEAR (reverb->size, 0.2f, 1e-6);
    EXPECT_NEAR (reverb->preDelay, 250.0f, 0.01f);
    EXPECT_NEAR (reverb->damp, 0.35f, 1e-6);
    EXPECT_NEAR (reverb->bass, 0.55f, 1e-6);
    EXPECT_NEAR (reverb->treble, 0.95f, 1e-6);

    // Changing the mode needs another tick and update before the field follows it.
    setPlain (Param::reverbMode, 1.0f);
    engine->advanceTick();
    engine->updateBlock (32);
    EXPECT_TRUE (reverb->mode);                 // "Space"
}

TEST_F (EngineEffectsTest, HostTimingAndTransportReachEveryEffect)
{
    // Every slot holds a recording effect, so each host call can be counted per effect kind.
    recordEffects();
    engine->setSampleRate (96000.0f);
    engine->setBlockSize (4096);
    engine->transportStarted();
    engine->transportStopped();
    engine->setTempo (87.0f);
    engine->setPositions (4410.0f, 17.0f);

    // Each of these calls must reach every one of the kNumEffectKinds effects; the block size is
    // logged with its value.
    for (const char* what : { "sampleRate", "blockSize 4096", "started", "stopped" })
        EXPECT_EQ (kindsThatGot (log, what).size(), (size_t) kNumEffectKinds) << what;
    // The static cast holds because recordEffects put a RecordingEffect into every slot; the delay
    // slot is used as a sample of what all of them received.
    const auto* effect = static_cast<test::RecordingEffect*> (engine->getEffectRack().getEffect (EffectKind::delay));
    EXPECT_EQ (effect->getTempo(), 87.0f);
    // setPositions takes the song position first; the effect has to receive 4410 and not the 17.
    EXPECT_EQ (effect->getPosition(), 4410.0f); // the song position, not the key position
}

TEST_F (EngineEffectsTest, PanicClearsEveryEffectAndTheFirstVoiceAfterSilenceRetriggersThem)
{
    recordEffects();
    // A panic has to reset every kind; the first voice after silence has to retrigger every kind.
    engine->reset();
    EXPECT_EQ (kindsThatGot (log, "reset").size(), (size_t) kNumEffectKinds);

    engine->firstVoiceAfterSilence();
    EXPECT_EQ (kindsThatGot (log, "retrigger").size(), (size_t) kNumEffectKinds);
}

TEST_F (EngineEffectsTest, PanicClearsTheMasterStageFilters)
{
    // No prepare is done here; the sample rate alone is set before a constant 0.5 is run through
    // the master stage so its filters hold a state.
    engine->setSampleRate (44100.0f);
    std::vector<float> left (32, 0.5f), right (32, 0.5f);
    engine->renderAfterVoices (left.data(), right.data(), 32);

    // With cleared filters silence stays silent; a remembered state would ring on.
    engine->reset();
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    engine->renderAfterVoices (left.data(), right.data(), 32);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ (left[i], 0.0f) << i;
}

TEST_F (EngineEffectsTest, MasterToneSitsBetweenPreGainAndVolume)
{
    // A low cut on a constant input: the output decays towards 0 instead of staying at the
    // 0.1 x 8 x 0.25^2 x 0.5 = 0.025 per unit input of the plain master stage.
    engine->setSampleRate (44100.0f);
    // With the low cut fully on and no tone boost, a constant input of 1 has to decay to nearly
    // nothing.
    setNormalised (Param::masterLowCut, 1.0f);
    setNormalised (Param::masterToneBoost, 0.0f);
    std::vector<float> left (32), right (32);
    // 2000 sub-blocks of 32 samples (64000 samples, about 1.45 s) give the low cut time to remove
    // the constant; the input is refilled because it is processed in place.
    for (int block = 0; block < 2000; ++block)
    {
        engine->advanceTick();
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        engine->renderAfterVoices (left.data(), right.data(), 32);
    }
    EXPECT_LT (std::abs (left.back()), 1.0e-4f);
}

// With every effect on, a sub-block of tick, update and full render must make no heap allocation.
TEST_F (EngineEffectsTest, SubBlockUpdateAndRenderAllocateNothing)
{
    plugin->prepareToPlay (44100.0, 512);
    for (int index : { (int) Param::distortionPower, (int) Param::loFiPower, (int) Param::chorusPower, (int) Param::phaserPower,
                       (int) Param::flangerPower, (int) Param::delayPower, (int) Param::reverbPower, (int) Param::eqPower, (int) Param::compressorPower, (int) Param::glitchPower, (int) Param::masterLowCut })
        setNormalised (index, 1.0f);
    // Preparing and dispatching messages happen before the counter is created, so their
    // allocations are not counted.
    test::dispatchPendingMessages();

    std::vector<float> left (32), right (32);
    // Allocations are counted only while this counter exists, so only the 200 sub-blocks below are
    // measured.
    const test::AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        engine->advanceTick();
        engine->updateBlock (32);
        engine->render (left.data(), right.data(), 32);
    }
    EXPECT_EQ (counter.count(), 0u);
}
