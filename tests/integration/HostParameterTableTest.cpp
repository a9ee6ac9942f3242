// The golden host-parameter table checked through the built VST3, as a host reads it.

#include "PluginHost.h"

#include "../core/HostParameterRows.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

TEST (HostParameterTable, EveryRowAsAVst3HostReadsIt)
{
    const juce::File bundle { ZARVO_TEST_VST3_PATH };
    PluginHost host;
    const auto error = host.load (bundle, 48000.0, 128);
    ASSERT_TRUE (error.isEmpty()) << error;

    const auto& parameters = host.getPlugin().getParameters();
    ASSERT_GT (parameters.size(), (int) std::size (test::kHostParameterRows));

    for (const auto& row : test::kHostParameterRows)
    {
        SCOPED_TRACE (row.name);
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[row.hostIndex]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), juce::String (row.hostIndex)); // the VST3 id
        EXPECT_EQ (parameter->getName (1024), juce::String (row.name));
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());

        // JUCE's hosting reports a VST3 step count n as n + 1 discrete values; 0 as continuous.
        const int vst3Steps = parameter->isDiscrete() ? parameter->getNumSteps() - 1 : 0;
        EXPECT_EQ (vst3Steps, row.steps);
        EXPECT_EQ (parameter->isDiscrete(), row.steps > 0);

        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), row.normalisedDefault);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 1024), juce::String (row.defaultText));
        for (size_t k = 0; k < std::size (test::kTextValues); ++k)
            EXPECT_EQ (parameter->getText (test::kTextValues[k], 1024), juce::String (row.textAt[k]))
                << "at " << test::kTextValues[k];
    }
}

} // namespace
} // namespace zarvo
