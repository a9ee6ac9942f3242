#include "effects/CPhaser.h"

#include "ModulatedEffectSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
CPhaser stillPhaser (int mode, float center, float feedback)
{
    CPhaser phaser;
    phaser.setSampleRate (44100.0f);
    phaser.on = true;
    phaser.mix = 1.0f;
    phaser.mode = mode;
    phaser.sync = false;
    phaser.speedMs = 1000.0f;
    phaser.depth = 0.0f;
    phaser.width = 0.5f;
    phaser.center = center;
    phaser.feedback = feedback;
    return phaser;
}
} // namespace

TEST (CPhaser, StartsInTheWideTwoSectionPairMode)
{
    EXPECT_EQ (CPhaser().mode, (int) PhaserMode::wide2x);
}

class CPhaserMode : public ::testing::TestWithParam<int> {};

// At DC every all-pass section passes 1, the shelf 1, and the chain with feedback k
// 1 / (1 - 0.95 * 0.98 k) (the highest centre with full feedback, where it settles
// quickly); the wet sum 1 + that is scaled by 0.5 * 10^(-0.2 (1 - t)), where
// t = (note - 54) / 111 places the centre note 54 + 68 center (at depth 0) in its range.
TEST_P (CPhaserMode, SteadyGainFollowsTheCentreAndFeedback)
{
    struct Case { float center; float feedback; };
    for (const Case c : { Case { 0.0f, 0.0f }, Case { 1.0f, 0.0f }, Case { 1.0f, 1.0f }, Case { 0.5f, 0.5f } })
    {
        SCOPED_TRACE (testing::Message() << "center " << c.center << " feedback " << c.feedback);
        CPhaser phaser = stillPhaser (GetParam(), c.center, c.feedback);
        std::vector<float> left (44100 * 2, 1.0f), right (left.size(), 1.0f);
        runInSubBlocks (phaser, left, right);

        const double t = 68.0 * c.center / 111.0;
        const double chain = 1.0 / (1.0 - 0.95 * 0.98 * c.feedback);
        const double expected = 0.5 * std::pow (10.0, -0.2 * (1.0 - t)) * (1.0 + chain);
        // Float sections settle within a few parts in 10^4 of their exact gain.
        EXPECT_NEAR (left.back(), expected, 1e-3 * expected);
        EXPECT_NEAR (right.back(), expected, 1e-3 * expected);
    }
}

// Within a sub-block the sections hold their frequencies, so the response to a pulse does not
// depend on where in the block it starts; the next sub-block has moved on with the LFO.
TEST_P (CPhaserMode, SectionFrequenciesMoveOnlyBetweenSubBlocks)
{
    const auto respond = [&] (int pulseAt) {
        CPhaser phaser = stillPhaser (GetParam(), 0.3f, 0.7f);
        phaser.depth = 1.0f;
        phaser.speedMs = 25.0f;                      // about 45 sub-blocks a cycle
        std::vector<float> warmL (32 * 7), warmR (warmL.size());
        runInSubBlocks (phaser, warmL, warmR);
        std::vector<float> left (64), right (64);
        left[(size_t) pulseAt] = right[(size_t) pulseAt] = 1.0f;
        runInSubBlocks (phaser, left, right);
        return left;
    };

    const auto fromStart = respond (0);
    const auto fromFive = respond (5);
    for (int n = 0; n + 5 < 32; ++n)
        ASSERT_EQ (fromFive[(size_t) n + 5], fromStart[(size_t) n]) << n;

    // Across the boundary the shifted responses differ.
    bool differs = false;
    for (int n = 32 - 5; n + 5 < 64; ++n)
        differs = differs || fromFive[(size_t) n + 5] != fromStart[(size_t) n];
    EXPECT_TRUE (differs);
}

INSTANTIATE_TEST_SUITE_P (Modes, CPhaserMode, testing::Range (0, kNumPhaserModes));
