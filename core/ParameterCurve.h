#pragma once

#include <cstdint>

namespace zarvo
{

/** How a parameter maps its own units to and from the normalised range 0..1. */
enum class ParameterCurve : int32_t
{
    Stepped = 0,     // whole numbers: every integer gets an equal share of 0..1
    Linear = 1,
    Geometric = 2,   // minimum * (maximum / minimum)^x
    Exponential = 3, // (range + 1)^x + minimum - 1
    Power = 4        // x^exponent * range + minimum
};

} // namespace zarvo
