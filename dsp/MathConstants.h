#pragma once

namespace zarvo
{

// Shared single-precision constants.
constexpr float kLn2 = 0.693147180559945309f;
constexpr float kInvLn2 = 1.442695040888963407f;
constexpr float kInvLn10 = 0.434294481903251828f;
/** Decibels per neper: decibels = ln (x) * kDbPerNeper. */
constexpr float kDbPerNeper = 20.0f * kInvLn10;
/** ln (1e-20) in decibels, -400 dB: the floor of level conversions. */
constexpr float kDbFloor = -46.0517018598809136f * kDbPerNeper;

} // namespace zarvo
