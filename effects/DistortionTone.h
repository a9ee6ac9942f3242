#pragma once

#include "dsp/LinearRamp.h"

namespace zarvo
{

/** The distortion's tone tilt: four overlapping bands (each three one-pole low-passes, then
    three one-pole high-pass steps) taken from the signal and added back with weights set by
    one tone value t in 0..1. Bands 1, 3 and 4 are weighted by (1 + t)^2 - 1 and band 2 by
    (1 - t)^2 - 1, and the sum is scaled by 8 / (1 + t): flat with a gain of 8 at t = 0.
    The four bands run side by side, one lane each. */
class DistortionTone
{
public:
    static constexpr int numBands = 4;

    DistortionTone();

    /** Designs the bands for the rate and clears them. Not for the audio thread. */
    void setSampleRate (float rate) noexcept;

    /** One sample pair in place with tone value t. */
    void process (float& left, float& right, float t) noexcept;

    /** n sample pairs in place, the tone value taken from the ramp, one step per pair. */
    void process (float* left, float* right, int n, LinearRamp& tone) noexcept;

    void reset() noexcept;
    void forgetNonFiniteState() noexcept;
    bool isSilent() const noexcept;
    /** Clears a channel whose states are all below limit in magnitude. */
    void flushBelow (float limit) noexcept;

private:
    /** One value per band (the compiler's four-lane vector type). */
    typedef float Bands __attribute__ ((vector_size (sizeof (float) * numBands)));

    struct Channel
    {
        Bands lowPass[3] {};
        Bands highPass[3] {};   // the low-pass state each high-pass step subtracts
    };

    // Per band: the smoothing factors (1 - pole) of the low-pass and high-pass one-poles.
    Bands lowPassFactor {};
    Bands highPassFactor {};
    Channel channels[2];

    static float processSample (Channel& c, Bands lowFactor, Bands highFactor, float x, float lift, float cut) noexcept;
};

} // namespace zarvo
