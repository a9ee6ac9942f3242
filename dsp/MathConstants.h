#pragma once

namespace zarvo
{

/** pi, the one definition every file uses. */
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Shared single-precision constants (each the double above rounded once).
constexpr float kPiF = (float) kPi;
constexpr float kTwoPiF = (float) kTwoPi;
constexpr float kThreeHalfPiF = (float) (1.5 * kPi);
constexpr float kLn2 = 0.693147180559945309f;
constexpr float kInvLn2 = 1.442695040888963407f;
constexpr float kInvLn10 = 0.434294481903251828f;
/** Decibels per neper: decibels = ln (x) * kDbPerNeper. */
constexpr float kDbPerNeper = 20.0f * kInvLn10;
/** ln (1e-20) in decibels, -400 dB: the floor of level conversions. */
constexpr float kDbFloor = -46.0517018598809136f * kDbPerNeper;

} // namespace zarvo
