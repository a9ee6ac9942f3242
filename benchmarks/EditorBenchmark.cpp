#include "core/JuceProcessorWrapper.h"
#include "core/MatrixSlots.h"
#include "core/ModSourceNames.h"
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

// The window: opening it (the first time in a process decodes the skin, later windows share
// the decoded strips), closing it, one refresh tick, and painting it whole at both sizes.
namespace
{
struct Instance
{
    Instance() : plugin (createPluginFilter()) {}

    std::unique_ptr<zarvo::Editor> openEditor()
    {
        return std::unique_ptr<zarvo::Editor> (dynamic_cast<zarvo::Editor*> (plugin->createEditor()));
    }

    zarvo::BaseProcessor& engine() { return *dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine(); }

    std::unique_ptr<juce::AudioProcessor> plugin;
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

// Registered first: in a run of every benchmark it is the first window of the process.
static void firstEditorOpen (benchmark::State& state)
{
    Instance instance;
    for (auto _ : state)
    {
        auto editor = instance.openEditor();
        benchmark::DoNotOptimize (editor.get());
        state.PauseTiming();
        // The decoded skin the window shares with every later one.
        double pixels = 0.0;
        for (const auto& strip : editor->getFilmStrips())
            pixels += (double) strip.second->getImage().getWidth() * strip.second->getImage().getHeight();
        state.counters["skinMegapixels"] = pixels / 1.0e6;
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (firstEditorOpen)->Iterations (1)->Unit (benchmark::kMillisecond);

static void laterEditorOpenAndClose (benchmark::State& state)
{
    Instance instance;
    instance.openEditor().reset(); // the skin is decoded
    const size_t before = heapInUse();
    auto measured = instance.openEditor();
    state.counters["bytesPerEditor"] = (double) (heapInUse() - before);
    measured.reset();

    for (auto _ : state)
    {
        auto editor = instance.openEditor();
        benchmark::DoNotOptimize (editor.get());
    }
}
BENCHMARK (laterEditorOpenAndClose)->Unit (benchmark::kMillisecond);

static void editorTimerTick (benchmark::State& state)
{
    Instance instance;
    auto editor = instance.openEditor();
    float activity = 0.0f;
    for (auto _ : state)
    {
        activity = activity > 0.5f ? 0.0f : 1.0f; // the light changes every tick
        instance.engine().setMidiActivity (activity);
        editor->timerCallback();
    }
}
BENCHMARK (editorTimerTick)->Unit (benchmark::kMicrosecond);

// The modulation links' part of the tick at its longest: every slot in use by sources that
// have no link (the controllers and note values), so each of the ten links walks all slots.
static void editorTimerTickFullMatrix (benchmark::State& state)
{
    Instance instance;
    auto& engine = instance.engine();
    for (int slot = 0; slot < zarvo::MatrixSlot::count; ++slot)
    {
        engine.getParameter (zarvo::MatrixSlot::source (slot))->setValue ((float) (zarvo::ModSource::modWheel + slot % 10));
        const auto& uuid = engine.getParameter (zarvo::Param::flt1Cutoff + slot)->getUuid();
        engine.getDataBlock (zarvo::MatrixSlot::targetBlock (slot))->replaceData (uuid.data(), uuid.size());
    }
    auto editor = instance.openEditor();
    for (auto _ : state)
        editor->timerCallback();
}
BENCHMARK (editorTimerTickFullMatrix)->Unit (benchmark::kMicrosecond);

static void paintWholeEditor (benchmark::State& state)
{
    Instance instance;
    // The size goes through the settings: a file of this run's own, never the user's.
    juce::TemporaryFile settingsFile;
    instance.engine().getSettings().setFile (settingsFile.getFile());
    instance.engine().getSettings().setInt ("guiSize", 1);
    instance.engine().getSettings().setInt ("guiScale", (int) state.range (0));
    auto editor = instance.openEditor();
    for (auto _ : state)
    {
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.counters["width"] = editor->getWidth();
}
BENCHMARK (paintWholeEditor)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
