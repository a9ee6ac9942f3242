#include "effects/CChorus.h"

#include "ModulatedEffectSignals.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
// Free-running, ten seconds a cycle: the sweep barely moves while a pulse passes.
CChorus slowChorus (float rate)
{
    CChorus chorus;
    chorus.setSampleRate (rate);
    chorus.on = true;
    chorus.mix = 1.0f;
    chorus.sync = false;
    chorus.speedMs = 10000.0f;
    chorus.depth = 1.0f;
    chorus.width = 1.0f;
    chorus.transportStarted();
    return chorus;
}
} // namespace

// At full mix half the signal is dry. Each channel's first voice sits 1 + 9 v ms late and its
// second voice, fed from the first, 4 (1 + v) ms later still, where v is the LFO value at full
// depth: at a quarter cycle v is 1 on the left and, half a cycle on at full width, 0 on the
// right. Each voice carries half the pulse (the sweep drifts by hundredths of a sample while
// it passes).
TEST (CChorus, VoicesSpanTheirDelayRangesAtFullDepth)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        CChorus chorus = slowChorus (rate);
        const int quarterCycle = (int) (rate * 10.0f / 4.0f);
        std::vector<float> silenceL ((size_t) (quarterCycle / 32 * 32)), silenceR (silenceL.size());
        runInSubBlocks (chorus, silenceL, silenceR);

        const double ms = rate / 1000.0;
        std::vector<float> left ((size_t) (20 * ms)), right (left.size());
        left[0] = right[0] = 1.0f;
        runInSubBlocks (chorus, left, right);

        EXPECT_NEAR (left[0], 0.5f, 1e-6);
        EXPECT_NEAR (right[0], 0.5f, 1e-6);

        struct Expected { const std::vector<float>& response; double delay; };
        for (const Expected& e : { Expected { left, 10.0 * ms }, Expected { left, 18.0 * ms },
                                   Expected { right, 1.0 * ms }, Expected { right, 5.0 * ms } })
        {
            const Pulse p = pulseBetween (e.response, (int) e.delay - 8, (int) e.delay + 8);
            EXPECT_NEAR (p.area, 0.5, 1e-3) << e.delay;
            EXPECT_NEAR (p.centre, e.delay, 0.05) << e.delay;
        }
    }
}

// Mix glides across a sub-block; at mix 0 the output is the input.
TEST (CChorus, MixZeroPassesTheInput)
{
    CChorus chorus = slowChorus (44100.0f);
    chorus.mix = 0.0f;
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = std::sin (0.01f * (float) i);
    const auto dry = left;
    runInSubBlocks (chorus, left, right);
    EXPECT_EQ (left, dry);
    EXPECT_EQ (right, dry);
}
