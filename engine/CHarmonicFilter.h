#pragma once

#include "dsp/LookupTables.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PitchTable.h"
#include "engine/ISpectralEffect.h"

#include <array>

namespace zarvo
{

class HarmonicTable;

/** The harmonic filter's tilt over the spectrum, one law for the sound and the drawn response. */
namespace harmonicTilt
{
/** The tilt's weight at position x (0..1) along the spectrum: kLogCurve (x) squared, and x
    itself below 1e-10. */
inline float weightAt (float x) noexcept
{
    const float curve = kLogCurve (x);
    return x < 1e-10f ? x : curve * curve;
}

/** A gain g under tilt u (tiltSquared = u squared) at weight w: a tilt above 0 divides it by
    t = 10000 u^2 w + 1, any other multiplies it by t = 500 u^2 w + 1; it is 0 when t is not
    above 1e-8. */
inline float apply (float g, float tilt, float tiltSquared, float weight) noexcept
{
    float t;
    if (tilt > 0.0f)
    {
        t = 10000.0f * tiltSquared * weight + 1.0f;
        g = g / t;
    }
    else
    {
        t = 500.0f * tiltSquared * weight + 1.0f;
        g = g * t;
    }
    return t > 1e-8f ? g : 0.0f;
}
} // namespace harmonicTilt

/** The voice's harmonic filter: weighs every harmonic of an oscillator by the filter table's
    response at the harmonic's frequency (folded into 0..20000 Hz) and adds the table's phase
    there, with a tilt over the harmonic index. One object per voice serves its three
    oscillators and their subs, always ahead of the oscillator FX in their effect lists.

    The table's bins lie 20000 / 8192 Hz apart, stretched from 1/12 to 12 times that by
    stretch. A harmonic beyond the table takes the two smoothers' states, driven towards 0.

    The voice writes the public fields every sub-block (table: the active filter table, or
    null). Audio thread only; nothing allocates. */
class CHarmonicFilter final : public ISpectralEffect
{
public:
    /** The table's bins widen up to 1 + this many times at the widest stretch (spectral::curveStretch). */
    static constexpr float kStretchWidening = 11.0f;

    CHarmonicFilter();

    /** Clears the smoothers and sets the makeup gain: 2 - the table's average level while
        makeup is on (also while the filter is off), limited to 0..2 and 1 when that is not
        a number; 1 otherwise or without a table. */
    void prepare() override;

    /** Changes nothing while the filter is off or has no table. */
    void process (int harmonicIndex, float* magnitude, float* phase) override;

    /** The same as process for each harmonic in turn, with the settings read once. */
    void processRange (int count, float* magnitudes, float* phases) override;

    const HarmonicTable* table = nullptr;   // frame 0 is the response, not owned
    bool enabled = false;                   // "HarmFilter Power"
    float stretch = 0.5f;                   // normalised "HarmFilter Shape"
    float balance = 0.5f;                   // normalised "HarmFilter Balance"
    bool makeup = false;                    // "HarmFilter Makeup"

private:
    /** What every harmonic of one call reads, copied out of the members (the compiler cannot
        keep members in registers across the writes to the spectrum, which are floats too). */
    struct Pass
    {
        const float* magnitudes;
        const float* phases;
        const std::array<float, 128>* tiltWeights;
        float lastBin, binsPerHertz, fundamental, tilt, tiltSquared;
        OnePoleSmoother gainSmoother, phaseSmoother;
    };

    /** Fills pass; false when the filter changes nothing. */
    bool beginPass (Pass& pass) noexcept;
    static void processHarmonic (Pass& pass, int harmonicIndex, float& magnitude, float& phase) noexcept;
    void endPass (const Pass& pass) noexcept;

    /** Takes up the table's frame 0 (or nothing without a table). */
    void bindTable() noexcept;

    OnePoleSmoother gainSmoother, phaseSmoother;
    const HarmonicTable* boundTable = nullptr;
    const float* binMagnitudes = nullptr;
    const float* binPhases = nullptr;
    float lastBin = 0.0f;                   // bins j + 1 and j + 2 exist below it
    float binsPerHertz = 1.0f / 2.44140625f;
    float tilt = 0.0f;                      // 1 - 2 balance
    NoteHertzCache fundamental;             // of the pitch
};

} // namespace zarvo
