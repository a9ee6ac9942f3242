#pragma once

#include "dsp/DcBlocker.h"
#include "dsp/NonFinite.h"

namespace zarvo
{

/** The second-order low-pass both saturating stages use around their curve, run at twice
    the rate by feeding it each sample and then a zero. */
class SmoothingSection
{
public:
    float step (float x) noexcept
    {
        const float y = 0.65970355f * x - 0.5153698f * x1 + 0.4780344f * x2 + 1.6747364f * y1 - 0.746942f * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** A step with a zero input (the inserted sample of the doubled rate). */
    float zeroStep() noexcept
    {
        const float y = 1.6747364f * y1 - 0.746942f * y2;
        x2 = x1;
        x1 = 0.0f;
        y2 = y1;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    bool isSilent() const noexcept { return allZero (x1, x2, y1, y2); }
    void flushBelow (float limit) noexcept { flushAllBelow (limit, x1, x2, y1, y2); }

    void forgetNonFiniteState() noexcept
    {
        zeroIfNotFinite (x1);
        zeroIfNotFinite (x2);
        zeroIfNotFinite (y1);
        zeroIfNotFinite (y2);
    }

private:
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

/** The "Tube" drive of one channel: a 220 Hz high-pass, the bounded cubic curve with its
    smoothing at twice the rate, a level compensation and a 40 Hz DC blocker. */
class CTubeStage
{
public:
    CTubeStage();

    void setSampleRate (float rate) noexcept;

    /** One sample with pre-gain g and output gain h. */
    float process (float x, float g, float h) noexcept;

    void reset() noexcept;
    void forgetNonFiniteState() noexcept;
    bool isSilent() const noexcept;
    void flushBelow (float limit) noexcept;

private:
    DcBlocker inputHighPass;
    SmoothingSection h1, h2;
    DcBlocker outputBlocker;
};

/** The "Hard" drive of one channel: the signal times the pre-gain, clipped to 0..0.9999. The
    curve keeps only the positive half-waves, whose offset a 40 Hz DC blocker takes out, as
    in the other saturating stages: left in, it would eat headroom and thump as notes start
    and stop. */
class CHardClipStage
{
public:
    CHardClipStage();

    void setSampleRate (float rate) noexcept;

    /** One sample with pre-gain g. */
    float process (float x, float g) noexcept;

    void reset() noexcept { outputBlocker.reset(); }
    void forgetNonFiniteState() noexcept { outputBlocker.forgetNonFiniteState(); }
    bool isSilent() const noexcept { return outputBlocker.isSilent(); }
    void flushBelow (float limit) noexcept { outputBlocker.flushBelow (limit); }

private:
    DcBlocker outputBlocker;
};

/** The memory of the "Soft" drive of one channel. */
struct SoftClipState
{
    SmoothingSection h1;
    DcBlocker outputBlocker;

    SoftClipState();
    void setSampleRate (float rate) noexcept;
    void reset() noexcept;
    void forgetNonFiniteState() noexcept;
    bool isSilent() const noexcept { return h1.isSilent() && outputBlocker.isSilent(); }
    void flushBelow (float limit) noexcept
    {
        h1.flushBelow (limit);
        outputBlocker.flushBelow (limit);
    }
};

/** The "Soft" drive: the rational curve, smoothed at twice the rate, clipped, level
    compensated and DC blocked; one sample with pre-gain g and output gain h. */
float softClipStage (SoftClipState& state, float x, float g, float h) noexcept;

} // namespace zarvo
