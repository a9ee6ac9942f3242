#pragma once

#include "dsp/NonFinite.h"
#include "dsp/SettledState.h"

namespace zarvo
{

/** One state-variable section for one channel with low-pass and high-pass outputs, the
    section CSvfStage cascades. Its input is the mean of the sample and the one before,
    halved; the low-pass output's doubled state makes up the gain. The owner passes the
    coefficients g (pi f / rate, kept below 2 for stability) and k (damping) per sample. */
class SvfSection
{
public:
    struct Outputs
    {
        float low;
        float high;
    };

    Outputs process (float x, float g, float k) noexcept
    {
        const float v = ((x + x1) * 0.25f - (k * s1 + s2)) * g + s1;
        const float low = 2.0f * s2 + g * v;
        const float high = x - (low + k * v);
        x1 = x;
        s1 = v;
        s2 = s2 + g * v;
        return { low, high };
    }

    void reset() noexcept { x1 = s1 = s2 = 0.0f; }

    bool isSilent() const noexcept { return allZero (x1, s1, s2); }
    void flushBelow (float limit) noexcept { flushAllBelow (limit, x1, s1, s2); }

    void forgetNonFiniteState() noexcept
    {
        zeroIfNotFinite (x1);
        zeroIfNotFinite (s1);
        zeroIfNotFinite (s2);
    }

private:
    float x1 = 0.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;
};

} // namespace zarvo
