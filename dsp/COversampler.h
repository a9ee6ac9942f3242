#pragma once

#include "dsp/HalfBandFilters.h"
#include "dsp/SubBlockSize.h"

#include <vector>

namespace zarvo
{

/** Runs a stereo stage at a power-of-two multiple of the sample rate: upsample() raises a
    block through cascaded half-band interpolators, the owner processes the raised buffers in
    place, and downsample() brings them back through the matching decimators.

    Its four buffers are allocated by setFactor() and setMaxBlockSize(), never while processing; it
    is usable right after construction with blocks of minimumBlockSize samples. */
class COversampler
{
public:
    /** The block length every oversampler can take before its owner announces one: a sub-block. */
    static constexpr int minimumBlockSize = kSubBlockSize;

    explicit COversampler (int factor = 2);

    /** The rate multiple, rounded down to a power of two (1, 2, 4, ...); does nothing when it
        is the current one. Rebuilds and clears the filters. Not for the audio thread. */
    void setFactor (int factor);
    int getFactor() const noexcept { return factor; }

    /** The longest block upsample() takes (at least minimumBlockSize); reallocates the work
        buffers, zeroed, when it changes. Not for the audio thread. */
    void setMaxBlockSize (int maxSamples);
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    /** Raises n samples of each channel (n at most getMaxBlockSize()) to n * factor samples
        in the buffers of raisedLeft() and raisedRight(). */
    void upsample (const float* left, const float* right, int n) noexcept;
    float* raisedLeft() noexcept { return work[0].data(); }
    float* raisedRight() noexcept { return work[1].data(); }

    /** Brings the raised buffers of the last upsample() of n samples back down and writes the
        n samples of each channel to left and right. */
    void downsample (float* left, float* right, int n) noexcept;

    /** Clears the filters' memory (never allocates). */
    void reset() noexcept;

    /** Whether every filter's memory is exactly 0. (Their all-pass sections decay to 0 by
        themselves once the input is silent: nothing to flush.) */
    bool isSilent() const noexcept;

private:
    int stages = 0;
    int factor = 0;     // none until the constructor's setFactor
    int maxBlockSize = minimumBlockSize;

    // Per stage, left then right.
    std::vector<CHalfBandInterpolator> interpolators;
    std::vector<CHalfBandDecimator> decimators;

    // The raised left and right signals, and the two buffers each stage writes into.
    std::vector<float> work[2];
    std::vector<float> scratch, spare;

    void allocateBuffers();
    int limit (int n) const noexcept;
};

} // namespace zarvo
