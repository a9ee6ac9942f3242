#include "controls/PresetScanner.h"

#include <benchmark/benchmark.h>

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
        for (int f = 0; f < 10; ++f)
        {
            const auto top = root.getChildFile ("Bank " + juce::String (f));
            for (int s = 0; s < 10; ++s)
            {
                const auto folder = s == 0 ? top : top.getChildFile ("Set " + juce::String (s));
                folder.createDirectory();
                for (int p = 0; p < 20; ++p)
                    folder.getChildFile ("Preset " + juce::String (p) + ".zarvo").replaceWithText ("x");
            }
        }
    }

    ~PresetLibrary() { root.deleteRecursively(); }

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
