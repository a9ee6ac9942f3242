#pragma once

#include "dsp/LinearRamp.h"

namespace zarvo
{

/** The fuzz of the distortion, run at twice the sample rate: a light input smoothing, a DC
    blocker, gain, a presence lift and a hard clip at +-0.25, mixed with the raw input by
    `wet`. Its coefficients are fixed (made for 44.1 kHz), whatever the rate. */
class CFuzzStage
{
public:
    /** One sample pair in place. */
    void process (float& left, float& right, float gain, float wet) noexcept;

    /** n sample pairs in place, gain and wet taken from their ramps, one step per pair. */
    void process (float* left, float* right, int n, LinearRamp& gain, LinearRamp& wet) noexcept;

    void reset() noexcept;

    bool isSilent() const noexcept;
    void flushBelow (float limit) noexcept;

private:
    struct Channel
    {
        float smoothed = 0.0f;
        float blockerInput = 0.0f;
        float blockerOutput = 0.0f;
        float presence = 0.0f;
    };

    Channel channels[2];

    static float processChannel (Channel& c, float x, float gain, float wet) noexcept;
};

} // namespace zarvo
