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
    // Both channels side by side, so that each filter runs them in one vector register.
    alignas (16) float frames[2 * chunkLength];
    for (int i = 0; i < n; ++i)
    {
        frames[2 * i] = left[i];
        frames[2 * i + 1] = right[i];
    }

    CBiquad::processInterleavedPair (colour1, colour2, frames, n);
    colour3.processInterleaved (frames, n);

    CBiquad* const lowCutFilters[] = { &lowCut };
    crossFade (lowCutFilters, lowCutRamp, frames, n);
    CBiquad* const boostFilters[] = { &boost1, &boost2, &boost3 };
    crossFade (boostFilters, boostRamp, frames, n);

    for (int i = 0; i < n; ++i)
    {
        left[i] = frames[2 * i];
        right[i] = frames[2 * i + 1];
    }

    for (int i = 0; i < n; ++i)
        health += (left[i] - left[i]) + (right[i] - right[i]);
}

template <std::size_t numFilters>
void CMasterTone::crossFade (CBiquad* const (&filters)[numFilters], LinearRamp& ramp, float* frames, int n) noexcept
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

    alignas (16) float wet[2 * chunkLength];
    const int length = end - first;
    std::copy_n (frames + 2 * first, 2 * length, wet);
    // In pairs, in order.
    std::size_t f = 0;
    for (; f + 1 < numFilters; f += 2)
        CBiquad::processInterleavedPair (*filters[f], *filters[f + 1], wet, length);
    if (f < numFilters)
        filters[f]->processInterleaved (wet, length);

    for (int i = first; i < end; ++i)
    {
        const float w = weight[i];
        float* frame = frames + 2 * i;
        const float* wetFrame = wet + 2 * (i - first);
        frame[0] = w * wetFrame[0] + (1.0f - w) * frame[0];
        frame[1] = w * wetFrame[1] + (1.0f - w) * frame[1];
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
