#include "effects/CChorus.h"
#include "effects/CFlanger.h"
#include "effects/CPhaser.h"

#include "EffectSignals.h"
#include "ModulatedEffectSignals.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();

/** The three effects that share the effect LFO, reached through the same few settings. */
struct ModulatedEffect
{
    std::string name;
    std::function<std::unique_ptr<IEffect>()> make;
    // Switched on, full mix and depth, synced to 1/1, with the given width and feedback.
    std::function<void (IEffect&, float width, float feedback)> configure;
    std::function<const CEffectLfo& (const IEffect&)> lfo;
};

template <typename Effect>
void configureCommon (Effect& e, float width)
{
    e.on = true;
    e.mix = 1.0f;
    e.sync = true;
    e.speedIndex = 21;
    e.speedMs = 25.0f;
    e.depth = 1.0f;
    e.width = width;
}

const ModulatedEffect chorus { "Chorus",
    [] { return std::make_unique<CChorus>(); },
    [] (IEffect& e, float width, float) { configureCommon (static_cast<CChorus&> (e), width); },
    [] (const IEffect& e) -> const CEffectLfo& { return static_cast<const CChorus&> (e).getLfo(); } };

const ModulatedEffect flanger { "Flanger",
    [] { return std::make_unique<CFlanger>(); },
    [] (IEffect& e, float width, float feedback) {
        auto& f = static_cast<CFlanger&> (e);
        configureCommon (f, width);
        f.feedback = feedback;
        f.delay = 0.0f;
        f.lfoPhase = 0.3f;
    },
    [] (const IEffect& e) -> const CEffectLfo& { return static_cast<const CFlanger&> (e).getLfo(); } };

const ModulatedEffect phaser { "Phaser",
    [] { return std::make_unique<CPhaser>(); },
    [] (IEffect& e, float width, float feedback) {
        auto& p = static_cast<CPhaser&> (e);
        configureCommon (p, width);
        p.feedback = feedback;
        p.center = 0.4f;
        p.lfoPhase = 0.3f;
        p.mode = (int) PhaserMode::wide4x;
    },
    [] (const IEffect& e) -> const CEffectLfo& { return static_cast<const CPhaser&> (e).getLfo(); } };

std::string nameOf (const testing::TestParamInfo<ModulatedEffect>& info)
{
    return info.param.name;
}

class ModulatedEffects : public ::testing::TestWithParam<ModulatedEffect> {};
} // namespace

// Width 0 puts both channels on the same LFO phase: the same input gives the same output on
// both sides. At full width they differ.
TEST_P (ModulatedEffects, WidthZeroGivesIdenticalChannels)
{
    for (float width : { 0.0f, 1.0f })
    {
        auto effect = GetParam().make();
        effect->setSampleRate (44100.0f);
        GetParam().configure (*effect, width, 0.9f);
        effect->setTempo (140.0f);

        auto left = repeatableNoise (32 * 300);
        auto right = left;
        runInSubBlocks (*effect, left, right);
        if (width == 0.0f)
            EXPECT_EQ (left, right);
        else
            EXPECT_NE (left, right);
    }
}

// The effect forwards the host's position and transport start to its LFO: while the position
// moves, each call starts at frac (P / 88200) (1/1 at 120 BPM, 44.1 kHz); transport start
// and reset return it to 0.
TEST_P (ModulatedEffects, LfoFollowsTheHostPositionAndTransport)
{
    auto effect = GetParam().make();
    effect->setSampleRate (44100.0f);
    GetParam().configure (*effect, 0.5f, 0.5f);
    effect->setTempo (120.0f);
    const CEffectLfo& lfo = GetParam().lfo (*effect);

    std::vector<float> left (32), right (32);
    for (float p : { 12345.0f, 12377.0f, -640.0f, 500000.0f })
    {
        effect->setPosition (p);
        effect->process (left.data(), right.data(), 32);
        const double expected = (p + 32.0) / 88200.0;
        EXPECT_NEAR (lfo.getPhase(), expected - std::floor (expected), 2e-6) << p;
    }

    effect->transportStarted();
    EXPECT_EQ (lfo.getPhase(), 0.0f);
    effect->process (left.data(), right.data(), 32);
    effect->reset();
    EXPECT_EQ (lfo.getPhase(), 0.0f);
}

// Built for 44.1 kHz: an effect used before its first setSampleRate sounds as one prepared
// for 44.1 kHz (a rate that is no positive number changes nothing), and processing never
// allocates.
TEST_P (ModulatedEffects, UsableBeforePreparingAndNeverAllocates)
{
    auto unprepared = GetParam().make();
    for (float badRate : { 0.0f, -44100.0f, std::nanf (""), inf })
        unprepared->setSampleRate (badRate);
    auto prepared = GetParam().make();
    prepared->setSampleRate (44100.0f);
    for (auto* e : { unprepared.get(), prepared.get() })
        GetParam().configure (*e, 0.7f, 0.8f);

    auto left = repeatableNoise (32 * 200);
    auto right = repeatableNoise (32 * 200, 1.0f, 77);
    auto left2 = left, right2 = right;
    {
        const AllocationCounter counter;
        runInSubBlocks (*unprepared, left, right);
        EXPECT_EQ (counter.count(), 0u);
    }
    runInSubBlocks (*prepared, left2, right2);
    EXPECT_EQ (left, left2);
    EXPECT_EQ (right, right2);
}

struct HostCase
{
    float rate;
    float feedback;
};

class ModulatedEffectsAtRate : public ::testing::TestWithParam<std::tuple<ModulatedEffect, HostCase>> {};

std::string hostCaseName (const testing::TestParamInfo<std::tuple<ModulatedEffect, HostCase>>& info)
{
    const ModulatedEffect& kind = std::get<0> (info.param);
    const HostCase& host = std::get<1> (info.param);
    return kind.name + "_" + std::to_string ((int) host.rate) + "_feedback" + std::to_string ((int) host.feedback);
}

// At every host rate, with feedback at either extreme, a fast sweep and a loud input, fed a
// NaN and an infinity and given tempos and positions no host should send: the output is
// finite from the sub-block after each bad sample on, and stays bounded.
TEST_P (ModulatedEffectsAtRate, StaysFiniteAndBounded)
{
    const auto& [kind, host] = GetParam();
    auto effect = kind.make();
    effect->setSampleRate (host.rate);
    kind.configure (*effect, 1.0f, host.feedback);
    effect->reset();

    const int blocks = (int) (host.rate * 2.0f) / 32;
    auto left = repeatableNoise (32 * blocks, 1.0f);
    auto right = repeatableNoise (32 * blocks, 1.0f, 3);
    const size_t nanAt = 32 * 100 + 5, infAt = 32 * 300 + 31;
    left[nanAt] = std::nanf ("");
    right[infAt] = inf;
    left[infAt] = -inf;

    const float tempos[] = { 0.0f, -60.0f, std::nanf (""), 120.0f };
    const float positions[] = { std::nanf (""), inf, -inf, -4410.0f, 16777216.0f * 4.0f, 1e30f };
    for (int b = 0; b < blocks; ++b)
    {
        effect->setTempo (tempos[b % 4]);
        effect->setPosition (b % 7 == 6 ? 32.0f * (float) b : positions[b % 6]);
        effect->process (&left[32 * (size_t) b], &right[32 * (size_t) b], 32);
    }

    for (size_t n = 0; n < left.size(); ++n)
    {
        if (n / 32 == nanAt / 32 || n / 32 == infAt / 32)
        {
            left[n] = right[n] = 0.0f;
            continue;
        }
        ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << n;
    }
    EXPECT_LT (peakOf (left), 40.0f);
    EXPECT_LT (peakOf (right), 40.0f);
}

INSTANTIATE_TEST_SUITE_P (Effects, ModulatedEffects, testing::Values (chorus, flanger, phaser), nameOf);

INSTANTIATE_TEST_SUITE_P (Rates, ModulatedEffectsAtRate,
    testing::Combine (testing::Values (chorus, flanger, phaser),
                      testing::Values (HostCase { 22050.0f, 1.0f }, HostCase { 32000.0f, 0.0f },
                                       HostCase { 44100.0f, 1.0f }, HostCase { 96000.0f, 0.0f },
                                       HostCase { 192000.0f, 1.0f })),
    hostCaseName);
