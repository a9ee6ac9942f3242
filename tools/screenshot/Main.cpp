// zarvo-screenshot: creates the plug-in as the VST3 wrapper would (in a data folder of its
// own), optionally loads a state or a preset, sets parameters and the window's view state,
// opens the window, lets its notifications and one timer tick run, and writes it as PNG:
// "zarvo-100.png" at full size (2000 x 1400) and "zarvo-50.png" at the default size
// (1000 x 700). Needs no display.

#include "controls/ComponentLookup.h"
#include "controls/UiEnvironment.h"
#include "OpenMenus.h"
#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/DataFolder.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "editor/HarmonicCommands.h"
#include "editor/HarmonicFilterEditor.h"
#include "editor/OscEditor.h"
#include "engine/HarmonicTable.h"
#include "engine/MsegBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace juce
{
// Declared here so the tool can pump JUCE's message queue without running a message loop; the loop
// in dispatchPendingMessages relies on it returning false once nothing is pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

// Printed to stderr after any parse error, and on its own for --help or -h.
const char* const usage =
    "usage: zarvo-screenshot [--out-dir DIR] [--prefix NAME] [--state FILE] [--preset FILE]\n"
    "                        [--set \"Parameter Name=value\"]... [--view SLOT=value]...\n"
    "  --set   sets a parameter by its name, in its own units (\"LFO2 Sync=1\")\n"
    "  --view  sets a view-state slot of the window (32 LFO tab, 33 MSEG tab, 34 page, ...)\n"
    "  --crop  NAME=x,y,w,h also writes that part of the full-size picture as <prefix>-NAME.png\n"
    "  --curve N=time:level:bend,...  the points of MSEG N's curve (1 or 2; levels as drawn)\n"
    "  --steps N=end:level,...        the steps of MSEG N's step row (levels as drawn)\n"
    "  --hold-key KEY                 a key held, so the playheads and cursors run\n"
    "  --drag-link SOURCE=Parameter Name  shows the link of a modulation source (1 Amp Env ..\n"
    "          8 MSEG 2) being dragged onto that parameter's widget\n"
    "  --stroke F:x0,y0,x1,y1  draws a line on frame F of the harmonic editor panel shown (--view\n"
    "          41=1 the wavetable, 42=1 the filter), in the bar control's own pixels (640 wide;\n"
    "          magnitudes above y 257 (filter: 284), phases below)\n"
    "  --frame N  selects frame N in the wavetable panel\n"
    "  --edit  TABLE:FRAME=ID runs a harmonic edit-menu item on a frame of a table (1..3 the\n"
    "          oscillators, 4 the harmonic filter), e.g. \"1:0=7\" loads a sine into frame 0\n"
    "          of oscillator 1 (4..8 Saw, Square, Triangle, Sine, Flat; 9..24 the others)\n"
    "  --menu  opens a menu in the pictures: noise, settings-size (the settings menu, GUI Size open),\n"
    "          harmonic-edit (the edit menu of the harmonic editor panel shown, --view 41=1 or 42=1)\n"
    "  --data-wav PATH  writes a short generated WAV at PATH inside the data folder (\"Noise Samples/Air.wav\")\n"
    "  --noise-sample PATH  imports that WAV of the data folder as the noise sample\n"
    "  --demo-presets      writes a small tree of presets (sub-folders and files) into the presets folder\n"
    "  --preset-menu NAME  loads the preset NAME through the main browser and shows its menu open\n";

// Writes the message to stderr with the tool's prefix and returns exit status 1, so run can end
// with `return fail (...)` at any step.
int fail (const juce::String& message)
{
    std::cerr << "zarvo-screenshot: " << message << std::endl;
    return 1;
}

// Delivers queued messages, such as async updates and callbacks that setters post, until the queue
// reports nothing pending. The 100000 cap ends the loop when handlers keep posting new messages,
// so one message that reposts itself cannot hang the tool.
void dispatchPendingMessages()
{
    for (int i = 0; i < 100000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The parsed command line. Relative paths are resolved against the working directory while
// parsing. Repeatable options collect in the string arrays in command-line order, and -1 in
// heldKey and frame means the option was not given.
struct Options
{
    juce::File outDir = juce::File::getCurrentWorkingDirectory();
    juce::String prefix = "zarvo";
    juce::File state, preset;
    juce::StringArray parameters, views, crops, curves, steps, edits, dataWavs;
    int heldKey = -1;
    juce::String dragLink;
    juce::String menu, noiseSample;
    bool demoPresets = false;
    juce::String presetMenu;
    juce::StringArray strokes;
    int frame = -1;
};

/** A mouse held still where the picture wants it, and a clock the tool moves on. */
class StillMouse : public zarvo::UiEnvironment
{
public:
    // Installs itself as the process-wide UI environment for its whole lifetime and uninstalls on
    // destruction. run therefore keeps it in an optional scoped to one shot, and only for
    // --drag-link.
    StillMouse() { zarvo::UiEnvironment::install (this); }
    ~StillMouse() override { zarvo::UiEnvironment::install (nullptr); }
    // The clock the UI reads through the environment. It moves only when the tool adds to now, so
    // an animation's phase depends on those additions and not on real time.
    uint32_t getMillisecondCounter() const override { return now; }
    juce::Point<float> getMousePosition() const override { return mouse; }

    // Goes on from the desktop's clock, which the links' pulses started on.
    uint32_t now = juce::Time::getMillisecondCounter();
    // In screen coordinates, as localPointToGlobal gives them; it stays at the origin until
    // showLinkDrag places it.
    juce::Point<float> mouse;
};

/** Whether the component and every parent inside the window are visible (the window itself
    is never put on the screen here). */
bool visibleInWindow (const juce::Component& component)
{
    // Walks up the parent chain and stops before the topmost ancestor, the one with no parent, so
    // the window's own visibility is never tested. For example, a visible control inside a hidden
    // tab page gives false.
    for (auto* c = &component; c != nullptr && c->getParentComponent() != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

/** Shows a link's overlay as it looks while the link is dragged onto the shown widget of a
    parameter; false when there is no such link or widget. */
bool showLinkDrag (zarvo::Editor& editor, const juce::String& request, StillMouse& environment)
{
    // "3=Filter Cutoff" gives source 3 and the name "Filter Cutoff". The name must match the
    // parameter's name exactly.
    const int source = request.upToFirstOccurrenceOf ("=", false, false).getIntValue();
    const auto name = request.fromFirstOccurrenceOf ("=", false, false);
    zarvo::ModulationLink* link = nullptr;
    // The first visible link with that source index wins, because the link == nullptr test keeps
    // later matches from replacing it.
    for (auto* candidate : zarvo::findComponentsById<zarvo::ModulationLink> (editor, zarvo::ModulationLink::componentId))
        if (candidate->getSourceIndex() == source && visibleInWindow (*candidate) && link == nullptr)
            link = candidate;
    juce::Component* target = nullptr;
    // Likewise, the target is the first visible control whose parameter has exactly that name.
    // Controls that are not ParameterControls are skipped by the dynamic_cast.
    for (const auto& control : editor.getControls())
        if (auto* widget = dynamic_cast<zarvo::ParameterControl*> (control.get());
            widget != nullptr && widget->getParameter().getName() == name && visibleInWindow (*control) && target == nullptr)
            target = control.get();
    if (link == nullptr || target == nullptr)
        return false;

    // Puts the mouse at the centre of the target widget, in global coordinates, so the overlay
    // reads it there through the installed environment.
    environment.mouse = target->localPointToGlobal (target->getLocalBounds().getCentre().toFloat());
    link->getOverlay().show();
    // The overlay's timer callback is then run once by hand, rather than waited for, so it reads
    // the clock after this advance.
    environment.now += 450; // the dot near its largest
    link->getOverlay().timerCallback();
    return true;
}

// Parses left to right. Every option except --help, -h and --demo-presets takes the next argument
// as its value. Single-valued options keep the last one given; list options append. Returning
// false with an empty error means help was asked for.
bool parse (int argc, char** argv, Options& options, juce::String& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Worked out before the flag checks, so --demo-presets as the last argument is accepted,
        // while --prefix as the last argument fails with "missing value".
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
        // The ++i consumes the value so the loop skips over it. A value that looks like an option
        // is taken literally; for example, "--set --view" sets a parameter named by the text
        // "--view".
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
        else if (arg == "--curve")
            options.curves.add (value);
        else if (arg == "--steps")
            options.steps.add (value);
        else if (arg == "--hold-key")
            options.heldKey = value.getIntValue();
        else if (arg == "--drag-link")
            options.dragLink = value;
        else if (arg == "--stroke")
            options.strokes.add (value);
        else if (arg == "--frame")
            options.frame = value.getIntValue();
        else if (arg == "--edit")
            options.edits.add (value);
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

// Linear search over every engine parameter by name. It returns the first one whose name compares
// equal (juce::String equality is case-sensitive), or null when none does.
zarvo::BaseParameter* findByName (zarvo::BaseProcessor& engine, const juce::String& name)
{
    for (int i = 0; i < engine.getNumParameters(); ++i)
        if (engine.getParameter (i)->getName() == name)
            return engine.getParameter (i);
    return nullptr;
}

/** "N=a:b:c,a:b:c" as MSEG index 0 or 1 and rows of numbers; false when malformed. */
bool parseRows (const juce::String& text, int fields, int& mseg, std::vector<std::vector<float>>& rows)
{
    // "1=..." gives 0 and "2=..." gives 1. Any other number, or text with no leading number
    // (parsed as 0, giving -1), fails the check at the end.
    mseg = text.upToFirstOccurrenceOf ("=", false, false).getIntValue() - 1;
    juce::StringArray records;
    // Commas separate points and colons separate fields. Empty records from doubled or trailing
    // commas are dropped. With fields 3, "2=0:0:0,0.5:1:0.2" gives mseg 1 and the rows {0,0,0} and
    // {0.5,1,0.2}.
    records.addTokens (text.fromFirstOccurrenceOf ("=", false, false), ",", {});
    records.removeEmptyStrings();
    for (const auto& record : records)
    {
        juce::StringArray numbers;
        numbers.addTokens (record, ":", {});
        // One record with the wrong field count rejects the whole text. Non-numeric fields are not
        // rejected; they parse as 0.
        if (numbers.size() != fields)
            return false;
        std::vector<float> row;
        for (const auto& n : numbers)
            row.push_back (n.getFloatValue());
        rows.push_back (row);
    }
    // Rows are appended to whatever the vector already holds; both callers pass a fresh one.
    return (mseg == 0 || mseg == 1) && ! rows.empty();
}

/** Writes a curve or step row into its block as the editor would (levels squared). */
bool setMsegBlocks (zarvo::BaseProcessor& engine, const Options& options, juce::String& error)
{
    for (const auto& text : options.curves)
    {
        int mseg = 0;
        std::vector<std::vector<float>> rows;
        // A curve longer than kMaxMsegPoints is rejected before writing, which keeps points[i]
        // within the array.
        if (! parseRows (text, 3, mseg, rows) || rows.size() > (size_t) zarvo::kMaxMsegPoints)
        {
            error = "bad curve " + text;
            return false;
        }
        // Value-initialised, so points beyond those given stay zero.
        zarvo::MsegPoints points {};
        for (size_t i = 0; i < rows.size(); ++i)
            points[i] = { rows[i][0], rows[i][1] * rows[i][1], rows[i][2] };
        uint8_t bytes[zarvo::msegBlockLayout::pointBlockSize];
        zarvo::writeMsegPoints (points, bytes);
        // The whole block is replaced by the serialised buffer. MSEG 2 uses the block id right
        // after mseg1Points.
        engine.getDataBlock (zarvo::Block::mseg1Points + mseg)->replaceData (bytes, sizeof (bytes));
    }
    for (const auto& text : options.steps)
    {
        int mseg = 0;
        std::vector<std::vector<float>> rows;
        if (! parseRows (text, 2, mseg, rows) || rows.size() > (size_t) zarvo::kNumStepRecords)
        {
            error = "bad steps " + text;
            return false;
        }
        zarvo::StepRow row {};
        for (size_t i = 0; i < rows.size(); ++i)
            row[i] = { rows[i][0], rows[i][1] * rows[i][1] };
        uint8_t bytes[zarvo::msegBlockLayout::stepBlockSize];
        zarvo::writeStepRow (row, bytes);
        // As with curves, MSEG 2 uses the block id right after mseg1Steps.
        engine.getDataBlock (zarvo::Block::mseg1Steps + mseg)->replaceData (bytes, sizeof (bytes));
    }
    return true;
}

/** Runs one edit-menu item on a harmonic table's block, as the harmonic editor panels do:
    the block loaded into a working table, the item run, the table written back. */
bool runEdit (zarvo::BaseProcessor& engine, const juce::String& edit)
{
    // A minimal edit owner: beginEdit does nothing. endEdit copies the working table back into the
    // block's bytes only when their sizes match, then triggers the block's async update, which
    // listeners see once messages are dispatched.
    struct BlockWriter : public zarvo::HarmonicEditOwner
    {
        BlockWriter (zarvo::DataBlock& b, zarvo::HarmonicTable& t) : block (b), table (t) {}
        void beginEdit() override {}
        void endEdit() override
        {
            if (block.getData().getSize() == table.getFlatBytes())
                table.copyTo (static_cast<float*> (block.getData().getData()));
            block.triggerAsyncUpdate();
        }
        zarvo::DataBlock& block;
        zarvo::HarmonicTable& table;
    };

    // "1:0=7" gives table 1, frame 0 and item 7.
    const int which = edit.upToFirstOccurrenceOf (":", false, false).getIntValue();
    const int frame = edit.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("=", false, false).getIntValue();
    const int id = edit.fromFirstOccurrenceOf ("=", false, false).getIntValue();
    // Only tables 1 to 4 are accepted, and item ids from 1 up to but not including importSingleId.
    // The frame is not checked here.
    if (which < 1 || which > 4 || id < 1 || id >= zarvo::CommandList::importSingleId)
        return false;

    // The three oscillator tables and the harmonic filter use consecutive block ids from
    // osc1Wavetable, so table 4 is the fourth of them.
    auto* block = engine.getDataBlock (zarvo::Block::osc1Wavetable + which - 1);
    // Table 4 gets a different shape from the oscillator tables. A failed load from the block's
    // bytes makes the edit fail.
    zarvo::HarmonicTable table (which == 4 ? 8192 : 128, which == 4 ? 1 : 16);
    if (block == nullptr || ! table.loadFromBytes (block->getData().getData(), block->getData().getSize()))
        return false;
    BlockWriter writer (*block, table);
    zarvo::CommandList commands (writer);
    commands.setTarget (&table, frame);
    // Whatever the item changes reaches the block only through the writer's endEdit.
    commands.handleMenuResult (id);
    return true;
}

// The file is deleted first because juce::FileOutputStream appends to an existing file instead of
// truncating it. On success, the path and size go to stdout.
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
    // Written into the presets folder of the temporary data folder. Slashes in a name become
    // sub-folders, so "Pads/Slow/Drift" becomes Drift.zarvo inside Pads/Slow.
    const auto folder = zarvo::getDataFolder().getChildFile ("Plug-In Presets");
    const char* const names[] = { "Bass/Deep Sub", "Bass/Growl", "Bass/Round Pluck", "Leads/Bright Saw", "Leads/Soft Square",
                                  "Pads/Evening", "Pads/Glass Choir", "Pads/Slow/Drift", "Init Saw", "Glass Bell", "Warm Keys" };
    // The presets differ only in glide: its normalised value steps 0.05, 0.10 and so on up to 0.55
    // over the eleven names, converted to the parameter's units with denormalise. The value saved
    // here is set back once all the presets are written.
    auto& glide = *engine.getParameter (zarvo::Param::glide);
    const float saved = glide.getCurrentValue();
    float step = 0.0f;
    for (const char* name : names)
    {
        const auto file = folder.getChildFile (juce::String (name) + ".zarvo");
        glide.setValue (glide.denormalise (step += 0.05f));
        // createDirectory also succeeds when the folder already exists, so presets sharing a
        // folder work.
        if (! file.getParentDirectory().createDirectory() || ! engine.savePresetFile (file))
            return false;
    }
    glide.setValue (saved);
    return true;
}

// Searches into sub-menus as well (the iterator's true argument) and skips items that open
// sub-menus. It returns the id of the first leaf whose text matches exactly, or 0 when none does.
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
    // Null when the window has no component with that id; the caller then reports that no such
    // preset was found.
    auto* selector = zarvo::findComponentById<zarvo::MainPresetSelector> (editor, "MainPresetSelector");
    if (selector == nullptr)
        return false;
    auto& view = selector->getView();
    juce::PopupMenu menu;
    // This first menu is built only to find the item's id. It is built again after the choice, so
    // the menu shown is built from the state after loading.
    view.buildMenu (menu);
    const int id = findMenuItem (menu, name);
    if (id <= 0)
        return false;
    view.menuItemChosen (id);
    // Lets the messages posted by the load run before the menu is rebuilt.
    dispatchPendingMessages();

    juce::PopupMenu shown;
    view.buildMenu (shown);
    // No messages are delivered after this: the menu's timer closes it in a process that is
    // not in the foreground. The menu keeps within the display's area: under Xvfb, give the
    // screen at least the window's size (2560 x 1600).
    shown.showMenuAsync (juce::PopupMenu::Options().withParentComponent (editor.getMainComponent()).withTargetComponent (&view));
    return true;
}

// A synthetic left-button event in the component's local coordinates. The component is both the
// event component and the originator, the down position and time equal this event's own, the click
// count is 1 and it is not marked as dragged.
juce::MouseEvent leftMouseAt (juce::Component& component, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position { x, y };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, now, position, now, 1, false);
}

/** Draws the strokes and selects the frame in the harmonic editor panel on show, as the mouse
    would. */
bool editHarmonicPanel (zarvo::Editor& editor, const Options& options, juce::String& error)
{
    // Nothing to do unless --stroke or --frame was given.
    if (options.strokes.isEmpty() && options.frame < 0)
        return true;
    zarvo::HarmonicEditor* panel = nullptr;
    // The oscillator panel is used when visible; otherwise the filter panel.
    if (auto* osc = editor.getOscEditor(); osc != nullptr && osc->isVisible())
        panel = osc;
    else if (auto* filter = editor.getHarmonicFilterEditor(); filter != nullptr && filter->isVisible())
        panel = filter;
    if (panel == nullptr)
    {
        error = "--stroke and --frame need a harmonic editor panel open (--view 41=1 or --view 42=1)";
        return false;
    }
    auto* selector = panel->getFrameSelector();
    auto& control = *panel->getHarmonicControl();
    // Does nothing when the panel has no frame selector. frameSelected runs after the selector
    // changes so the panel acts on the new frame.
    const auto selectFrame = [&] (int frame)
    {
        if (selector != nullptr)
        {
            selector->setSelectedFrame (frame);
            panel->frameSelected();
        }
    };
    // "2:0,300,640,100" selects frame 2 and draws from (0,300) to (640,100).
    for (const auto& stroke : options.strokes)
    {
        juce::StringArray numbers;
        numbers.addTokens (stroke.fromFirstOccurrenceOf (":", false, false), ",", {});
        if (! stroke.contains (":") || numbers.size() != 4)
        {
            error = "bad stroke " + stroke;
            return false;
        }
        selectFrame (stroke.upToFirstOccurrenceOf (":", false, false).getIntValue());
        const float x0 = numbers[0].getFloatValue(), y0 = numbers[1].getFloatValue();
        const float x1 = numbers[2].getFloatValue(), y1 = numbers[3].getFloatValue();
        control.mouseDown (leftMouseAt (control, x0, y0));
        // Sixteen equal steps, t = 1/16 to 1. For the example above, the first drag is at (40,
        // 287.5), and the last lands exactly on the end point, which the mouseUp repeats.
        for (int step = 1; step <= 16; ++step)
        {
            const float t = (float) step / 16.0f;
            control.mouseDrag (leftMouseAt (control, x0 + t * (x1 - x0), y0 + t * (y1 - y0)));
        }
        control.mouseUp (leftMouseAt (control, x1, y1));
        // Dispatching after each stroke lets that stroke's async updates run before the next
        // stroke selects its frame.
        dispatchPendingMessages();
    }
    if (options.frame >= 0)
        selectFrame (options.frame);
    dispatchPendingMessages();
    return true;
}

int run (const Options& options)
{
    // As the VST3 wrapper creates it, so the window names the VST3 format.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3;
    // The type is set only around createPluginFilter and reset to Undefined afterwards, so later
    // plug-in creations are not tagged as VST3.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto* wrapper = dynamic_cast<zarvo::JuceProcessorWrapper*> (plugin.get());
    // Fails when the created processor is not the wrapper class or has no engine.
    if (wrapper == nullptr || wrapper->getEngine() == nullptr)
        return fail ("the plug-in did not start");
    auto& engine = *wrapper->getEngine();

    // The order is state, then demo presets, then preset, then --set. So a preset overrides the
    // loaded state, and --set overrides both.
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
        // Split on the last '=', so a name that itself contains '=' still works: "A=B=0.5" gives
        // the name "A=B" and the value 0.5.
        auto* parameter = findByName (engine, assignment.upToLastOccurrenceOf ("=", false, false));
        if (parameter == nullptr)
            return fail ("no parameter named \"" + assignment.upToLastOccurrenceOf ("=", false, false) + "\"");
        // In the parameter's own units, kept within its range as a host's value would be.
        parameter->setValue (parameter->clampToRange (assignment.fromLastOccurrenceOf ("=", false, false).getFloatValue()));
    }
    juce::String blockError;
    // Curves and steps are written after the preset and parameters, so they replace whatever the
    // preset loaded into those blocks.
    if (! setMsegBlocks (engine, options, blockError))
        return fail (blockError);
    if (options.heldKey >= 0)
        wrapper->getMidiQueue().updateHeldNotes (options.heldKey, true);
    for (const auto& edit : options.edits)
        if (! runEdit (engine, edit))
            return fail ("bad edit " + edit);
    // View slots are set here and set again before each window is created.
    for (const auto& view : options.views)
        engine.setDisplayValue (view.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                view.fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    // Each WAV is also passed its 1-based position on the command line.
    for (int i = 0; i < options.dataWavs.size(); ++i)
        if (! screenshot::writeDemoWav (zarvo::getDataFolder().getChildFile (options.dataWavs[i]), i + 1))
            return fail ("cannot write " + options.dataWavs[i]);
    // Imported after the WAVs are written, so it can name one of them.
    if (options.noiseSample.isNotEmpty() && ! screenshot::importNoiseSample (engine, zarvo::getDataFolder().getChildFile (options.noiseSample)))
        return fail ("cannot import the noise sample " + options.noiseSample);
    // Lets the async updates from all the changes above run before any window exists.
    dispatchPendingMessages();

    // Created once and used for both shots.
    screenshot::InWindowMenus menus;

    // createDirectory also succeeds when the folder already exists.
    if (! options.outDir.createDirectory())
        return fail ("cannot create " + options.outDir.getFullPathName());

    // The full-size shot uses scale 200 and the default shot scale 100. width and height are the
    // snapshot sizes each must produce; they are checked after the snapshot.
    struct Shot { const char* suffix; int size; int percent; int width; int height; };
    for (const Shot shot : { Shot { "100", 1, 200, 2000, 1400 }, Shot { "50", 1, 100, 1000, 700 } })
    {
        // Set before createEditor, so each new window starts from this size and scale.
        engine.getSettings().setInt ("guiSize", shot.size);
        engine.getSettings().setInt ("guiScale", shot.percent);
        // Each window starts from the view state asked for (a closing window writes its own).
        for (const auto& view : options.views)
            engine.setDisplayValue (view.upToFirstOccurrenceOf ("=", false, false).getIntValue(),
                                    view.fromFirstOccurrenceOf ("=", false, false).getFloatValue());

        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditor());
        auto* editor = dynamic_cast<zarvo::Editor*> (window.get());
        if (editor == nullptr)
            return fail ("the plug-in has no window");
        // Runs the new window's startup notifications before any stroke or menu.
        dispatchPendingMessages();
        juce::String editError;
        if (! editHarmonicPanel (*editor, options, editError))
            return fail (editError);
        // With no message loop running, the editor's timer is ticked once by hand.
        editor->timerCallback();
        // Only a link drag takes over the mouse and clock (the menus below have their own).
        std::optional<StillMouse> stillMouse;
        if (options.dragLink.isNotEmpty())
        {
            stillMouse.emplace();
            if (! showLinkDrag (*editor, options.dragLink, *stillMouse))
                return fail ("no shown link or widget for --drag-link " + options.dragLink);
        }
        if (options.menu.isNotEmpty() && ! screenshot::openMenu (*editor, menus, options.menu))
            return fail ("cannot open the menu " + options.menu
                         + " (a name above, the harmonic panel shown for harmonic-edit, and a display: run under Xvfb)");
        if (options.presetMenu.isNotEmpty() && ! openPresetMenu (*editor, options.presetMenu))
            return fail ("no preset named \"" + options.presetMenu + "\" in the main browser");

        // Renders the editor and its children at scale 1 without the window ever going on screen.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        // A size other than the expected one fails the run rather than writing a picture of the
        // wrong size.
        if (image.getWidth() != shot.width || image.getHeight() != shot.height)
            return fail ("the window is " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()));

        const auto file = options.outDir.getChildFile (options.prefix + "-" + shot.suffix + ".png");
        if (! writePng (image, file))
            return fail ("cannot write " + file.getFullPathName());

        // Crops are taken only from the full-size shot, so their coordinates are in its 2000 x
        // 1400 pixels.
        if (shot.width != 2000)
            continue;
        for (const auto& crop : options.crops)
        {
            juce::StringArray numbers;
            numbers.addTokens (crop.fromFirstOccurrenceOf ("=", false, false), ",", {});
            // "knob=100,200,300,150" gives the rectangle x 100, y 200, width 300, height 150. It
            // is clipped to the picture, and one wholly outside it fails.
            const juce::Rectangle<int> area (numbers[0].getIntValue(), numbers[1].getIntValue(),
                                             numbers[2].getIntValue(), numbers[3].getIntValue());
            const auto part = area.getIntersection (image.getBounds());
            if (numbers.size() != 4 || part.isEmpty())
                return fail ("bad crop " + crop);
            // Written as prefix-NAME.png next to the full pictures.
            if (! writePng (image.getClippedImage (part), options.outDir.getChildFile (options.prefix + "-" + crop.upToFirstOccurrenceOf ("=", false, false) + ".png")))
                return fail ("cannot write the crop " + crop);
        }
    }
    // Reached only after every picture and crop of both shots has been written.
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    Options options;
    juce::String error;
    // A false result with an empty error is the help case: usage is printed and the exit status is
    // 0. Bad arguments exit with 2, while failures inside run exit with 1.
    if (! parse (argc, argv, options, error))
    {
        std::cerr << (error.isEmpty() ? juce::String() : "zarvo-screenshot: " + error + "\n") << usage;
        return error.isEmpty() ? 0 : 2;
    }

    // A data folder of its own: no settings, presets or MIDI map of the user's are read or changed.
    char home[] = "/tmp/zarvo-screenshot-XXXXXX";
    // mkdtemp replaces the trailing Xs in place, which is why home is a writable array.
    if (mkdtemp (home) == nullptr)
        return fail ("cannot create a temporary folder");
    // HOME points at the temporary folder, and XDG_CONFIG_HOME is removed so that configuration
    // paths also fall under it.
    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
    // Creates the nested folder inside the temporary home before the plug-in starts.
    juce::File (home).getChildFile ("Documents/Kelvane/Zarvo").createDirectory();

    int result = 0;
    {
        // JUCE's GUI initialiser is scoped around run, so every JUCE object run creates is gone
        // before JUCE shuts down and the folder is removed.
        juce::ScopedJuceInitialiser_GUI juce;
        result = run (options);
    }
    // The temporary home is deleted whether run succeeded or failed.
    juce::File (home).deleteRecursively();
    return result;
}
