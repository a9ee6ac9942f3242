#pragma once

#include "dsp/CBiquad.h"
#include "dsp/DefaultSampleRate.h"
#include "engine/filters/FilterOutput.h"

namespace zarvo
{

/** The dirty filter: a state-variable filter whose damping saturates. Each sample the
    damping path is solved exactly with a quadratic, so the filter growls at high resonance
    without going unstable. Band-pass and high-pass then pass a first-order high-pass at the
    cutoff.

    Stereo, audio thread only; nothing allocates. */
class CNonlinearSvf
{
public:
    /** Used for the high-pass after the band-pass and high-pass outputs. A rate that is not
        positive is ignored. */
    void setSampleRate (float rate) noexcept;

    /** note: the cutoff as a note number (damping eases off above note 100); f: the cutoff
        as a fraction of the sample rate (below 0.5); resonance 0..1. */
    void setup (float note, float f, float resonance, FilterOutput output) noexcept;

    void process (float& left, float& right) noexcept;

    void reset() noexcept;

private:
    struct Channel
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    float processChannel (float x, Channel& c) const noexcept;

    float sampleRate = kDefaultSampleRate;
    FilterOutput output = FilterOutput::lowPass;
    float g = 0.0f;
    float outGain = 1.0f;
    float damping = 0.0f;
    float highPassFrequency = -1.0f;
    CBiquad highPass;
    Channel channels[2];
};

} // namespace zarvo
