#pragma once

#include "core/JuceProcessorWrapper.h"
#include "plugin/Processor.h"
#include "support/MessagePump.h"
#include "support/NormalisedValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test
{

/** A whole plug-in instance as a host creates it, for tests that work on its engine. */
class PluginFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin.reset (createPluginFilter());
        wrapper = dynamic_cast<JuceProcessorWrapper*> (plugin.get());
        ASSERT_NE (wrapper, nullptr);
        engine = dynamic_cast<Processor*> (wrapper->getEngine());
        ASSERT_NE (engine, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        dispatchPendingMessages();
    }

    void setNormalised (int index, float x) { test::setNormalised (*engine, index, x); }

    std::unique_ptr<juce::AudioProcessor> plugin;
    JuceProcessorWrapper* wrapper = nullptr;
    Processor* engine = nullptr;
};

} // namespace zarvo::test
