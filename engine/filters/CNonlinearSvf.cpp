/*
 * Runs a stereo state-variable filter whose damping path saturates, solving each sample's
 * saturated damping term q in closed form from a quadratic. setup turns the note, the cutoff
 * fraction and the resonance into the integrator gain g, the damping and the output gain. For
 * band-pass and high-pass it also redesigns a biquad high-pass, but only when the cutoff moved.
 * process runs each channel through processChannel, which advances the two states s1 and s2, and
 * then passes those two outputs through the biquad. setup reads sampleRate, so the rate must be
 * set first.
 */
#include "engine/filters/CNonlinearSvf.h"
#include "dsp/DefaultSampleRate.h"

#include "dsp/LookupTables.h"
#include "dsp/MathConstants.h"
#include "engine/filters/FilterShapers.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void CNonlinearSvf::setSampleRate (float rate) noexcept
{
    if (isUsableSampleRate (rate))
    {
        sampleRate = rate;
        // No cutoff equals -1, so the next band-pass or high-pass setup redesigns the biquad at
        // the new rate.
        highPassFrequency = -1.0f;
    }
}

void CNonlinearSvf::setup (float note, float f, float resonance, FilterOutput newOutput) noexcept
{
    output = newOutput;
    // Example: f = 0.01 gives tanApprox (0.0314) of about 0.03143, so g is about 0.0157.
    g = filterShapers::tanApprox (kPiF * f) * 0.5f;
    outGain = 1.0f - 0.75f * resonance;
    // This is 1 up to note 100, 0.75 at note 117.5, and 0.5 from note 135 up.
    const float highCutoffEase = 1.0f - 0.5f * std::clamp ((note - 100.0f) / 35.0f, 0.0f, 1.0f);
    damping = output == FilterOutput::lowPass ? 2.0f * resonance * highCutoffEase
                                              : kLogCurve (resonance) * 1.12f * highCutoffEase;

    // The design costs a sine and a cosine: redo it only when the cutoff moved.
    if (output != FilterOutput::lowPass && f != highPassFrequency)
    {
        highPassFrequency = f;
        // The biquad takes the cutoff in Hz: f = 0.01 at 48000 gives 480 Hz.
        highPass.setup (kBiquadHighPass, 0, f * sampleRate, 0.0f, 0.0f, sampleRate);
    }
}

float CNonlinearSvf::processChannel (float x, Channel& c) const noexcept
{
    const float R = damping;
    const float A = 2.0f * c.s1;
    const float B = 2.0f * c.s2;
    const float D = x - B;
    const float e = 1.0f / (g * g + 1.0f);
    const float F = (D * g + A) * e;
    const float l = -2.0f * g * e;
    const float sigma = F > 0.0f ? 1.0f : -1.0f;

    // The saturated damping term q solves T q^2 - 2 O q + P = 0; the root is taken in the
    // form that does not cancel.
    const float m = (1.0f - R) * sigma;
    const float h = 1.8408941f - 2.0f * R;
    const float P = (h * F - 2.0f * m) * F;
    const float T = (h * l - 2.0f) * l;
    const float O = m * l - sigma - (h * l - 1.0f) * F;
    const float U = std::sqrt (O * O - P * T);
    const float q = O * sigma > 0.0f ? (U * sigma + O) / T : P / (O - U * sigma);

    const float v = (D - A * g - 2.0f * q) * e;
    const float s1 = c.s1 + g * v;
    // s2 integrates the mean of the old and new s1, a trapezoidal step.
    const float s2 = c.s2 + g * (c.s1 + s1);

    float y;
    switch (output)
    {
        case FilterOutput::lowPass:  y = outGain * (c.s2 + s2); break;
        case FilterOutput::bandPass: y = outGain * (R * (c.s1 + s1) + q); break;
        case FilterOutput::highPass:
        default:                     y = outGain * v; break;
    }

    // The states are written last because the low-pass and band-pass outputs above still read the
    // old s1 and s2.
    c.s1 = s1;
    c.s2 = s2;
    return y;
}

void CNonlinearSvf::process (float& left, float& right) noexcept
{
    left = processChannel (left, channels[0]);
    right = processChannel (right, channels[1]);
    if (output != FilterOutput::lowPass)
        highPass.process (left, right);
}

void CNonlinearSvf::reset() noexcept
{
    // Only the states are cleared; g, damping and the output choice stay as setup left them.
    channels[0] = {};
    channels[1] = {};
    highPass.reset();
}

} // namespace zarvo
