/*
 * Designs the shared coefficients of the treble-then-bass shelf pair, and clears a shelf's
 * histories once any of them is not finite.
 */
#include "effects/ToneShelf.h"

#include "dsp/MathConstants.h"

#include <cmath>

namespace zarvo
{

namespace
{
// tan (w) by its first three series terms: close enough below the corners used here.
inline float tangentSeries (float w) noexcept
{
    const float w2 = w * w;
    return w + w * w2 / 3.0f + 2.0f * w * w2 * w2 / 15.0f;
}
} // namespace

ToneShelfCoefficients ToneShelfCoefficients::design (float a, float b, float inverseRate) noexcept
{
    ToneShelfCoefficients c;

    // tt approximates tan (pi fc / rate) at the treble corner fc = 4000·b Hz, and the pole is pt =
    // (1 - tt) / (1 + tt).
    const float tt = tangentSeries (kPiF * 4000.0f * b * inverseRate);
    const float ft = 1.0f / (1.0f + tt);
    const float pt = (1.0f - tt) * ft;
    // With b = 1, g is 1 and trebleInput1 is -pt, so from rest u equals x and the shelf is flat.
    const float g = (b * b - 1.0f) * ft + 1.0f;
    c.trebleGain = g;
    c.trebleInput1 = 1.0f - pt - g;
    c.treblePole = pt;

    const float tb = tangentSeries (kPiF * 65.0f * inverseRate / a);
    const float fb = 1.0f / (1.0f + tb);
    const float k = (a * a - 1.0f) * fb * tb;
    const float pb = (1.0f - tb) * fb;
    c.bassInput = k + 1.0f;
    c.bassInput1 = k - pb;
    c.bassPole = pb;
    return c;
}

void CToneShelf::forgetNonFiniteState() noexcept
{
    if (! (std::isfinite (trebleX1) && std::isfinite (trebleY1) && std::isfinite (bassX1) && std::isfinite (bassY1)))
        reset();
}

} // namespace zarvo
