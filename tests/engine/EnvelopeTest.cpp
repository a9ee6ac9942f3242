#include "dsp/SubBlockSize.h"
#include "engine/CEnvelope.h"
#include "engine/CFadeIn.h"
#include "engine/CGateRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zarvo;

namespace
{
constexpr float rate = 44100.0f;

struct EnvelopeSettings
{
    float attack = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
    float velocity = 1.0f, velocityScale = 0.0f;
    bool smoothAttack = false;
};

// An envelope started as a voice starts one: rate, key scaling, reset, first settings.
CEnvelope startedEnvelope (const EnvelopeSettings& s, float key = 63.0f, float keyScale = 0.0f,
                           bool curved = false, float sampleRate = rate)
{
    CEnvelope env;
    env.setSampleRate (sampleRate);
    env.setKeyScale (key, keyScale);
    env.reset();
    env.setCurved (curved);
    env.setTimes (s.attack, 0.0f, s.decay, s.sustain, s.release, s.velocity, s.velocityScale, kSubBlockSize, s.smoothAttack);
    return env;
}

// Runs with the gate held until the envelope has left its attack; returns the samples.
std::vector<float> runAttack (CEnvelope& env, int limit)
{
    std::vector<float> out;
    while (env.getState() == CEnvelope::attack && (int) out.size() < limit)
        out.push_back (env.process (true));
    return out;
}
} // namespace

// Attack 0 lasts 0.25 ms (11.025 samples at 44.1 kHz): 12 samples in attack, full level on
// the 13th. A smooth attack is one sample long and full level comes on the second.
TEST (Envelope, ShortestAttackReachesFullLevelOnTheThirteenthSample)
{
    for (bool curved : { false, true })
    {
        SCOPED_TRACE (curved ? "curved" : "linear");
        CEnvelope env = startedEnvelope ({}, 63.0f, 0.0f, curved);
        for (int i = 1; i <= 12; ++i)
        {
            EXPECT_EQ (env.getState(), CEnvelope::attack) << "sample " << i;
            EXPECT_LT (env.process (true), 1.0f) << "sample " << i;
        }
        EXPECT_EQ (env.process (true), 1.0f);
        EXPECT_EQ (env.getState(), CEnvelope::hold);
    }

    EnvelopeSettings smooth;
    smooth.smoothAttack = true;
    CEnvelope env = startedEnvelope (smooth, 63.0f, 0.0f, true);
    EXPECT_EQ (env.process (true), 0.0f);
    EXPECT_EQ (env.process (true), 1.0f);
}

struct KeyFactorCase
{
    float key;
    double factor;
};

class EnvelopeKeyScale : public ::testing::TestWithParam<KeyFactorCase>
{
};

// Key scale 1 multiplies every time by 2^((1 - key/63) * 4): 16 at key 0, 1 at key 63,
// 0.0598 at key 127. Attack 0.3 lasts 10 * 0.3^3 + 0.00025 = 0.27025 s; release 0.3 has the
// time constant 0.3^2 + 0.001 = 0.091 s.
TEST_P (EnvelopeKeyScale, ScalesAttackAndReleaseTimes)
{
    const KeyFactorCase c = GetParam();

    EnvelopeSettings s;
    s.attack = 0.3f;
    s.release = 0.3f;
    CEnvelope env = startedEnvelope (s, c.key, 1.0f);
    const auto attackSamples = (double) runAttack (env, 1 << 22).size();
    const double expected = 0.27025 * c.factor * rate;
    EXPECT_NEAR (attackSamples, expected, 0.001 * expected + 1.0);

    // Release from the full level: the output falls to 1/e after one time constant.
    for (int i = 0; i < 200; ++i)
        env.process (true);
    ASSERT_EQ (env.getOutput(), 1.0f);
    int samples = 0;
    while (env.process (false) > std::exp (-1.0f))
        ++samples;
    EXPECT_NEAR (samples, 0.091 * c.factor * rate, 0.01 * 0.091 * c.factor * rate + 1.0);
}

INSTANTIATE_TEST_SUITE_P (Keys, EnvelopeKeyScale, ::testing::Values (
    KeyFactorCase { 0.0f, 16.0 },
    KeyFactorCase { 63.0f, 1.0 },
    KeyFactorCase { 127.0f, 0.059777 }));

// Decay falls from the peak towards the sustain level with the time constant
// 2 * decay^2 + 0.003 s and then holds the sustain level; a release from sustain starts at
// that level and ends the envelope once its stage falls below 1e-6 (ln 1e6 = 13.8 time
// constants).
TEST (Envelope, DecaysToSustainAndReleasesToOff)
{
    EnvelopeSettings s;
    s.decay = 0.2f;      // 0.083 s
    s.sustain = 0.4f;
    s.release = 0.1f;    // 0.011 s
    CEnvelope env = startedEnvelope (s);
    runAttack (env, 100);
    while (env.getState() == CEnvelope::hold)
        EXPECT_EQ (env.process (true), 1.0f);

    const int timeConstant = (int) std::lround (0.083 * rate);
    float out = 0.0f;
    for (int i = 0; i < timeConstant; ++i)
        out = env.process (true);
    EXPECT_NEAR (out, 0.4 + 0.6 * std::exp (-1.0), 0.005);

    for (int i = 0; i < 20 * timeConstant && env.getState() == CEnvelope::decay; ++i)
        env.process (true);
    ASSERT_EQ (env.getState(), CEnvelope::sustain);
    EXPECT_FLOAT_EQ (env.process (true), 0.4f);

    const double releaseConstant = 0.011 * rate;
    EXPECT_NEAR (env.process (false), 0.4 * (1.0 - 1.0 / releaseConstant), 1e-5);
    int samples = 1;
    while (! env.isFinished())
    {
        env.process (false);
        ++samples;
    }
    EXPECT_NEAR (samples, std::log (1e6) * releaseConstant, 0.02 * releaseConstant);
    EXPECT_EQ (env.process (false), 0.0f);
    EXPECT_EQ (env.process (true), 0.0f) << "a finished envelope stays off";
}

// A release starts from the level reached, whatever the stage: part-way up the attack, or at
// the full level during the hold.
TEST (Envelope, ReleaseStartsFromTheLevelReached)
{
    EnvelopeSettings s;
    s.attack = 0.3f;
    s.release = 0.3f;
    CEnvelope env = startedEnvelope (s, 63.0f, 0.0f, true);
    float reached = 0.0f;
    for (int i = 0; i < 3000; ++i)
        reached = env.process (true);
    ASSERT_EQ (env.getState(), CEnvelope::attack);
    // 3000 of 11918 attack samples, shaped by the log curve.
    const double x = 3000.0 / 11918.0;
    EXPECT_NEAR (reached, x * std::log10 (1.0 + (std::pow (10.0, 2.5) - 1.0) * x) / 2.5, 0.001);

    const double releaseConstant = 0.091 * rate;
    EXPECT_NEAR (env.process (false), reached * (1.0 - 1.0 / releaseConstant), 1e-6);
    EXPECT_EQ (env.getState(), CEnvelope::release);
    for (int i = 1; i < (int) std::lround (releaseConstant); ++i)
        env.process (false);
    EXPECT_NEAR (env.getOutput(), reached * std::exp (-1.0), 0.01 * reached);

    CEnvelope held = startedEnvelope ({});
    while (held.getState() != CEnvelope::hold)
        held.process (true);
    held.process (true);
    EXPECT_NEAR (held.process (false), 1.0 - 1.0 / (0.001 * rate), 1e-6);
}

struct VelocityCase
{
    float velocity, scale, peak;
};

class EnvelopeVelocity : public ::testing::TestWithParam<VelocityCase>
{
};

// The peak is (velocity - 1) * scale + 1.
TEST_P (EnvelopeVelocity, ScalesThePeak)
{
    const VelocityCase c = GetParam();
    EnvelopeSettings s;
    s.velocity = c.velocity;
    s.velocityScale = c.scale;
    s.sustain = 0.5f;
    CEnvelope env = startedEnvelope (s);
    runAttack (env, 100);
    EXPECT_FLOAT_EQ (env.process (true), c.peak);
    while (env.getState() != CEnvelope::sustain)
        env.process (true);
    EXPECT_FLOAT_EQ (env.process (true), 0.5f * c.peak);
}

INSTANTIATE_TEST_SUITE_P (Cases, EnvelopeVelocity, ::testing::Values (
    VelocityCase { 0.5f, 0.0f, 1.0f },
    VelocityCase { 0.5f, 1.0f, 0.5f },
    VelocityCase { 0.25f, 0.5f, 0.625f },
    VelocityCase { 1.0f, 1.0f, 1.0f }));

// A switched-off envelope outputs 0 and does not move; switched on, it carries on where it
// stood. Its settings ignore updates meanwhile.
TEST (Envelope, StandsStillWhileOff)
{
    EnvelopeSettings s;
    s.attack = 0.1f;   // 452 samples
    CEnvelope env = startedEnvelope (s);
    for (int i = 0; i < 100; ++i)
        env.process (true);
    const float before = env.getOutput();

    env.setOn (false);
    env.setTimes (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, kSubBlockSize, false);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (env.process (i % 2 == 0), 0.0f);
    EXPECT_EQ (env.getState(), CEnvelope::attack);

    env.setOn (true);
    const float next = env.process (true);
    EXPECT_NEAR (next, before + 1.0f / (0.01025f * rate), 1e-5);
}

// Legato: a new envelope continues the old one's stage and level, including a release.
TEST (Envelope, CopiedStateContinuesTheOtherEnvelope)
{
    EnvelopeSettings s;
    s.decay = 0.2f;
    s.sustain = 0.3f;
    CEnvelope old = startedEnvelope (s);
    for (int i = 0; i < 2000; ++i)
        old.process (true);
    CEnvelope next = startedEnvelope (s);
    next.copyState (old);
    EXPECT_EQ (next.getState(), CEnvelope::decay);
    EXPECT_FLOAT_EQ (next.process (true), old.process (true));

    old.process (false);
    next.copyState (old);
    EXPECT_FLOAT_EQ (next.process (false), old.process (false));
}

// Kill: the gate fades to silence in 10 ms from the level reached, never from above full
// level (here killed on the sample after it opened).
TEST (GateRamp, KilledVoiceIsSilentAfterTenMilliseconds)
{
    for (float sampleRate : { 22050.0f, 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (sampleRate);
        CGateRamp gate;
        gate.start (sampleRate, false);
        EXPECT_EQ (gate.process(), 1.0f);
        gate.process();
        EXPECT_EQ (gate.getState(), CGateRamp::open);

        gate.kill();
        const double fade = 0.01 * sampleRate;
        for (int i = 1; i < (int) std::ceil (fade); ++i)
        {
            const float level = gate.process();
            ASSERT_GT (level, 0.0f) << "sample " << i;
            ASSERT_NEAR (level, 1.0 - i / fade, 1e-4) << "sample " << i;
        }
        gate.process();
        gate.process();
        EXPECT_TRUE (gate.isClosed());
        EXPECT_EQ (gate.process(), 0.0f);
    }

    CGateRamp partial;
    partial.start (44100.0f, true);
    for (int i = 0; i < 100; ++i)
        partial.process();
    partial.kill();
    EXPECT_NEAR (partial.process(), 100.0f / 220.5f - 1.0f / 441.0f, 1e-5f);
}

// A smooth attack opens the gate over 5 ms (220.5 samples at 44.1 kHz); without it the gate
// is open on the first sample.
TEST (GateRamp, SmoothAttackOpensOverFiveMilliseconds)
{
    for (float sampleRate : { 22050.0f, 44100.0f })
    {
        SCOPED_TRACE (sampleRate);
        CGateRamp gate;
        gate.start (sampleRate, true);
        const int samples = (int) std::ceil (0.005 * sampleRate);
        for (int i = 1; i < samples; ++i)
            ASSERT_NEAR (gate.process(), (double) i / (0.005 * sampleRate), 1e-4) << "sample " << i;
        EXPECT_EQ (gate.process(), 1.0f);
        EXPECT_EQ (gate.getState(), CGateRamp::open);
    }

    CGateRamp instant;
    instant.start (44100.0f, false);
    EXPECT_EQ (instant.process(), 1.0f);
}

struct FadeCase
{
    float knob, sampleRate, seconds;
};

class FadeIn : public ::testing::TestWithParam<FadeCase>
{
};

// The fade-in reaches 1 after 7 knob^2 + 0.0001 seconds, stepping once per sub-block; its
// output is level * logCurve (level), 0.5 * 0.880 half-way.
TEST_P (FadeIn, ReachesFullLevelAfterItsTime)
{
    const FadeCase c = GetParam();
    CFadeIn fade;
    fade.setTime (c.knob, kSubBlockSize, c.sampleRate);
    fade.restart();

    const double blocks = c.seconds * c.sampleRate / kSubBlockSize;
    const int expectedBlocks = (int) std::ceil (blocks);
    int taken = 0;
    while (fade.getLevel() < 1.0f && taken < expectedBlocks + 2)
    {
        fade.process();
        ++taken;
        if (taken == (int) std::lround (blocks / 2) && blocks > 100)
        {
            EXPECT_NEAR (fade.getOutput(), 0.5 * 0.8801, 0.005);
        }
    }
    EXPECT_NEAR (taken, expectedBlocks, 1);
    EXPECT_EQ (fade.getOutput(), 1.0f);
    fade.process();
    EXPECT_EQ (fade.getLevel(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Times, FadeIn, ::testing::Values (
    FadeCase { 0.0f, 44100.0f, 0.0001f },
    FadeCase { 0.5f, 44100.0f, 1.7501f },
    FadeCase { 1.0f, 48000.0f, 7.0001f },
    FadeCase { 0.2f, 22050.0f, 0.2801f }));

// A block of samples is the same, sample for sample, as the samples one by one: through every
// stage, with the gate closing mid-block and the settings still moving or arrived.
TEST (Envelope, BlocksMatchSingleSamplesThroughEveryStage)
{
    // glideBlocks: 0 keeps the settings; else they are aimed anew every fourth sub-block and
    // glide over that many sub-blocks (4: they never arrive, up to the envelope's end).
    struct Case { const char* name; EnvelopeSettings settings; bool curved; int gateOffAt; int glideBlocks; };
    const Case cases[] = {
        { "short stages",        { 0.02f, 0.15f, 0.4f, 0.15f }, false, 5000, 0 },
        { "curved attack",       { 0.1f, 0.2f, 0.6f, 0.2f },    true,  9000, 0 },
        { "release in attack",   { 0.3f, 0.2f, 0.6f, 0.1f },    false, 301,  0 },
        { "no sustain",          { 0.0f, 0.1f, 0.0f, 0.1f },    false, 7001, 0 },
        { "settings moving",     { 0.05f, 0.15f, 0.5f, 0.15f }, false, 6017, 1 },
        { "settings gliding to the end", { 0.05f, 0.15f, 0.5f, 0.15f }, true, 6017, 4 },
        { "release in a gliding attack", { 0.3f, 0.2f, 0.6f, 0.1f }, true, 301, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CEnvelope single = startedEnvelope (c.settings, 63.0f, 0.0f, c.curved);
        CEnvelope block = startedEnvelope (c.settings, 63.0f, 0.0f, c.curved);
        const auto& s = c.settings;

        for (int start = 0; start < 40000; start += kSubBlockSize)
        {
            if (c.glideBlocks > 0 && start % (4 * kSubBlockSize) == 0)
            {
                // A knob turning: the release and the sustain level glide.
                const float turn = std::sin ((float) start * 0.001f);
                const float sustain = s.sustain + 0.3f * turn, release = s.release * (1.0f + 0.2f * turn);
                for (CEnvelope* env : { &single, &block })
                    env->setTimes (s.attack, 0.0f, s.decay, sustain, release, s.velocity, s.velocityScale,
                                   c.glideBlocks * kSubBlockSize, s.smoothAttack);
            }

            // The gate closes at the first sub-block boundary past gateOffAt.
            const bool gate = start < c.gateOffAt;
            float out[kSubBlockSize];
            block.processBlock (gate, out, kSubBlockSize);
            for (int i = 0; i < kSubBlockSize; ++i)
                ASSERT_EQ (out[i], single.process (gate)) << "sample " << start + i;
            ASSERT_EQ (block.getState(), single.getState()) << "block at " << start;
            ASSERT_EQ (block.getOutput(), single.getOutput()) << "block at " << start;
        }
        EXPECT_TRUE (single.isFinished());
    }
}

// Settings given again and again once the envelope has arrived at them are then changed: the
// change is taken as from settings given for the first time.
TEST (Envelope, AChangeAfterRepeatedSettingsIsTaken)
{
    struct Change
    {
        const char* name;
        float sustain, key;
        float expectedSustained;
    };
    const Change changes[] = {
        { "unchanged", 0.5f, 63.0f, 0.5f },
        { "sustain level", 0.8f, 63.0f, 0.8f },
        { "key scaling alone (the release time)", 0.5f, 10.0f, 0.5f },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.name);
        EnvelopeSettings s;
        s.sustain = 0.5f;
        s.release = 0.3f;
        CEnvelope env = startedEnvelope (s, 63.0f, 1.0f);
        auto block = [&] (float sustain) {
            env.setTimes (s.attack, 0.0f, s.decay, sustain, s.release, s.velocity, s.velocityScale, kSubBlockSize, s.smoothAttack);
            float last = 0.0f;
            for (int i = 0; i < kSubBlockSize; ++i)
                last = env.process (true);
            return last;
        };
        for (int b = 0; b < 200; ++b)
            block (0.5f);
        ASSERT_EQ (env.getState(), CEnvelope::sustain);

        env.setKeyScale (c.key, 1.0f);
        EXPECT_NEAR (block (c.sustain), c.expectedSustained, 1e-5f);
        EXPECT_NEAR (block (c.sustain), c.expectedSustained, 1e-5f);

        // The release time follows the key scaling in force: count the release's samples
        // against an envelope started at that key with the same settings.
        EnvelopeSettings released = s;
        released.sustain = c.sustain;
        CEnvelope reference = startedEnvelope (released, c.key, 1.0f);
        for (int b = 0; b < 200; ++b)
        {
            reference.setTimes (s.attack, 0.0f, s.decay, c.sustain, s.release, s.velocity, s.velocityScale, kSubBlockSize, false);
            for (int i = 0; i < kSubBlockSize; ++i)
                reference.process (true);
        }
        int releaseSamples = 0, referenceSamples = 0;
        while (! env.isFinished() && releaseSamples < 10000000)
        {
            env.process (false);
            ++releaseSamples;
        }
        while (! reference.isFinished() && referenceSamples < 10000000)
        {
            reference.process (false);
            ++referenceSamples;
        }
        EXPECT_EQ (releaseSamples, referenceSamples);
    }
}

// A fade-in whose knob moves after the same time was given many times takes the new time.
TEST (FadeIn, AKnobMovedAfterRepeatedTimesIsTaken)
{
    CFadeIn fade, fresh;
    for (int b = 0; b < 10; ++b)
        fade.setTime (0.5f, kSubBlockSize, rate);
    fade.setTime (0.2f, kSubBlockSize, rate);
    fresh.setTime (0.2f, kSubBlockSize, rate);
    fade.restart();
    fresh.restart();
    for (int b = 0; b < 50; ++b)
        EXPECT_EQ (fade.process(), fresh.process());
}
