#include "dsp/COversampler.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zarvo
{

COversampler::COversampler (int factorToUse)
{
    setFactor (factorToUse);
}

void COversampler::setFactor (int newFactor)
{
    int newStages = 0;
    while (newStages < 8 && (2 << newStages) <= newFactor)
        ++newStages;

    if ((1 << newStages) == factor)
        return;

    stages = newStages;
    factor = 1 << stages;
    interpolators.assign ((size_t) stages * 2, CHalfBandInterpolator {});
    decimators.assign ((size_t) stages * 2, CHalfBandDecimator {});
    allocateBuffers();
}

void COversampler::setMaxBlockSize (int maxSamples)
{
    const int size = std::max (maxSamples, minimumBlockSize);
    if (size == maxBlockSize)
        return;

    maxBlockSize = size;
    allocateBuffers();
}

void COversampler::allocateBuffers()
{
    const size_t length = (size_t) maxBlockSize * (size_t) factor;
    work[0].assign (length, 0.0f);
    work[1].assign (length, 0.0f);
    scratch.assign (length, 0.0f);
}

int COversampler::limit (int n) const noexcept
{
    return std::clamp (n, 0, maxBlockSize);
}

void COversampler::upsample (const float* left, const float* right, int n) noexcept
{
    n = limit (n);
    const float* inputs[2] { left, right };

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& buffer = work[channel];
        std::memcpy (buffer.data(), inputs[channel], sizeof (float) * (size_t) n);

        // Each stage doubles the length; the interpolator writes beside its input, and the
        // buffers swap roles (a pointer swap, no allocation).
        int length = n;
        for (int stage = 0; stage < stages; ++stage)
        {
            interpolators[(size_t) (stage * 2 + channel)].process (buffer.data(), scratch.data(), length);
            std::swap (buffer, scratch);
            length *= 2;
        }
    }
}

void COversampler::downsample (float* left, float* right, int n) noexcept
{
    n = limit (n);
    float* outputs[2] { left, right };

    for (int channel = 0; channel < 2; ++channel)
    {
        float* buffer = work[channel].data();
        int length = n * factor;
        for (int stage = stages; --stage >= 0;)
        {
            length /= 2;
            decimators[(size_t) (stage * 2 + channel)].process (buffer, buffer, length);
        }
        std::memcpy (outputs[channel], buffer, sizeof (float) * (size_t) n);
    }
}

void COversampler::reset() noexcept
{
    for (auto& interpolator : interpolators)
        interpolator.reset();
    for (auto& decimator : decimators)
        decimator.reset();
}

} // namespace zarvo
