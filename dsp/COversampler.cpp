/*
 * Moves stereo blocks up and down by a power-of-two rate multiple through cascaded half-band
 * filters, with one interpolator and one decimator per channel per stage. setFactor and
 * setMaxBlockSize size the filter vectors and four equal buffers. upsample copies the input into
 * the work pair and doubles it stage by stage, swapping roles with the scratch pair each time, so
 * the raised signal always ends up in work. The owner processes those buffers in place, and
 * downsample halves them within work, last stage first, before copying n samples out. reset and
 * isSilent touch only filter memory.
 */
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
    // Counts the doublings that fit within the factor, at most 8: a factor of 6 gives 2 stages (2
    // and 4 fit, 8 does not), so an actual factor of 4; a factor of 0 or 1 gives no stages.
    while (newStages < 8 && (2 << newStages) <= newFactor)
        ++newStages;

    // The constructor always gets past this, since factor starts at 0 and 1 << newStages is at
    // least 1; repeating the current factor keeps the filter memory.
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
    // Sized for the last stage, which writes maxBlockSize * factor samples per channel.
    const size_t length = (size_t) maxBlockSize * (size_t) factor;
    work[0].assign (length, 0.0f);
    work[1].assign (length, 0.0f);
    scratch.assign (length, 0.0f);
    spare.assign (length, 0.0f);
}

int COversampler::limit (int n) const noexcept
{
    return std::clamp (n, 0, maxBlockSize);
}

void COversampler::upsample (const float* left, const float* right, int n) noexcept
{
    // Clamped so the raised block never passes the buffers' length; a negative n becomes 0.
    n = limit (n);
    std::memcpy (work[0].data(), left, sizeof (float) * (size_t) n);
    std::memcpy (work[1].data(), right, sizeof (float) * (size_t) n);

    // Each stage doubles the length; the interpolators write beside their input, and the
    // buffers swap roles (a pointer swap, no allocation). Both channels advance together, so
    // their independent filter chains overlap in the processor.
    int length = n;
    for (int stage = 0; stage < stages; ++stage)
    {
        // Local copies keep the filter states in registers across the loop.
        auto leftFilter = interpolators[(size_t) (stage * 2)];
        auto rightFilter = interpolators[(size_t) (stage * 2 + 1)];
        const float* inLeft = work[0].data();
        const float* inRight = work[1].data();
        float* outLeft = scratch.data();
        float* outRight = spare.data();

        for (int i = 0; i < length; ++i)
        {
            leftFilter.process (inLeft[i], outLeft + 2 * i);
            rightFilter.process (inRight[i], outRight + 2 * i);
        }

        interpolators[(size_t) (stage * 2)] = leftFilter;
        interpolators[(size_t) (stage * 2 + 1)] = rightFilter;
        std::swap (work[0], scratch);
        std::swap (work[1], spare);
        length *= 2;
    }
}

void COversampler::downsample (float* left, float* right, int n) noexcept
{
    n = limit (n);
    float* bufferLeft = work[0].data();
    float* bufferRight = work[1].data();

    // In place: output i is written after inputs 2i and 2i + 1 are read.
    int length = n * factor;
    for (int stage = stages; --stage >= 0;)
    {
        // Halved before each stage: n = 64 at factor 4 starts at 256, then gives 128 outputs and
        // then 64.
        length /= 2;
        auto leftFilter = decimators[(size_t) (stage * 2)];
        auto rightFilter = decimators[(size_t) (stage * 2 + 1)];
        for (int i = 0; i < length; ++i)
        {
            const float l = leftFilter.process (bufferLeft[2 * i], bufferLeft[2 * i + 1]);
            const float r = rightFilter.process (bufferRight[2 * i], bufferRight[2 * i + 1]);
            bufferLeft[i] = l;
            bufferRight[i] = r;
        }
        decimators[(size_t) (stage * 2)] = leftFilter;
        decimators[(size_t) (stage * 2 + 1)] = rightFilter;
    }

    std::memcpy (left, bufferLeft, sizeof (float) * (size_t) n);
    std::memcpy (right, bufferRight, sizeof (float) * (size_t) n);
}

void COversampler::reset() noexcept
{
    for (auto& interpolator : interpolators)
        interpolator.reset();
    for (auto& decimator : decimators)
        decimator.reset();
}

bool COversampler::isSilent() const noexcept
{
    for (const auto& interpolator : interpolators)
        if (! interpolator.isSilent())
            return false;
    for (const auto& decimator : decimators)
        if (! decimator.isSilent())
            return false;
    return true;
}

} // namespace zarvo
