#pragma once

#include "core/BaseProcessor.h"
#include "core/JuceProcessorWrapper.h"
#include "support/MessagePump.h"
#include "support/NormalisedValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test
{

/** A whole plug-in instance as a host creates it, for tests that work on its engine. Engine
    is as much of the engine as the test needs to know: the processor's base where that does. */
template <typename Engine>
class PluginInstanceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin.reset (createPluginFilter());
        wrapper = dynamic_cast<JuceProcessorWrapper*> (plugin.get());
        ASSERT_NE (wrapper, nullptr);
        engine = dynamic_cast<Engine*> (wrapper->getEngine());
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
    Engine* engine = nullptr;
};

} // namespace zarvo::test
