/*
 * Times the engine's state round trips on a plug-in filled with seeded random content. It covers
 * the host chunk saved and restored, a preset file saved and loaded, and the chunk's XML parsed
 * without being applied. Each benchmark builds its own Instance. The load benchmarks read from a
 * source Instance into a separate target. The byte counters report the size of the chunk or file.
 */
#include "core/JuceProcessorWrapper.h"
#include "core/StateSerializer.h"
#include "core/XmlChunk.h"

#include <benchmark/benchmark.h>

#include <memory>

// Saving and restoring the whole sound: the host chunk both ways and a preset file both ways,
// with every parameter and block holding non-default content.
namespace
{
struct Instance
{
    Instance() : plugin (createPluginFilter()), engine (*dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine())
    {
        // Seed 1 gives every Instance identical content, so source and target in the load
        // benchmarks start out equal. Each parameter takes a random normalised value mapped to its
        // plain range.
        juce::Random random (1);
        for (int i = 0; i < engine.getNumParameters(); ++i)
            engine.getParameter (i)->setValue (engine.getParameter (i)->denormalise (random.nextFloat()));
        // Only fixed-size data blocks get random bytes; variable-size blocks keep their default
        // content.
        for (int i = 0; i < engine.getNumDataBlocks(); ++i)
            if (! engine.getDataBlock (i)->hasVariableSize())
                random.fillBitsRandomly (engine.getDataBlock (i)->getData().getData(), engine.getDataBlock (i)->getData().getSize());
    }

    std::unique_ptr<juce::AudioProcessor> plugin;
    // engine refers into the object that plugin owns, so plugin must stay declared before engine,
    // because members are initialised in declaration order.
    zarvo::BaseProcessor& engine;
};
} // namespace

static void saveHostChunk (benchmark::State& state)
{
    Instance instance;
    juce::MemoryBlock chunk;
    for (auto _ : state)
    {
        instance.engine.getState (chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }
    state.counters["bytes"] = (double) chunk.getSize();
}
BENCHMARK (saveHostChunk)->Unit (benchmark::kMillisecond);

static void loadHostChunk (benchmark::State& state)
{
    Instance source, target;
    juce::MemoryBlock chunk;
    source.engine.getState (chunk);
    for (auto _ : state)
        target.engine.setState (chunk.getData(), (int) chunk.getSize());
}
BENCHMARK (loadHostChunk)->Unit (benchmark::kMillisecond);

static void savePresetFile (benchmark::State& state)
{
    Instance instance;
    // The name is chosen once, and the same file is overwritten on every iteration and deleted
    // after the loop.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench", ".zarvo");
    for (auto _ : state)
        benchmark::DoNotOptimize (instance.engine.savePresetFile (file));
    state.counters["bytes"] = (double) file.getSize();
    file.deleteFile();
}
BENCHMARK (savePresetFile)->Unit (benchmark::kMillisecond);

static void loadPresetFile (benchmark::State& state)
{
    Instance source, target;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bench", ".zarvo");
    source.engine.savePresetFile (file);
    for (auto _ : state)
        benchmark::DoNotOptimize (target.engine.loadPresetFile (file));
    file.deleteFile();
}
BENCHMARK (loadPresetFile)->Unit (benchmark::kMillisecond);

// Reading the whole state's XML from a host chunk into an element tree: the parse alone,
// without applying it.
static void readStateChunkXml (benchmark::State& state)
{
    Instance instance;
    juce::MemoryBlock chunk;
    instance.engine.getState (chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize (zarvo::XmlChunk::read (chunk.getData(), chunk.getSize()));
    state.counters["bytes"] = (double) chunk.getSize();
}
BENCHMARK (readStateChunkXml)->Unit (benchmark::kMillisecond);
