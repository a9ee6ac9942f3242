#include "engine/filters/CZdfLadder.h"

namespace zarvo
{

namespace
{
// tanh (v) / v by a rational approximation in v^2: the gain of a saturating stage at v.
inline double saturationGain (double v) noexcept
{
    const double u = v * v;
    return (u * u + 105.0 * u + 945.0) / (15.0 * u * u + 420.0 * u + 945.0);
}
} // namespace

void CZdfLadder::setup (double newG, double newK) noexcept
{
    g = newG;
    k = newK;
}

double CZdfLadder::processChannel (double x, Channel& c) const noexcept
{
    double* z = c.z;

    const double t0 = saturationGain ((x + c.previousInput) * 0.5 - k * z[3]);
    c.previousInput = x;
    const double t1 = saturationGain (z[0]);
    const double t2 = saturationGain (z[1]);
    const double t3 = saturationGain (z[2]);
    const double t4 = saturationGain (z[3]);

    const double b1 = 1.0 / (1.0 + g * t1);
    const double b2 = 1.0 / (1.0 + g * t2);
    const double b3 = 1.0 / (1.0 + g * t3);
    const double b4 = 1.0 / (1.0 + g * t4);

    // The output as a linear function of the input and the states, solved with its feedback.
    const double U = (g * t2 * b3) * (g * t3 * b4);
    const double V = g * t1 * b2 * U;
    const double W = t0 * g * b1 * V;
    const double y = (g * t3 * b4 * b3 * z[2] + z[3] * b4 + U * b2 * z[1] + V * b1 * z[0] + W * x)
                     / (W * k + 1.0);

    const double u = (x - k * y) * t0;
    const double q1 = (g * u + z[0]) * b1 * t1;
    const double q2 = (g * q1 + z[1]) * b2 * t2;
    const double q3 = (g * q2 + z[2]) * b3 * t3;

    z[0] += 2.0 * g * (u - q1);
    z[1] += 2.0 * g * (q1 - q2);
    z[2] += 2.0 * g * (q2 - q3);
    z[3] += 2.0 * g * (q3 - y * t4);
    return y;
}

void CZdfLadder::process (float& left, float& right) noexcept
{
    left = (float) processChannel (left, channels[0]);
    right = (float) processChannel (right, channels[1]);
}

void CZdfLadder::reset() noexcept
{
    channels[0] = {};
    channels[1] = {};
}

} // namespace zarvo
