#include "dsp/MathConstants.h"
#include "engine/HarmonicAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zarvo;

namespace
{
} // namespace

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
