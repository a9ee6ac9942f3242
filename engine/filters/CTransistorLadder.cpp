#include "engine/filters/CTransistorLadder.h"

#include "dsp/MathConstants.h"
#include "dsp/Sse2.h"
#include "engine/filters/FilterShapers.h"

#include <algorithm>

namespace zarvo
{

using namespace filterShapers;

void CTransistorLadder::setup (float note, float f, float resonance, FilterOutput newOutput) noexcept
{
    output = newOutput;
    const float w = tanApprox (kPiF * f);
    G = w / (1.0f + w);
    const float highCutoffEase = std::clamp ((note - 110.0f) / 25.0f, 0.0f, 1.0f);
    k = 1.13f * resonance * (1.0f - 0.5f * highCutoffEase);
    if (output != FilterOutput::lowPass)
        k *= 2.05f;
}

namespace
{
// Left and right in the two low lanes of a register (the upper two run on zeros): each step
// below is the scalar step of FilterShapers for both channels at once, the same operations
// in the same order, so the samples are the same. The soft clipper divides twice; a
// register divides both channels in the time of one.
inline __m128 lanes (float x) noexcept { return _mm_set1_ps (x); }

inline __m128 softClipLanes (__m128 y) noexcept
{
    const __m128 a = _mm_andnot_ps (_mm_set1_ps (-0.0f), y);
    const __m128 c = _mm_add_ps (_mm_add_ps (_mm_mul_ps (y, y), a), lanes (1.0f));
    return _mm_div_ps (y, _mm_add_ps (_mm_div_ps (lanes (1.0f), c), a));
}

inline __m128 saturate137Lanes (__m128 y) noexcept { return _mm_mul_ps (lanes (137.0f / 37.0f), softClipLanes (y)); }
inline __m128 saturate87Lanes (__m128 y) noexcept { return _mm_mul_ps (lanes (87.0f / 37.0f), softClipLanes (y)); }

inline __m128 loadPair (const float* pair) noexcept
{
    return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (pair));
}

inline void storePair (float* pair, __m128 v) noexcept
{
    _mm_storel_pi (reinterpret_cast<__m64*> (pair), v);
}

/** The input averaged with the previous one, which it replaces. */
inline __m128 averageWithPrevious (__m128 input, float* previousInput) noexcept
{
    const __m128 averaged = _mm_mul_ps (_mm_add_ps (input, loadPair (previousInput)), lanes (0.5f));
    storePair (previousInput, input);
    return averaged;
}

/** Where the fourth stage will land, from the current states (loaded into s on the way). */
inline __m128 predictFourthStage (__m128 averaged, __m128 g, const float (&states)[4][2], __m128 (&s)[4]) noexcept
{
    __m128 predicted = saturate137Lanes (_mm_mul_ps (lanes (0.37f), averaged));
    for (int i = 0; i < 4; ++i)
    {
        s[i] = loadPair (states[i]);
        predicted = _mm_add_ps (s[i], _mm_mul_ps (g, _mm_sub_ps (predicted, s[i])));
    }
    return predicted;
}

/** The first stage's input: the feedback solved ahead from the prediction, then saturated. */
inline __m128 feedBack (__m128 averaged, __m128 predicted, float G, float k, bool lowPass) noexcept
{
    const float G2 = G * G;
    const float feedbackDivisor = G2 * G2 * k + 1.0f;
    const __m128 u = _mm_sub_ps (averaged, _mm_div_ps (_mm_mul_ps (lanes (k), predicted), lanes (feedbackDivisor)));
    return lowPass ? saturate137Lanes (_mm_mul_ps (u, lanes (0.37f))) : saturate87Lanes (_mm_mul_ps (u, lanes (0.74f)));
}

/** The four one-pole stages in turn from u, each moving its state on; the low-pass
    saturates between them. */
inline void runStages (__m128 u, __m128 g, bool lowPass, const __m128 (&s)[4], float (&states)[4][2], __m128 (&y)[4]) noexcept
{
    __m128 v = u;
    for (int i = 0; i < 4; ++i)
    {
        const __m128 d = _mm_mul_ps (g, _mm_sub_ps (v, s[i]));
        y[i] = _mm_add_ps (s[i], d);
        storePair (states[i], _mm_add_ps (y[i], d));
        v = lowPass ? saturate137Lanes (_mm_mul_ps (lanes (0.37f), y[i])) : y[i];
    }
}

/** The output's mix of the stages. */
inline __m128 mixStages (FilterOutput output, float k, __m128 u, const __m128 (&y)[4]) noexcept
{
    switch (output)
    {
        case FilterOutput::lowPass:
            return _mm_mul_ps (_mm_mul_ps (y[3], lanes (0.33f)), lanes (1.0f + k));
        case FilterOutput::bandPass:
            return _mm_mul_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (lanes (4.0f), y[1]), _mm_mul_ps (lanes (8.0f), y[2])),
                                           _mm_mul_ps (lanes (4.0f), y[3])),
                               lanes (0.33f));
        case FilterOutput::highPass:
        default:
            return _mm_mul_ps (_mm_add_ps (_mm_sub_ps (_mm_add_ps (_mm_sub_ps (u, _mm_mul_ps (lanes (4.0f), y[0])),
                                                                   _mm_mul_ps (lanes (6.0f), y[1])),
                                                       _mm_mul_ps (lanes (4.0f), y[2])),
                                           y[3]),
                               lanes (0.33f));
    }
}
} // namespace

void CTransistorLadder::process (float& left, float& right) noexcept
{
    const bool lowPass = output == FilterOutput::lowPass;
    const __m128 g = lanes (G);
    const __m128 averaged = averageWithPrevious (_mm_setr_ps (left, right, 0.0f, 0.0f), state.previousInput);

    __m128 s[4];
    const __m128 predicted = predictFourthStage (averaged, g, state.s, s);
    const __m128 u = feedBack (averaged, predicted, G, k, lowPass);
    __m128 y[4];
    runStages (u, g, lowPass, s, state.s, y);

    alignas (16) float samples[4];
    _mm_store_ps (samples, mixStages (output, k, u, y));
    left = samples[0];
    right = samples[1];
}

void CTransistorLadder::reset() noexcept
{
    state = {};
}

} // namespace zarvo
