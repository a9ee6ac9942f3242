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
    // One pass's states, left and right side by side: the two channels run through the
    // same steps together, which lets their (long, serial) chains overlap.
    struct Stages
    {
        float y[4][2] {};
        float m[4][2] {};
        float feedback[2] {};
        float previousY4[2] {};
    };

    void processPass (float* x, Stages& s, float k) const noexcept;

    FilterOutput output = FilterOutput::lowPass;
    float g = 0.0f;
    float c1 = 1.0f;
    float resonance = 0.0f;
    // The first pass, then the second.
    Stages stages[2];
};

} // namespace zarvo
