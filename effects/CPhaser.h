#pragma once

#include "dsp/CBiquad.h"
#include "dsp/LinearRamp.h"
#include "effects/ModulatedEffectBase.h"

namespace zarvo
{

/** The phaser's section layouts, in the order of the mode setting. */
enum class PhaserMode
{
    classic2x,
    classic4x,
    wide2x,
    wide4x
};

constexpr int kNumPhaserModes = 4;

/** Insert effect 3: per channel a cascade of four or eight first-order all-pass sections
    around a centre note swept by the effect LFO, with feedback, added to the dry input. A
    high shelf and a level that follow the centre even out the wet signal across the sweep;
    depth sets how far the sweep climbs above the centre. The section frequencies move once
    per call, from where the LFO stood at the end of the previous call.

    The rack writes the settings (ModulatedEffectSettings and those below) once per
    sub-block. Normalised settings outside 0..1 are limited (a value that is not a number
    counts as 0); a mode outside the four is limited to them. Audio thread only, apart from
    setSampleRate. */
class CPhaser : public ModulatedEffectBase
{
public:
    static constexpr int maximumSections = 8;

    // Settings of the phaser alone (written by the rack).
    int mode = (int) PhaserMode::wide2x;
    float feedback = 0.0f;      ///< 0..1
    float center = 0.0f;        ///< 0..1, the lowest note of the sweep
    float lfoPhase = 0.0f;      ///< 0..1, added to both channels' LFO phase (1 a whole cycle)

    CPhaser();

    /** Stores the rate; a rate that is not a positive number is ignored. */
    void setSampleRate (float rate) override;

    void reset() noexcept override;

    /** In place; returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;

private:
    /** One channel's sections, feedback and shelf (direct form I, its own coefficients). */
    struct Channel
    {
        float coefficient[maximumSections] {};
        float state[maximumSections] {};
        float feedbackMemory = 0.0f;
        float lfoValue = 0.0f;          // at the last sample of the previous call
        float wetGain = 0.0f;

        CBiquad::Coefficients shelf { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
        float shelfNote = -1.0f;        // the note the shelf was designed for
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

        template <int numSections>
        float runSections (float x, float k) noexcept;
        float runShelf (float x) noexcept;
        void clearSections() noexcept;
        void forgetNonFiniteState() noexcept;
    };

    Channel channels[2];
    CBiquad shelfDesigner;
    LinearRamp mixRamp, feedbackRamp, offsetRamp;

    void setSections (Channel& channel, PhaserMode layout, float note) noexcept;
    /** Returns the wet signal's peak. */
    template <int numSections>
    float processWith (float* left, float* right, int numSamples) noexcept;

    void setTailMemory() noexcept;
    bool rampsRest (int numSamples) const noexcept override;
    void clearTail() noexcept override;
    void skippedSilence (int numSamples) noexcept override;
    /** The LFO values the skipped calls left for the next call's frequencies. */
    void takeOwedLfoValues() noexcept;

    // Left out, the phaser owes its next call the LFO values where the skipped calls left the
    // LFO, with the phase and stereo offsets of the last of them: worked out when it runs.
    bool lfoValuesOwed = false;
    float owedPhaseOffset = 0.0f, owedStereoOffset = 0.0f;
};

} // namespace zarvo
