#include "effects/CFlanger.h"

#include "dsp/CBiquad.h"
#include "ModulatedEffectSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
constexpr float defaultDelay = (7.0f - 1.0f) / 24.0f;   // 7 ms on the 1..25 ms knob
constexpr float noFeedback = 0.5f;

// Wet only, no feedback, free-running at ten seconds a cycle and started at phase 0.
CFlanger wetFlanger (float rate, float delay, float depth, float lfoPhase = 0.0f)
{
    CFlanger flanger;
    flanger.setSampleRate (rate);
    flanger.on = true;
    flanger.mix = 1.0f;
    flanger.sync = false;
    flanger.speedMs = 10000.0f;
    flanger.depth = depth;
    flanger.width = 0.0f;
    flanger.feedback = noFeedback;
    flanger.delay = delay;
    flanger.lfoPhase = lfoPhase;
    flanger.transportStarted();
    return flanger;
}

// Where the wet shelf alone puts the centre of a pulse (its delay at low frequencies).
double shelfCentre (float rate)
{
    CBiquad shelf;
    shelf.setup (kBiquadHighShelf, 0, 6000.0f, 1.5f, -24.0f, rate);
    std::vector<float> response (2000);
    float l = 1.0f, r = 1.0f;
    for (auto& y : response)
    {
        shelf.process (l, r);
        y = l;
        l = r = 0.0f;
    }
    return pulseBetween (response, 0, 1999).centre;
}

// The centre of the pulse an impulse gives, in samples.
Pulse impulsePulse (CFlanger& flanger, int length)
{
    std::vector<float> left ((size_t) length), right ((size_t) length);
    left[0] = right[0] = 1.0f;
    runInSubBlocks (flanger, left, right);
    return pulseBetween (left, 0, length - 1);
}
} // namespace

// At the default 7 ms knob (0.25) the base delay D is (1 + 25 * 0.25) ms = 319.725 samples at
// 44.1 kHz and the sweep floor W is (0.04 + 0.3 * 0.25) ms = 5.0715 samples; the feedback
// path adds one sample. Depth 0 holds D; full depth at the LFO's top (a quarter cycle) is W.
TEST (CFlanger, BaseDelayAndSweepFloorAtTheDefaultDelay)
{
    const double lag = 1.0 + shelfCentre (44100.0f);

    CFlanger still = wetFlanger (44100.0f, defaultDelay, 0.0f);
    const Pulse atBase = impulsePulse (still, 1000);
    EXPECT_NEAR (atBase.area, 1.0, 1e-4);
    EXPECT_NEAR (atBase.centre, 319.725 + lag, 0.01);

    CFlanger swept = wetFlanger (44100.0f, defaultDelay, 1.0f, 0.25f);
    const Pulse atFloor = impulsePulse (swept, 1000);
    EXPECT_NEAR (atFloor.area, 1.0, 1e-4);
    EXPECT_NEAR (atFloor.centre, 5.0715 + lag, 0.01);
}

// The shortest setting's floor is 0.04 ms: 1.764 samples at 44.1 kHz, but under 1.5 below
// 37.5 kHz, where the all-pass line would hand back its oldest sample (silence here). The
// floor stays at 1.5 samples there and is unchanged from 44.1 kHz up.
TEST (CFlanger, SweptDelayNeverFallsBelowOneAndAHalfSamples)
{
    struct Case { float rate; double floor; };
    for (const Case c : { Case { 22050.0f, 1.5 }, Case { 32000.0f, 1.5 }, Case { 44100.0f, 1.764 }, Case { 96000.0f, 3.84 } })
    {
        SCOPED_TRACE (c.rate);
        CFlanger flanger = wetFlanger (c.rate, 0.0f, 1.0f, 0.25f);
        const Pulse p = impulsePulse (flanger, 200);
        EXPECT_NEAR (p.area, 1.0, 1e-3);
        EXPECT_NEAR (p.centre, c.floor + 1.0 + shelfCentre (c.rate), 0.01);
    }
}

// The wet path feeds 0.93 (2 feedback - 1) of itself back: the knob's 0 %, +100 % and -100 %
// (normalised 0.5, 1 and 0) give 0, 0.93 and -0.93, so at mix 1 a steady input comes out
// 1 / (1 - c) times as loud.
TEST (CFlanger, FeedbackTable)
{
    struct Case { float feedback; double c; };
    for (const Case k : { Case { 0.5f, 0.0 }, Case { 1.0f, 0.93 }, Case { 0.0f, -0.93 } })
    {
        SCOPED_TRACE (k.feedback);
        CFlanger flanger = wetFlanger (44100.0f, defaultDelay, 0.0f);
        flanger.feedback = k.feedback;
        std::vector<float> left (44100 * 3, 1.0f), right (left.size(), 1.0f);
        runInSubBlocks (flanger, left, right);
        EXPECT_NEAR (left.back(), 1.0 / (1.0 - k.c), 1e-4 / (1.0 - k.c));
        EXPECT_EQ (left.back(), right.back());
    }
}

// At depth 0 the flanger is a fixed comb: an impulse late in the LFO's cycle rings exactly as
// one early in it. With depth the sweep makes them differ.
TEST (CFlanger, DepthZeroIsAStaticComb)
{
    for (float depth : { 0.0f, 0.5f })
    {
        CFlanger early = wetFlanger (44100.0f, defaultDelay, depth);
        CFlanger late = wetFlanger (44100.0f, defaultDelay, depth);
        early.speedMs = late.speedMs = 25.0f;
        early.feedback = late.feedback = 0.8f;

        std::vector<float> silenceL (32 * 100), silenceR (silenceL.size());
        runInSubBlocks (late, silenceL, silenceR);

        std::vector<float> earlyL (32 * 200), earlyR (earlyL.size());
        earlyL[0] = earlyR[0] = 1.0f;
        auto lateL = earlyL, lateR = earlyR;
        runInSubBlocks (early, earlyL, earlyR);
        runInSubBlocks (late, lateL, lateR);

        float difference = 0.0f;
        for (size_t n = 0; n < earlyL.size(); ++n)
            difference = std::max (difference, std::abs (earlyL[n] - lateL[n]));
        // Only the rounding of the read position, which depends on where the line writes.
        if (depth == 0.0f)
            EXPECT_LT (difference, 1e-4f);
        else
            EXPECT_GT (difference, 1e-2f);
    }
}
