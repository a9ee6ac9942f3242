/*
 * Implements the harmonic editor's frame transforms. Each item changes, in place, the magnitude
 * and phase rows of the frame given by setTarget, using the shared spectrum helpers. Every
 * transform first reads harmonicCount and returns when it is zero, which happens without a table
 * or with a released one. Most transforms end by peak-normalising the magnitudes. Those that draw
 * random numbers give a different result on each call.
 */
#include "engine/HarmonicCommandItems.h"

#include "dsp/LookupTables.h"
#include "dsp/MathConstants.h"
#include "dsp/RuntimeRand.h"
#include "engine/HarmonicTable.h"
#include "engine/HarmonicTableOperations.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
/** A draw of the runtime generator as 0..1. */
float randomUnit() noexcept
{
    // A draw equal to kRuntimeRandMax gives exactly 1, so both ends of 0..1 can occur.
    return (float) runtimeRand() / (float) kRuntimeRandMax;
}

/** Magnitudes this small count as silence. */
void flushTiny (float& value) noexcept
{
    // Negative values also fall below the threshold and become 0.
    if (value < 1e-8f)
        value = 0.0f;
}
} // namespace

//==============================================================================
void CommandItem::setTarget (HarmonicTable* newTable, int newFrame) noexcept
{
    table = newTable;
    frame = newFrame;
}

float* CommandItem::magnitudes() const noexcept
{
    return table != nullptr ? table->getMagnitudes (frame) : nullptr;
}

float* CommandItem::phases() const noexcept
{
    return table != nullptr ? table->getPhases (frame) : nullptr;
}

int CommandItem::valuesPerFrame() const noexcept
{
    // A released table reports 0 here, so harmonicCount is 0 and every transform leaves the rows
    // alone.
    return table != nullptr && ! table->isReleased() ? table->getValuesPerFrame() : 0;
}

int CommandItem::harmonicCount() const noexcept
{
    return std::max (0, valuesPerFrame() - 1);
}

//==============================================================================
int CommandSmooth::smoothPasses (int valuesPerFrame) noexcept
{
    // For example, V = 8192 gives 16 passes, V = 128 gives 0, raised to 1, and V = 16384 gives 32,
    // held at 20.
    return std::clamp (valuesPerFrame / 512, 1, 20);
}

int CommandSmooth::sharpenPasses (int valuesPerFrame) noexcept
{
    // Every table below 8192 values gets one pass, and V = 8192 gets two.
    return std::clamp (valuesPerFrame / 4096, 1, 20);
}

void CommandSmooth::apply()
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    for (int pass = smoothPasses (valuesPerFrame()); pass > 0; --pass)
    {
        smoothSpectrum (magnitudes(), n);
        smoothSpectrum (phases(), n);
    }
    finish();
}

void CommandSmooth::applyInverse()
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    for (int pass = sharpenPasses (valuesPerFrame()); pass > 0; --pass)
    {
        sharpenSpectrum (magnitudes(), n);
        sharpenSpectrum (phases(), n);
    }
    finish();
}

// Limits both rows to 0..1 before normalising, so the peak is taken from the limited values.
void CommandSmooth::finish()
{
    const int n = harmonicCount();
    clampValues (magnitudes(), n, 0.0f, 1.0f);
    clampValues (phases(), n, 0.0f, 1.0f);
    normalizePeak (magnitudes(), n);
    normalizePeak (phases(), n);
}

//==============================================================================
void CommandBoostLows::run (bool forward)
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    const float v = (float) valuesPerFrame();
    float* mag = magnitudes();

    for (int k = 0; k < n; ++k)
    {
        const float x = (float) k / v;
        const float curve = kLogCurve (x);
        // Only k = 0 falls below the threshold, so c is 0 there and the first harmonic is divided
        // by 1, keeping its level.
        const float c = x < 1e-10f ? x : curve * curve;
        // Forward divides by 1 + 3c and backward multiplies by it, so for c = 1 a harmonic is
        // quartered or quadrupled before normalisation.
        mag[k] = forward ? mag[k] / (1.0f + 3.0f * c) : mag[k] * (1.0f + 3.0f * c);
    }
    normalizePeak (mag, n);
}

void CommandBoostHighs::run (bool forward)
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    const float v = (float) valuesPerFrame();
    float* mag = magnitudes();

    for (int k = 0; k < n; ++k)
    {
        // A quarter sine from 0 at k = 0, rising towards 1 at the top of the row.
        const float s = std::sin ((float) k / v * kPiF * 0.5f);
        const float c = s < 1e-10f ? s : kLogCurve (s);
        mag[k] = forward ? mag[k] * (1.0f + 3.0f * c) : mag[k] / (1.0f + 3.0f * c);
    }
    normalizePeak (mag, n);
}

void CommandPhase::run (bool forward)
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    const float v = (float) valuesPerFrame();
    float* mag = magnitudes();
    // Runs between 6 and 8 full turns across the row, so |cos| gives 12 to 16 humps of notches or
    // peaks.
    const float w = (2.0f * randomUnit() + 6.0f) * kTwoPiF;

    for (int k = 0; k < n; ++k)
    {
        const float h = std::abs (std::cos ((float) k * w / v));
        const float c = h < 1e-10f ? h : kPowerCurve (h);
        mag[k] = forward ? mag[k] / (1.0f + 3.0f * c) : mag[k] * (1.0f + 3.0f * c);
        flushTiny (mag[k]);
    }
    // Bounds the growth of the backward direction before normalising.
    clampValues (mag, n, 0.0f, 50.0f);
    normalizePeak (mag, n);
}

//==============================================================================
void CommandResonate::run()
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    const int v = valuesPerFrame();
    const bool small = v <= 1024;

    // Integer divisions, as the period is a whole number of harmonics; tables too small for
    // the formula get a period of one.
    const int divisor = v / (small ? 16 : 32) + (int) ((float) (v / (small ? 5 : 10)) * randomUnit());
    // For example, with V = 128 and a draw of 0, divisor = 8 and the period is 16; with a draw of
    // 1, divisor = 8 + 25 = 33 and the period is 3.
    const int period = std::max (1, divisor > 0 ? v / divisor : 1);
    const float u = small ? 1.0f : 4.0f;

    float* mag = magnitudes();
    float* ph = phases();

    for (int k = 0; k < n; ++k)
    {
        const float a = kTwoPiF * (float) k / (float) period;
        // At k = 0 the weight is 1, which avoids dividing by a = 0; elsewhere it decays as 1 / a
        // and peaks at whole periods, where |cos| is 1.
        const float t = k == 0 ? 1.0f : std::abs (std::cos (a)) / a;
        const float weight = (0.5f * randomUnit() + 0.5f) * u * t;
        const int source = k % period;
        // The source lies below k once k reaches a period, and it was already changed earlier in
        // this loop, so echoes build on echoed values.
        mag[k] += weight * mag[source];
        ph[k] += weight * ph[source];
        flushTiny (mag[k]);
        mag[k] = std::clamp (mag[k], 0.0f, 50.0f);
        // Only phases are limited to 0..1; magnitudes are normalised after the loop.
        ph[k] = std::clamp (ph[k], 0.0f, 1.0f);
    }
    normalizePeak (mag, n);
}

void CommandSaturate::run()
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    const int v = valuesPerFrame();
    // With V = 128, a draw near 0 gives a period of 16 and a draw of 1 gives 128 / 16 = 8.
    const int period = std::max (1, v / (8 + (int) (8.0f * randomUnit())));

    float* mag = magnitudes();
    float* ph = phases();

    for (int k = 0; k < n; ++k)
    {
        const float a = kTwoPiF * (float) k / (float) period;
        const float h = k == 0 ? 0.33f : 0.33f * std::abs (std::cos (a)) / a;
        // Adds a random offset, wrapped so that the source stays within the first period.
        const int source = (k + (int) (randomUnit() * (float) period)) % period;
        mag[k] += h * mag[source];
        ph[k] += h * ph[source];
        flushTiny (mag[k]);
        mag[k] = std::clamp (mag[k], 0.0f, 50.0f);
        ph[k] = std::clamp (ph[k], 0.0f, 1.0f);
    }
    normalizePeak (mag, n);
}

//==============================================================================
void CommandShiftBin::apply()
{
    const int n = harmonicCount();
    if (n < 2)
        return;
    // A right rotation: each harmonic moves up one and the top one wraps to harmonic 1.
    // applyInverse's left rotation restores the rows exactly.
    std::rotate (magnitudes(), magnitudes() + n - 1, magnitudes() + n);
    std::rotate (phases(), phases() + n - 1, phases() + n);
}

void CommandShiftBin::applyInverse()
{
    const int n = harmonicCount();
    if (n < 2)
        return;
    std::rotate (magnitudes(), magnitudes() + 1, magnitudes() + n);
    std::rotate (phases(), phases() + 1, phases() + n);
}

//==============================================================================
CommandShiftOct::CommandShiftOct() : oldMagnitudes ((size_t) workSize), oldPhases ((size_t) workSize)
{
}

void CommandShiftOct::run (bool up)
{
    // Capped at workSize so the copies fit the buffers made at construction.
    const int n = std::min (harmonicCount(), workSize);
    if (n < 1)
        return;
    float* mag = magnitudes();
    float* ph = phases();

    std::copy_n (mag, n, oldMagnitudes.begin());
    std::copy_n (ph, n, oldPhases.begin());
    // Cleared after copying, so every harmonic the loop does not write stays 0.
    std::fill_n (mag, n, 0.0f);
    std::fill_n (ph, n, 0.0f);

    // Harmonic h sits at index h - 1; 2 (M - 1) stays inside the row (and the work buffers).
    const int m = std::min ((valuesPerFrame() - 2) / 2, n / 2 + 1);
    // For example, with V = 128 and n = 127, m = min (63, 64) = 63 and i runs from 1 to 62; up
    // moves index 61 to 123. Harmonics left out are lost, so down after up does not restore them.
    for (int i = 1; i < m; ++i)
    {
        const int from = (up ? i : 2 * i) - 1;
        const int to = (up ? 2 * i : i) - 1;
        mag[to] = oldMagnitudes[(size_t) from];
        ph[to] = oldPhases[(size_t) from];
    }
}

//==============================================================================
void CommandRndMag::run()
{
    const int n = harmonicCount();
    if (n < 1)
        return;
    float* mag = magnitudes();
    // Drawn once per run, this sets the slope: g falls from 1 to between 0.3 (g0 = 0) and 0.5 (g0
    // = 1) at the top of the row.
    const float g0 = randomUnit();

    for (int k = 0; k < n; ++k)
    {
        const float f = randomUnit();
        const float e = randomUnit();
        const float g = 1.0f - (float) k / (float) n * (0.7f - 0.2f * g0);
        // About three in ten harmonics are cut to a fifth, and squaring f favours small values.
        // The result stays within 0..1 without normalisation.
        mag[k] = g * g * (e > 0.7f ? 0.2f : 1.0f) * f * f;
    }
}

void CommandRndPhase::run()
{
    const int n = harmonicCount();
    // There is no early return: without a table n is 0, so the null row is never touched.
    float* ph = phases();
    for (int k = 0; k < n; ++k)
        ph[k] = randomUnit();
}

} // namespace zarvo
