#pragma once

namespace zarvo
{

/*  Plain array routines behind the harmonic editor's commands and shape presets. They run on
    the message thread, on the editor's own table or on scratch arrays; the engine's shared
    tables are never passed here. Value i of a spectrum belongs to harmonic i + 1. */

/** values[i] = 1 / (i + 1). */
void fillSawSpectrum (float* values, int count) noexcept;

/** Odd harmonics (even i) get 1 / (i + 1); the others are left as they are. */
void fillSquareSpectrum (float* values, int count) noexcept;

/** Odd harmonics (even i) get 1 / (i + 1)^2; the others are left as they are. */
void fillTriangleSpectrum (float* values, int count) noexcept;

void clampValues (float* values, int count, float lo, float hi) noexcept;

/** Scales to a peak of 1 (an all-zero array stays zero); results below 1e-10 in size become
    0. Values that are not finite count as 0. */
void normalizePeak (float* values, int count) noexcept;

void reverseValues (float* values, int count);

/** Moves the values by s places (fractions blend neighbours, wrapping around the ends); the
    last value stays where it is. */
void shiftValues (float* values, int count, float s);

/** values[n - 1] = gain * (b * x[n] + (c + d) * x[n - 1]) with x[count] = 0. */
void applyThreeTapFilter (float b, float d, float c, float* values, int count, float gain) noexcept;

void smoothSpectrum (float* values, int count);

/** One-sided sharpening towards higher harmonics. */
void sharpenSpectrum (float* values, int count);

/** Cubic Hermite resampling with Catmull-Rom tangents; neighbours outside the source are 0. */
void resampleCubic (float* dst, int dstCount, const float* src, int srcCount) noexcept;

} // namespace zarvo
