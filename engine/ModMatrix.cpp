#include "engine/ModMatrix.h"

#include "core/ParameterIds.h"
#include "core/ParameterManager.h"

namespace zarvo
{

ModMatrix::ModMatrix (ParameterManager& parameterManager)
    : parameters (parameterManager)
{
}

void ModMatrix::update() noexcept
{
    inUse.fill (false);
    if (! parameters.getParameterBool (Param::modMtxPower, true))
        return;

    inUse[ModSource::ampEnv] = true;

    // A filter envelope knob away from its centre needs both envelopes: either filter may
    // take either one as its source.
    const bool filterEnvelopeUsed =
        parameters.getNormalisedParameter (Param::flt1Envelope, false, true) != 0.5f
        || parameters.getNormalisedParameter (Param::flt2Envelope, false, true) != 0.5f;

    if (! inUse[ModSource::env1])
        inUse[ModSource::env1] = filterEnvelopeUsed;
    if (! inUse[ModSource::env2])
        inUse[ModSource::env2] = filterEnvelopeUsed;
}

} // namespace zarvo
