#include "controls/ComponentLookup.h"
#include "controls/PresetFolderTree.h"
#include "controls/PresetScanner.h"
#include "core/DataFolder.h"
#include "core/JuceProcessorWrapper.h"
#include "editor/Editor.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

namespace juce
{
// The message loop's single step, as JUCE's own dispatch loop uses it on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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
        // A user's library was written some time before it is browsed.
        std::this_thread::sleep_for (std::chrono::seconds (3));
    }

    ~PresetLibrary() { root.deleteRecursively(); }

public:
    /** Ten folders of nine sub-folders each, twenty presets in every folder: each one a
        hard link to the given file, or a one-byte file without it. */
    static void fill (const juce::File& folder, const juce::File& linkTo = {})
    {
        for (int f = 0; f < 10; ++f)
        {
            const auto top = folder.getChildFile ("Bank " + juce::String (f));
            for (int s = 0; s < 10; ++s)
            {
                const auto sub = s == 0 ? top : top.getChildFile ("Set " + juce::String (s));
                sub.createDirectory();
                for (int p = 0; p < 20; ++p)
                {
                    const auto preset = sub.getChildFile ("Preset " + juce::String (p) + ".zarvo");
                    if (linkTo == juce::File())
                        preset.replaceWithText ("x");
                    else
                        ::link (linkTo.getFullPathName().toRawUTF8(), preset.getFullPathName().toRawUTF8());
                }
            }
        }
    }

private:
    juce::File root;
};
} // namespace

// A scan of the whole tree from the disk.
static void presetFolderScan (benchmark::State& state)
{
    PresetLibrary::get();
    for (auto _ : state)
    {
        zarvo::PresetFolderTree tree (PresetLibrary::get(), ".zarvo");
        benchmark::DoNotOptimize (tree.getNodes().size());
    }
}
BENCHMARK (presetFolderScan)->Unit (benchmark::kMillisecond);

// A browser's rescan while the folder is unchanged: it finds the shared tree still current.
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

namespace
{
void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** A home folder of the benchmarks' own whose data folder holds the large library in every
    preset folder of the window: the main browser's folder holds real presets (links to one
    file), the group folders one-byte files that are only listed. Made once per process and
    removed at exit; HOME points at it only while a benchmark uses it, so neither the user's
    data folder nor other benchmarks see it. */
class LibraryHome
{
public:
    static LibraryHome& get()
    {
        static LibraryHome home;
        return home;
    }

    /** HOME points at the library's home while it lives. */
    class Scope
    {
    public:
        explicit Scope (const juce::File& home) : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }
        ~Scope() { setenv ("HOME", previous.toRawUTF8(), 1); }

    private:
        juce::String previous;
    };

private:
    LibraryHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zarvo-home", {}, false))
    {
        folder.createDirectory();
        Scope scope (folder);
        std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
        auto& engine = *dynamic_cast<zarvo::JuceProcessorWrapper&> (*plugin).getEngine();
        const auto preset = folder.getChildFile ("preset.zarvo");
        engine.savePresetFile (preset);

        // The folders are the window's own: every browser's, found in a window over an empty
        // data folder.
        std::set<juce::String> groupFolders;
        juce::File mainFolder;
        {
            std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditor());
            auto& editor = dynamic_cast<zarvo::Editor&> (*window);
            mainFolder = zarvo::findComponentById<zarvo::MainPresetSelector> (editor, "MainPresetSelector")->getPresetFolder();
            for (auto* selector : zarvo::findComponentsById<zarvo::GroupPresetSelector> (editor, "GroupPresetSelector"))
                groupFolders.insert (selector->getPresetFolder().getFullPathName());
        }
        PresetLibrary::fill (mainFolder, preset);
        const auto listedOnly = folder.getChildFile ("listed.zarvo");
        listedOnly.replaceWithText ("x");
        for (const auto& path : groupFolders)
            PresetLibrary::fill (juce::File (path), listedOnly);
        groupFolderCount = (int) groupFolders.size();

        // A user's library was written some time before the window opens.
        std::this_thread::sleep_for (std::chrono::seconds (3));
    }

    ~LibraryHome() { folder.deleteRecursively(); }

public:
    juce::File folder;
    int groupFolderCount = 0;
};
} // namespace

// Opening the window (after the first one, which decodes the skin) when the main folder and
// every group-preset folder hold the large library.
static void editorOpenWithPresetLibraries (benchmark::State& state)
{
    auto& home = LibraryHome::get();
    LibraryHome::Scope scope (home.folder);
    {
        std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
        std::unique_ptr<juce::AudioProcessorEditor> (plugin->createEditor()).reset(); // the skin is decoded
        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
            benchmark::DoNotOptimize (editor.get());
        }
        dispatchPendingMessages();
    }
    state.counters["presetFolders"] = home.groupFolderCount + 1;
}
BENCHMARK (editorOpenWithPresetLibraries)->Unit (benchmark::kMillisecond);

// One click on the main browser's next arrow in an open window over the same libraries: the
// next preset loads, and the block notifications it posts reach the window's views and browsers.
static void presetArrowStepWithPresetLibraries (benchmark::State& state)
{
    LibraryHome::Scope scope (LibraryHome::get().folder);
    {
        std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditor());
        auto& editor = dynamic_cast<zarvo::Editor&> (*window);
        auto& browser = *zarvo::findComponentById<zarvo::MainPresetSelector> (editor, "MainPresetSelector");
        dispatchPendingMessages();
        for (auto _ : state)
        {
            browser.buttonClicked (&browser.getNextButton());
            dispatchPendingMessages();
        }
        window.reset();
        dispatchPendingMessages();
    }
}
BENCHMARK (presetArrowStepWithPresetLibraries)->Unit (benchmark::kMillisecond);
