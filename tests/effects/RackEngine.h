#pragma once

#include "effects/CEffectRack.h"
#include "effects/EffectsBlockDefaults.h"
#include "support/TableEngine.h"

#include <memory>

namespace zarvo::test
{

/** The synthesizer's parameters and blocks with the effects' block contents, and the effect
    rack on them. */
class RackEngine : public TableEngine
{
public:
    explicit RackEngine (JuceProcessorWrapper& host)
        : TableEngine (host, fillEffectsBlockDefault), effectRack (std::make_unique<CEffectRack> (*this))
    {
    }

    ~RackEngine() override { effectRack.reset(); }

    CEffectRack& getEffectRack() noexcept { return *effectRack; }

private:
    std::unique_ptr<CEffectRack> effectRack;
};

using RackEngineFixture = HostedEngineFixture<RackEngine>;

} // namespace zarvo::test
