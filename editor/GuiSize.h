#pragma once

#include <array>

namespace zarvo
{

/** The window's size: one of six sizes times a scale in percent, computed in single precision
    from left to right, as the window has always sized itself (in double, the default size
    would come out one pixel short: 999 x 699). */
struct GuiSize
{
    /** "Small", "Normal", "Intermediate", "Large", "Huge", "Giant". */
    static constexpr std::array<float, 6> sizeFactors { 0.38f, 0.5f, 0.665f, 0.85f, 1.1f, 1.4f };
    static constexpr int minimumPercent = 50;
    static constexpr int maximumPercent = 200;

    /** The scale for a size index (clamped to 0..5) and a percentage (clamped to 50..200). */
    static float scaleFor (int sizeIndex, int percent) noexcept
    {
        const int index = sizeIndex < 0 ? 0 : (sizeIndex > 5 ? 5 : sizeIndex);
        const int clampedPercent = percent < minimumPercent ? minimumPercent : (percent > maximumPercent ? maximumPercent : percent);
        return (float) clampedPercent * 0.01f * sizeFactors[(size_t) index];
    }

    /** A base length at that scale, truncated. */
    static int scaled (int baseLength, float scale) noexcept { return (int) ((float) baseLength * scale); }
};

} // namespace zarvo
