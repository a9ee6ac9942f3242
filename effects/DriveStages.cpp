/*
 * Implements three per-channel saturating drives, each ending in a 40 Hz DC blocker whose pole
 * onePolePole derives from the rate. The tube stage high-passes and clamps its input, runs the
 * cubic curve through two smoothing sections fed at twice the rate, then compensates the level.
 * The hard stage clips to the positive range. The soft stage keeps its memory in SoftClipState,
 * which the free function softClipStage updates.
 */
#include "effects/DriveStages.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/MathConstants.h"
#include "effects/WaveShapers.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr float tubeHighPassHz = 220.0f;
constexpr float dcBlockerHz = 40.0f;
constexpr float inputLimit = 0.9999f;
constexpr float hardClipLimit = 0.9999f;

// The pole of a one-pole at hertz is exp(-2π·hertz/rate), about 0.9948 for 40 Hz at 48000 Hz.
float onePolePole (float hertz, float rate) noexcept
{
    return (float) std::exp (-kTwoPi * hertz / rate);
}
} // namespace

CTubeStage::CTubeStage()
{
    setSampleRate (kDefaultSampleRate);
}

void CTubeStage::setSampleRate (float rate) noexcept
{
    inputHighPass.setPole (onePolePole (tubeHighPassHz, rate));
    outputBlocker.setPole (onePolePole (dcBlockerHz, rate));
}

float CTubeStage::process (float x, float g, float h) noexcept
{
    // The clamp keeps the curve's input within ±0.9999 whatever the high-pass gives.
    const float u = std::clamp (inputHighPass.process (x), -inputLimit, inputLimit);
    const float v = g * shaperCurve::shape (u);

    // The curve runs at twice the rate: h1 interpolates (the sample, then a zero), h2
    // smooths the curve's output and keeps every second sample.
    h2.step (shaperCurve::bounded (h1.step (v)));
    const float w = h1.zeroStep();
    float o = h2.step (shaperCurve::bounded (w));

    // Louder drives saturate more; the compensation keeps the level within reach.
    o *= std::max (0.02f, 0.06f / g);
    return h * outputBlocker.process (o);
}

void CTubeStage::reset() noexcept
{
    inputHighPass.reset();
    h1.reset();
    h2.reset();
    outputBlocker.reset();
}

void CTubeStage::forgetNonFiniteState() noexcept
{
    inputHighPass.forgetNonFiniteState();
    h1.forgetNonFiniteState();
    h2.forgetNonFiniteState();
    outputBlocker.forgetNonFiniteState();
}

bool CTubeStage::isSilent() const noexcept
{
    return inputHighPass.isSilent() && h1.isSilent() && h2.isSilent() && outputBlocker.isSilent();
}

// Forwards to each filter, so each one flushes on its own state.
void CTubeStage::flushBelow (float limit) noexcept
{
    inputHighPass.flushBelow (limit);
    h1.flushBelow (limit);
    h2.flushBelow (limit);
    outputBlocker.flushBelow (limit);
}

CHardClipStage::CHardClipStage()
{
    setSampleRate (kDefaultSampleRate);
}

void CHardClipStage::setSampleRate (float rate) noexcept
{
    outputBlocker.setPole (onePolePole (dcBlockerHz, rate));
}

float CHardClipStage::process (float x, float g) noexcept
{
    // Negative half-waves become silence.
    return outputBlocker.process (std::clamp (g * x, 0.0f, hardClipLimit));
}

SoftClipState::SoftClipState()
{
    setSampleRate (kDefaultSampleRate);
}

void SoftClipState::setSampleRate (float rate) noexcept
{
    outputBlocker.setPole (onePolePole (dcBlockerHz, rate));
}

void SoftClipState::reset() noexcept
{
    h1.reset();
    outputBlocker.reset();
}

void SoftClipState::forgetNonFiniteState() noexcept
{
    h1.forgetNonFiniteState();
    outputBlocker.forgetNonFiniteState();
}

float softClipStage (SoftClipState& state, float x, float g, float h) noexcept
{
    const float u = std::clamp (x, -inputLimit, inputLimit);
    state.h1.step (g * shaperCurve::rational (u));
    // Only the output of the inserted zero step is kept, so one of every two doubled-rate samples
    // reaches the clip.
    const float w = state.h1.zeroStep();
    // The compensation floors at 0.2 from g = 3 upward; g = 1 gives 0.6.
    const float c = shaperCurve::clipRational (w) * std::max (0.2f, 0.6f / g);
    return h * state.outputBlocker.process (c);
}

} // namespace zarvo
