// The building blocks the audio thread runs allocate nothing once constructed.

#include "dsp/CBiquad.h"
#include "dsp/CSvfStage.h"
#include "dsp/TriangleLfo.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zarvo;

TEST (AudioPathAllocation, TriangleLfo)
{
    TriangleLfo lfo;
    const test::AllocationCounter counter;
    float sum = 0.0f;
    for (float hertz : { 0.1f, 5.0f, -3.0f, 20000.0f })
    {
        lfo.setRate (44100.0f, hertz);
        lfo.setPhase (0.3f);
        for (int i = 0; i < 2000; ++i)
            sum += lfo.next();
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (AudioPathAllocation, CBiquadDesignedEverySubBlock)
{
    CBiquad filter;
    const test::AllocationCounter counter;
    float left = 0.0f, right = 0.0f;
    for (int type = kBiquadPeak; type <= kBiquadNotch; ++type)
    {
        for (int block = 0; block < 50; ++block)
        {
            filter.setup (type, block % 4, 200.0f + 100.0f * (float) block, 0.7f, 6.0f, 48000.0f);
            for (int i = 0; i < 32; ++i)
            {
                left = right = (i & 1) ? 0.5f : -0.5f;
                filter.process (left, right);
            }
        }
        filter.reset();
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (left) && std::isfinite (right));
}

TEST (AudioPathAllocation, CSvfStage)
{
    CSvfStage stage;
    const test::AllocationCounter counter;
    float sum = 0.0f;
    for (int output : { CSvfStage::lowPass, CSvfStage::bandPass, CSvfStage::highPass })
    {
        stage.g = 0.3f;
        stage.k = 1.2f;
        for (int i = 0; i < 1000; ++i)
            sum += stage.tick ((i & 7) * 0.1f, i & 1, output);
        stage.reset();
    }
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}
