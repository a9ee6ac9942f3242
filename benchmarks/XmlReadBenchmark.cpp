#include "core/JuceProcessorWrapper.h"
#include "core/XmlChunk.h"

#include <benchmark/benchmark.h>

#include <memory>

// Reading the whole state's XML from a host chunk into an element tree (the parse alone,
// without applying it), with every parameter and block holding non-default content.
static void readStateChunkXml (benchmark::State& state)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto& engine = *dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
    juce::Random random (1);
    for (int i = 0; i < engine.getNumParameters(); ++i)
        engine.getParameter (i)->setValue (engine.getParameter (i)->denormalise (random.nextFloat()));
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
        if (! engine.getDataBlock (i)->hasVariableSize())
            random.fillBitsRandomly (engine.getDataBlock (i)->getData().getData(), engine.getDataBlock (i)->getData().getSize());

    juce::MemoryBlock chunk;
    engine.getState (chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize (zarvo::XmlChunk::read (chunk.getData(), chunk.getSize()));
    state.counters["bytes"] = (double) chunk.getSize();
}
BENCHMARK (readStateChunkXml)->Unit (benchmark::kMillisecond);
