#pragma once

#include "dsp/DefaultSampleRate.h"

namespace zarvo
{

/** The band-pass: two high-pass stages at 1.25 times the cutoff and two low-pass stages at
    twice the cutoff (at most 20 kHz), each a two-state section, chained with a one-sample
    delay and a two-sample average between them, then soft clipped.

    Stereo, audio thread only; nothing allocates. */
class CBandpassFilter
{
public:
    /** A rate that is not positive is ignored. */
    void setSampleRate (float rate) noexcept;

    /** f: the cutoff as a fraction of the sample rate (below 0.5); resonance 0..1. */
    void setup (float f, float resonance) noexcept;

    void process (float& left, float& right) noexcept;

    void reset() noexcept;

    /** A section is stable only while its w stays below 2 (its poles reach the unit circle
        at 2): every stage frequency is limited to this. */
    static constexpr float maxStageW = 1.98f;

private:
    struct Section
    {
        float w = 0.0f;
        float c = 0.0f;
    };

    struct SectionState
    {
        float a1 = 0.0f, a2 = 0.0f;
        // The section's last output and the one before.
        float last = 0.0f, beforeLast = 0.0f;
    };

    struct Channel
    {
        float previousInput = 0.0f;
        SectionState sections[4];
    };

    float processChannel (float x, Channel& ch) const noexcept;
    Section makeSection (float w) const noexcept;

    float inverseRate = 1.0f / kDefaultSampleRate;
    float outLevel = 1.0f;
    float K = 1.03f;
    Section sections[4];
    Channel channels[2];
};

} // namespace zarvo
