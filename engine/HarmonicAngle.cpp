/*
 * Evaluates the cosine and sine of the reduced angle that the inline harmonicAngle returns.
 */
#include "engine/HarmonicAngle.h"

namespace zarvo
{

void harmonicRotation (float phase, float& cosine, float& sine) noexcept
{
    const float theta = harmonicAngle (phase);
    cosine = std::cos (theta);
    sine = std::sin (theta);
}

} // namespace zarvo
