#include "controls/PresetScanner.h"
#include "core/DataFolder.h"
#include "core/JuceProcessorWrapper.h"
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

// The preset browser over a large library: 2,000 presets in 100 folders (ten folders of
// nine sub-folders each, twenty presets in every folder), with the file system's cache warm.
namespace
{
/** The library, written once per process under the temporary folder and removed at exit. */
class PresetLibrary
{
public:
    static const juce::File& get()
    {
        static PresetLibrary library;
        return library.root;
    }

private:
    PresetLibrary()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-library", {}, false))
    {
        fill (root);
    }

    ~PresetLibrary() { root.deleteRecursively(); }

public:
    /** Ten folders of nine sub-folders each, twenty presets in every folder. */
    static void fill (const juce::File& folder)
    {
        for (int f = 0; f < 10; ++f)
        {
            const auto top = folder.getChildFile ("Bank " + juce::String (f));
            for (int s = 0; s < 10; ++s)
            {
                const auto sub = s == 0 ? top : top.getChildFile ("Set " + juce::String (s));
                sub.createDirectory();
                for (int p = 0; p < 20; ++p)
                    sub.getChildFile ("Preset " + juce::String (p) + ".zarvo").replaceWithText ("x");
            }
        }
    }

private:
    juce::File root;
};
} // namespace

static void presetScannerRescan (benchmark::State& state)
{
    zarvo::PresetScanner scanner (PresetLibrary::get(), ".zarvo");
    for (auto _ : state)
    {
        scanner.rescan();
        benchmark::DoNotOptimize (scanner.getRoot().children.size());
    }
    state.counters["presets"] = (double) scanner.getRoot().children.size() * 200;
}
BENCHMARK (presetScannerRescan)->Unit (benchmark::kMillisecond);

static void presetScannerMenuBuild (benchmark::State& state)
{
    zarvo::PresetScanner scanner (PresetLibrary::get(), ".zarvo");
    scanner.selectPath (PresetLibrary::get().getChildFile ("Bank 9/Set 9/Preset 19.zarvo").getFullPathName());
    for (auto _ : state)
    {
        juce::PopupMenu menu;
        scanner.addToMenu (menu, 6);
        benchmark::DoNotOptimize (menu.getNumItems());
    }
}
BENCHMARK (presetScannerMenuBuild)->Unit (benchmark::kMillisecond);

// Opening the window when the main, oscillator, harmonic-filter and MSEG folders each hold the
// large library: every browser scans its tree (the main browser, the main page's eight group
// browsers and the two harmonic editor panels' ones on these folders; the lower pages' browsers
// find their folders empty).
static void editorOpenWithPresetLibraries (benchmark::State& state)
{
    // A home folder of the benchmark's own, so the user's data folder is neither read nor filled.
    const juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-home", {}, false);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    for (const char* folder : { "Plug-In Presets", "OSC Presets", "Harmonic Filter Presets", "MSEG Presets" })
        PresetLibrary::fill (zarvo::getDataFolder().getChildFile (folder));
    {
        std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
        std::unique_ptr<juce::AudioProcessorEditor> (plugin->createEditor()).reset(); // the skin is decoded
        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
            benchmark::DoNotOptimize (editor.get());
        }
    }
    home.deleteRecursively();
    setenv ("HOME", previousHome.toRawUTF8(), 1);
}
BENCHMARK (editorOpenWithPresetLibraries)->Unit (benchmark::kMillisecond);
