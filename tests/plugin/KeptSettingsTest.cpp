// The settings the engine keeps between sub-blocks while nothing moves (the rack's, the
// glitch's): a change that arrives while nothing sounds, in the middle of a host block,
// reaches them in the very next sub-block.

#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "dsp/SubBlockSize.h"
#include "effects/CDistortion.h"
#include "effects/EffectOrder.h"
#include "engine/ModMatrix.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace zarvo;

class KeptSettingsTest : public test::PluginFixture
{
protected:
    void SetUp() override
    {
        PluginFixture::SetUp();
        plugin->prepareToPlay (44100.0, 512);
        test::dispatchPendingMessages();
        distortion = dynamic_cast<CDistortion*> (engine->getEffectRack().getEffect (EffectKind::distortion));
        ASSERT_NE (distortion, nullptr);
    }

    /** The start of a host block, then its sub-blocks as the wrapper runs them. */
    void startHostBlock() { engine->advanceTick(); }
    void runSubBlock()
    {
        left.assign (kSubBlockSize, 0.0f);
        right.assign (kSubBlockSize, 0.0f);
        engine->updateBlock (kSubBlockSize);
        engine->render (left.data(), right.data(), kSubBlockSize);
    }

    /** Host blocks of silence until every glide has arrived, then the first sub-blocks of one
        more: whatever can be kept is kept from here on. */
    void settleIntoAHostBlock()
    {
        for (int block = 0; block < 200; ++block)
        {
            startHostBlock();
            for (int s = 0; s < 16; ++s)
                runSubBlock();
        }
        startHostBlock();
        for (int s = 0; s < 3; ++s)
            runSubBlock();
    }

    int storedInteger (int index) const { return (int) engine->getParameter (index)->getCurrentValue(); }

    void route (int slot, int source, int parameterIndex)
    {
        engine->getParameter (Param::modMtxPower)->setValue (1.0f);
        engine->getParameter (Param::modMtx01Source + slot)->setValue ((float) source);
        engine->getParameter (Param::modMtx01Control + slot)->setValue (0.0f);
        engine->getParameter (Param::modMtx01Depth + slot)->setValue (100.0f);
        engine->getParameter (Param::modMtx01Power + slot)->setValue (1.0f);
        const auto uuid = engine->getParameter (parameterIndex)->getUuid();
        ASSERT_TRUE (engine->getDataBlock (Block::modMtx01Target + slot)->replaceData (uuid.data(), uuid.size()));
    }

    /** The distortion's mode and the glitch's step count, both read unsmoothed, moved to
        their tops by change in the middle of a silent host block. */
    void expectSeenInTheNextSubBlock (const std::function<void()>& change)
    {
        setNormalised (Param::distortionMode, 0.0f);
        setNormalised (Param::glitchNumSteps, 0.0f);
        settleIntoAHostBlock();
        ASSERT_EQ (engine->getVoiceManager().getActiveVoiceCount(), 0);
        const int modeBefore = distortion->mode, stepsBefore = engine->getGlitch().numSteps;

        change();
        ASSERT_NE (storedInteger (Param::distortionMode), modeBefore);
        ASSERT_NE (storedInteger (Param::glitchNumSteps), stepsBefore);
        runSubBlock();
        EXPECT_EQ (distortion->mode, storedInteger (Param::distortionMode));
        EXPECT_EQ (engine->getGlitch().numSteps, storedInteger (Param::glitchNumSteps));
    }

    CDistortion* distortion = nullptr;
    std::vector<float> left, right;
};

TEST_F (KeptSettingsTest, AHostValueReachesTheEffectsAndTheGlitchInTheNextSubBlock)
{
    expectSeenInTheNextSubBlock ([this] {
        setNormalised (Param::distortionMode, 1.0f);
        setNormalised (Param::glitchNumSteps, 1.0f);
    });
}

TEST_F (KeptSettingsTest, AMappedControllerReachesTheEffectsAndTheGlitchInTheNextSubBlock)
{
    MidiMap::Slots slots;
    slots.fill (-1);
    slots[20] = Param::distortionMode;
    slots[21] = Param::glitchNumSteps;
    engine->getMidiMap().setSlots (slots);

    expectSeenInTheNextSubBlock ([this] {
        engine->handleController (20, 1.0f);
        engine->handleController (21, 1.0f);
    });
}

TEST_F (KeptSettingsTest, AnEffectOrderWrittenAloneReachesTheChainInTheNextSubBlock)
{
    // The order control writes only the order block: no parameter moves.
    settleIntoAHostBlock();
    auto& rack = engine->getEffectRack();
    ASSERT_EQ (rack.getChainEffect (0), rack.getEffect (EffectKind::distortion));

    EffectOrder reversed;
    for (int k = 0; k < kNumEffectKinds; ++k)
        reversed.positions[(size_t) k] = kNumEffectKinds - 1 - k;
    uint8_t bytes[EffectOrder::numBytes];
    reversed.write (bytes);
    ASSERT_TRUE (engine->getDataBlock (Block::effectOrder)->replaceData (bytes, sizeof (bytes)));
    runSubBlock();
    std::vector<IEffect*> chain, expected;
    for (int i = 0; i < rack.getChainLength(); ++i)
        chain.push_back (rack.getChainEffect (i));
    for (int k = kNumEffectKinds; k-- > 0;)
        expected.push_back (rack.getEffect ((EffectKind) k));
    EXPECT_EQ (chain, expected);
}

TEST_F (KeptSettingsTest, APitchBendReachesTheEffectsAndTheGlitchWithTheFirstSubBlockThatPlays)
{
    // The wheel reaches the matrix through the voices' sources: a bend while nothing sounds
    // shows in the effects' and the glitch's modulated settings as soon as a note plays,
    // even though no parameter moved since they were last read.
    setNormalised (Param::distortionMix, 0.25f);
    setNormalised (Param::glitchMix, 0.25f);
    route (0, ModSource::pitchWheel, Param::distortionMix);
    route (1, ModSource::pitchWheel, Param::glitchMix);
    settleIntoAHostBlock();
    ASSERT_EQ (engine->getVoiceManager().getActiveVoiceCount(), 0);
    ASSERT_FLOAT_EQ (distortion->mix, 0.25f);
    ASSERT_FLOAT_EQ (engine->getGlitch().mix, 0.25f);

    engine->pitchBend (1.0f);
    engine->noteOn (60, 0.8f);
    runSubBlock();
    EXPECT_GT (distortion->mix, 0.25f + 1e-3f);
    EXPECT_GT (engine->getGlitch().mix, 0.25f + 1e-3f);
}
