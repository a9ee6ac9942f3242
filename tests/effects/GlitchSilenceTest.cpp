// The glitch switched on with nothing to play: it leaves out its sample loop while the
// silence it gets would come out as silence, moving on only what runs whatever the signal
// (its line and clocks, the crusher's hold counter, the gate). Left out, it must sound as if
// it had run, and its output must come back to exact zeros once its input has.

#include "core/DenormalGuard.h"
#include "effects/CGlitch.h"
#include "effects/CGlitchGate.h"

#include "EffectSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{
uint32_t nextRandom (uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

float uniform (uint32_t& seed, float lo, float hi)
{
    return lo + (hi - lo) * (float) nextRandom (seed) / 16777216.0f;
}
} // namespace

// Stretches of silence of any length, with the gate's values, steps, speed, tempo and
// smoothing drawn afresh for each: a gate that skips them ends with the same step and the
// same gains (a probe pair shows them) as one that took them sample by sample. Long steps
// and quick edges let the gains settle between the points where a value is passed.
TEST (CGlitchGate, SkippedSilenceLeavesItWhereTheSampleLoopWould)
{
    const DenormalGuard guard;
    uint32_t seed = 99;
    CGlitchGate loop, skipping;
    for (auto* gate : { &loop, &skipping })
        gate->setSampleRate (44100.0f);

    float smoothing = 0.0f;
    for (int stretch = 0; stretch < 3000; ++stretch)
    {
        // Held for a while, so that the edge ramp settles as it does while the glitch runs.
        if (stretch % 50 == 0)
            smoothing = stretch % 150 == 0 ? uniform (seed, 0.0f, 1.0f) : uniform (seed, 0.0f, 0.3f);
        const int numSteps = 1 + (int) (nextRandom (seed) % 20);
        const int syncIndex = (int) (nextRandom (seed) % 30);
        const float tempo = stretch % 50 == 0 ? 0.0f : uniform (seed, 60.0f, 400.0f);
        const int length = stretch % 4 == 0 ? 1 + (int) (nextRandom (seed) % 40000) : 1 + (int) (nextRandom (seed) % 64);
        float values[CGlitchGate::maxSteps];
        for (float& v : values)
        {
            const uint32_t pick = nextRandom (seed) % 6;
            v = pick == 0 ? 0.0f : pick == 1 ? 1.0f : pick == 2 ? std::numeric_limits<float>::quiet_NaN() : uniform (seed, -0.2f, 1.2f);
        }
        for (auto* gate : { &loop, &skipping })
        {
            gate->numSteps = numSteps;
            gate->syncIndex = syncIndex;
            gate->setTempo (tempo);
            gate->smoothingSetting = smoothing;
            std::copy (std::begin (values), std::end (values), gate->gateValuesLeft);
            std::copy (std::begin (values), std::end (values), gate->gateValuesRight);
            // The right channel a step behind: its values cross at other samples.
            std::rotate (gate->gateValuesRight, gate->gateValuesRight + 1, gate->gateValuesRight + CGlitchGate::maxSteps);
            gate->prepareBlock (length);
        }

        for (int i = 0; i < length; ++i)
        {
            float l = 0.0f, r = 0.0f;
            loop.process (&l, &r);
        }
        skipping.skip (length);
        ASSERT_EQ (skipping.getStep(), loop.getStep()) << "stretch " << stretch;

        float l1 = 1.0f, r1 = -1.0f, l2 = 1.0f, r2 = -1.0f;
        loop.process (&l1, &r1);
        skipping.process (&l2, &r2);
        ASSERT_EQ (l2, l1) << "stretch " << stretch;
        ASSERT_EQ (r2, r1) << "stretch " << stretch;
    }
}

namespace
{
struct GlitchMode
{
    std::string name;
    std::function<void (CGlitch&)> set;
};

void PrintTo (const GlitchMode& m, std::ostream* os)
{
    *os << m.name;
}

void onlyRow (CGlitch& glitch, GlitchRow row)
{
    for (bool& rowSwitch : glitch.rowOn)
        rowSwitch = false;
    glitch.rowOn[(int) row] = true;
}

// Every row alone and all of them, at settings where each does something, on steps that
// differ from one another.
std::vector<GlitchMode> glitchModes()
{
    const auto steps = [] (float* values, float a, float b) {
        for (int s = 0; s < kNumGlitchSteps; ++s)
            values[s] = s % 3 == 0 ? a : b;
    };
    return {
        { "AllRowsAtTheirDefaults", [] (CGlitch&) {} },
        { "Repeat", [=] (CGlitch& g) { onlyRow (g, GlitchRow::repeat); steps (g.repeats, 3.0f, 1.0f); } },
        { "LowPass", [=] (CGlitch& g) { onlyRow (g, GlitchRow::lowPass); steps (g.lowPass, 30.0f, 90.0f); } },
        { "HighPass", [=] (CGlitch& g) { onlyRow (g, GlitchRow::highPass); steps (g.highPass, 41.0f, 110.0f); } },
        { "SampleHold", [=] (CGlitch& g) { onlyRow (g, GlitchRow::sampleHold); steps (g.hold, 0.0f, 0.6f); } },
        { "BitCrush", [=] (CGlitch& g) { onlyRow (g, GlitchRow::bitCrush); steps (g.crush, 0.9f, 0.2f); } },
        { "Gate", [=] (CGlitch& g) { onlyRow (g, GlitchRow::gate); steps (g.gate, 0.3f, 0.8f); } },
        { "EveryRowAtWork", [=] (CGlitch& g) {
              steps (g.repeats, 2.0f, 0.0f);
              steps (g.lowPass, 70.0f, 120.0f);
              steps (g.highPass, 60.0f, 40.0f);
              steps (g.hold, 0.4f, 0.1f);
              steps (g.crush, 0.5f, 0.0f);
              steps (g.gate, 0.6f, 1.0f);
          } },
        { "FewStepsFastAndHalfMixed", [=] (CGlitch& g) {
              g.numSteps = 3;
              g.requestedSpeed = 8;
              g.mix = 0.5f;
              steps (g.repeats, 4.0f, 2.0f);
              steps (g.gate, 0.5f, 0.2f);
              steps (g.hold, 0.3f, 0.0f);
          } },
    };
}

/** A glitch switched on with every row, 1/8 steps, full mix, then set to the mode. */
std::unique_ptr<CGlitch> glitchIn (const GlitchMode& mode)
{
    auto glitch = std::make_unique<CGlitch>();
    glitch->setSampleRate (44100.0f);
    glitch->setTempo (120.0f);
    glitch->on = true;
    glitch->mix = 1.0f;
    glitch->requestedSpeed = 12;
    for (bool& rowSwitch : glitch->rowOn)
        rowSwitch = true;
    std::fill (std::begin (glitch->lowPass), std::end (glitch->lowPass), 136.0f);
    std::fill (std::begin (glitch->highPass), std::end (glitch->highPass), 40.0f);
    std::fill (std::begin (glitch->gate), std::end (glitch->gate), 1.0f);
    mode.set (*glitch);
    return glitch;
}

bool allZero (const std::vector<float>& samples)
{
    for (float x : samples)
        if (x != 0.0f)
            return false;
    return true;
}
} // namespace

class GlitchModes : public ::testing::TestWithParam<GlitchMode> {};

// Bursts and silences, the tempo and the rows' values moving in the silences. The twin gets
// its silence as the smallest denormal numbers: not silent to the bit, so it runs its sample
// loop, yet zeros to every sum under the audio thread's flush to zero. The glitch given true
// zeros leaves its loop out: both must give the very same samples throughout.
TEST_P (GlitchModes, LeftOutSilenceSoundsAsTheSampleLoop)
{
    const DenormalGuard guard;
    auto sleeper = glitchIn (GetParam()), twin = glitchIn (GetParam());
    const float denormal = std::numeric_limits<float>::denorm_min();
    const auto noise = test::repeatableNoise (44100, 0.9f, 3);

    std::vector<float> l1 (32), r1 (32), l2 (32), r2 (32);
    for (int block = 0; block < 44100 * 9 / 32; ++block)
    {
        const int second = block * 32 / 44100;
        const bool sounding = second % 3 == 0 && block % (44100 / 32) < 20000 / 32;
        for (int i = 0; i < 32; ++i)
        {
            const float x = sounding ? noise[(size_t) ((block * 32 + i) % 44100)] : 0.0f;
            l1[(size_t) i] = r1[(size_t) i] = sounding ? x : 0.0f;
            l2[(size_t) i] = r2[(size_t) i] = sounding ? x : denormal;
        }
        if (! sounding && block % 700 == 0)
            for (auto* glitch : { sleeper.get(), twin.get() })
            {
                glitch->setTempo (glitch->getStepLength() > 10000 ? 133.0f : 120.0f);
                glitch->hold[block % kNumGlitchSteps] = 0.5f;
                glitch->gate[(block + 1) % kNumGlitchSteps] = 0.4f;
                glitch->lowPass[(block + 2) % kNumGlitchSteps] = 80.0f;
            }
        sleeper->process (l1.data(), r1.data(), 32);
        twin->process (l2.data(), r2.data(), 32);
        ASSERT_EQ (l1, l2) << "block " << block;
        ASSERT_EQ (r1, r2) << "block " << block;
        ASSERT_EQ (sleeper->getStep(), twin->getStep()) << "block " << block;
    }
}

// Two seconds after a burst ends, the output is exact zeros, and stays so.
TEST_P (GlitchModes, OutputComesBackToExactZerosAfterItsInput)
{
    const DenormalGuard guard;
    auto glitch = glitchIn (GetParam());
    const auto noise = test::repeatableNoise (44100, 0.9f, 5);

    std::vector<float> left (32), right (32);
    for (int block = 0; block < 44100 * 6 / 32; ++block)
    {
        const bool sounding = block < 44100 / 32;
        for (int i = 0; i < 32; ++i)
            left[(size_t) i] = right[(size_t) i] = sounding ? noise[(size_t) (block * 32 + i)] : 0.0f;
        glitch->process (left.data(), right.data(), 32);
        if (block * 32 >= 3 * 44100)
        {
            ASSERT_TRUE (allZero (left)) << "block " << block;
            ASSERT_TRUE (allZero (right)) << "block " << block;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Glitch, GlitchModes, ::testing::ValuesIn (glitchModes()),
                          [] (const auto& param) { return param.param.name; });
