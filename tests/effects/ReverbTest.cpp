/*
 * Tests the reverb selector in both its modes by driving a ReverbSelector through a small fixture:
 * the fixture switches it on, copies a settings struct into its public fields, hands them on with
 * parametersUpdated, and processes buffers in place in sub-blocks of kSubBlockSize. Each test
 * feeds an impulse or repeatable noise and checks the output for channel separation, the arrival
 * time of the first echo, boundedness, the pre-delay limit, reset, mode switching, bad samples at
 * several rates, and behaviour before a rate is set or while off. The helpers firstAbove and
 * allFinite inspect the results.
 */
#include "effects/ReverbSelector.h"

#include "EffectSignals.h"
#include "dsp/SubBlockSize.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{
// The mode field is a bool, and these names give its two values to the tests.
constexpr bool kPlate = false;
constexpr bool kSpace = true;

// The defaults are space mode, fully wet, mid size, no pre-delay and no damp; each test copies
// this struct and changes only the fields it is about.
struct ReverbSettings
{
    bool mode = kSpace;
    float mix = 1.0f;
    float size = 0.5f;
    float preDelay = 0.0f;
    float damp = 0.0f;
    float bass = 0.5f;
    float treble = 0.5f;
};

/** A reverb slot at a rate, on, with its settings handed on as the rack does. */
struct ReverbFixture
{
    ReverbSelector reverb;

    // The rate is set and the state reset before any settings are applied, so the fixture starts
    // from a cleared reverb at that rate; the rate defaults to 44.1 kHz.
    explicit ReverbFixture (const ReverbSettings& s, float rate = 44100.0f)
    {
        reverb.setSampleRate (rate);
        reverb.reset();
        apply (s);
    }

    // Every field is written before parametersUpdated is called with the sub-block size; tests
    // that change settings midway, such as the mode switch, call this again on the same fixture.
    void apply (const ReverbSettings& s)
    {
        reverb.on = true;
        reverb.mode = s.mode;
        reverb.mix = s.mix;
        reverb.size = s.size;
        reverb.preDelay = s.preDelay;
        reverb.damp = s.damp;
        reverb.bass = s.bass;
        reverb.treble = s.treble;
        reverb.parametersUpdated (kSubBlockSize);
    }

    // Processes the buffers in place, one sub-block at a time, so a buffer of any length works.
    void run (std::vector<float>& left, std::vector<float>& right)
    {
        for (size_t start = 0; start < left.size(); start += kSubBlockSize)
        {
            // The last chunk is shorter when the length is not a multiple of the sub-block: with a
            // sub-block of 32, 10000 samples would end in a chunk of 16.
            const int n = (int) std::min ((size_t) kSubBlockSize, left.size() - start);
            reverb.process (&left[start], &right[start], n);
        }
    }
};

// Returns the index of the first sample whose magnitude exceeds the threshold, or x.size() when
// none does, so callers compare against the size to mean never.
size_t firstAbove (const std::vector<float>& x, float threshold)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return i;
    return x.size();
}

bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

// With damp at 0, a signal only on the left must leave the right exactly zero at every size, while
// the left still carries sound 20000 samples in.
TEST (SpaceReverb, WithoutDampTheChannelsNeverMix)
{
    for (float size : { 0.0f, 0.4f, 1.0f })
    {
        ReverbSettings s;
        s.size = size;
        s.mix = 0.6f;
        ReverbFixture f (s);
        auto left = test::repeatableNoise (3 * 44100, 0.8f);
        std::vector<float> right (left.size(), 0.0f);
        f.run (left, right);
        EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float v) { return v == 0.0f; })) << size;
        EXPECT_GT (std::abs (left[20000]), 0.0f);
    }
}

TEST (SpaceReverb, AnImpulseFirstArrivesAfterTheOutputLineLength)
{
    // Output lines of 15 ms at size 0 and 150 ms at size 1, swept by up to 0.405 ms (the
    // interpolator reaches one sample further).
    const double rate = 44100.0;
    // 0.000405 s at 44.1 kHz is about 17.9 samples, plus 2 gives about 19.9 samples either side of
    // the expected 661.5 (size 0) or 6615 (size 1).
    const double sweep = 0.000405 * rate + 2.0;
    struct Case { float size; double seconds; };
    for (const Case c : { Case { 0.0f, 0.015 }, Case { 1.0f, 0.150 } })
    {
        ReverbSettings s;
        s.size = c.size;
        ReverbFixture f (s);
        std::vector<float> left (10000), right (10000);
        left[0] = right[0] = 1.0f;
        f.run (left, right);
        const double expected = c.seconds * rate;
        // A threshold of 1e-6 treats anything at or below -120 dBFS as not yet arrived.
        EXPECT_NEAR ((double) firstAbove (left, 1e-6f), expected, sweep) << c.size;
        EXPECT_NEAR ((double) firstAbove (right, 1e-6f), expected, sweep) << c.size;
    }
}

// At full size, damp and bass, at both treble extremes, one second of loud noise followed by
// silence must give finite output peaking below 10, and the last second must be quieter than that
// peak.
TEST (SpaceReverb, LargestSizeAndFullDampStayBounded)
{
    for (float treble : { 0.0f, 1.0f })
    {
        ReverbSettings s;
        s.size = 1.0f;
        s.damp = 1.0f;
        s.bass = 1.0f;
        s.treble = treble;
        ReverbFixture f (s);
        auto left = test::repeatableNoise (44100, 1.0f);
        auto right = test::repeatableNoise (44100, 1.0f, 31);
        // Resizing pads both buffers with zeros, leaving 19 s of silence for the tail.
        left.resize (20 * 44100);
        right.resize (20 * 44100);
        f.run (left, right);
        float peak = 0.0f;
        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        EXPECT_LT (peak, 10.0f) << treble;
        float lastSecond = 0.0f;
        for (size_t i = left.size() - 44100; i < left.size(); ++i)
            lastSecond = std::max (lastSecond, std::abs (left[i]));
        EXPECT_LT (lastSecond, peak) << treble;
    }
}

// In plate mode, different damp and bass leave the output bit for bit identical; the last check
// shows the reverb changed the signal at all.
TEST (PlateReverb, DampAndBassChangeNothing)
{
    ReverbSettings a;
    a.mode = kPlate;
    a.damp = 0.0f;
    a.bass = 0.0f;
    ReverbSettings b = a;
    b.damp = 1.0f;
    b.bass = 0.9f;

    ReverbFixture fa (a), fb (b);
    auto left = test::repeatableNoise (44100, 0.5f);
    auto right = test::repeatableNoise (44100, 0.5f, 5);
    auto left2 = left, right2 = right;
    fa.run (left, right);
    fb.run (left2, right2);
    EXPECT_EQ (left, left2);
    EXPECT_EQ (right, right2);
    EXPECT_NE (left, test::repeatableNoise (44100, 0.5f));
}

// Pre-delays of 1000 ms and 1e6 ms give identical output, so anything longer is held to one
// second, and the first echo comes at or after sample 44100.
TEST (Reverbs, PreDelayIsLimitedToOneSecond)
{
    for (bool mode : { kPlate, kSpace })
    {
        std::vector<float> outputs[2];
        int k = 0;
        for (float preDelay : { 1000.0f, 1.0e6f })
        {
            ReverbSettings s;
            s.mode = mode;
            s.size = 0.0f;
            s.preDelay = preDelay;
            ReverbFixture f (s);
            std::vector<float> left (50000), right (50000);
            left[0] = right[0] = 1.0f;
            f.run (left, right);
            outputs[k++] = left;
        }
        EXPECT_EQ (outputs[0], outputs[1]) << mode;
        const size_t first = firstAbove (outputs[0], 1e-6f);
        EXPECT_GE (first, 44100u) << mode;
        EXPECT_LT (first, 50000u) << mode;
        if (mode == kSpace)
        {
            // For the space reverb at size 0 that is 44100 plus the 661.5-sample output line,
            // within the same sweep tolerance as above.
            EXPECT_NEAR ((double) first, 44100.0 + 0.015 * 44100.0, 0.000405 * 44100.0 + 2.0);
        }
    }
}

// After infinities have entered the tail, reset alone must make a following second of zero input
// give exact zeros in both modes.
TEST (Reverbs, ResetSilencesTheTailEvenAfterAnInfiniteSample)
{
    for (bool mode : { kPlate, kSpace })
    {
        ReverbSettings s;
        s.mode = mode;
        s.damp = 0.8f;
        ReverbFixture f (s);
        auto left = test::repeatableNoise (10000, 0.5f);
        auto right = test::repeatableNoise (10000, 0.5f, 8);
        left[9990] = std::numeric_limits<float>::infinity();
        right[9995] = -std::numeric_limits<float>::infinity();
        f.run (left, right);
        f.reverb.reset();

        std::vector<float> l2 (44100), r2 (44100);
        f.run (l2, r2);
        EXPECT_TRUE (std::all_of (l2.begin(), l2.end(), [] (float v) { return v == 0.0f; })) << mode;
        EXPECT_TRUE (std::all_of (r2.begin(), r2.end(), [] (float v) { return v == 0.0f; })) << mode;
    }
}

// Running the plate in between must leave the space tail as it was: after switching back, the
// output matches a reference that never switched, and samples 100 and 200 show that tail still
// sounding.
TEST (Reverbs, SwitchingTheModeFreezesTheOtherTail)
{
    ReverbSettings s;
    s.damp = 0.7f;
    ReverbFixture switched (s), reference (s);

    auto burst = test::repeatableNoise (4096, 0.5f);
    auto l1 = burst, r1 = burst, l2 = burst, r2 = burst;
    switched.run (l1, r1);
    reference.run (l2, r2);

    s.mode = kPlate;
    switched.apply (s);
    auto pl = test::repeatableNoise (4096, 0.5f, 3), pr = pl;
    switched.run (pl, pr);

    s.mode = kSpace;
    switched.apply (s);
    std::vector<float> la (8192), ra (8192), lb (8192), rb (8192);
    switched.run (la, ra);
    reference.run (lb, rb);
    EXPECT_EQ (la, lb);
    EXPECT_EQ (ra, rb);
    EXPECT_GT (std::abs (la[100]) + std::abs (la[200]), 0.0f);
}

TEST (Reverbs, EveryRateStaysFiniteAndForgetsBadSamplesWithinASubBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate : { 22050.0f, 32000.0f, 44100.0f, 96000.0f, 192000.0f })
        for (bool mode : { kPlate, kSpace })
        {
            ReverbSettings s;
            s.mode = mode;
            s.size = 1.0f;
            s.damp = 1.0f;
            s.preDelay = 1000.0f;
            s.mix = 0.7f;
            ReverbFixture f (s, rate);

            // The cast comes before the division: 22050 gives 11025 samples, so the bad samples at
            // 1000 to 2000 lie in range at every rate.
            const int n = (int) rate / 2;
            auto left = test::repeatableNoise (n, 0.5f);
            auto right = test::repeatableNoise (n, 0.5f, 11);
            left[1000] = nan;
            right[1003] = inf;
            left[2000] = -inf;
            std::vector<float> inL = left, inR = right;
            {
                // The counter only covers processing; the buffers are allocated before it starts.
                const test::AllocationCounter counter;
                f.run (left, right);
                EXPECT_EQ (counter.count(), 0u) << rate << " " << mode;
            }
            for (size_t i = 0; i < left.size(); ++i)
            {
                // The bad samples themselves pass the dry path; nothing after them is lost.
                if (! std::isfinite (inL[i]) || ! std::isfinite (inR[i]))
                    continue;
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << rate << " " << mode << " at " << i;
            }

            // The wet path still carries sound after the pre-delay.
            std::vector<float> l2 ((size_t) rate), r2 ((size_t) rate);
            // Counted from the start of the first buffer, the samples checked below lie 1.9 and
            // 1.95 s in: past the one-second pre-delay, within the full-size tail of noise that
            // ended at 0.5 s.
            f.run (l2, r2);
            EXPECT_TRUE (allFinite (l2) && allFinite (r2));
            EXPECT_GT (std::abs (l2[(size_t) (0.9f * rate)]) + std::abs (l2[(size_t) (0.95f * rate)]), 0.0f) << rate << " " << mode;
        }
}

// Without any setSampleRate call, an impulse must still give finite output that passes 1e-6 within
// 200 sub-blocks.
TEST (Reverbs, UsableBeforeTheFirstRateAndUntouchedWhileOff)
{
    for (bool mode : { kPlate, kSpace })
    {
        ReverbSelector reverb;
        reverb.on = true;
        reverb.mode = mode;
        reverb.mix = 1.0f;
        reverb.size = 0.0f;
        reverb.parametersUpdated (kSubBlockSize);
        std::vector<float> l (kSubBlockSize * 200), r (kSubBlockSize * 200);
        l[0] = r[0] = 1.0f;
        for (size_t s = 0; s < l.size(); s += kSubBlockSize)
            reverb.process (&l[s], &r[s], kSubBlockSize);
        EXPECT_TRUE (allFinite (l));
        EXPECT_LT (firstAbove (l, 1e-6f), l.size()) << mode;

        // The switch is handed on through parametersUpdated before processing, and then a constant
        // 0.3 must come out unchanged.
        reverb.on = false;
        reverb.parametersUpdated (kSubBlockSize);
        std::vector<float> x (kSubBlockSize, 0.3f), y = x;
        reverb.process (x.data(), y.data(), kSubBlockSize);
        EXPECT_EQ (x, std::vector<float> (kSubBlockSize, 0.3f));
    }
}

} // namespace
} // namespace zarvo
