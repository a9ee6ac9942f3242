/*
 * Tests the engine as a host creates it: the master stage's gains, ramps and limiter, controller
 * reset and smoothing, MIDI activity decay, the filter link through edits and state loads, a panic
 * requested from another thread, reference tuning read from the settings file, and the denormal
 * guard. Parameter changes made with setNormalised reach the engine's ramps and link logic only at
 * the next advanceTick, so tests tick before they measure. Reference tuning is process-wide, so
 * tests that touch it set it back to 440 before other instances are created.
 */
#include "core/DenormalGuard.h"
#include "core/JuceProcessorWrapper.h"
#include "core/DataFolder.h"
#include "core/EngineStateSupport.h"
#include "dsp/MathConstants.h"
#include "plugin/Processor.h"
#include "dsp/PitchTable.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace zarvo;

/** A whole plug-in as a host creates it; the engine is not prepared unless a test does it,
    so a parameter's glide arrives in the first tick after its change. */
class EngineTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        // Messages posted while the plug-in was being created are dispatched before any test body
        // runs.
        test::dispatchPendingMessages();
    }

    /** The master stage on a buffer of constant input, in a sub-block of its own (a tick). */
    std::pair<std::vector<float>, std::vector<float>> masterStage (float input, int n = 32)
    {
        // The tick comes first so a parameter change made just before this call sets the ramps'
        // targets for this render rather than the next one.
        engine->advanceTick();
        // Both channels get the same constant, so any difference between the outputs comes only
        // from the pan gains.
        std::vector<float> left ((size_t) n, input), right ((size_t) n, input);
        engine->renderMasterStage (left.data(), right.data(), n);
        return { left, right };
    }
};

TEST_F (EngineTest, FullVolumeAtTheCentreStartsWithoutAFadeIn)
{
    setNormalised (Param::masterVolume, 1.0f);
    setNormalised (Param::masterPan, 0.5f);
    const auto [left, right] = masterStage (1.0f);
    // 0.1 pre-gain, then 8 x 1^2 x 0.5 = 4 on each side.
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Every index is checked, including the first, so the gain must already be at its final
        // value in the first tick rather than gliding up to it.
        ASSERT_FLOAT_EQ (left[i], 0.4f) << i;
        ASSERT_FLOAT_EQ (right[i], 0.4f) << i;
    }
}

TEST_F (EngineTest, DefaultVolumeGivesAQuarterPerSide)
{
    const auto [left, right] = masterStage (10.0f);
    // The default volume of 0.25 squares to 0.0625; with 8 and the 0.5 centre pan that is a gain
    // of 0.25, so an input of 10 after the 0.1 pre-gain gives 0.25.
    EXPECT_FLOAT_EQ (left.back(), 10.0f * 0.1f * 8.0f * 0.0625f * 0.5f); // 0.25 per side
    EXPECT_FLOAT_EQ (right.back(), left.back());
}

TEST_F (EngineTest, VolumeRampCoversHalfTheRemainingDistancePerSubBlock)
{
    // One tick at silence lets the ramp settle on the default before the target changes.
    masterStage (0.0f); // starts at the default 25 %
    EXPECT_FLOAT_EQ (engine->getVolumeRamp().value, 0.25f);

    setNormalised (Param::masterVolume, 1.0f);
    // Each tick covers half the remaining distance to 1: 0.25 + 0.75 / 2 = 0.625, then 0.8125,
    // 0.90625 and 0.953125.
    const float expected[] = { 0.625f, 0.8125f, 0.90625f, 0.953125f };
    for (float e : expected)
    {
        masterStage (0.0f);
        EXPECT_NEAR (engine->getVolumeRamp().value, e, 1e-5f);
        // The ramp approaches the target from below and must never overshoot it.
        EXPECT_LE (engine->getVolumeRamp().value, 1.0f);
    }
}

TEST_F (EngineTest, EverySampleTakesItsOwnStepOfTheMovingVolumeAndPan)
{
    // Ramps that move sample by sample: each sample's gains are 8 v^2 (1 - p) and 8 v^2 p
    // at that sample's step of both ramps, after the 0.1 pre-gain.
    masterStage (0.0f);
    setNormalised (Param::masterVolume, 0.9f);
    setNormalised (Param::masterPan, 0.2f);
    for (int subBlock = 0; subBlock < 3; ++subBlock)
    {
        engine->advanceTick();
        // These are copies of the engine's ramps taken after the tick. Retargeting them over 64
        // steps and stepping them 32 times replays, sample by sample, the half-distance move the
        // engine makes in one sub-block.
        LinearRamp volume = engine->getVolumeRamp(), pan = engine->getPanRamp();
        volume.setTarget (engine->getParameter (Param::masterVolume)->getNormalisedValue (true, true), 64);
        pan.setTarget (engine->getParameter (Param::masterPan)->getNormalisedValue (true, true), 64);
        // Non-zero steps show that both ramps are still moving in all three sub-blocks, so the
        // comparison is not made between constant gains.
        ASSERT_NE (volume.step, 0.0f);
        ASSERT_NE (pan.step, 0.0f);

        std::vector<float> left (32, 1.0f), right (32, 1.0f);
        engine->renderMasterStage (left.data(), right.data(), 32);
        for (size_t i = 0; i < left.size(); ++i)
        {
            const float v = volume.next(), p = pan.next();
            // The equality is exact, so this expression must multiply in the same order as the
            // engine does.
            ASSERT_EQ (left[i], 0.1f * (8.0f * v * v * (1.0f - p))) << subBlock << ' ' << i;
            ASSERT_EQ (right[i], 0.1f * (8.0f * v * v * p)) << subBlock << ' ' << i;
        }
    }
}

TEST_F (EngineTest, PanFullyLeftSilencesTheRightChannel)
{
    // With pan 0 the right gain is 8 v^2 x 0, so every right sample must be exactly zero.
    setNormalised (Param::masterPan, 0.0f);
    const auto [left, right] = masterStage (1.0f);
    EXPECT_GT (left.back(), 0.0f);
    for (float r : right)
        ASSERT_EQ (r, 0.0f);
}

TEST_F (EngineTest, LimiterClipsOnlyWhileOn)
{
    setNormalised (Param::masterVolume, 1.0f);
    setNormalised (Param::limiter, 0.0f);
    auto [left, right] = masterStage (10.0f); // 10 x 0.1 x 4 = 4
    EXPECT_FLOAT_EQ (left.back(), 4.0f);

    // Once the limiter is on, the same 4.0 clips to 0.999 and -4.0 clips to -0.999, so both signs
    // are limited.
    setNormalised (Param::limiter, 1.0f);
    std::tie (left, right) = masterStage (10.0f);
    EXPECT_FLOAT_EQ (left.back(), 0.999f);
    std::tie (left, right) = masterStage (-10.0f);
    EXPECT_FLOAT_EQ (right.back(), -0.999f);
}

TEST_F (EngineTest, RenderDiscardsTheInputAndIsSilentWithoutVoices)
{
    std::vector<float> left (32, 0.7f), right (32, -0.7f);
    // Render overwrites the buffers instead of adding to them: with no voice the 0.7 and -0.7
    // inputs become exact zeros.
    engine->render (left.data(), right.data(), 32);
    for (size_t i = 0; i < 32; ++i)
    {
        ASSERT_EQ (left[i], 0.0f);
        ASSERT_EQ (right[i], 0.0f);
    }
}

//==============================================================================
TEST_F (EngineTest, ControllerResetClearsEveryControllerAndThePitchBend)
{
    engine->handleController (7, 0.9f);
    engine->handleController (1, 0.3f);
    engine->pitchBend (0.5f);
    // Controller 121 clears every controller and the pitch bend, but it still records its own
    // value of 0.5.
    engine->handleController (121, 0.5f);
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ (engine->getControllerValue (c), c == 121 ? 0.5f : 0.0f) << c;
    EXPECT_EQ (engine->getPitchBendValue(), 0.0f);

    // Numbers outside 0 to 127 are ignored. Reading controller 200 returns 0, and controller 121
    // keeps its 0.5.
    engine->handleController (200, 1.0f);
    engine->handleController (-1, 1.0f);
    EXPECT_EQ (engine->getControllerValue (121), 0.5f);
    EXPECT_EQ (engine->getControllerValue (200), 0.0f);
}

TEST_F (EngineTest, ControllerSmoothersFollowWithA25MillisecondTimeConstant)
{
    engine->setSampleRate (44100.0f);
    engine->handleController (1, 1.0f);
    engine->handleController (64, 1.0f);
    engine->pitchBend (-1.0f);
    // A single 32-sample block moves each smoother one step from 0 towards its target.
    engine->updateBlock (32);

    // c = exp(-2 pi / ((25 / 32) x 0.001 x 44100)) = 0.8333: one step moves 1 - c.
    const float c = std::exp (-2.0f * kPiF / (0.78125f * 0.001f * 44100.0f));
    EXPECT_NEAR (c, 0.8333f, 1e-4f);
    EXPECT_NEAR (engine->getSmoothedController (Processor::modWheelSmoother), 1.0f - c, 1e-6f);
    EXPECT_NEAR (engine->getSmoothedController (Processor::sustainSmoother), 1.0f - c, 1e-6f);
    EXPECT_NEAR (engine->getSmoothedController (Processor::pitchBendSmoother), -(1.0f - c), 1e-6f);
    // Breath was never set, so its smoother stays exactly at 0.
    EXPECT_EQ (engine->getSmoothedController (Processor::breathSmoother), 0.0f);

    // After 400 more steps the remaining error c^400 (about 2e-32) is far below float resolution
    // near 1, so the value must land exactly on 1.
    for (int i = 0; i < 400; ++i)
        engine->updateBlock (32);
    EXPECT_EQ (engine->getSmoothedController (Processor::modWheelSmoother), 1.0f);
}

TEST_F (EngineTest, MidiActivityFallsTenfoldIn200MillisecondsThenSnapsToZero)
{
    engine->setSampleRate (48000.0f);
    engine->setMidiActivity (1.0f);
    for (int i = 0; i < 300; ++i) // 9600 samples = 0.2 s
        engine->updateBlock (32);
    EXPECT_NEAR (engine->getMidiActivity(), 0.1f, 1e-3f);

    // The loop is bounded so that a decay that never reaches zero fails the test instead of
    // hanging it. The activity must snap to exactly 0.
    for (int i = 0; i < 100000 && engine->getMidiActivity() != 0.0f; ++i)
        engine->updateBlock (32);
    EXPECT_EQ (engine->getMidiActivity(), 0.0f);
}

//==============================================================================
TEST_F (EngineTest, FilterLinkKeepsFilter2AtItsOffsetAndShrinksItAtTheLimit)
{
    setNormalised (Param::flt1Cutoff, 0.6f);
    setNormalised (Param::flt2Cutoff, 0.8f);
    engine->advanceTick();

    setNormalised (Param::fltLink, 1.0f);
    engine->advanceTick();
    // The link is reported as on only after the tick that follows its change.
    ASSERT_TRUE (engine->isFilterLinkOn());

    setNormalised (Param::flt1Cutoff, 0.7f);
    engine->advanceTick();
    // The offset of 0.8 - 0.6 = 0.2 is kept, so filter 1 at 0.7 puts filter 2 at 0.9.
    EXPECT_NEAR (engine->getNormalisedParameter (Param::flt2Cutoff, false, false), 0.9f, 1e-5f);

    setNormalised (Param::flt1Cutoff, 0.9f);
    engine->advanceTick();
    // 0.9 + 0.2 would be 1.1, so filter 2 stops at 1.0 and the offset shrinks to 0.1.
    EXPECT_NEAR (engine->getNormalisedParameter (Param::flt2Cutoff, false, false), 1.0f, 1e-6f);

    // The offset is now +10 %: moving filter 1 down keeps that distance.
    setNormalised (Param::flt1Cutoff, 0.5f);
    engine->advanceTick();
    EXPECT_NEAR (engine->getNormalisedParameter (Param::flt2Cutoff, false, false), 0.6f, 1e-5f);

    setNormalised (Param::fltLink, 0.0f);
    engine->advanceTick();
    setNormalised (Param::flt1Cutoff, 0.1f);
    engine->advanceTick();
    // With the link off, filter 2 stays at 0.6 when filter 1 drops to 0.1.
    EXPECT_NEAR (engine->getNormalisedParameter (Param::flt2Cutoff, false, false), 0.6f, 1e-5f);
}

TEST_F (EngineTest, LoadedLinkTakesTheLoadedDistance)
{
    setNormalised (Param::flt1Cutoff, 0.2f);
    setNormalised (Param::flt2Cutoff, 0.5f);
    setNormalised (Param::fltLink, 1.0f);
    juce::MemoryBlock chunk;
    engine->getState (chunk);

    // Linked at no distance: filter 1 moving alone to 0.2 would drag filter 2 along.
    setNormalised (Param::flt1Cutoff, 0.5f);
    engine->advanceTick();
    ASSERT_TRUE (engine->isFilterLinkOn());

    // The load sets filter 1 to 0.2 and filter 2 to 0.5 together. The link must take up the loaded
    // distance of 0.3 rather than move filter 2 along with filter 1's jump from 0.5 down to 0.2.
    engine->setState (chunk.getData(), (int) chunk.getSize());
    engine->advanceTick();
    EXPECT_TRUE (engine->isFilterLinkOn());
    EXPECT_NEAR (engine->getNormalisedParameter (Param::flt2Cutoff, false, false), 0.5f, 1e-5f);

    setNormalised (Param::flt1Cutoff, 0.3f);
    engine->advanceTick();
    // Filter 1 at 0.3 plus the loaded distance of 0.3 gives 0.6.
    EXPECT_NEAR (engine->getNormalisedParameter (Param::flt2Cutoff, false, false), 0.6f, 1e-5f);
}

/*  A load sets both filters; the blocks after it, and its notifications, must not recompute
    filter 2 from filter 1 (in float that is often a rounding step away from the saved value). */
TEST (LoadedFilterLink, RandomStatesWithTheLinkOnComeBackBitIdenticalAfterTheNextBlocks)
{
    test::TuningGuard tuning;
    // A name that does not exist yet is used so no existing file is overwritten; the file is
    // deleted after the last seed.
    const auto preset = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-link", ".zarvo");
    for (int seed = 1; seed <= 24; ++seed)
    {
        test::EngineInstance source;
        juce::Random random (seed);
        test::randomise (source.engine, random);
        auto* link = source.engine.getParameter (Param::fltLink);
        // The link is forced on after randomising so that every seed tests the linked case.
        link->setValue (link->getMaximum());
        source.engine.advanceTick();
        ASSERT_TRUE (source.engine.isFilterLinkOn());

        // The snapshot is taken after a tick, so it holds values the engine has already settled.
        const test::EngineStateCopy saved (source.engine);
        juce::MemoryBlock chunk;
        source.engine.getState (chunk);
        ASSERT_TRUE (source.engine.savePresetFile (preset));

        // Into a new instance, by chunk and by preset file (which leaves the MIDI map alone).
        for (const bool fromPreset : { false, true })
        {
            test::EngineInstance target;
            // Messages are dispatched before the load and again after it, so any notifications the
            // load triggers have run before the two ticks and the comparison.
            test::dispatchPendingMessages();
            if (fromPreset)
                ASSERT_TRUE (target.engine.loadPresetFile (preset));
            else
                target.engine.setState (chunk.getData(), (int) chunk.getSize());
            test::dispatchPendingMessages();
            target.engine.advanceTick();
            target.engine.advanceTick();

            test::EngineStateCopy loaded (target.engine);
            if (fromPreset)
                loaded.midiSlots = saved.midiSlots;
            EXPECT_TRUE (loaded == saved) << "seed " << seed << (fromPreset ? ", preset" : ", chunk");
            EXPECT_TRUE (target.engine.isFilterLinkOn());
        }

        // The plug-in reloading its own state, with the link still on.
        source.engine.setState (chunk.getData(), (int) chunk.getSize());
        test::dispatchPendingMessages();
        source.engine.advanceTick();
        EXPECT_TRUE (test::EngineStateCopy (source.engine) == saved) << "seed " << seed << ", own state";
    }
    preset.deleteFile();
}

//==============================================================================
TEST_F (EngineTest, PanicRequestedFromAnotherThreadHappensAtTheNextBlock)
{
    plugin->prepareToPlay (48000.0, 256);
    auto& queue = wrapper->getMidiQueue();
    // This note on sits at sample 500, past the end of the 64-sample block below, so without a
    // panic it would still be waiting afterwards.
    queue.getOwnEvents().push_back ({ MidiEventType::NoteOn, 500, 60, 1.0f });
    queue.updateHeldNotes (60, true);

    std::thread editor ([this] { engine->requestReset(); });
    // Joining makes sure the request has been made before the assertion checks that nothing has
    // happened yet.
    editor.join();
    EXPECT_EQ (queue.getNumHeldKeys(), 1); // nothing happens off the audio thread

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // This note falls at sample 40 of the block, after the panic that runs at the block's start,
    // so it survives.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 40);
    plugin->processBlock (buffer, midi);

    // The old event and key are gone; the block's own note is kept, and played.
    EXPECT_EQ (queue.getNumHeldKeys(), 1);
    EXPECT_EQ (queue.getHeldKey (0), 64);
    EXPECT_EQ (queue.getNumPending(), 0); // the old note on at 500 would still wait
}

TEST (EngineSettings, ReferenceTuningFromTheSettingsFileOnlyWithin420To460)
{
    struct Case
    {
        const char* text;
        float expected;
    };
    // Cases: 415 is below the range, 441.5 is inside it, "nan" is not a number, and 461 is above
    // the range. Only 441.5 is taken.
    for (const auto& c : { Case { "415", 440.0f }, Case { "441.5", 441.5f }, Case { "nan", 440.0f }, Case { "461", 440.0f } })
    {
        {
            // The inner scope destroys this instance before the second one is built, and that
            // second instance applies the setting as it is constructed.
            std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
            auto& settings = dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine()->getSettings();
            // The settings file's folder is created first so that the setting can be written
            // there.
            ASSERT_TRUE (settings.getFile().getParentDirectory().createDirectory());
            settings.setString ("referenceTuningFreq", c.text);
        }
        setReferenceTuning (440.0f); // the tuning is process-wide: start the next instance from 440
        std::unique_ptr<juce::AudioProcessor> second (createPluginFilter());
        EXPECT_FLOAT_EQ (getReferenceTuning(), c.expected) << c.text;
        second.reset();
        test::dispatchPendingMessages();
    }
    setReferenceTuning (440.0f);
    // The data folder is removed so later tests start without this settings file.
    zarvo::getDataFolder().deleteRecursively();
}

TEST (EngineSettings, FirstStartWithoutDataFolderUsesTheDefaults)
{
    // Deleting the data folder makes this run look like a first start.
    zarvo::getDataFolder().deleteRecursively();
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* engine = dynamic_cast<JuceProcessorWrapper&> (*plugin).getEngine();
    auto& settings = engine->getSettings();
    EXPECT_EQ (getReferenceTuning(), 440.0f);
    EXPECT_TRUE (settings.getBool ("polyphonyStealing"));
    EXPECT_EQ (settings.getInt ("guiSize"), 1);
    EXPECT_EQ (settings.getInt ("guiScale"), 100);
    EXPECT_EQ (settings.getString ("defaultMidimap"), "");
    EXPECT_FALSE (settings.getFile().exists()); // nothing is written at construction
    plugin.reset();
    // Messages posted while the instance was being destroyed are dispatched here, so they do not
    // run during a later test.
    test::dispatchPendingMessages();
}

TEST (DenormalGuard, FlushesTinyResultsToZeroOnlyWhileAlive)
{
    // Volatile operands stop the product being folded at compile time, so the multiplication
    // really runs under the guard. The product 1e-40 is below float's smallest normal value (about
    // 1.18e-38).
    volatile float tiny = 1.0e-30f;
    volatile float scale = 1.0e-10f;
    {
        const DenormalGuard guard;
        const float product = tiny * scale;
        EXPECT_EQ (product, 0.0f);
    }
    const float product = tiny * scale;
    // Without the guard the same product stays a non-zero denormal.
    EXPECT_NE (product, 0.0f);
}
