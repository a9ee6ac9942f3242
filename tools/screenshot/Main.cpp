// zarvo-screenshot: creates the plug-in as the VST3 wrapper would (in a data folder of its
// own), optionally loads a state or a preset, sets parameters and the window's view state,
// opens the window, lets its notifications and one timer tick run, and writes it as PNG:
// "zarvo-100.png" at full size (2000 x 1400) and "zarvo-50.png" at the default size
// (1000 x 700). Needs no display.

#include "OpenMenus.h"
#include "core/BaseProcessor.h"
#include "core/DataFolder.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

const char* const usage =
    "usage: zarvo-screenshot [--out-dir DIR] [--prefix NAME] [--state FILE] [--preset FILE]\n"
    "                        [--set \"Parameter Name=value\"]... [--view SLOT=value]...\n"
    "  --set   sets a parameter by its name, in its own units (\"LFO2 Sync=1\")\n"
    "  --view  sets a view-state slot of the window (32 LFO tab, 33 MSEG tab, 34 page, ...)\n"
    "  --crop  NAME=x,y,w,h also writes that part of the full-size picture as <prefix>-NAME.png\n"
    "  --menu  opens a menu in the pictures: noise, settings-size (the settings menu, GUI Size open)\n"
    "  --data-wav PATH  writes a short generated WAV at PATH inside the data folder (\"Noise Samples/Air.wav\")\n"
    "  --noise-sample PATH  imports that WAV of the data folder as the noise sample\n"
    "  --demo-presets      writes a small tree of presets (sub-folders and files) into the presets folder\n"
    "  --preset-menu NAME  loads the preset NAME through the main browser and shows its menu open\n";

int fail (const juce::String& message)
{
    std::cerr << "zarvo-screenshot: " << message << std::endl;
    return 1;
}

void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

struct Options
{
    juce::File outDir = juce::File::getCurrentWorkingDirectory();
    juce::String prefix = "zarvo";
    juce::File state, preset;
    juce::StringArray parameters, views, crops, dataWavs;
    juce::String menu, noiseSample;
    bool demoPresets = false;
    juce::String presetMenu;
};

bool parse (int argc, char** argv, Options& options, juce::String& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h")
        {
            error = {};
            return false;
        }
        if (arg == "--demo-presets")
        {
            options.demoPresets = true;
            continue;
        }
        if (! hasValue)
        {
            error = "missing value after " + arg;
            return false;
        }
        const juce::String value (argv[++i]);
        if (arg == "--out-dir")
            options.outDir = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--prefix")
            options.prefix = value;
        else if (arg == "--state")
            options.state = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--preset")
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--set")
            options.parameters.add (value);
        else if (arg == "--view")
            options.views.add (value);
        else if (arg == "--crop")
            options.crops.add (value);
        else if (arg == "--menu")
            options.menu = value;
        else if (arg == "--data-wav")
            options.dataWavs.add (value);
        else if (arg == "--noise-sample")
            options.noiseSample = value;
        else if (arg == "--preset-menu")
            options.presetMenu = value;
        else
        {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

zarvo::BaseParameter* findByName (zarvo::BaseProcessor& engine, const juce::String& name)
{
    for (int i = 0; i < engine.getNumParameters(); ++i)
        if (engine.getParameter (i)->getName() == name)
            return engine.getParameter (i);
    return nullptr;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return false;
    std::cout << file.getFullPathName() << " " << image.getWidth() << " x " << image.getHeight() << std::endl;
    return true;
}

/** Presets in sub-folders and at the top, each the default sound with another glide time. */
bool writeDemoPresets (zarvo::BaseProcessor& engine)
{
    const auto folder = zarvo::getDataFolder().getChildFile ("Plug-In Presets");
    const char* const names[] = { "Bass/Deep Sub", "Bass/Growl", "Bass/Round Pluck", "Leads/Bright Saw", "Leads/Soft Square",
                                  "Pads/Evening", "Pads/Glass Choir", "Pads/Slow/Drift", "Init Saw", "Glass Bell", "Warm Keys" };
    auto& glide = *engine.getParameter (zarvo::Param::glide);
    const float saved = glide.getCurrentValue();
    float step = 0.0f;
    for (const char* name : names)
    {
        const auto file = folder.getChildFile (juce::String (name) + ".zarvo");
        glide.setValue (glide.denormalise (step += 0.05f));
        if (! file.getParentDirectory().createDirectory() || ! engine.savePresetFile (file))
            return false;
    }
    glide.setValue (saved);
    return true;
}

int findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr && it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}

/** Loads the preset through the window's main browser, as a user's choice does, and opens the
    browser's menu inside the window, where a snapshot shows it. */
bool openPresetMenu (zarvo::Editor& editor, const juce::String& name)
{
    auto* selector = editor.getMainPresetSelector();
    if (selector == nullptr)
        return false;
    auto& view = selector->getView();
    juce::PopupMenu menu;
    view.buildMenu (menu);
    const int id = findMenuItem (menu, name);
    if (id <= 0)
        return false;
    view.menuItemChosen (id);
    dispatchPendingMessages();

    juce::PopupMenu shown;
    view.buildMenu (shown);
    // No messages are delivered after this: the menu's timer closes it in a process that is
    // not in the foreground. The menu keeps within the display's area: under Xvfb, give the
    // screen at least the window's size (2560 x 1600).
    shown.showMenuAsync (juce::PopupMenu::Options().withParentComponent (editor.getMainComponent()).withTargetComponent (&view));
    return true;
}

int run (const Options& options)
{
    // As the VST3 wrapper creates it, so the window names the VST3 format.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto* wrapper = dynamic_cast<zarvo::JuceProcessorWrapper*> (plugin.get());
    if (wrapper == nullptr || wrapper->getEngine() == nullptr)
        return fail ("the plug-in did not start");
    auto& engine = *wrapper->getEngine();

    if (options.state != juce::File())
    {
        juce::MemoryBlock data;
        if (! options.state.loadFileAsData (data))
            return fail ("cannot read " + options.state.getFullPathName());
        plugin->setStateInformation (data.getData(), (int) data.getSize());
    }
    if (options.demoPresets && ! writeDemoPresets (engine))
        return fail ("cannot write the demo presets");
    if (options.preset != juce::File() && ! engine.loadPresetFile (options.preset))
        return fail ("cannot load the preset " + options.preset.getFullPathName());

    for (const auto& assignment : options.parameters)
    {
        auto* parameter = findByName (engine, assignment.upToLastOccurrenceOf ("=", false, false));
        if (parameter == nullptr)
            return fail ("no parameter named \"" + assignment.upToLastOccurrenceOf ("=", false, false) + "\"");
        // In the parameter's own units, kept within its range as a host's value would be.
        parameter->setValue (parameter->clampToRange (assignment.fromLastOccurrenceOf ("=", false, false).getFloatValue()));
    }
    for (const auto& view : options.views)
        engine.setDisplayValue (view.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                view.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    for (int i = 0; i < options.dataWavs.size(); ++i)
        if (! screenshot::writeDemoWav (zarvo::getDataFolder().getChildFile (options.dataWavs[i]), i + 1))
            return fail ("cannot write " + options.dataWavs[i]);
    if (options.noiseSample.isNotEmpty() && ! screenshot::importNoiseSample (engine, zarvo::getDataFolder().getChildFile (options.noiseSample)))
        return fail ("cannot import the noise sample " + options.noiseSample);
    dispatchPendingMessages();

    screenshot::InWindowMenus menus;

    if (! options.outDir.createDirectory())
        return fail ("cannot create " + options.outDir.getFullPathName());

    struct Shot { const char* suffix; int size; int percent; int width; int height; };
    for (const Shot shot : { Shot { "100", 1, 200, 2000, 1400 }, Shot { "50", 1, 100, 1000, 700 } })
    {
        engine.getSettings().setInt ("guiSize", shot.size);
        engine.getSettings().setInt ("guiScale", shot.percent);

        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditor());
        auto* editor = dynamic_cast<zarvo::Editor*> (window.get());
        if (editor == nullptr)
            return fail ("the plug-in has no window");
        dispatchPendingMessages();
        editor->timerCallback();
        if (options.menu.isNotEmpty() && ! screenshot::openMenu (*editor, menus, options.menu))
            return fail ("cannot open the menu " + options.menu + " (a name above, and a display: run under Xvfb)");
        if (options.presetMenu.isNotEmpty() && ! openPresetMenu (*editor, options.presetMenu))
            return fail ("no preset named \"" + options.presetMenu + "\" in the main browser");

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        if (image.getWidth() != shot.width || image.getHeight() != shot.height)
            return fail ("the window is " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()));

        const auto file = options.outDir.getChildFile (options.prefix + "-" + shot.suffix + ".png");
        if (! writePng (image, file))
            return fail ("cannot write " + file.getFullPathName());

        if (shot.width != 2000)
            continue;
        for (const auto& crop : options.crops)
        {
            juce::StringArray numbers;
            numbers.addTokens (crop.fromFirstOccurrenceOf ("=", false, false), ",", {});
            const juce::Rectangle<int> area (numbers[0].getIntValue(), numbers[1].getIntValue(),
                                             numbers[2].getIntValue(), numbers[3].getIntValue());
            const auto part = area.getIntersection (image.getBounds());
            if (numbers.size() != 4 || part.isEmpty())
                return fail ("bad crop " + crop);
            if (! writePng (image.getClippedImage (part), options.outDir.getChildFile (options.prefix + "-" + crop.upToFirstOccurrenceOf ("=", false, false) + ".png")))
                return fail ("cannot write the crop " + crop);
        }
    }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    Options options;
    juce::String error;
    if (! parse (argc, argv, options, error))
    {
        std::cerr << (error.isEmpty() ? juce::String() : "zarvo-screenshot: " + error + "\n") << usage;
        return error.isEmpty() ? 0 : 2;
    }

    // A data folder of its own: no settings, presets or MIDI map of the user's are read or changed.
    char home[] = "/tmp/zarvo-screenshot-XXXXXX";
    if (mkdtemp (home) == nullptr)
        return fail ("cannot create a temporary folder");
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    juce::File (home).getChildFile ("Documents/Kelvane/Zarvo").createDirectory();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = run (options);
    }
    juce::File (home).deleteRecursively();
    return result;
}
