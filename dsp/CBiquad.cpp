#include "dsp/CBiquad.h"

#include "dsp/BiquadSectionPair.h"

#include "dsp/DefaultSampleRate.h"
#include "dsp/MathConstants.h"
#include "dsp/Sse2.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{

namespace
{
// Damping of each cascade order's second-order sections against resonance.
constexpr double resonanceScale[] = { 1.0, 0.98, 0.88, 0.75 };

// Design frequencies stop short of the rate's half. The resonant (second-order) high- and
// low-pass stop earlier: close to the top their poles crowd z = -1, where a cutoff that moves
// from sub-block to sub-block pumps the states up until they run away. At 44.1 kHz this
// holds only the last few cents below 20 kHz.
constexpr double highestFraction = 0.49;
constexpr double highestResonantFraction = 0.45;

// The peak's bandwidth term grows without bound as its band passes the rate's half (sin w
// falls to 0 near the top of the band): beyond this the poles sit on the unit circle in
// float arithmetic. Designs at 44.1 kHz and above stay far below it.
constexpr double largestPeakAlpha = 64.0;

// The peak's bandwidth term stretches its width by w / sin w, so the band keeps its width in
// octaves after the bilinear warp. High in the band that stretch grows without bound and
// spreads a peak over the whole band (at low rates a boost meant for the treble lifts the
// bass too). Above this fraction of the rate the stretch stays at its value there, so the
// peak keeps its prototype's width and narrows toward the rate's half. At 44.1 kHz and above
// every peak the program designs lies below it.
constexpr double widestStretchFraction = 0.3;

inline float runSection (float x, float* s, float b0, float b1, float b2, float a1, float a2, float invA0) noexcept
{
    const float y = (b0 * x + b1 * s[0] + b2 * s[1] - a1 * s[2] - a2 * s[3]) * invA0;
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}
// One second-order section in double precision, before it is stored in float.
struct Design
{
    double nb0 = 1.0, nb1 = 0.0, nb2 = 0.0, na0 = 1.0, na1 = 0.0, na2 = 0.0;
};

// The design's angle, its sine and cosine and the shelf and peak amplitude.
struct Angle
{
    double w, sn, cs, A;
};

Design designPeak (const Angle& g, float q) noexcept
{
    const double octaves = std::clamp ((double) q, 0.001, 20.0);
    const double ws = std::min (g.w, kTwoPi * widestStretchFraction);
    const double sns = ws == g.w ? g.sn : std::sin (ws);
    const double alpha = std::min (std::sinh (std::log (2.0) / 2.0 * octaves * ws / sns) * g.sn, largestPeakAlpha);
    const double A = g.A, cs = g.cs;
    Design d;
    d.nb0 = 1.0 + alpha * A;  d.nb1 = -2.0 * cs;  d.nb2 = 1.0 - alpha * A;
    d.na0 = 1.0 + alpha / A;  d.na1 = -2.0 * cs;  d.na2 = 1.0 - alpha / A;
    return d;
}

Design designShelf (const Angle& g, float q, bool low) noexcept
{
    const double A = g.A, cs = g.cs;
    const double m = g.sn / std::clamp ((double) q, 0.01, 100.0);
    const double beta = 2.0 * std::sqrt (A) * m;
    Design d;
    if (low)
    {
        d.nb0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
        d.nb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
        d.nb2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
        d.na0 = (A + 1.0) + (A - 1.0) * cs + beta;
        d.na1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
        d.na2 = (A + 1.0) + (A - 1.0) * cs - beta;
    }
    else
    {
        d.nb0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
        d.nb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
        d.nb2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
        d.na0 = (A + 1.0) - (A - 1.0) * cs + beta;
        d.na1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
        d.na2 = (A + 1.0) - (A - 1.0) * cs - beta;
    }
    return d;
}

// Order 0: one first-order section; orders 1 to 3: resonant second-order sections.
Design designPass (const Angle& g, double f, double rate, float q, int order, bool high) noexcept
{
    Design d;
    if (order == 0)
    {
        // tan (pi f / rate) by its series.
        const double x = kPi * f / rate;
        const double r = x + x * x * x / 3.0 + 2.0 * std::pow (x, 5.0) / 15.0;
        const double u = (r - 1.0) / (r + 1.0);
        d.nb0 = (high ? 1.0 : r) / (1.0 + r);
        d.nb1 = (high ? -1.0 : r) / (1.0 + r);
        d.na1 = u;
        return d;
    }

    // The resonance amount runs 0..1 (at most Q 6.3 in one section); much beyond that the
    // poles would reach the unit circle.
    const double T = resonanceScale[order];
    const double resonance = std::clamp ((double) q, 0.0, 1.0);
    const double gamma = g.sn * (1.0 - 0.94 * resonance * T);
    const double c = high ? 1.0 + g.cs : 1.0 - g.cs;
    d.nb0 = c / 2.0;  d.nb1 = high ? -c : c;  d.nb2 = c / 2.0;
    d.na0 = 1.0 + gamma;  d.na1 = -2.0 * g.cs;  d.na2 = 1.0 - gamma;
    return d;
}

Design designNotch (const Angle& g, float q) noexcept
{
    const double m = g.sn / std::clamp ((double) q, 0.01, 100.0);
    Design d;
    d.nb0 = 1.0;  d.nb1 = -2.0 * g.cs;  d.nb2 = 1.0;
    d.na0 = 1.0 + 2.0 * m;  d.na1 = -2.0 * g.cs;  d.na2 = 1.0 - 2.0 * m;
    return d;
}
} // namespace

CBiquad::CBiquad() noexcept = default;

void CBiquad::reset() noexcept
{
    std::memset (state, 0, sizeof (state));
}

void CBiquad::setup (int newType, int newOrder, float frequency, float q, float gainDb, float sampleRate) noexcept
{
    if (! isUsableSampleRate (sampleRate) || ! std::isfinite (frequency)
        || ! std::isfinite (q) || ! std::isfinite (gainDb))
        return;

    if (newType != type)
        reset();
    type = newType;

    const bool isPass = newType == kBiquadHighPass || newType == kBiquadLowPass;
    order = isPass ? std::clamp (newOrder, 0, maxOrder) : 0;

    const double rate = sampleRate;
    const bool resonant = isPass && order > 0;
    const double f = std::clamp ((double) frequency, 1.0, (resonant ? highestResonantFraction : highestFraction) * rate);
    const double w = kTwoPi * f / rate;
    const Angle g { w, std::sin (w), std::cos (w), std::pow (10.0, std::clamp ((double) gainDb, -96.0, 96.0) / 40.0) };

    Design d;                               // unknown types pass the signal through
    switch (newType)
    {
        case kBiquadPeak:       d = designPeak (g, q); break;
        case kBiquadLowShelf:   d = designShelf (g, q, true); break;
        case kBiquadHighShelf:  d = designShelf (g, q, false); break;
        case kBiquadHighPass:   d = designPass (g, f, rate, q, order, true); break;
        case kBiquadLowPass:    d = designPass (g, f, rate, q, order, false); break;
        case kBiquadNotch:      d = designNotch (g, q); break;
        default:                break;
    }

    b0 = (float) d.nb0;  b1 = (float) d.nb1;  b2 = (float) d.nb2;
    a1 = (float) d.na1;  a2 = (float) d.na2;
    invA0 = (float) (1.0 / d.na0);
}

void CBiquad::process (float& left, float& right) noexcept
{
    const int sections = getNumSections();
    float l = left, r = right;

    for (int s = 0; s < sections; ++s)
    {
        l = runSection (l, state[s], b0, b1, b2, a1, a2, invA0);
        r = runSection (r, state[s] + 4, b0, b1, b2, a1, a2, invA0);
    }

    left = l;
    right = r;
}

void CBiquad::process (float* left, float* right, int numSamples) noexcept
{
    // Left and right side by side: two independent recursions keep the pipeline busy.
    const int sections = getNumSections();
    for (int s = 0; s < sections; ++s)
    {
        float* st = state[s];
        float lx1 = st[0], lx2 = st[1], ly1 = st[2], ly2 = st[3];
        float rx1 = st[4], rx2 = st[5], ry1 = st[6], ry2 = st[7];
        for (int i = 0; i < numSamples; ++i)
        {
            const float lx = left[i], rx = right[i];
            const float ly = (b0 * lx + b1 * lx1 + b2 * lx2 - a1 * ly1 - a2 * ly2) * invA0;
            const float ry = (b0 * rx + b1 * rx1 + b2 * rx2 - a1 * ry1 - a2 * ry2) * invA0;
            lx2 = lx1;  lx1 = lx;  ly2 = ly1;  ly1 = ly;
            rx2 = rx1;  rx1 = rx;  ry2 = ry1;  ry1 = ry;
            left[i] = ly;
            right[i] = ry;
        }
        st[0] = lx1;  st[1] = lx2;  st[2] = ly1;  st[3] = ly2;
        st[4] = rx1;  st[5] = rx2;  st[6] = ry1;  st[7] = ry2;
    }
}

void CBiquad::processInterleaved (float* frames, int numFrames) noexcept
{
    // Left and right in the two low lanes of one register (the upper two stay 0): each step
    // of the sum is one instruction for both channels, in the order process takes it.
    const __m128 cb0 = _mm_set1_ps (b0), cb1 = _mm_set1_ps (b1), cb2 = _mm_set1_ps (b2);
    const __m128 ca1 = _mm_set1_ps (a1), ca2 = _mm_set1_ps (a2), cInvA0 = _mm_set1_ps (invA0);
    const int sections = getNumSections();
    for (int s = 0; s < sections; ++s)
    {
        float* st = state[s];
        __m128 x1 = _mm_setr_ps (st[0], st[4], 0.0f, 0.0f), x2 = _mm_setr_ps (st[1], st[5], 0.0f, 0.0f);
        __m128 y1 = _mm_setr_ps (st[2], st[6], 0.0f, 0.0f), y2 = _mm_setr_ps (st[3], st[7], 0.0f, 0.0f);
        for (int i = 0; i < numFrames; ++i)
        {
            auto* frame = reinterpret_cast<__m64*> (frames + 2 * i);   // a type that may alias floats
            const __m128 x = _mm_loadl_pi (_mm_setzero_ps(), frame);
            __m128 sum = _mm_add_ps (_mm_mul_ps (cb0, x), _mm_mul_ps (cb1, x1));
            sum = _mm_add_ps (sum, _mm_mul_ps (cb2, x2));
            sum = _mm_sub_ps (sum, _mm_mul_ps (ca1, y1));
            sum = _mm_sub_ps (sum, _mm_mul_ps (ca2, y2));
            const __m128 y = _mm_mul_ps (sum, cInvA0);
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            _mm_storel_pi (frame, y);
        }
        BiquadSectionPair::storeStates (x1, x2, y1, y2, st, nullptr);
    }
}

void CBiquad::processInterleavedPair (CBiquad& first, CBiquad& second, float* frames, int numFrames) noexcept
{
    if (first.getNumSections() != 1 || second.getNumSections() != 1 || numFrames <= 0)
    {
        first.processInterleaved (frames, numFrames);
        second.processInterleaved (frames, numFrames);
        return;
    }

    // Lanes: first's left and right, then second's.
    BiquadSectionPair pair (first, 0, second, 0);
    auto frame = [frames] (int i) { return reinterpret_cast<__m64*> (frames + 2 * i); };   // may alias floats
    const __m128 firstLanes = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
    const __m128 secondLanes = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1));

    // Frame 0 through the first filter alone; then each step takes the next frame into the
    // first and the first's last output into the second; the last output of the first goes
    // through the second alone.
    __m128 x = _mm_loadl_pi (_mm_setzero_ps(), frame (0));
    __m128 y = pair.output (x);
    pair.advance (firstLanes, x, y);
    for (int i = 1; i < numFrames; ++i)
    {
        x = _mm_movelh_ps (_mm_loadl_pi (_mm_setzero_ps(), frame (i)), y);
        y = pair.output (x);
        pair.advance (x, y);
        _mm_storeh_pi (frame (i - 1), y);
    }
    x = _mm_movelh_ps (_mm_setzero_ps(), y);
    y = pair.output (x);
    pair.advance (secondLanes, x, y);
    _mm_storeh_pi (frame (numFrames - 1), y);

    pair.storeStates();
}

} // namespace zarvo
