/*
 * Runs one or two identical saturating four-stage ladder passes over a stereo pair. setup sets the
 * shared coefficients g and c1 and the output mode. process then picks the feedback amount from
 * resonance, mode and pass count, and calls processPass once or twice on the same x.
 */
#include "engine/filters/CDriveLadder.h"

#include "dsp/MathConstants.h"
#include "engine/filters/FilterShapers.h"

namespace zarvo
{

using filterShapers::padeSaturate;

void CDriveLadder::setup (float f, float rateFactor, float newResonance, FilterOutput newOutput) noexcept
{
    output = newOutput;
    resonance = newResonance;

    // Polynomial tuning corrections, and g = 1 - e^z by its series.
    const float a = f * rateFactor;
    // For example, a = 0.1 gives c2 ≈ 0.941, z ≈ -0.296 and a series sum ≈ 0.744, so g ≈ 0.256.
    const float a2 = a * a;
    c1 = 1.8409f * a - 3.9364f * a2 + 0.9968f;
    const float c2 = 1.873f * a2 * a + 0.4955f * a2 - 0.649f * a + 0.9988f;
    const float z = -kPiF * a * c2;
    const float z2 = z * z;
    g = 1.0f - (1.0f + z + z2 * 0.5f + z2 * z * (1.0f / 6.0f) + z2 * z2 * (1.0f / 24.0f)
                + z2 * z2 * z * (1.0f / 120.0f));
}

void CDriveLadder::processPass (float* x, Stages& s, float k) const noexcept
{
    float e[2];
    for (int c = 0; c < 2; ++c)
        e[c] = padeSaturate (x[c] - k * s.feedback[c] * c1);

    for (int c = 0; c < 2; ++c)
    {
        s.y[0][c] += g * (e[c] - s.m[0][c]);
        s.m[0][c] = padeSaturate (s.y[0][c]);
    }
    for (int i = 1; i < 4; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            s.y[i][c] += g * (s.m[i - 1][c] - s.m[i][c]);
            if (i == 3)
            {
                // Feedback is the mean of stage four's new and previous value, taken before m[3]
                // is saturated.
                s.feedback[c] = (s.y[3][c] + s.previousY4[c]) * 0.5f;
                s.previousY4[c] = s.y[3][c];
            }
            s.m[i][c] = padeSaturate (s.y[i][c]);
        }
    }

    const float positiveFeedbackScale = output == FilterOutput::highPass ? 0.97f : 0.99f;
    for (int c = 0; c < 2; ++c)
    {
        // Only positive feedback is shrunk, by 0.97 for the high-pass or 0.99 otherwise, on each
        // sample.
        if (s.feedback[c] > 0.0f)
            s.feedback[c] *= positiveFeedbackScale;

        switch (output)
        {
            case FilterOutput::lowPass:
                x[c] = s.y[1][c];
                break;
            case FilterOutput::highPass:
                // The taps weigh the saturated input and the stage outputs 1, -4, 6, -4, 1.
                x[c] = (e[c] - 4.0f * s.m[0][c] + 6.0f * s.m[1][c] - 4.0f * s.m[2][c] + s.m[3][c]) * 0.75f;
                break;
            case FilterOutput::bandPass:
            default:
                x[c] = (s.m[1][c] - 2.0f * s.m[2][c] + s.m[3][c]) * 2.0f;
                break;
        }
    }
}

void CDriveLadder::process (float& left, float& right, int passes) noexcept
{
    float k;
    // Resonance 0.5 gives k = 2.05 for the high- or band-pass, 1.8 for a two-pass low-pass and
    // 2.34 for a one-pass low-pass.
    if (output != FilterOutput::lowPass)
        k = 4.1f * resonance;
    else
        k = passes >= 2 ? resonance * 3.6f : (resonance + 0.15f) * 3.6f;

    float x[2] = { left, right };
    processPass (x, stages[0], k);
    if (passes >= 2)
        processPass (x, stages[1], k);
    left = x[0];
    right = x[1];
}

void CDriveLadder::reset() noexcept
{
    for (Stages& pass : stages)
        pass = {};
}

} // namespace zarvo
