#pragma once

#include "dsp/DefaultSampleRate.h"

namespace zarvo
{

/** Lowers the amplitude resolution and the effective sample rate of a stereo signal, one
    sample pair at a time: the lo-fi effect's and the glitch step's crusher.

    The bit amount quantises to (1 - b)^6 * 4094 + 2 levels per unit (4096 near 0, 2 at 1),
    rounding half away from zero, with small positive values snapping up to the first
    level. The hold amount h captures the (quantised) pair every floor (h^2 * 256) + 1
    samples, every 2 samples while h^2 * 256 < 1, and blends the held pair in by the fade
    curve at h, so from h = 48/4095 on only the held pair is heard.

    Audio thread only; no allocation. */
class CBitCrusher
{
public:
    CBitCrusher() noexcept = default;

    /** One sample pair in place. Both amounts are normalised 0..1 (limited to it, a value
        that is not a number counting as 0); with both exactly 0 the pair is untouched. */
    void process (float* left, float* right, float bitAmount, float holdAmount) noexcept;

    /** Clears the held pair and the hold counter. */
    void reset() noexcept;

    /** Whether the held pair is 0: silence in then gives silence out. */
    bool isSilent() const noexcept { return heldLeft == 0.0f && heldRight == 0.0f; }

    /** Advances the hold counter as numSamples silent pairs with these amounts would, while
        isSilent(). */
    void skipSilence (int numSamples, float bitAmount, float holdAmount) noexcept;

    /** Kept for the owners' symmetry with the tone stage; the sound does not depend on it. */
    void setSampleRate (float rate) noexcept { sampleRate = rate; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    /** Takes the hold amount's capture period and blend weight, unless they are the last ones. */
    void useHoldAmount (float hold) noexcept;

    float sampleRate = kDefaultSampleRate;
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    float holdCounter = 0.0f;

    // What the last amounts gave: owners pass the same amounts for many samples in a row.
    float bitAmountUsed = 0.0f;
    float levels = 4096.0f;
    float levelStep = 1.0f / 4096.0f;
    float holdAmountUsed = 0.0f;
    float lastCount = 1.0f;
    float holdWeight = 0.0f;
};

} // namespace zarvo
