#include "engine/filters/CTransistorLadder.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace zarvo
{
namespace
{
constexpr FilterOutput outputs[] = { FilterOutput::lowPass, FilterOutput::bandPass, FilterOutput::highPass };

TEST (CTransistorLadder, EachOutputGivesTheSamplesItsStepsWorkOutTo)
{
    // The first six samples from rest, worked out in double precision from the ladder's steps
    // (averaged input, predicted fourth stage, feedback solved ahead, four stages, the mix):
    // at a low cutoff with half resonance, and at a high one with full resonance, eased above
    // note 110. Both channels take the same input.
    constexpr float input[] = { 0.8f, -0.3f, 1.7f, 0.0f, -2.5f, 0.4f };
    struct Case
    {
        float note, f, resonance;
        FilterOutput output;
        double expected[6];
    };
    const Case cases[] = {
        { 69.0f, 0.02f, 0.5f, FilterOutput::lowPass,
          { 8.90795414e-06, 7.26227429e-05, 0.000305736112, 0.000913196756, 0.00215969331, 0.00420184284 } },
        { 69.0f, 0.02f, 0.5f, FilterOutput::bandPass,
          { 0.00279653552, 0.0116327958, 0.0270120449, 0.0505178175, 0.0689853844, 0.0594286245 } },
        { 69.0f, 0.02f, 0.5f, FilterOutput::highPass,
          { 0.176626777, 0.0282102663, 0.180202231, 0.124649504, -0.747709979, -0.399221905 } },
        { 125.0f, 0.3f, 1.0f, FilterOutput::lowPass,
          { 0.0779213616, 0.268499894, 0.376272123, 0.427585263, 0.24843008, -0.603648102 } },
        { 125.0f, 0.3f, 1.0f, FilterOutput::bandPass,
          { 0.0438239064, -0.034773185, -0.031083257, 0.0936922247, -0.239968856, -0.0438597141 } },
        { 125.0f, 0.3f, 1.0f, FilterOutput::highPass,
          { 0.00628134759, -0.0301094842, 0.0657319453, -0.0839990286, 0.0365576976, 0.0868164104 } },
    };
    for (const auto& c : cases)
    {
        CTransistorLadder ladder;
        ladder.setup (c.note, c.f, c.resonance, c.output);
        for (size_t i = 0; i < std::size (input); ++i)
        {
            float left = input[i], right = input[i];
            ladder.process (left, right);
            // Single precision against double: a few units in the last place, some more where
            // the band-pass and high-pass mixes cancel.
            const double tolerance = 1.0e-7 + 4.0e-6 * std::abs (c.expected[i]);
            EXPECT_NEAR (left, c.expected[i], tolerance) << "output " << (int) c.output << ", f " << c.f << ", sample " << i;
            EXPECT_EQ (right, left) << "output " << (int) c.output << ", f " << c.f << ", sample " << i;
        }
    }
}

TEST (CTransistorLadder, EachChannelRunsApartFromTheOther)
{
    // Left and right share a vector register: the left samples must be the same bit for bit
    // whatever runs on the right, and the other way round, for every output, from low to
    // high cutoffs, loud enough to saturate.
    const auto first = test::repeatableNoise (2000, 2.0f);
    const auto second = test::repeatableNoise (2000, 3.0f, 777);
    for (auto output : outputs)
    {
        for (float f : { 0.002f, 0.05f, 0.45f })
        {
            CTransistorLadder mixed, leftAlone, rightAlone;
            for (auto* ladder : { &mixed, &leftAlone, &rightAlone })
                ladder->setup (100.0f, f, 0.9f, output);
            for (size_t i = 0; i < first.size(); ++i)
            {
                float left = first[i], right = second[i];
                mixed.process (left, right);
                float l = first[i], silentRight = 0.0f;
                leftAlone.process (l, silentRight);
                float silentLeft = 0.0f, r = second[i];
                rightAlone.process (silentLeft, r);
                ASSERT_EQ (left, l) << "output " << (int) output << ", f " << f << ", sample " << i;
                ASSERT_EQ (right, r) << "output " << (int) output << ", f " << f << ", sample " << i;
            }
        }
    }
}

TEST (CTransistorLadder, AtDcTheLowPassGainsThroughItsStagesAndTheOtherOutputsCancel)
{
    // A small constant input settles every stage at its input. The low-pass saturates before
    // each of its four stages with a slope of 137/37 x 0.37 = 1.37 and mixes 0.33 (1 + k) of
    // the fourth; the band-pass (4, -8, 4) and high-pass (1, -4, 6, -4, 1) mixes of equal
    // stages sum to 0, whatever the resonance.
    constexpr float dc = 1.0e-3f;
    for (auto output : outputs)
    {
        CTransistorLadder ladder;
        ladder.setup (60.0f, 0.05f, output == FilterOutput::lowPass ? 0.0f : 0.8f, output);
        float left = 0.0f, right = 0.0f;
        for (int i = 0; i < 5000; ++i)
        {
            left = right = dc;
            ladder.process (left, right);
        }
        const float expected = output == FilterOutput::lowPass ? 0.33f * std::pow (1.37f, 4.0f) * dc : 0.0f;
        EXPECT_NEAR (left, expected, 0.01f * dc) << "output " << (int) output;
    }
}

} // namespace
} // namespace zarvo
