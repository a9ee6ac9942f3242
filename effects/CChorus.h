#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/LinearRamp.h"
#include "effects/CEffectLfo.h"
#include "effects/IEffect.h"

namespace zarvo
{

/** Insert effect 2: per channel a voice delayed by 1 to 10 ms feeding a second voice of 4 to
    8 ms, both swept by the effect LFO (the right channel's sweep offset by the width) and
    summed into the wet signal; full mix is half dry, half wet.

    The rack writes the settings below once per sub-block. Normalised settings outside 0..1
    are limited (a value that is not a number counts as 0). Built for 44.1 kHz, so usable
    before setSampleRate. Audio thread only, apart from construction and setSampleRate. */
class CChorus : public IEffect
{
public:
    // Settings (written by the rack).
    bool on = false;
    float mix = 0.0f;           ///< 0..1
    bool sync = false;          ///< rate from speedIndex at the host tempo, else speedMs
    int speedIndex = 0;         ///< tempo-sync note value (6..29)
    float speedMs = 0.0f;       ///< period in milliseconds (25..10000)
    float depth = 0.0f;         ///< 0..1
    float width = 0.0f;         ///< 0..1, the right channel's LFO offset

    CChorus();

    /** Reallocates the four one-second lines, zeroed, for the rate; a rate that is not a
        positive number (or above 768 kHz) is ignored. Not for the audio thread. */
    void setSampleRate (float rate) override;
    void setPosition (float samplePosition) noexcept override;
    void transportStarted() noexcept override;

    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}

    /** In place; returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;

    const CEffectLfo& getLfo() const noexcept { return lfo; }

private:
    CDelayLine firstStage[2];
    CDelayLine secondStage[2];
    CEffectLfo lfo;
    LinearRamp mixRamp, depthRamp, offsetRamp;

    void allocateLines();
};

} // namespace zarvo
