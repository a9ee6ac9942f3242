#pragma once

#include "dsp/LinearRamp.h"
#include "effects/CBitCrusher.h"
#include "effects/CLoFiTone.h"
#include "effects/IEffect.h"

namespace zarvo
{

/** The lo-fi insert effect: the bit crusher with its sample hold, then the one-knob tone
    stage, blended with the dry signal.

    The rack writes the settings below once per sub-block (all normalised 0..1; values
    outside are limited, a value that is not a number counts as the setting's default).
    Audio thread only, apart from setSampleRate while playback is prepared. */
class CLoFi : public IEffect
{
public:
    CLoFi() noexcept = default;

    // Settings, written by the rack.
    bool on = false;
    float mix = 0.0f;                    ///< wet amount
    float sampleRateAmount = 0.0f;       ///< the crusher's hold amount ("Sample Rate")
    float bitDepthAmount = 0.0f;         ///< the crusher's bit amount ("Bit Depth")
    float tone = 0.5f;                   ///< the tone stage's value, 0.5 flat

    void setSampleRate (float rate) override;
    void reset() noexcept override;
    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}

    /** In place; returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;

    /** Off; or on with the ramps standing still, nothing held and the tone's filters at rest. */
    bool isQuiet (int numSamples) const noexcept override;
    /** Runs the crusher's hold counter on. */
    void skipQuiet (int numSamples) noexcept override;

private:
    CBitCrusher crusher;
    CLoFiTone toneStage;
    LinearRamp mixRamp;
};

} // namespace zarvo
