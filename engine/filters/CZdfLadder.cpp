/*
 * Runs a four-stage ladder for each channel in double precision. Each sample, every stage's
 * saturation is replaced by its gain at the current state, which makes the loop linear. The output
 * y can then be solved at once together with the feedback k, and the stages and states are
 * advanced from that y. setup only stores g and k for process to read.
 */
#include "engine/filters/CZdfLadder.h"

namespace zarvo
{

namespace
{
// tanh (v) / v by a rational approximation in v^2: the gain of a saturating stage at v.
inline double saturationGain (double v) noexcept
{
    const double u = v * v;
    // At v = 0 this is 945 / 945, a gain of exactly 1, so small signals pass as in a linear
    // ladder.
    return (u * u + 105.0 * u + 945.0) / (15.0 * u * u + 420.0 * u + 945.0);
}
} // namespace

void CZdfLadder::setup (double newG, double newK) noexcept
{
    g = newG;
    k = newK;
}

void CZdfLadder::process (float& left, float& right) noexcept
{
    const double x[2] = { left, right };
    double y[2];

    for (int c = 0; c < 2; ++c)
    {
        double* const z0 = state.z[0] + c;
        double* const z1 = state.z[1] + c;
        double* const z2 = state.z[2] + c;
        double* const z3 = state.z[3] + c;

        // The input is averaged with the previous sample, and the feedback comes from the last
        // stage's state.
        const double t0 = saturationGain ((x[c] + state.previousInput[c]) * 0.5 - k * *z3);
        state.previousInput[c] = x[c];
        const double t1 = saturationGain (*z0);
        const double t2 = saturationGain (*z1);
        const double t3 = saturationGain (*z2);
        const double t4 = saturationGain (*z3);

        const double b1 = 1.0 / (1.0 + g * t1);
        const double b2 = 1.0 / (1.0 + g * t2);
        const double b3 = 1.0 / (1.0 + g * t3);
        const double b4 = 1.0 / (1.0 + g * t4);

        // The output as a linear function of the input and the states, solved with its
        // feedback.
        const double U = (g * t2 * b3) * (g * t3 * b4);
        const double V = g * t1 * b2 * U;
        const double W = t0 * g * b1 * V;
        // y = rest + W (x - k y) here, so dividing by W k + 1 gives y without a one-sample delay
        // in the loop.
        y[c] = (g * t3 * b4 * b3 * *z2 + *z3 * b4 + U * b2 * *z1 + V * b1 * *z0 + W * x[c]) / (W * k + 1.0);

        // This uses the solved y, so the stage inputs below agree with the output just returned.
        const double u = (x[c] - k * y[c]) * t0;
        const double q1 = (g * u + *z0) * b1 * t1;
        const double q2 = (g * q1 + *z1) * b2 * t2;
        const double q3 = (g * q2 + *z2) * b3 * t3;

        *z0 += 2.0 * g * (u - q1);
        *z1 += 2.0 * g * (q1 - q2);
        *z2 += 2.0 * g * (q2 - q3);
        *z3 += 2.0 * g * (q3 - y[c] * t4);
    }

    left = (float) y[0];
    right = (float) y[1];
}

void CZdfLadder::reset() noexcept
{
    // This clears the states and previous inputs; g and k are kept.
    state = {};
}

} // namespace zarvo
