#pragma once

#include "dsp/CBiquad.h"
#include "dsp/Sse2.h"

namespace zarvo
{

/** Two biquad sections side by side in one vector register: left and right of the first in
    the low lanes, of the second in the high ones. Each lane takes the sums of
    CBiquad::process in its order, so a pair gives the samples of its sections run one by one.
    Loaded from the sections' states, run, and stored back. */
struct BiquadSectionPair
{
    __m128 b0, b1, b2, a1, a2, invA0;
    __m128 x1, x2, y1, y2;
    float* low = nullptr;
    float* high = nullptr;

    BiquadSectionPair() noexcept = default;

    BiquadSectionPair (CBiquad& lowFilter, int lowSection, CBiquad& highFilter, int highSection) noexcept
        : low (lowFilter.getSectionState (lowSection)), high (highFilter.getSectionState (highSection))
    {
        const auto p = lowFilter.getCoefficients(), q = highFilter.getCoefficients();
        auto lanes = [] (float a, float b) { return _mm_setr_ps (a, a, b, b); };
        b0 = lanes (p.b0, q.b0);
        b1 = lanes (p.b1, q.b1);
        b2 = lanes (p.b2, q.b2);
        a1 = lanes (p.a1, q.a1);
        a2 = lanes (p.a2, q.a2);
        invA0 = lanes (p.invA0, q.invA0);
        x1 = _mm_setr_ps (low[0], low[4], high[0], high[4]);
        x2 = _mm_setr_ps (low[1], low[5], high[1], high[5]);
        y1 = _mm_setr_ps (low[2], low[6], high[2], high[6]);
        y2 = _mm_setr_ps (low[3], low[7], high[3], high[7]);
    }

    __m128 output (__m128 x) const noexcept
    {
        __m128 sum = _mm_add_ps (_mm_mul_ps (b0, x), _mm_mul_ps (b1, x1));
        sum = _mm_add_ps (sum, _mm_mul_ps (b2, x2));
        sum = _mm_sub_ps (sum, _mm_mul_ps (a1, y1));
        sum = _mm_sub_ps (sum, _mm_mul_ps (a2, y2));
        return _mm_mul_ps (sum, invA0);
    }

    void advance (__m128 x, __m128 y) noexcept
    {
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    /** Only the lanes set in mask move on; the others keep their states. */
    void advance (__m128 mask, __m128 x, __m128 y) noexcept
    {
        x2 = pick (mask, x1, x2);
        x1 = pick (mask, x, x1);
        y2 = pick (mask, y1, y2);
        y1 = pick (mask, y, y1);
    }

    void storeStates() const noexcept { storeStates (x1, x2, y1, y2, low, high); }

    /** x1, x2, y1, y2 registers back into the section states they came from: lanes 0 and 1
        into low (left, right), lanes 2 and 3 into high unless it is null. */
    static void storeStates (__m128 x1, __m128 x2, __m128 y1, __m128 y2, float* low, float* high) noexcept
    {
        alignas (16) float lanes[4][4];
        _mm_store_ps (lanes[0], x1);
        _mm_store_ps (lanes[1], x2);
        _mm_store_ps (lanes[2], y1);
        _mm_store_ps (lanes[3], y2);
        for (int k = 0; k < 4; ++k)
        {
            low[k] = lanes[k][0];
            low[4 + k] = lanes[k][1];
            if (high != nullptr)
            {
                high[k] = lanes[k][2];
                high[4 + k] = lanes[k][3];
            }
        }
    }

    /** The lanes of fresh where mask is set, of kept elsewhere. */
    static __m128 pick (__m128 mask, __m128 fresh, __m128 kept) noexcept
    {
        return _mm_or_ps (_mm_and_ps (mask, fresh), _mm_andnot_ps (mask, kept));
    }
};

} // namespace zarvo
