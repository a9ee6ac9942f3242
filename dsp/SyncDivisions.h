#pragma once

#include <array>
#include <cstddef>

namespace zarvo
{

/** The lengths, in whole notes, of the 30 tempo-sync note values that synced LFOs, MSEGs,
    step modulators, the arpeggiator and the synced effects share, in ascending order (the
    index every tempo-synced parameter holds). A synced period lasts length × 240 / bpm
    seconds; an index above the last one means "free" (the user's milliseconds apply). */
inline constexpr std::array<float, 30> kSyncDivisionLengths {
    0.0078125f, 1.0f / 96.0f, 0.01171875f, 0.015625f, 1.0f / 48.0f,  // 1/128 … 1/32T
    0.0234375f, 0.03125f, 1.0f / 24.0f, 0.046875f, 0.0625f,          // 1/64D … 1/16
    1.0f / 12.0f, 0.09375f, 0.125f, 1.0f / 6.0f, 0.1875f,            // 1/8T … 1/8D
    0.25f, 1.0f / 3.0f, 0.375f, 0.5f, 2.0f / 3.0f,                   // 1/4 … 1/1T
    0.75f, 1.0f, 4.0f / 3.0f, 1.5f, 2.0f,                            // 1/2D … 2/1
    8.0f / 3.0f, 3.0f, 4.0f, 8.0f, 16.0f                             // 4/1T … 16/1
};

/** Seconds of one synced period at a tempo in beats per minute. */
constexpr float syncDivisionSeconds (int index, float bpm) noexcept
{
    return kSyncDivisionLengths[static_cast<std::size_t> (index)] * 240.0f / bpm;
}

/** The same in double precision, for clocks that count samples over long spans. */
constexpr double syncDivisionSeconds (int index, double bpm) noexcept
{
    return (double) kSyncDivisionLengths[static_cast<std::size_t> (index)] * 240.0 / bpm;
}

} // namespace zarvo
