#pragma once

namespace zarvo
{

/** The settings the chorus, the phaser and the flanger share: the switch, the mix and the
    effect LFO's rate, depth and stereo width. The rack writes them once per sub-block; each
    effect says what its depth sweeps. Normalised settings outside 0..1 are limited where
    they are used (a value that is not a number counts as 0). */
struct ModulatedEffectSettings
{
    bool on = false;
    float mix = 0.0f;           ///< 0..1
    bool sync = false;          ///< rate from speedIndex at the host tempo, else speedMs
    int speedIndex = 0;         ///< tempo-sync note value (6..29)
    float speedMs = 0.0f;       ///< period in milliseconds (25..10000)
    float depth = 0.0f;         ///< 0..1
    float width = 0.0f;         ///< 0..1, the right channel's LFO offset
};

} // namespace zarvo
