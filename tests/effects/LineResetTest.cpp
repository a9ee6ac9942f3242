// Clearing a delay line only marks it empty. A cleared line must read exactly as a line whose
// memory holds zeros, and the effects built on the lines must still fall silent at a reset.

#include "dsp/CAllpassDelayLine.h"
#include "dsp/CDelayLine.h"
#include "effects/CChorus.h"
#include "effects/CDelay.h"
#include "effects/CEchoLine.h"
#include "effects/CFlanger.h"
#include "effects/ReverbAllpassLine.h"
#include "effects/ReverbSelector.h"

#include "EffectSignals.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{

constexpr int kLineSize = 48;

// Each line as the tests drive it: one call with an input and a delay in samples, and the
// slot its writes go to after `calls` calls since it was sized (the echo line restarts at
// slot 0 when cleared, so its fresh twin needs no calls).
struct HermiteLine
{
    CDelayLine line;
    float process (float x, float d) { return line.process (x, d); }
    static constexpr bool restartsAtSlotZero = false;
};

struct AllpassLine
{
    CAllpassDelayLine line;
    float process (float x, float d) { return line.process (x, d); }
    static constexpr bool restartsAtSlotZero = false;
};

struct EchoLine
{
    CEchoLine line;
    float process (float x, float d) { return line.process (x, (double) d); }
    static constexpr bool restartsAtSlotZero = true;
};

struct SpaceAllpassLine
{
    ReverbAllpassLine line;
    float process (float x, float d)
    {
        return line.process (x, d, ToneShelfCoefficients::design (0.8f, 0.9f, 1.0f / 44100.0f));
    }
    static constexpr bool restartsAtSlotZero = false;
};

/** A line that was never cleared and whose memory holds nothing but zeros, writing where
    a line sized at the same time writes after `calls` calls: sized afresh, then fed zeros. */
template <typename Kind>
std::unique_ptr<Kind> zeroedTwin (long calls)
{
    auto twin = std::make_unique<Kind>();
    twin->line.setSize (kLineSize);
    if (! Kind::restartsAtSlotZero)
        for (long k = 0; k < calls % kLineSize; ++k)
            twin->process (0.0f, 2.0f);
    return twin;
}

template <typename Kind>
class ClearedLine : public testing::Test {};

using LineKinds = testing::Types<HermiteLine, AllpassLine, EchoLine, SpaceAllpassLine>;
TYPED_TEST_SUITE (ClearedLine, LineKinds);

// Runs of random inputs at random delays (held through each run, so the echo ring grows and
// shrinks between runs), with clears between them; after each clear the line must give the
// same samples as its zeroed twin, bit for bit.
TYPED_TEST (ClearedLine, GivesTheSameSamplesAsALineOfZeros)
{
    std::mt19937 random (99);
    std::uniform_real_distribution<float> input (-1.0f, 1.0f);
    std::uniform_real_distribution<float> delay (0.0f, (float) kLineSize + 2.0f);

    TypeParam marked;
    marked.line.setSize (kLineSize);
    std::unique_ptr<TypeParam> twin;
    long calls = 0;
    int compared = 0;

    for (int run = 0; run < 300; ++run)
    {
        if (random() % 3 == 0)
        {
            marked.line.clear();
            twin = zeroedTwin<TypeParam> (calls);
        }

        const float d = run % 5 == 0 ? std::floor (delay (random)) : delay (random);
        const int length = (int) (random() % (3 * kLineSize));
        for (int k = 0; k < length; ++k, ++calls)
        {
            const float x = input (random);
            const float y = marked.process (x, d);
            if (twin != nullptr)
            {
                ASSERT_EQ (y, twin->process (x, d)) << "run " << run << ", call " << k << ", delay " << d;
                ++compared;
            }
        }
    }
    EXPECT_GT (compared, 10000);
}

// Every effect that holds lines, run on noise, then reset: silence in gives silence out from
// the first sample, and neither the reset nor what follows allocates.
struct LineEffectCase
{
    const char* name;
    std::function<std::unique_ptr<IEffect>()> make;

    friend void PrintTo (const LineEffectCase& c, std::ostream* out) { *out << c.name; }
};

class EffectReset : public testing::TestWithParam<LineEffectCase> {};

TEST_P (EffectReset, SilencesEveryLineWithoutAllocating)
{
    auto effect = GetParam().make();
    auto left = test::repeatableNoise (20000, 0.5f);
    auto right = test::repeatableNoise (20000, 0.5f, 77);
    for (size_t start = 0; start < left.size(); start += 32)
        effect->process (&left[start], &right[start], 32);

    std::vector<float> silentLeft (32 * 2800), silentRight (32 * 2800);  // two seconds
    {
        const test::AllocationCounter counter;
        effect->reset();
        for (size_t start = 0; start < silentLeft.size(); start += 32)
            effect->process (&silentLeft[start], &silentRight[start], 32);
        EXPECT_EQ (counter.count(), 0u);
    }
    for (size_t i = 0; i < silentLeft.size(); ++i)
        ASSERT_TRUE (silentLeft[i] == 0.0f && silentRight[i] == 0.0f) << "sample " << i;
}

std::unique_ptr<IEffect> chorus()
{
    auto c = std::make_unique<CChorus>();
    c->setSampleRate (44100.0f);
    c->on = true;
    c->mix = 1.0f;
    c->depth = 1.0f;
    c->width = 1.0f;
    return c;
}

std::unique_ptr<IEffect> flanger()
{
    auto f = std::make_unique<CFlanger>();
    f->setSampleRate (44100.0f);
    f->on = true;
    f->mix = 1.0f;
    f->depth = 1.0f;
    f->feedback = 0.9f;
    f->delay = 0.5f;
    return f;
}

std::unique_ptr<IEffect> delay()
{
    auto d = std::make_unique<CDelay>();
    d->setSampleRate (44100.0f);
    d->setTempo (240.0f);
    d->on = true;
    d->mix = 1.0f;
    d->feedback = 0.9f;
    d->width = 1.0f;
    d->lowPass = 1.0f;
    d->leftIndex = 9;
    d->rightIndex = 12;
    return d;
}

std::unique_ptr<IEffect> reverb (bool space)
{
    auto r = std::make_unique<ReverbSelector>();
    r->setSampleRate (44100.0f);
    r->on = true;
    r->mode = space;
    r->mix = 1.0f;
    r->size = 0.7f;
    r->damp = 0.8f;
    r->preDelay = 120.0f;
    r->bass = 0.5f;
    r->treble = 0.5f;
    r->parametersUpdated (32);
    return r;
}

INSTANTIATE_TEST_SUITE_P (LineEffects, EffectReset,
                          testing::Values (LineEffectCase { "Chorus", chorus },
                                           LineEffectCase { "Flanger", flanger },
                                           LineEffectCase { "Delay", delay },
                                           LineEffectCase { "Plate", [] { return reverb (false); } },
                                           LineEffectCase { "Space", [] { return reverb (true); } }),
                          [] (const testing::TestParamInfo<LineEffectCase>& caseInfo) { return std::string (caseInfo.param.name); });

} // namespace
} // namespace zarvo
