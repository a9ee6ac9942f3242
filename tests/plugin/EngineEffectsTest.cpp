// The engine's wiring of everything after the voices: the effect rack, the master tone stage
// and what the host's timing, transport and panic do to them.

#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "effects/CLoFi.h"
#include "support/AllocationCounter.h"
#include "support/PluginFixture.h"
#include "support/RecordingEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zarvo;
using test::kindsThatGot;

class EngineEffectsTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        test::dispatchPendingMessages();
    }

    void setNormalised (int index, float x)
    {
        auto* p = engine->getParameter (index);
        p->setValue (p->denormalise (x));
    }

    /** Recording effects in every slot of the engine's rack, with the start-up resets taken. */
    void recordEffects()
    {
        test::fillWithRecordingEffects (engine->getEffectRack(), log);
        engine->updateBlock (32);
        log.clear();
    }

    std::vector<test::EffectCall> log;
};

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

    setNormalised (Param::loFiPower, 0.0f);
    engine->advanceTick();
    engine->updateBlock (32);
    EXPECT_FALSE (loFi->on);
}

TEST_F (EngineEffectsTest, HostTimingAndTransportReachEveryEffect)
{
    recordEffects();
    engine->setSampleRate (96000.0f);
    engine->setBlockSize (4096);
    engine->transportStarted();
    engine->transportStopped();
    engine->setTempo (87.0f);
    engine->setPositions (4410.0f, 17.0f);

    for (const char* what : { "sampleRate", "blockSize 4096", "started", "stopped" })
        EXPECT_EQ (kindsThatGot (log, what).size(), (size_t) kNumEffectKinds) << what;
    const auto* effect = static_cast<test::RecordingEffect*> (engine->getEffectRack().getEffect (EffectKind::delay));
    EXPECT_EQ (effect->getTempo(), 87.0f);
    EXPECT_EQ (effect->getPosition(), 4410.0f); // the song position, not the key position
}

TEST_F (EngineEffectsTest, PanicClearsEveryEffectAndTheFirstVoiceAfterSilenceRetriggersThem)
{
    recordEffects();
    engine->reset();
    EXPECT_EQ (kindsThatGot (log, "reset").size(), (size_t) kNumEffectKinds);

    engine->firstVoiceAfterSilence();
    EXPECT_EQ (kindsThatGot (log, "retrigger").size(), (size_t) kNumEffectKinds);
}

TEST_F (EngineEffectsTest, PanicClearsTheMasterStageFilters)
{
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
    setNormalised (Param::masterLowCut, 1.0f);
    setNormalised (Param::masterToneBoost, 0.0f);
    std::vector<float> left (32), right (32);
    for (int block = 0; block < 2000; ++block)
    {
        engine->advanceTick();
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        engine->renderAfterVoices (left.data(), right.data(), 32);
    }
    EXPECT_LT (std::abs (left.back()), 1.0e-4f);
}

TEST_F (EngineEffectsTest, SubBlockUpdateAndRenderAllocateNothing)
{
    plugin->prepareToPlay (44100.0, 512);
    for (int index : { (int) Param::distortionPower, (int) Param::loFiPower, (int) Param::glitchPower, (int) Param::masterLowCut })
        setNormalised (index, 1.0f);
    test::dispatchPendingMessages();

    std::vector<float> left (32), right (32);
    const test::AllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        engine->advanceTick();
        engine->updateBlock (32);
        engine->render (left.data(), right.data(), 32);
    }
    EXPECT_EQ (counter.count(), 0u);
}
