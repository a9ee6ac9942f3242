/*
 * Runs the slot's selected reverb and keeps both reverbs in step. The rate, reset and each block's
 * settings go to both, while processing, skipping and the quiet test go only to the one the mode
 * selects.
 */
#include "effects/ReverbSelector.h"

#include "dsp/DefaultSampleRate.h"

namespace zarvo
{

ReverbSelector::ReverbSelector()
{
    IEffect::setSampleRate (kDefaultSampleRate);
    space.reset();
    plate.reset();
}

void ReverbSelector::setSampleRate (float rate)
{
    // Both reverbs are prepared at the new rate, including the one not selected.
    IEffect::setSampleRate (rate);
    space.setSampleRate (rate);
    plate.setSampleRate (rate);
}

void ReverbSelector::reset() noexcept
{
    space.reset();
    plate.reset();
}

void ReverbSelector::parametersUpdated (int) noexcept
{
    // Assigns only the ReverbSlotSettings part of each reverb, so their other members stay as they
    // are.
    const ReverbSlotSettings& settings = *this;
    static_cast<ReverbSlotSettings&> (space) = settings;
    static_cast<ReverbSlotSettings&> (plate) = settings;
}

bool ReverbSelector::isQuiet (int numSamples) const noexcept
{
    // While off, the slot counts as quiet whatever the reverbs still hold.
    return ! on || (mode ? space.isQuiet (numSamples) : plate.isQuiet (numSamples));
}

void ReverbSelector::skipQuiet (int numSamples) noexcept
{
    if (! on)
        return;
    if (mode)
        space.skipQuiet (numSamples);
    else
        plate.skipQuiet (numSamples);
}

void ReverbSelector::process (float* left, float* right, int numSamples) noexcept
{
    if (! on)
        return;
    if (mode)
        space.process (left, right, numSamples);
    else
        plate.process (left, right, numSamples);
}

} // namespace zarvo
