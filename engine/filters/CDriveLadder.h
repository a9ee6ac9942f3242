#pragma once

#include "engine/filters/FilterOutput.h"

namespace zarvo
{

/** The fat ladder: four one-pole stages, each saturated, with a saturated input and a
    feedback path averaged over two samples. One pass gives 12 dB per octave (the low-pass
    is taken after the second stage), two passes in series give 24 dB.

    Stereo, audio thread only; nothing allocates. */
class CDriveLadder
{
public:
    /** f: the cutoff as a fraction of the sample rate (below 0.5); rateFactor:
        min (44100 / sampleRate, 1); resonance 0..1. */
    void setup (float f, float rateFactor, float resonance, FilterOutput output) noexcept;

    /** passes: 1 or 2. */
    void process (float& left, float& right, int passes) noexcept;

    void reset() noexcept;

private:
    struct Stages
    {
        float y[4] {};
        float m[4] {};
        float feedback = 0.0f;
        float previousY4 = 0.0f;
    };

    float processStages (float x, Stages& s, float k) const noexcept;

    FilterOutput output = FilterOutput::lowPass;
    float g = 0.0f;
    float c1 = 1.0f;
    float resonance = 0.0f;
    // Left and right of the first pass, then of the second.
    Stages stages[2][2];
};

} // namespace zarvo
