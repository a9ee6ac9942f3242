#include "dsp/MathConstants.h"
#include "engine/HarmonicAngle.h"
#include "engine/SpectrumToWave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarvo;

TEST (HarmonicAngle, ReducesBelowPiInConstantTime)
{
    // Phase 0 enters as a sine: angle -pi/2.
    EXPECT_NEAR (harmonicAngle (0.0f), -kPi / 2, 1e-6);
    EXPECT_NEAR (harmonicAngle (0.25f), 0.0, 1e-6);
    EXPECT_NEAR (harmonicAngle (0.5f), kPi / 2, 1e-5);
    EXPECT_NEAR (harmonicAngle (-0.5f), kPi / 2, 1e-6);         // below pi already: left as it is
    EXPECT_NEAR (harmonicAngle (-2.0f), -4 * kPi + 1.5 * kPi, 1e-5);
    EXPECT_NEAR (harmonicAngle (3.1f), harmonicAngle (0.1f), 1e-5);
    // At the boundary (3 pi) either side of the turn is the same angle.
    EXPECT_NEAR (std::cos (harmonicAngle (0.75f)), -1.0, 1e-6);

    // Huge or broken phases return at once, finite.
    for (float phase : { 1.0e30f, -1.0e30f, 3.0e38f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN() })
    {
        const float theta = harmonicAngle (phase);
        EXPECT_TRUE (std::isfinite (theta));
        EXPECT_TRUE (theta < kPi);
    }
}

TEST (HarmonicRotations, EveryLookUpGivesTheRotationOfItsPhase)
{
    // A new cache already holds phase 0's rotation; each look-up, first or repeated, hit or
    // miss, must give what the rotation of its phase is, bit for bit.
    HarmonicRotations<8> rotations;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { size_t harmonic; float phase; } lookUps[] = {
        { 1, 0.0f }, { 2, -0.0f }, { 3, 0.25f }, { 3, 0.25f }, { 3, 0.0f }, { 4, 1.0f },
        { 5, nan },  { 5, nan },   { 6, -0.3f }, { 6, 0.0f },  { 8, 0.5f }, { 8, 0.5f },
    };
    for (const auto& lookUp : lookUps)
    {
        SCOPED_TRACE (testing::Message() << "harmonic " << lookUp.harmonic << ", phase " << lookUp.phase);
        float c = 2.0f, s = 2.0f, expectedC = 3.0f, expectedS = 3.0f;
        rotations.get (lookUp.harmonic, lookUp.phase, c, s);
        harmonicRotation (lookUp.phase, expectedC, expectedS);
        EXPECT_EQ (c, expectedC);
        EXPECT_EQ (s, expectedS);
    }

    // Phase 0 enters as a sine: the rotation of -pi/2.
    float c0, s0;
    HarmonicRotations<8>().get (7, 0.0f, c0, s0);
    EXPECT_NEAR (c0, 0.0f, 1e-6f);
    EXPECT_EQ (s0, -1.0f);
}
