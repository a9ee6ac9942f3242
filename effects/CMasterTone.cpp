#include "effects/CMasterTone.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zarvo
{

namespace
{
    struct Design
    {
        int type, order;
        float frequency, q, gainDb;
    };

    // Peaks take the bandwidth in octaves as q; the low cut a resonance amount.
    constexpr Design colourDesigns[] = { { kBiquadPeak, 0, 54.9f, 2.14f, 6.54f },
                                         { kBiquadPeak, 0, 4250.0f, 1.15f, -0.31f },
                                         { kBiquadPeak, 0, 12000.0f, 3.2f, 8.51f } };
    constexpr Design lowCutDesign { kBiquadHighPass, 2, 45.0f, 0.35f, 0.0f };
    constexpr Design boostDesigns[] = { { kBiquadPeak, 0, 54.9f, 2.14f, 7.54f },
                                        { kBiquadPeak, 0, 4250.0f, 1.15f, -8.31f },
                                        { kBiquadPeak, 0, 12000.0f, 3.2f, 10.0f } };

    void design (CBiquad& filter, const Design& d, float rate) noexcept
    {
        filter.setup (d.type, d.order, d.frequency, d.q, d.gainDb, rate);
    }
}

void CMasterTone::setSampleRate (float rate) noexcept
{
    filtersKnownSilent = false;
    design (colour1, colourDesigns[0], rate);
    design (colour2, colourDesigns[1], rate);
    design (colour3, colourDesigns[2], rate);
    design (lowCut, lowCutDesign, rate);
    design (boost1, boostDesigns[0], rate);
    design (boost2, boostDesigns[1], rate);
    design (boost3, boostDesigns[2], rate);
}

void CMasterTone::prepareBlock (int numSamples) noexcept
{
    clearIfNotFinite();
    const int length = numSamples > 0 ? numSamples : 1;
    lowCutRamp.setTarget (lowCutTarget, length);
    boostRamp.setTarget (boostTarget, length);
}

void CMasterTone::process (float* left, float* right, int numSamples) noexcept
{
    filtersKnownSilent = false;
    for (int start = 0; start < numSamples; start += chunkLength)
        processChunk (left + start, right + start, std::min (chunkLength, numSamples - start));
    clearIfNotFinite();
}

void CMasterTone::processChunk (float* left, float* right, int n) noexcept
{
    colour1.process (left, right, n);
    colour2.process (left, right, n);
    colour3.process (left, right, n);

    CBiquad* const lowCutFilters[] = { &lowCut };
    crossFade (lowCutFilters, lowCutRamp, left, right, n);
    CBiquad* const boostFilters[] = { &boost1, &boost2, &boost3 };
    crossFade (boostFilters, boostRamp, left, right, n);

    for (int i = 0; i < n; ++i)
        health += (left[i] - left[i]) + (right[i] - right[i]);
}

template <std::size_t numFilters>
void CMasterTone::crossFade (CBiquad* const (&filters)[numFilters], LinearRamp& ramp, float* left, float* right, int n) noexcept
{
    float weight[chunkLength];
    for (int i = 0; i < n; ++i)
        weight[i] = ramp.next();

    // The ramp moves one way, so the samples with a weight above 0 form one run.
    int first = 0, end = n;
    while (first < n && ! (weight[first] > 0.0f))
        ++first;
    while (end > first && ! (weight[end - 1] > 0.0f))
        --end;
    if (first == end)
        return;

    float wetLeft[chunkLength], wetRight[chunkLength];
    const int length = end - first;
    std::copy_n (left + first, length, wetLeft);
    std::copy_n (right + first, length, wetRight);
    for (auto* filter : filters)
        filter->process (wetLeft, wetRight, length);

    for (int i = first; i < end; ++i)
    {
        const float w = weight[i];
        left[i] = w * wetLeft[i - first] + (1.0f - w) * left[i];
        right[i] = w * wetRight[i - first] + (1.0f - w) * right[i];
    }
}

void CMasterTone::reset() noexcept
{
    for (auto* filter : { &colour1, &colour2, &colour3, &lowCut, &boost1, &boost2, &boost3 })
        filter->reset();
    health = 0.0f;
    filtersKnownSilent = false;
}

void CMasterTone::clearIfNotFinite() noexcept
{
    // Any filter that saw the bad sample holds it in its state; clearing all of them costs
    // nothing audible next to the click the bad sample made.
    if (std::isnan (health))
        reset();
}

} // namespace zarvo
