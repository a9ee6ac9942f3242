#include "dsp/MathConstants.h"
#include "engine/filters/CTransistorLadder.h"
#include "engine/filters/FilterShapers.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarvo
{
namespace
{
using namespace filterShapers;

/** One channel of the ladder, step by step as its description reads: the input averaged with
    the last one, the fourth stage predicted from the states, the feedback solved ahead, four
    one-pole stages (saturated between them for the low-pass), and the stages mixed. */
struct OneChannelLadder
{
    float G = 0.0f, k = 0.0f;
    FilterOutput output = FilterOutput::lowPass;
    float s[4] {};
    float previousInput = 0.0f;

    float process (float input)
    {
        const bool lowPass = output == FilterOutput::lowPass;
        const float averaged = (input + previousInput) * 0.5f;
        previousInput = input;
        float predicted = saturate137 (0.37f * averaged);
        for (float state : s)
            predicted = state + G * (predicted - state);

        const float feedbackDivisor = G * G * (G * G) * k + 1.0f;
        float u = averaged - k * predicted / feedbackDivisor;
        u = lowPass ? saturate137 (u * 0.37f) : saturate87 (u * 0.74f);

        float y[4];
        float v = u;
        for (int i = 0; i < 4; ++i)
        {
            const float d = G * (v - s[i]);
            y[i] = s[i] + d;
            s[i] = y[i] + d;
            v = lowPass ? saturate137 (0.37f * y[i]) : y[i];
        }
        if (output == FilterOutput::lowPass)
            return y[3] * 0.33f * (1.0f + k);
        if (output == FilterOutput::bandPass)
            return (4.0f * y[1] - 8.0f * y[2] + 4.0f * y[3]) * 0.33f;
        return (u - 4.0f * y[0] + 6.0f * y[1] - 4.0f * y[2] + y[3]) * 0.33f;
    }
};

TEST (CTransistorLadder, EachChannelGivesTheSamplesOfTheLadderStepByStep)
{
    // Bit for bit, for every output, low to high cutoffs (the high-cutoff ease included),
    // no resonance to full, and the two channels fed different signals loud enough to
    // saturate.
    const auto noise = test::repeatableNoise (2 * 2000, 2.0f);
    struct Setting { float note, f, resonance; };
    const Setting settings[] = { { 30.0f, 0.002f, 0.0f }, { 69.0f, 0.02f, 0.5f }, { 100.0f, 0.15f, 0.9f }, { 125.0f, 0.45f, 1.0f } };
    for (auto output : { FilterOutput::lowPass, FilterOutput::bandPass, FilterOutput::highPass })
    {
        for (const auto& setting : settings)
        {
            CTransistorLadder ladder;
            ladder.setup (setting.note, setting.f, setting.resonance, output);
            OneChannelLadder channels[2];
            for (auto& c : channels)
            {
                const float w = tanApprox (kPiF * setting.f);
                c.G = w / (1.0f + w);
                const float ease = std::fmin (std::fmax ((setting.note - 110.0f) / 25.0f, 0.0f), 1.0f);
                c.k = 1.13f * setting.resonance * (1.0f - 0.5f * ease) * (output != FilterOutput::lowPass ? 2.05f : 1.0f);
                c.output = output;
            }
            for (size_t i = 0; i < noise.size(); i += 2)
            {
                float left = noise[i], right = noise[i + 1];
                ladder.process (left, right);
                ASSERT_EQ (left, channels[0].process (noise[i])) << "output " << (int) output << ", f " << setting.f << ", sample " << i / 2;
                ASSERT_EQ (right, channels[1].process (noise[i + 1])) << "output " << (int) output << ", f " << setting.f << ", sample " << i / 2;
            }
        }
    }
}

} // namespace
} // namespace zarvo
