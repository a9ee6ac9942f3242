#pragma once

#include "core/BaseProcessor.h"
#include "core/DataBlockTable.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterTable.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test
{

/** An engine core with the synthesizer's parameter table and data blocks, and nothing of the
    layers above it: the context the voice, the matrix, the arpeggiator and the effect rack
    read, for their tests in their own layer. Each block takes its default content from the
    filler of the layer under test (the one the plug-in uses too), zeros where it gives none
    or where no filler is given. */
class TableEngine : public BaseProcessor
{
public:
    using BlockFiller = bool (*) (DataBlock&);

    explicit TableEngine (JuceProcessorWrapper& host, BlockFiller blockFiller = nullptr)
        : BaseProcessor (host), filler (blockFiller)
    {
        addParameterTable (*this);
        addDataBlockTable (*this);
        finishConstruction();
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void fillDefaultBlock (DataBlock* block) override
    {
        if (block != nullptr && (filler == nullptr || ! filler (*block)))
            block->getData().fillWith (0);
    }

private:
    BlockFiller filler;
};

/** A host wrapper owning an engine of that type, bound to it as the plug-in's entry binds
    the synthesizer, with the built-in defaults loaded as the synthesizer starts (which also
    settles every smoothed read on its value). */
template <typename Engine>
class HostedEngine
{
public:
    HostedEngine()
    {
        auto owned = std::make_unique<Engine> (wrapper);
        owned->loadInitialState();
        engine = owned.get();
        wrapper.setEngine (std::move (owned));
    }

    JuceProcessorWrapper wrapper;
    Engine* engine = nullptr;
};

/** A hosted engine of that type for each test. */
template <typename Engine>
class HostedEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hosted = std::make_unique<HostedEngine<Engine>>();
        engine = hosted->engine;
    }

    void TearDown() override
    {
        hosted.reset();
        dispatchPendingMessages();
    }

    std::unique_ptr<HostedEngine<Engine>> hosted;
    Engine* engine = nullptr;
};

} // namespace zarvo::test
