#include "controls/SkinImage.h"
#include "core/EmbeddedImages.h"
#include "core/JuceProcessorWrapper.h"
#include "core/MatrixSlots.h"
#include "core/ModSourceNames.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <memory>

// The window: opening it (the first window of a process decodes the skin it shows, later
// windows share the decoded strips), showing every page, closing it, one refresh tick, and
// painting it whole at both sizes.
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

double megapixels (std::int64_t pixels)
{
    return (double) pixels / 1.0e6;
}

/** The window painted whole at its size, as a host shows it. */
void paintOnce (zarvo::Editor& editor)
{
    auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    benchmark::DoNotOptimize (image.getPixelData());
}

// Registered first: in a run of every benchmark it is the first window of the process. The
// skin is decoded as it is first drawn, so opening lasts until the window has painted once;
// the counters tell how much of the skin that decoded (colours made, palette rows inflated).
static void firstEditorOpen (benchmark::State& state)
{
    Instance instance;
    for (auto _ : state)
    {
        const auto decoded = zarvo::SkinImage::getDecodedPixelCount();
        const auto inflated = zarvo::SkinImage::getInflatedPixelCount();
        auto editor = instance.openEditor();
        paintOnce (*editor);
        state.PauseTiming();
        state.counters["skinMegapixelsDecoded"] = megapixels (zarvo::SkinImage::getDecodedPixelCount() - decoded);
        state.counters["skinMegapixelsInflated"] = megapixels (zarvo::SkinImage::getInflatedPixelCount() - inflated);
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (firstEditorOpen)->Iterations (1)->Unit (benchmark::kMillisecond);

// Right after the first window: every lower page, LFO and MSEG tab and harmonic panel shown
// and painted for the first time in the process, which decodes the rest of the skin.
static void firstShowOfEveryPage (benchmark::State& state)
{
    Instance instance;
    auto editor = instance.openEditor();
    paintOnce (*editor);
    for (auto _ : state)
    {
        const auto decoded = zarvo::SkinImage::getDecodedPixelCount();
        const auto inflated = zarvo::SkinImage::getInflatedPixelCount();
        for (int page = 0; page < 3; ++page)
        {
            editor->showPage (page, 0);
            paintOnce (*editor);
        }
        for (int matrixPage = 0; matrixPage < 3; ++matrixPage)
        {
            editor->showPage (3, matrixPage);
            paintOnce (*editor);
        }
        for (int tab = 0; tab < 3; ++tab)
        {
            editor->showLfoPage (tab);
            paintOnce (*editor);
        }
        for (int mseg = 0; mseg < 2; ++mseg)
        {
            for (float mode : { 0.0f, 1.0f }) // steps, then curve
            {
                instance.engine().getParameter (mseg == 0 ? zarvo::Param::mseg1Mode : zarvo::Param::mseg2Mode)->setValue (mode);
                editor->showMsegPage (mseg);
                paintOnce (*editor);
            }
        }
        editor->showOscEditor (0);
        paintOnce (*editor);
        editor->showHarmonicFilterEditor();
        paintOnce (*editor);
        state.counters["skinMegapixelsDecoded"] = megapixels (zarvo::SkinImage::getDecodedPixelCount() - decoded);
        state.counters["skinMegapixelsInflated"] = megapixels (zarvo::SkinImage::getInflatedPixelCount() - inflated);
    }
}
BENCHMARK (firstShowOfEveryPage)->Iterations (1)->Unit (benchmark::kMillisecond);

// Every image of the skin decoded whole, afresh each time (outside the process's shared images).
static void wholeSkinDecode (benchmark::State& state)
{
    const auto names = zarvo::getEmbeddedResourceNames();
    double pixels = 0.0;
    for (auto _ : state)
    {
        pixels = 0.0;
        for (const auto& name : names)
        {
            zarvo::SkinImage image (name);
            image.prepareAll();
            pixels += (double) image.getImage().getWidth() * image.getImage().getHeight();
        }
    }
    state.counters["skinMegapixels"] = pixels / 1.0e6;
}
BENCHMARK (wholeSkinDecode)->Unit (benchmark::kMillisecond);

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
