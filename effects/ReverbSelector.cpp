#include "effects/ReverbSelector.h"

#include "dsp/DefaultSampleRate.h"

namespace zarvo
{

namespace
{
template <typename Reverb>
void copySettings (const ReverbSelector& from, Reverb& to) noexcept
{
    to.on = from.on;
    to.mix = from.mix;
    to.size = from.size;
    to.preDelay = from.preDelay;
    to.damp = from.damp;
    to.bass = from.bass;
    to.treble = from.treble;
}
} // namespace

ReverbSelector::ReverbSelector()
{
    IEffect::setSampleRate (kDefaultSampleRate);
    space.reset();
    plate.reset();
}

void ReverbSelector::setSampleRate (float rate)
{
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
    copySettings (*this, space);
    copySettings (*this, plate);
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
