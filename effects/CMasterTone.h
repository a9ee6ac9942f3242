#pragma once

#include "dsp/CBiquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/SubBlockSize.h"

#include <array>
#include <cstddef>
#include <utility>

namespace zarvo
{

/** The fixed tone stage every output sample passes after the effects: a colour equaliser of
    three peaks that is always in, a low cut and a tone boost of three further peaks. The two
    switches cross-fade their filters linearly over one sub-block, so switching never clicks;
    a filter whose weight is 0 is not run, so its state stays where the fade-out left it. */
class CMasterTone
{
public:
    /** Both ramps start unused: the first prepareBlock takes the targets at once. Until
        setSampleRate the filters pass the signal unchanged. */
    CMasterTone() noexcept = default;

    /** Designs the seven filters for the rate (message thread, processing suspended). */
    void setSampleRate (float rate) noexcept;

    /** The two switch values 0..1 the next prepareBlock aims at. */
    void setTargets (float boostSwitch, float lowCutSwitch) noexcept
    {
        boostTarget = boostSwitch;
        lowCutTarget = lowCutSwitch;
    }

    /** Once per sub-block: both ramps reach their targets after numSamples samples. Also
        forgets any non-finite value that got into a filter by per-sample processing. */
    void prepareBlock (int numSamples) noexcept;

    /** One sample pair in place. */
    void process (float& left, float& right) noexcept
    {
        filtersKnownSilent = false;
        colour1.process (left, right);
        colour2.process (left, right);
        colour3.process (left, right);

        const float c = lowCutRamp.next();
        if (c > 0.0f)
        {
            float l = left, r = right;
            lowCut.process (l, r);
            left = c * l + (1.0f - c) * left;
            right = c * r + (1.0f - c) * right;
        }

        const float g = boostRamp.next();
        if (g > 0.0f)
        {
            float l = left, r = right;
            boost1.process (l, r);
            boost2.process (l, r);
            boost3.process (l, r);
            left = g * l + (1.0f - g) * left;
            right = g * r + (1.0f - g) * right;
        }

        // Zero for finite samples; NaN once either is not finite (checked per block).
        health += (left - left) + (right - right);
    }

    /** A sub-block in place, the same as process for every sample pair in turn (each
        filter runs over the block at once); then a filter state that went non-finite (a NaN
        or inf sample, an overflow) is cleared, so it is forgotten within the block. */
    void process (float* left, float* right, int numSamples) noexcept;

    /** Clears the seven filter states; the ramps keep their values. */
    void reset() noexcept;

    /** After prepareBlock: whether silence in gives silence out with nothing to move, so
        process may be left out on silence (no filter holds anything, the switch ramps stand
        at their targets). */
    bool isSettled() const noexcept
    {
        return boostRamp.step == 0.0f && lowCutRamp.step == 0.0f && health == 0.0f && filtersSilent();
    }

    float getBoostWeight() const noexcept { return boostRamp.value; }
    float getLowCutWeight() const noexcept { return lowCutRamp.value; }

private:
    static constexpr int chunkLength = kSubBlockSize;

    void processChunk (float* left, float* right, int numSamples) noexcept;
    /** Every filter in use over the interleaved frames in one pipelined chain, when each
        switch's weights in the chunk are all above 0 or all 0; false, having done nothing,
        when they are not. */
    bool processAsOneChain (const float* lowCutWeights, const float* boostWeights, float* frames, int numFrames) noexcept;
    /** The pipeline of processAsOneChain, for the switches whose filters run. */
    template <bool withLowCut, bool withBoost>
    void runChain (const float* lowCutWeights, const float* boostWeights, float* frames, int numFrames) noexcept;
    /** The sections runChain takes, in order (each filter and its section), then idle's. */
    using ChainSections = std::array<std::pair<CBiquad*, int>, 8>;
    template <bool withLowCut, bool withBoost>
    ChainSections chainSections (CBiquad& idle) noexcept;
    /** Cross-fades the interleaved frames with their copy through the filters by the
        weights, one per frame; the filters run only over the frames whose weight is above 0. */
    template <std::size_t numFilters>
    static void crossFade (CBiquad* const (&filters)[numFilters], const float* weights, float* frames, int numFrames) noexcept;
    void clearIfNotFinite() noexcept;
    /** Whether every filter state is exactly zero. The states change only while processing
        (or with a new rate), so once found silent they are not looked at again until then. */
    bool filtersSilent() const noexcept
    {
        if (! filtersKnownSilent)
            filtersKnownSilent = colour1.isSilent() && colour2.isSilent() && colour3.isSilent() && lowCut.isSilent()
                                 && boost1.isSilent() && boost2.isSilent() && boost3.isSilent();
        return filtersKnownSilent;
    }

    CBiquad colour1, colour2, colour3;
    CBiquad lowCut;
    CBiquad boost1, boost2, boost3;
    float boostTarget = 0.0f, lowCutTarget = 0.0f;
    LinearRamp boostRamp, lowCutRamp;
    float health = 0.0f;
    mutable bool filtersKnownSilent = false;
};

} // namespace zarvo
