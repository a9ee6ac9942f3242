#pragma once

#include "effects/CEffectLfo.h"
#include "effects/IEffect.h"
#include "effects/ModulatedEffectSettings.h"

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

protected:
    CEffectLfo lfo;
};

} // namespace zarvo
