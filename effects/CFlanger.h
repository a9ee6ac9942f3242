#pragma once

#include "dsp/CAllpassDelayLine.h"
#include "dsp/CBiquad.h"
#include "dsp/LinearRamp.h"
#include "effects/ModulatedEffectBase.h"

namespace zarvo
{

/** Insert effect 4: per channel a short all-pass-interpolated delay swept by the effect LFO,
    fed back into itself one sample later, darkened by a high shelf and mixed with the dry
    signal. The sweep runs from the base delay (1 to 26 ms) down toward a floor, lingering
    near the floor; depth sets how far it reaches toward the floor.

    The rack writes the settings (ModulatedEffectSettings and those below) once per
    sub-block. Normalised settings outside 0..1 are limited (a value that is not a number
    counts as 0, feedback as 0.5: none). Built for 44.1 kHz, so usable before setSampleRate.
    Audio thread only, apart from construction and setSampleRate. */
class CFlanger : public ModulatedEffectBase
{
public:
    /** The shortest swept delay in samples: the all-pass line reads correctly from here on. */
    static constexpr float minimumDelaySamples = 1.5f;
    /** The largest share of the wet signal fed back, reached at feedback 0 and 1. */
    static constexpr float maximumFeedback = 0.93f;

    // Settings of the flanger alone (written by the rack).
    float feedback = 0.0f;      ///< 0..1: 0.5 none, 1 positive, 0 negative
    float delay = 0.0f;         ///< 0..1, base delay and sweep floor
    float lfoPhase = 0.0f;      ///< 0..1, added to both channels' LFO phase (1 a whole cycle)

    CFlanger();

    /** Reallocates the two one-second lines, zeroed, for the rate, and designs the shelf; a
        rate that is not a positive number (or above 768 kHz) is ignored. Not for the audio
        thread. */
    void setSampleRate (float rate) override;

    void reset() noexcept override;

    /** In place; returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;

private:
    bool rampsRest (int numSamples) const noexcept override;
    void clearTail() noexcept override;
    void skippedSilence (int numSamples) noexcept override;

    CAllpassDelayLine lines[2];
    float feedbackSum[2] {};
    CBiquad wetShelf;
    LinearRamp mixRamp, feedbackRamp, depthRamp, offsetRamp;

    void prepareForRate();
};

} // namespace zarvo
