#include "effects/CMasterTone.h"

#include "dsp/BiquadSectionPair.h"
#include "dsp/Sse2.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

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

    float lowCutWeights[chunkLength], boostWeights[chunkLength];
    lowCutRamp.fill (lowCutWeights, n);
    boostRamp.fill (boostWeights, n);

    if (! processAsOneChain (lowCutWeights, boostWeights, frames, n))
    {
        CBiquad::processInterleavedPair (colour1, colour2, frames, n);
        colour3.processInterleaved (frames, n);

        CBiquad* const lowCutFilters[] = { &lowCut };
        crossFade (lowCutFilters, lowCutWeights, frames, n);
        CBiquad* const boostFilters[] = { &boost1, &boost2, &boost3 };
        crossFade (boostFilters, boostWeights, frames, n);
    }

    for (int i = 0; i < n; ++i)
    {
        left[i] = frames[2 * i];
        right[i] = frames[2 * i + 1];
    }

    for (int i = 0; i < n; ++i)
        health += (left[i] - left[i]) + (right[i] - right[i]);
}

namespace
{
// w * wet + (1 - w) * dry, as the scalar cross-fade takes it.
__m128 fade (float weight, __m128 wet, __m128 dry) noexcept
{
    const __m128 w = _mm_set1_ps (weight);
    return _mm_add_ps (_mm_mul_ps (w, wet), _mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), w), dry));
}

// The chain's frames are left and right pairs of floats; an __m64 may alias them.
__m64* frameAt (float* frames, int i) noexcept { return reinterpret_cast<__m64*> (frames + 2 * i); }

__m128 loadFrame (float* frames, int i) noexcept { return _mm_loadl_pi (_mm_setzero_ps(), frameAt (frames, i)); }

/** Sections run as a pipeline, two to a register: stage s takes frame t - s in step t, and
    each reads what the stage before it gave in the step before, so the recursions of a step do
    not wait on each other. */
template <int numStages>
struct SectionPipeline
{
    static constexpr int numPairs = (numStages + 1) / 2;
    static constexpr int lastStage = numStages - 1;
    static constexpr auto pairCount = (std::size_t) numPairs;

    BiquadSectionPair pairs[pairCount];
    __m128 in[pairCount] {}, out[pairCount];

    /** The sections in their order, two to a pair (each with its stage's filter section). */
    template <std::size_t numSections>
    explicit SectionPipeline (const std::array<std::pair<CBiquad*, int>, numSections>& sections) noexcept
    {
        static_assert (numSections >= 2 * pairCount, "a section for every lane pair");
        for (std::size_t r = 0; r < pairCount; ++r)
            pairs[r] = BiquadSectionPair (*sections[2 * r].first, sections[2 * r].second, *sections[2 * r + 1].first, sections[2 * r + 1].second);
    }

    /** Each stage's output for its input in this step. */
    void run() noexcept
    {
        for (int r = 0; r < numPairs; ++r)
            out[r] = pairs[r].output (in[r]);
    }

    /** The states of the stages that had a frame in step t of n frames move on; while the
        pipeline fills and drains, a stage without one (or an idle one) keeps its states. */
    void advance (int t, int n) noexcept
    {
        if (t >= lastStage && t < n)
        {
            for (int r = 0; r < numPairs; ++r)
                pairs[r].advance (in[r], out[r]);
            return;
        }
        auto running = [t, n] (int stage) { return stage < numStages && t - stage >= 0 && t - stage < n ? -1 : 0; };
        for (int r = 0; r < numPairs; ++r)
        {
            const int low = running (2 * r), high = running (2 * r + 1);
            pairs[r].advance (_mm_castsi128_ps (_mm_setr_epi32 (low, low, high, high)), in[r], out[r]);
        }
    }

    /** Each stage's output becomes the next stage's input; the first stage takes nextFrame. */
    void shift (__m128 nextFrame) noexcept
    {
        for (int r = numPairs - 1; r > 0; --r)
            in[r] = _mm_shuffle_ps (out[r - 1], out[r], _MM_SHUFFLE (1, 0, 3, 2));
        in[0] = _mm_movelh_ps (nextFrame, out[0]);
    }

    void storeStates() const noexcept
    {
        for (const auto& pair : pairs)
            pair.storeStates();
    }
};
} // namespace

bool CMasterTone::processAsOneChain (const float* lowCutWeights, const float* boostWeights, float* frames, int n) noexcept
{
    // Each switch's filters run over the frames whose weight is above 0. While a switch's
    // weights are all above 0 or all 0 in this chunk, its filters run over all of it or none
    // of it, and the sections in use can run as one pipeline; a fade that starts or ends
    // within the chunk takes the filters one by one.
    enum class Share { none, all, some };
    auto share = [n] (const float* weights) {
        int running = 0;
        for (int i = 0; i < n; ++i)
            running += weights[i] > 0.0f ? 1 : 0;
        return running == 0 ? Share::none : (running == n ? Share::all : Share::some);
    };
    const Share lowCutShare = share (lowCutWeights), boostShare = share (boostWeights);
    const bool oneSectionEach = colour1.getNumSections() == 1 && colour2.getNumSections() == 1 && colour3.getNumSections() == 1
                                && lowCut.getNumSections() == 2 && boost1.getNumSections() == 1
                                && boost2.getNumSections() == 1 && boost3.getNumSections() == 1;
    if (n <= 0 || lowCutShare == Share::some || boostShare == Share::some || ! oneSectionEach)
        return false;

    const bool lowCutOn = lowCutShare == Share::all, boostOn = boostShare == Share::all;
    if (lowCutOn && boostOn)
        runChain<true, true> (lowCutWeights, boostWeights, frames, n);
    else if (lowCutOn)
        runChain<true, false> (lowCutWeights, boostWeights, frames, n);
    else if (boostOn)
        runChain<false, true> (lowCutWeights, boostWeights, frames, n);
    else
        runChain<false, false> (lowCutWeights, boostWeights, frames, n);
    return true;
}

template <bool withLowCut, bool withBoost>
CMasterTone::ChainSections CMasterTone::chainSections (CBiquad& idle) noexcept
{
    // The colour's three sections first, then the low cut's two, then the boost's three; the
    // rest are idle's (an odd count leaves the last register's high lanes to it).
    ChainSections sections;
    sections.fill ({ &idle, 0 });
    sections[0] = { &colour1, 0 };
    sections[1] = { &colour2, 0 };
    sections[2] = { &colour3, 0 };
    std::size_t next = 3;
    if constexpr (withLowCut)
    {
        sections[next++] = { &lowCut, 0 };
        sections[next++] = { &lowCut, 1 };
    }
    if constexpr (withBoost)
        for (auto* boost : { &boost1, &boost2, &boost3 })
            sections[next++] = { boost, 0 };
    return sections;
}

template <bool withLowCut, bool withBoost>
void CMasterTone::runChain (const float* lowCutWeights, const float* boostWeights, float* frames, int n) noexcept
{
    using Pipeline = SectionPipeline<3 + (withLowCut ? 2 : 0) + (withBoost ? 3 : 0)>;
    constexpr int lastStage = Pipeline::lastStage, numPairs = Pipeline::numPairs;
    constexpr int lowCutEnd = 4;                            // its fade: stages 3 and 4
    constexpr int boostBegin = withLowCut ? 5 : 3;          // its fade: three stages from here
    static_assert (! withBoost || (boostBegin % 2 == 1 && (boostBegin + 2) / 2 == numPairs - 1),
                   "the boost's fade takes its input from high lanes and gives the chain's output");

    CBiquad idle;
    Pipeline chain (chainSections<withLowCut, withBoost> (idle));
    chain.in[0] = loadFrame (frames, 0);
    const __m128 lowLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
    __m128 lowCutDry = _mm_setzero_ps();                                // stage 3's input a step ago
    __m128 boostDry1 = _mm_setzero_ps(), boostDry2 = _mm_setzero_ps();  // the boost's, one and two steps ago

    for (int t = 0; t < n + lastStage; ++t)
    {
        chain.run();
        chain.advance (t, n);
        if constexpr (withLowCut)
            if (const int f = t - lowCutEnd; f >= 0 && f < n)
                chain.out[2] = BiquadSectionPair::pick (lowLanes, fade (lowCutWeights[f], chain.out[2], _mm_movehl_ps (lowCutDry, lowCutDry)), chain.out[2]);
        // The last stage gives the chain's output; the boost's fade ends there (its other
        // lanes still go on to the next step as they are).
        if (const int f = t - lastStage; f >= 0)
        {
            if constexpr (withBoost)
                _mm_storeh_pi (frameAt (frames, f), fade (boostWeights[f], chain.out[numPairs - 1], boostDry2));
            else if constexpr (lastStage % 2 == 0)
                _mm_storel_pi (frameAt (frames, f), chain.out[numPairs - 1]);
            else
                _mm_storeh_pi (frameAt (frames, f), chain.out[numPairs - 1]);
        }

        if constexpr (withLowCut)
            lowCutDry = chain.in[1];
        if constexpr (withBoost)
        {
            boostDry2 = boostDry1;
            boostDry1 = chain.in[boostBegin / 2];
        }
        chain.shift (t + 1 < n ? loadFrame (frames, t + 1) : _mm_setzero_ps());
    }
    chain.storeStates();
}

template <std::size_t numFilters>
void CMasterTone::crossFade (CBiquad* const (&filters)[numFilters], const float* weight, float* frames, int n) noexcept
{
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
