#pragma once

// The built Zarvo.vst3 loaded by our render host, as a DAW loads it, for the tests that
// drive it through JUCE's VST3 hosting.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace zarvo::vst3test
{

inline const juce::File& builtBundle()
{
    static const juce::File bundle { ZARVO_TEST_VST3_PATH };
    return bundle;
}

/** The plug-in's own state chunk inside a component state (found by its magic). */
inline std::unique_ptr<juce::XmlElement> stateXmlOf (const juce::MemoryBlock& componentState)
{
    const auto* bytes = static_cast<const char*> (componentState.getData());
    for (size_t i = 0; i + 8 < componentState.getSize(); ++i)
        if (std::memcmp (bytes + i, "VC2!", 4) == 0)
            return juce::AudioProcessor::getXmlFromBinary (bytes + i, (int) (componentState.getSize() - i));
    return nullptr;
}

/** One hosted instance, prepared at 48 kHz for blocks of 100 samples (or preparedBlock). */
class HostedVst3Fixture : public ::testing::Test
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int block = 100;

    void SetUp() override
    {
        ASSERT_TRUE (builtBundle().isDirectory()) << builtBundle().getFullPathName();
        const auto error = host.load (builtBundle(), rate, preparedBlock);
        ASSERT_TRUE (error.isEmpty()) << error;
    }

    /** The block length the host announces; a fixture may set another in its constructor. */
    int preparedBlock = block;
    zarvo::PluginHost host;
};

} // namespace zarvo::vst3test
