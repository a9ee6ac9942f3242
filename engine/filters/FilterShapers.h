#pragma once

#include <cmath>

namespace zarvo::filterShapers
{

/** tan (w) by its series w + w^3/3 + 2 w^5/15: the ladders' prewarping, cheap enough to
    run every sample. */
inline float tanApprox (float w) noexcept
{
    const float w2 = w * w;
    return w + w * w2 * (1.0f / 3.0f) + 2.0f / 15.0f * w * w2 * w2;
}

/** A rational soft clipper: about y for small y, approaching +-1. */
inline float softClip (float y) noexcept
{
    const float a = std::abs (y);
    return y / (1.0f / (y * y + a + 1.0f) + a);
}

/** The transistor ladder's stage saturators: softClip scaled by 137/37 (about 3.7) and by
    87/37 (about 2.35). */
inline float saturate137 (float y) noexcept { return 137.0f / 37.0f * softClip (y); }
inline float saturate87 (float y) noexcept { return 87.0f / 37.0f * softClip (y); }

/** A Pade-style saturator: about x for small x, approaching +-1. */
inline float padeSaturate (float x) noexcept
{
    const float y = 2.0f * x;
    const float a = std::abs (y);
    const float c = a * a + 3.0f * a + 6.0f;
    return y * c / (c * a + 12.0f);
}

} // namespace zarvo::filterShapers
