// The effect rack on recording effects: chain order from the stored order block, the
// "FX Power" switch, resets and the fan-outs.

#include "core/BlockIds.h"
#include "core/ParameterGroupSnapshot.h"
#include "core/ParameterIds.h"
#include "effects/RackEngine.h"
#include "support/RecordingEffect.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace zarvo;
using test::EffectCall;
using test::kindsThatGot;

namespace
{
using Order = std::array<int32_t, kNumEffectKinds>;

constexpr int kDistortion = 0, kLoFi = 1, kChorus = 2, kPhaser = 3, kFlanger = 4, kDelay = 5, kReverb = 6,
              kEqualizer = 7, kCompressor = 8;
} // namespace

class EffectRackTest : public test::RackEngineFixture
{
protected:
    void SetUp() override
    {
        test::RackEngineFixture::SetUp();
        test::dispatchPendingMessages();
        rack = &engine->getEffectRack();
        test::fillWithRecordingEffects (*rack, log);
        rack->updateFromParameters (32); // the first read of the settings, as at the first sub-block
        log.clear();
    }

    /** Writes the order block as the order control does: nine little-endian int32. */
    bool writeOrder (const Order& order)
    {
        uint8_t bytes[36];
        for (size_t k = 0; k < order.size(); ++k)
        {
            const auto bits = (uint32_t) order[k];
            for (int b = 0; b < 4; ++b)
                bytes[4 * k + (size_t) b] = (uint8_t) (bits >> (8 * b));
        }
        return engine->getDataBlock (Block::effectOrder)->replaceData (bytes, sizeof (bytes));
    }

    void storeOrder (const Order& order) { ASSERT_TRUE (writeOrder (order)); }

    void setSwitch (int index, bool on)
    {
        auto* p = engine->getParameter (index);
        p->setValue (on ? p->getMaximum() : p->getMinimum());
        engine->advanceTick(); // read afresh, as in the next host block
    }

    std::vector<int> chainKinds() const
    {
        std::vector<int> kinds;
        for (int i = 0; i < rack->getChainLength(); ++i)
            kinds.push_back (static_cast<test::RecordingEffect*> (rack->getChainEffect (i))->kind);
        return kinds;
    }

    std::vector<EffectCall> log;
    CEffectRack* rack = nullptr;
};

TEST_F (EffectRackTest, ChainFollowsTheStoredOrderAndTiesKeepTheLastOrder)
{
    struct Case
    {
        const char* name;
        std::vector<Order> storedInTurn; // one sub-block each
        std::vector<int> chain;
    };
    const Case cases[] = {
        { "default order", { { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
          { kDistortion, kLoFi, kChorus, kPhaser, kFlanger, kDelay, kReverb, kEqualizer, kCompressor } },
        { "reversed", { { 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
          { kCompressor, kEqualizer, kReverb, kDelay, kFlanger, kPhaser, kChorus, kLoFi, kDistortion } },
        { "all equal after a reversal keeps it", { { 8, 7, 6, 5, 4, 3, 2, 1, 0 }, { 5, 5, 5, 5, 5, 5, 5, 5, 5 } },
          { kCompressor, kEqualizer, kReverb, kDelay, kFlanger, kPhaser, kChorus, kLoFi, kDistortion } },
        { "two tied groups after a reversal", { { 8, 7, 6, 5, 4, 3, 2, 1, 0 }, { 0, 0, 0, 0, 0, 1, 1, 1, 1 } },
          { kFlanger, kPhaser, kChorus, kLoFi, kDistortion, kCompressor, kEqualizer, kReverb, kDelay } },
        { "negative goes first", { { 0, 1, 2, 3, 4, 5, 6, 7, -1 } },
          { kCompressor, kDistortion, kLoFi, kChorus, kPhaser, kFlanger, kDelay, kReverb, kEqualizer } },
        { "extremes", { { INT_MAX, INT_MIN, 0, 0, 0, 0, 0, 0, -7 } },
          { kLoFi, kCompressor, kChorus, kPhaser, kFlanger, kDelay, kReverb, kEqualizer, kDistortion } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        storeOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
        rack->updateFromParameters (32);

        for (const auto& order : c.storedInTurn)
        {
            storeOrder (order);
            log.clear();
            rack->updateFromParameters (32);
        }
        EXPECT_EQ (chainKinds(), c.chain);
        // Every effect hears of its settings once, in the new chain order; a reorder resets nothing.
        EXPECT_EQ (kindsThatGot (log, "updated"), c.chain);
        EXPECT_TRUE (kindsThatGot (log, "reset").empty());
    }
}

TEST_F (EffectRackTest, OrderOfAnotherSizeKeepsTheLastOrder)
{
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    rack->updateFromParameters (32);

    const uint8_t shortContent[8] = {};
    EXPECT_FALSE (engine->getDataBlock (Block::effectOrder)->replaceData (shortContent, sizeof (shortContent)));
    rack->updateFromParameters (32);
    EXPECT_EQ (chainKinds(), (std::vector<int> { kCompressor, kEqualizer, kReverb, kDelay, kFlanger, kPhaser, kChorus, kLoFi, kDistortion }));
}

/*  The order control rewrites the block on the message thread while the audio thread sorts:
    every sub-block sees one whole order, never half of one and half of the next. */
TEST_F (EffectRackTest, OrderRewrittenOnAnotherThreadIsSeenWhole)
{
    const Order forward { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, backward { 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    const std::vector<int> forwardChain { 0, 1, 2, 3, 4, 5, 6, 7, 8 }, backwardChain { 8, 7, 6, 5, 4, 3, 2, 1, 0 };

    std::atomic<bool> done { false };
    std::thread editor ([&]
    {
        for (int i = 0; i < 20000; ++i)
            writeOrder ((i & 1) != 0 ? forward : backward);
        done = true;
    });

    int mixed = 0;
    while (! done.load())
    {
        rack->updateFromParameters (32);
        log.clear();
        const auto chain = chainKinds();
        if (chain != forwardChain && chain != backwardChain)
            ++mixed;
    }
    editor.join();
    EXPECT_EQ (mixed, 0);
}

TEST_F (EffectRackTest, GroupUndoOfTheEffectsReachesTheChain)
{
    // Undo and the group clipboard write the block in place: the rack must see that too.
    const ParameterGroupSnapshot defaults (*engine, "Effects", "test");
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    rack->updateFromParameters (32);
    defaults.applyTo ("Effects");
    rack->updateFromParameters (32);
    EXPECT_EQ (chainKinds(), (std::vector<int> { kDistortion, kLoFi, kChorus, kPhaser, kFlanger, kDelay, kReverb, kEqualizer, kCompressor }));
}

TEST_F (EffectRackTest, EmptyKindSlotsAreLeftOutOfTheChain)
{
    rack->replaceEffect (EffectKind::chorus, nullptr);
    rack->replaceEffect (EffectKind::compressor, nullptr);
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    rack->updateFromParameters (32);
    log.clear();
    EXPECT_EQ (chainKinds(), (std::vector<int> { kEqualizer, kReverb, kDelay, kFlanger, kPhaser, kLoFi, kDistortion }));

    rack->resetForParameter (Param::chorusPower); // nothing there to reset
    rack->resetForParameter (Param::fxPower);
    EXPECT_EQ (kindsThatGot (log, "reset"), chainKinds());
}

TEST_F (EffectRackTest, ProcessRunsTheChainInOrderWhileFxPowerIsOn)
{
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    setSwitch (Param::fxPower, true);
    rack->updateFromParameters (32);
    log.clear();

    std::vector<float> left (32, 1.0f), right (32, -1.0f);
    rack->process (left.data(), right.data(), 32);
    EXPECT_EQ (kindsThatGot (log, "process"), chainKinds());

    // y = 0.5 x + (kind + 1) / 16 through kinds 8, 7, ..., 0 in turn.
    double expected = 1.0;
    for (int kind = 8; kind >= 0; --kind)
        expected = 0.5 * expected + (kind + 1) / 16.0;
    EXPECT_NEAR (left[31], expected, 1e-6);
    EXPECT_EQ (engine->getDisplayValue (DisplayState::compressorGainReduction), 0.0f);
}

TEST_F (EffectRackTest, FxPowerOffPassesTheSignalBitIdenticalAndShowsNoGainReduction)
{
    setSwitch (Param::fxPower, false);
    engine->setDisplayValue (DisplayState::compressorGainReduction, 0.7f);
    rack->updateFromParameters (32);
    log.clear();

    std::vector<float> left (32), right (32);
    for (size_t i = 0; i < 32; ++i)
    {
        left[i] = std::sin ((float) i * 0.37f) * 1.0e3f;
        right[i] = -1.0e-30f * (float) i;
    }
    const auto leftIn = left, rightIn = right;
    rack->process (left.data(), right.data(), 32);

    EXPECT_EQ (std::memcmp (left.data(), leftIn.data(), 32 * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (right.data(), rightIn.data(), 32 * sizeof (float)), 0);
    EXPECT_TRUE (kindsThatGot (log, "process").empty());
    EXPECT_EQ (engine->getDisplayValue (DisplayState::compressorGainReduction), 0.0f);
}

TEST_F (EffectRackTest, ResetForParameterClearsThePowerSwitchesEffect)
{
    storeOrder ({ 3, 1, 4, 1, 5, 9, 2, 6, 5 });
    rack->updateFromParameters (32);
    const auto chain = chainKinds();

    struct Case
    {
        int parameter;
        std::vector<int> reset;
    };
    const Case cases[] = {
        { Param::fxPower, chain },
        { Param::distortionPower, { kDistortion } },
        { Param::reverbPower, { kReverb } },
        { Param::compressorPower, { kCompressor } },
        { Param::masterVolume, {} },
        { Param::compressorPower + 1, {} },
        { Param::distortionPower - 1, {} },
        { -1, {} },
    };
    for (const auto& c : cases)
    {
        log.clear();
        rack->resetForParameter (c.parameter);
        EXPECT_EQ (kindsThatGot (log, "reset"), c.reset) << "parameter " << c.parameter;
    }
}

TEST_F (EffectRackTest, FanOutsReachEveryEffectInChainOrder)
{
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    rack->updateFromParameters (32);
    const auto chain = chainKinds();
    log.clear();

    rack->setSampleRate (48000.0f);
    rack->setBlockSize (16);
    rack->transportStarted();
    rack->transportStopped();
    rack->retrigger();
    for (const char* what : { "sampleRate", "blockSize 16", "started", "stopped", "retrigger" })
        EXPECT_EQ (kindsThatGot (log, what), chain) << what;

    rack->setTempo (93.5f);
    rack->setPosition (12345.0f);
    for (int k = 0; k < kNumEffectKinds; ++k)
    {
        const auto* effect = static_cast<test::RecordingEffect*> (rack->getEffect ((EffectKind) k));
        EXPECT_EQ (effect->getTempo(), 93.5f);
        EXPECT_EQ (effect->getPosition(), 12345.0f);
    }
}

// The same tempo and position arrive before every sub-block and are passed on once; an
// effect put into a slot afterwards still hears them at the next call, even unchanged.
TEST_F (EffectRackTest, RepeatedTempoAndPositionStillReachAReplacedEffect)
{
    rack->setTempo (93.5f);
    rack->setPosition (12345.0f);
    rack->setTempo (93.5f);
    rack->setPosition (12345.0f);

    std::vector<EffectCall> newLog;
    rack->replaceEffect (EffectKind::delay, std::make_unique<test::RecordingEffect> (kDelay, newLog));
    const auto* replaced = static_cast<test::RecordingEffect*> (rack->getEffect (EffectKind::delay));
    rack->setTempo (93.5f);
    rack->setPosition (12345.0f);
    EXPECT_EQ (replaced->getTempo(), 93.5f);
    EXPECT_EQ (replaced->getPosition(), 12345.0f);

    rack->setTempo (140.0f);
    rack->setPosition (std::nanf (""));
    for (int k = 0; k < kNumEffectKinds; ++k)
    {
        const auto* effect = static_cast<test::RecordingEffect*> (rack->getEffect ((EffectKind) k));
        EXPECT_EQ (effect->getTempo(), 140.0f) << k;
        EXPECT_TRUE (std::isnan (effect->getPosition())) << k;
    }
}

TEST_F (EffectRackTest, PowerChangedOnAnotherThreadResetsOnlyThatEffectAtTheNextSubBlock)
{
    // A host thread switches the reverb on; the audio thread's next sub-block sees the
    // switch and clears the reverb there, whatever the message thread does meanwhile.
    std::thread host ([this] { setSwitch (Param::reverbPower, true); });
    host.join();
    test::dispatchPendingMessages();
    EXPECT_TRUE (kindsThatGot (log, "reset").empty());

    rack->updateFromParameters (32);
    EXPECT_EQ (kindsThatGot (log, "reset"), std::vector<int> { kReverb });
    // Carried out before the effects hear of this sub-block's settings, and only once.
    EXPECT_EQ (log.front(), (EffectCall { kReverb, "reset" }));
    log.clear();
    rack->updateFromParameters (32);
    EXPECT_TRUE (kindsThatGot (log, "reset").empty());

    // "FX Power": all nine, once; the reverb, which sounded, once it has faded out.
    log.clear();
    setSwitch (Param::fxPower, false);
    test::dispatchPendingMessages();
    rack->updateFromParameters (32);
    EXPECT_EQ (kindsThatGot (log, "reset").size(), (size_t) kNumEffectKinds - 1);
    std::vector<float> left (32), right (32);
    rack->process (left.data(), right.data(), 32);
    EXPECT_EQ (log.back(), (EffectCall { kReverb, "reset" }));
    rack->updateFromParameters (32);
    EXPECT_EQ (kindsThatGot (log, "reset").size(), (size_t) kNumEffectKinds);
}

TEST_F (EffectRackTest, ASwitchClearsItsEffectInTheSubBlockItTakesEffectAndALateNotificationDoesNothing)
{
    // The message thread is busy: no notification is delivered while the host switches the
    // delay on and the audio thread runs on.
    setSwitch (Param::delayPower, true);
    rack->updateFromParameters (32);
    EXPECT_EQ (kindsThatGot (log, "reset"), std::vector<int> { kDelay });
    log.clear();
    for (int i = 0; i < 4; ++i)
        rack->updateFromParameters (32);

    // Its notification arrives late, while the delay's echoes ring: they are left alone.
    test::dispatchPendingMessages();
    for (int i = 0; i < 4; ++i)
        rack->updateFromParameters (32);
    EXPECT_TRUE (kindsThatGot (log, "reset").empty());
}

namespace
{
/** A recording effect that is always quiet and counts how often it is asked and left out. */
class QuietRecordingEffect : public test::RecordingEffect
{
public:
    using RecordingEffect::RecordingEffect;

    bool isQuiet (int) const noexcept override
    {
        ++asked;
        return true;
    }
    void skipQuiet (int) noexcept override { ++leftOut; }

    mutable int asked = 0;
    int leftOut = 0;
};
} // namespace

// A quiet effect left out of a silent sub-block is not asked again while nothing but its
// skipQuiet has reached it. Anything else that reaches it (settings, a new tempo or position,
// the transport, a retrigger, a reset, a new rate or block size, another effect put into the
// chain, a sub-block of another length, a sub-block with sound) has the rack ask again.
TEST_F (EffectRackTest, AQuietEffectLeftOutIsAskedAgainOnlyOnceSomethingElseReachedIt)
{
    // First in the chain, where the input is the rack's own.
    auto owned = std::make_unique<QuietRecordingEffect> (kDistortion, log);
    auto* quiet = owned.get();
    rack->replaceEffect (EffectKind::distortion, std::move (owned));
    rack->updateFromParameters (32);
    rack->setTempo (120.0f);
    rack->setPosition (0.0f);

    std::vector<float> left (32), right (32);
    const auto processBlock = [&] (int length, float level) {
        std::fill (left.begin(), left.end(), level);
        std::fill (right.begin(), right.end(), level);
        rack->process (left.data(), right.data(), length);
    };

    struct Case
    {
        const char* what;
        std::function<void()> reach;
        bool asksAgain;
    };
    const std::vector<Case> cases {
        { "nothing", [] {}, false },
        { "the same tempo", [&] { rack->setTempo (120.0f); }, false },
        { "the same position", [&] { rack->setPosition (0.0f); }, false },
        { "another tempo", [&] { rack->setTempo (121.0f); }, true },
        { "another position", [&] { rack->setPosition (512.0f); }, true },
        { "the settings", [&] { rack->updateFromParameters (32); }, true },
        { "the transport's start", [&] { rack->transportStarted(); }, true },
        { "the transport's stop", [&] { rack->transportStopped(); }, true },
        { "a retrigger", [&] { rack->retrigger(); }, true },
        { "its reset", [&] { rack->resetForParameter (Param::distortionPower); }, true },
        { "a new sample rate", [&] { rack->setSampleRate (48000.0f); }, true },
        { "a new block size", [&] { rack->setBlockSize (64); }, true },
        { "another effect in the chain",
          [&] { rack->replaceEffect (EffectKind::loFi, std::make_unique<test::RecordingEffect> (kLoFi, log)); }, true },
        { "a shorter sub-block", [&] { processBlock (16, 0.0f); }, true },
        { "a sub-block with sound", [&] { processBlock (32, 0.25f); }, true },
    };
    for (const auto& c : cases)
    {
        processBlock (32, 0.0f);
        quiet->asked = 0;
        const int leftOut = quiet->leftOut;
        c.reach();
        processBlock (32, 0.0f);
        EXPECT_EQ (quiet->asked > 0, c.asksAgain) << c.what;
        EXPECT_GT (quiet->leftOut, leftOut) << c.what;
    }
}
