#pragma once

#include "effects/CEffectLfo.h"
#include "effects/IEffect.h"
#include "effects/ModulatedEffectSettings.h"
#include "effects/TailWatch.h"

namespace zarvo
{

/** What the chorus, the phaser and the flanger share around their own signal paths: the
    settings the rack writes (ModulatedEffectSettings) and the effect LFO that sweeps them,
    which follows the host's position and starts its cycle again when the transport starts.
    Audio thread only. */
class ModulatedEffectBase : public IEffect, public ModulatedEffectSettings
{
public:
    void setPosition (float samplePosition) noexcept override
    {
        lfo.setPosition (samplePosition);
        IEffect::setPosition (samplePosition);
    }

    void transportStarted() noexcept override { lfo.restart(); }

    void parametersUpdated (int) noexcept override {}
    void processSample (float*, float*) noexcept override {}

    const CEffectLfo& getLfo() const noexcept { return lfo; }

    /** While off, or while the tail is over (cleared once here) and the ramps rest, a silent
        sub-block changes nothing but the LFO's phase. */
    bool isQuiet (int numSamples) const noexcept override { return ! on || (tail.isOver() && rampsRest (numSamples)); }
    void skipQuiet (int numSamples) noexcept override
    {
        if (! on)
            return;
        if (tail.takeClear())
            clearTail();
        lfo.skipCall (sync, speedIndex, speedMs, tempo, sampleRate, numSamples);
        skippedSilence (numSamples);
    }

protected:
    /** Whether every ramp would stay where it is over numSamples at this call's settings. */
    virtual bool rampsRest (int numSamples) const noexcept = 0;
    /** Zeroes the lines, filters and feedback that hold the tail; the LFO stays. */
    virtual void clearTail() noexcept = 0;
    /** After skipQuiet moved the LFO on: what follows its phase or the time catches up. */
    virtual void skippedSilence (int /*numSamples*/) noexcept {}

    CEffectLfo lfo;
    TailWatch tail;
};

} // namespace zarvo
