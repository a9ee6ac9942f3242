#pragma once

namespace zarvo
{

/** What an oscillator's FX does ("FX Type"). Modes up to primes change the spectrum at each
    rebuild of the wave; the modes from fm on act on the samples while the wave is read
    (fm keeps an empty spectral slot). */
enum class OscFxMode : int
{
    phaser = 0,
    screamer,
    wah,
    notch,
    shift,
    comb,
    octaves,
    primes,
    fm,
    ringMod,
    sync,
    windowedSync,
    pwm
};

constexpr int kNumOscFxModes = 13;

/** True for the values that name a mode; any other value means no FX. */
constexpr bool isOscFxMode (int value) noexcept { return value >= 0 && value < kNumOscFxModes; }

} // namespace zarvo
