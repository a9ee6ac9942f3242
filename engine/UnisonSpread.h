#pragma once

#include <array>

namespace zarvo
{

/** Detune offsets and pans of an oscillator's unison voices: a fixed row of factors per voice
    count, scaled by the Spread and Detune settings. */
struct UnisonSpread
{
    static constexpr int maxVoices = 8;

    /** Recomputes pan and detuneOffset for every voice from the row of count (limited to
        1..8): offset = detune factor x detuneAmount; pan = spread x 0.5 x pan factor + 0.5.
        Voices beyond the count get offset 0 and pan 0.5. */
    void update() noexcept;

    float spread = 0.0f;            // normalised "Spread", 0..1
    float detuneAmount = 0.0f;      // 2 x detune - 1, -1..1
    int count = 1;
    std::array<float, maxVoices> pan {};             // 0 left .. 1 right
    std::array<float, maxVoices> detuneOffset {};    // semitones
};

} // namespace zarvo
