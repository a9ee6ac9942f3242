#pragma once

#include "engine/filters/FilterOutput.h"

namespace zarvo
{

/** The clean ladder: four one-pole stages with a saturated input and, for the low-pass,
    saturation between the stages. The feedback is solved ahead from a prediction of the
    fourth stage, so resonance stays in tune up to high cutoffs. Band-pass and high-pass mix
    the stage outputs.

    Stereo, audio thread only; nothing allocates. */
class CTransistorLadder
{
public:
    /** note: the cutoff as a note number (resonance eases off above note 110); f: the cutoff
        as a fraction of the sample rate (below 0.5); resonance 0..1. */
    void setup (float note, float f, float resonance, FilterOutput output) noexcept;

    void process (float& left, float& right) noexcept;

    void reset() noexcept;

private:
    // Left and right side by side: the two channels run through the same steps together, in
    // one vector register (see process).
    struct State
    {
        float s[4][2] {};
        float previousInput[2] {};
    };

    FilterOutput output = FilterOutput::lowPass;
    float G = 0.0f;
    float k = 0.0f;
    State state;
};

} // namespace zarvo
