#pragma once

#include "dsp/CDelayLine.h"
#include "dsp/LinearRamp.h"
#include "effects/ModulatedEffectBase.h"

namespace zarvo
{

/** Insert effect 2: per channel a voice delayed by 1 to 10 ms feeding a second voice of 4 to
    8 ms, both swept by the effect LFO (the right channel's sweep offset by the width) and
    summed into the wet signal; full mix is half dry, half wet.

    The rack writes the settings (ModulatedEffectSettings) once per sub-block. Built for
    44.1 kHz, so usable before setSampleRate. Audio thread only, apart from construction and
    setSampleRate. */
class CChorus : public ModulatedEffectBase
{
public:
    CChorus();

    /** Reallocates the four one-second lines, zeroed, for the rate; a rate that is not a
        positive number (or above 768 kHz) is ignored. Not for the audio thread. */
    void setSampleRate (float rate) override;

    void reset() noexcept override;

    /** In place; returns at once, leaving the signal untouched, while off. */
    void process (float* left, float* right, int numSamples) noexcept override;

private:
    bool rampsRest (int numSamples) const noexcept override;
    void clearTail() noexcept override;

    CDelayLine firstStage[2];
    CDelayLine secondStage[2];
    LinearRamp mixRamp, depthRamp, offsetRamp;

    void allocateLines();
};

} // namespace zarvo
