// The preset browsers on a real engine: loading, saving and the default through the menu and
// the arrows, what a failure leaves behind, and the window's group browsers with their remaps.

#include "controls/ComponentLookup.h"
#include "controls/PresetSelector.h"
#include "core/BlockFileRef.h"
#include "core/BlockIds.h"
#include "core/DataFolder.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "editor/EditorSkin.h"
#include "engine/MsegBlocks.h"
#include "support/PluginFixture.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** The id of the menu item with that text, at any depth; 0 when there is none. */
int findItemId (const juce::PopupMenu& menu, const juce::String& text)
{
    // The iterator also walks submenus. Submenu entries themselves are skipped, so only leaf items
    // can match. With duplicate texts, the first in iteration order wins.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().subMenu == nullptr && it.getItem().text == text)
            return it.getItem().itemID;
    return 0;
}

class PresetBrowser : public PluginFixture
{
protected:
    // The data folder is wiped so each test sees only the three presets saved here. The engine is
    // then returned to its initial state and the undo history cleared, so neither the last glide
    // written nor the saving shows up in a test. The selector is built after the files exist; as
    // the tests show, it lists them without a refresh.
    void SetUp() override
    {
        PluginFixture::SetUp();
        getDataFolder().deleteRecursively();
        presets = getDataFolder().getChildFile ("Plug-In Presets");
        presets.createDirectory();
        // Three sounds told apart by their glide time, in the tree order Leads/Pluck, Bass, Pad.
        savePresetWithGlide ("Bass.zarvo", 0.2f);
        // The Leads subfolder exists only for this preset; savePresetWithGlide creates it.
        savePresetWithGlide ("Leads/Pluck.zarvo", 0.4f);
        savePresetWithGlide ("Pad.zarvo", 0.6f);
        engine->loadInitialState();
        engine->getUndoStack()->clear();
        selector = std::make_unique<MainPresetSelector> (*engine, nullptr, nullptr);
    }

    void TearDown() override
    {
        // The selector goes before the folder it lists is deleted.
        selector.reset();
        getDataFolder().deleteRecursively();
        PluginFixture::TearDown();
    }

    void savePresetWithGlide (const juce::String& name, float glide)
    {
        setGlide (glide);
        // Creates the parent folder first, so nested names like "Leads/Pluck.zarvo" can be
        // written.
        presets.getChildFile (name).getParentDirectory().createDirectory();
        ASSERT_TRUE (engine->savePresetFile (presets.getChildFile (name)));
    }

    BaseParameter& glideParameter() const { return *engine->getParameter (Param::glide); }
    void setGlide (float normalised) { glideParameter().setValue (glideParameter().denormalise (normalised)); }
    // Read back on the normalised scale, so it compares directly with the 0–1 values given to
    // setGlide.
    float glide() const { return glideParameter().normalise (glideParameter().getCurrentValue()); }

    // The whole plug-in state as the host would store it; the failure tests compare it byte for
    // byte before and after.
    juce::MemoryBlock hostChunk() const
    {
        juce::MemoryBlock chunk;
        plugin->getStateInformation (chunk);
        return chunk;
    }

    // The main preset block is read relative to the presets folder. It is empty for the default
    // and "../Elsewhere.zarvo" for a file outside the folder.
    juce::String reference() const
    {
        BlockFileRef ref (presets);
        ref.readFromBlock (*engine->getDataBlock (Block::mainPresetFile));
        return ref.getRelativePath();
    }

    size_t undoSteps() const { return engine->getUndoStack()->getNumUndoSteps(); }

    juce::PopupMenu menu() const
    {
        juce::PopupMenu m;
        selector->getView().buildMenu (m);
        return m;
    }

    /** Chooses the item as the user does and lets the block notifications arrive. */
    void choose (int id)
    {
        // The selection changes data blocks whose notifications arrive asynchronously. The view's
        // text and the program name are current only after the pending messages are handled.
        selector->getView().menuItemChosen (id);
        dispatchPendingMessages();
    }

    void choosePreset (const juce::String& name)
    {
        const int id = findItemId (menu(), name);
        // Fails when the name is not listed (id 0) or matches a fixed item whose id is not above
        // noPresetsId.
        ASSERT_GT (id, PresetView::noPresetsId) << name;
        choose (id);
    }

    void answerChooser (const juce::File& file)
    {
        // Answers the pending file chooser; a default-constructed file is a cancel.
        ui.answerChooser (file);
        dispatchPendingMessages();
    }

    TestUiEnvironment ui;
    juce::File presets;
    std::unique_ptr<MainPresetSelector> selector;
};

TEST_F (PresetBrowser, LoadsByMenuIdAndStepsOnWithWrapAround)
{
    EXPECT_EQ (selector->getView().getText(), "Default Preset");
    // In the menu's tree order Leads/Pluck takes 7 and Pad 9, which leaves 8 for Bass.
    EXPECT_EQ (findItemId (menu(), "Pluck"), 7);
    EXPECT_EQ (findItemId (menu(), "Pad"), 9);

    choose (9);
    EXPECT_FLOAT_EQ (glide(), 0.6f);
    EXPECT_EQ (reference(), "Pad.zarvo");
    EXPECT_EQ (engine->getProgramName(), "Pad");
    EXPECT_EQ (selector->getView().getText(), "Pad");
    EXPECT_EQ (undoSteps(), 1u);

    // Next from the last preset loads the first; previous from there goes back.
    selector->buttonClicked (&selector->getNextButton());
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (glide(), 0.4f);
    EXPECT_EQ (reference(), "Leads/Pluck.zarvo");
    EXPECT_EQ (selector->getView().getText(), "Pluck");
    selector->buttonClicked (&selector->getPreviousButton());
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (glide(), 0.6f);
    // Three loads, three steps; a single undo returns to the sound of the load before, Pluck.
    EXPECT_EQ (undoSteps(), 3u);

    // Each load is one step back to the sound before it.
    engine->getUndoStack()->undo();
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (glide(), 0.4f);
    EXPECT_EQ (selector->getView().getText(), "Pluck");
}

TEST_F (PresetBrowser, DefaultItemIsOneUndoStepToTheDefaultsWithAnEmptyReference)
{
    choosePreset ("Pad");
    ASSERT_EQ (undoSteps(), 1u);

    // The default item is one more undo step. It resets the glide to its default, zeroes the
    // reference block and names the program "Default Preset"; undoing it restores Pad.
    choose (PresetView::defaultId);
    EXPECT_EQ (undoSteps(), 2u);
    EXPECT_FLOAT_EQ (glideParameter().getCurrentValue(), glideParameter().getDefaultValue());
    const auto& block = engine->getDataBlock (Block::mainPresetFile)->getData();
    // Counting zero bytes and comparing with the size checks that every byte of the block is zero.
    EXPECT_EQ (std::count (static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize(), 0),
               (long) block.getSize());
    EXPECT_EQ (engine->getProgramName(), "Default Preset");
    EXPECT_EQ (selector->getView().getText(), "Default Preset");

    engine->getUndoStack()->undo();
    dispatchPendingMessages();
    EXPECT_FLOAT_EQ (glide(), 0.6f);
    EXPECT_EQ (selector->getView().getText(), "Pad");
}

// What the user types in the save chooser and the file name that must result.
struct SaveAsCase
{
    const char* typed;
    const char* saved;
};

class PresetBrowserSaveAs : public PresetBrowser,
                            public ::testing::WithParamInterface<SaveAsCase>
{
};

TEST_P (PresetBrowserSaveAs, WritesTheFileWithItsExtensionAndListsIt)
{
    setGlide (0.8f);
    choose (PresetView::saveAsId);
    ASSERT_EQ (ui.choosers.size(), 1u);
    const auto& request = ui.choosers[0].request;
    EXPECT_EQ (request.title, "Save New Preset As...");
    EXPECT_EQ (request.mode, UiEnvironment::FileRequest::Mode::saveFile);
    // With no current preset the chooser starts in the presets folder itself.
    EXPECT_EQ (request.start, presets); // nothing current
    EXPECT_EQ (request.patterns, "*.zarvo;*.ZARVO");
    EXPECT_TRUE (request.warnAboutOverwriting);

    answerChooser (presets.getChildFile (GetParam().typed));
    const auto saved = presets.getChildFile (GetParam().saved);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (reference(), GetParam().saved);
    EXPECT_EQ (selector->getView().getText(), saved.getFileNameWithoutExtension());
    EXPECT_GT (findItemId (menu(), saved.getFileNameWithoutExtension()), PresetView::noPresetsId);
    // Saving creates no undo step, yet it updates the reference, the shown name and the menu, the
    // last without a refresh.
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_TRUE (ui.alerts.empty());

    setGlide (0.1f);
    // The glide is changed and the file loaded back, proving the saved file holds the 0.8 set
    // before saving.
    ASSERT_TRUE (engine->loadPresetFile (saved));
    EXPECT_FLOAT_EQ (glide(), 0.8f);
}

// Cases: a bare name gets ".zarvo"; either case of the extension is kept as typed; any other
// extension gets ".zarvo" appended after it.
INSTANTIATE_TEST_SUITE_P (Names, PresetBrowserSaveAs,
                          ::testing::Values (SaveAsCase { "Warm", "Warm.zarvo" },
                                             SaveAsCase { "Cold.zarvo", "Cold.zarvo" },
                                             SaveAsCase { "Loud.ZARVO", "Loud.ZARVO" },
                                             SaveAsCase { "Deep.txt", "Deep.txt.zarvo" }));

TEST_F (PresetBrowser, SaveAsNeverReplacesAPresetItsAppendedExtensionNames)
{
    // "Bass" typed while "Bass.zarvo" exists: the chooser warned about "Bass" only.
    setGlide (0.8f);
    choose (PresetView::saveAsId);
    // The chooser's overwrite check saw "Bass", not "Bass.zarvo". The browser therefore raises an
    // alert and writes nothing, and Bass.zarvo keeps its glide of 0.2.
    answerChooser (presets.getChildFile ("Bass"));
    EXPECT_EQ (ui.alerts.size(), 1u);
    EXPECT_FALSE (presets.getChildFile ("Bass").exists());
    EXPECT_EQ (reference(), "");
    setGlide (0.0f);
    ASSERT_TRUE (engine->loadPresetFile (presets.getChildFile ("Bass.zarvo")));
    EXPECT_FLOAT_EQ (glide(), 0.2f);

    // Typed with its extension, the chooser's own warning has been answered: it is replaced.
    setGlide (0.8f);
    choose (PresetView::saveAsId);
    answerChooser (presets.getChildFile ("Bass.zarvo"));
    // Still one alert: typed with the extension, the chooser's own warning covered the overwrite,
    // so no second alert is raised and the file is replaced.
    EXPECT_EQ (ui.alerts.size(), 1u);
    EXPECT_EQ (reference(), "Bass.zarvo");
    setGlide (0.0f);
    ASSERT_TRUE (engine->loadPresetFile (presets.getChildFile ("Bass.zarvo")));
    EXPECT_FLOAT_EQ (glide(), 0.8f);
}

TEST_F (PresetBrowser, SaveCurrentAsksForANameWithoutAnEntryAndOverwritesTheShownOneWithout)
{
    // With no current preset, Save Current falls back to the Save As chooser, and a cancel leaves
    // everything as it was.
    choose (PresetView::saveCurrentId);
    ASSERT_EQ (ui.choosers.size(), 1u);
    EXPECT_EQ (ui.choosers[0].request.title, "Save New Preset As...");
    answerChooser ({}); // cancelled: nothing happens
    EXPECT_EQ (reference(), "");

    choosePreset ("Bass");
    setGlide (0.9f);
    choose (PresetView::saveCurrentId);
    // Once Bass is current, Save Current overwrites it without opening another chooser, as the
    // unchanged chooser count shows.
    EXPECT_EQ (ui.choosers.size(), 1u);
    setGlide (0.0f);
    ASSERT_TRUE (engine->loadPresetFile (presets.getChildFile ("Bass.zarvo")));
    EXPECT_FLOAT_EQ (glide(), 0.9f);
}

TEST_F (PresetBrowser, RefreshSeesAFileAddedSinceTheLastScan)
{
    ASSERT_TRUE (presets.getChildFile ("Bass.zarvo").copyFileTo (presets.getChildFile ("Leads/Zap.zarvo")));
    // A file copied in after the scan is not listed until Refresh. It then takes id 8, right after
    // Pluck in the Leads folder.
    EXPECT_EQ (findItemId (menu(), "Zap"), 0);
    choose (PresetView::refreshId);
    EXPECT_EQ (findItemId (menu(), "Zap"), 8);
}

TEST_F (PresetBrowser, AReferenceOutsideTheFolderShowsItsNameAndIsNeverOverwritten)
{
    const auto outside = getDataFolder().getChildFile ("Elsewhere.zarvo");
    ASSERT_TRUE (presets.getChildFile ("Pad.zarvo").copyFileTo (outside));
    auto& block = *engine->getDataBlock (Block::mainPresetFile);
    // The block is written by hand and its async update triggered, as a loaded state would set it.
    writeFileRefToBlock ("../Elsewhere.zarvo", block);
    block.triggerAsyncUpdate();
    dispatchPendingMessages();
    EXPECT_EQ (selector->getView().getText(), "Elsewhere");

    const auto before = outside.loadFileAsString();
    choose (PresetView::saveCurrentId);
    // A reference outside the folder is shown by name only. Save Current opens a chooser instead
    // of writing there, so the outside file keeps its contents.
    EXPECT_EQ (ui.choosers.size(), 1u); // asks instead of writing there
    EXPECT_EQ (outside.loadFileAsString(), before);
}

TEST_F (PresetBrowser, AFileNameHoldingABackslashStillLoads)
{
    // The backslash is an ordinary character in a file name here, and the preset must still list
    // and load by that name.
    ASSERT_TRUE (presets.getChildFile ("Pad.zarvo").copyFileTo (presets.getChildFile ("Back\\slash.zarvo")));
    choose (PresetView::refreshId);
    choosePreset ("Back\\slash");
    EXPECT_FLOAT_EQ (glide(), 0.6f);
    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_TRUE (ui.alerts.empty());
}

//==============================================================================
enum class Fault
{
    // A file whose text is not a stored preset.
    corrupt,
    empty,
    // Listed by a scan, then deleted before it is chosen.
    missing,
    // A named pipe that nothing writes to.
    fifo,
    // A link to a device that returns zero bytes without end.
    linkToDevZero,
    // A save whose folder path is taken by a plain file.
    saveIntoAFile
};

struct FailureCase
{
    const char* label;
    Fault fault;
};

class PresetBrowserFailure : public PresetBrowser,
                             public ::testing::WithParamInterface<FailureCase>
{
};

// Sets up the fault, refreshes so Bad.zarvo is listed, loads Pad and edits the glide. The host
// chunk and the undo count are then recorded. After the failure, all three must be unchanged, the
// unsaved edit included. Exactly one alert must name the file, and the view still shows Pad.
TEST_P (PresetBrowserFailure, LeavesTheStateAndTheHistoryAndRaisesOneAlert)
{
    const auto bad = presets.getChildFile ("Bad.zarvo");
    switch (GetParam().fault)
    {
        case Fault::corrupt:       bad.replaceWithText ("<plugin>not compressed</plugin>"); break;
        case Fault::empty:         bad.create(); break;
        // Copying a good preset makes the listed file valid; it is deleted only after its id is
        // read.
        case Fault::missing:       presets.getChildFile ("Bass.zarvo").copyFileTo (bad); break;
        // An ASSERT inside the switch ends the test at once if the pipe or link cannot be made.
        case Fault::fifo:          ASSERT_EQ (mkfifo (bad.getFullPathName().toRawUTF8(), 0644), 0); break;
        case Fault::linkToDevZero: ASSERT_EQ (symlink ("/dev/zero", bad.getFullPathName().toRawUTF8()), 0); break;
        case Fault::saveIntoAFile: presets.getChildFile ("Blocker").replaceWithText ("a file, not a folder"); break;
    }
    choose (PresetView::refreshId);
    choosePreset ("Pad");
    setGlide (0.3f); // an edit since the load

    const auto chunk = hostChunk();
    const auto steps = undoSteps();

    if (GetParam().fault == Fault::saveIntoAFile)
    {
        choose (PresetView::saveAsId);
        // The alert is expected to name "Blocker/New.zarvo", with the extension added to the typed
        // name.
        answerChooser (presets.getChildFile ("Blocker/New"));
    }
    else
    {
        if (GetParam().fault == Fault::missing)
        {
            // The id is read before the file is deleted, because any later scan would no longer
            // list it.
            const int id = findItemId (menu(), "Bad");
            bad.deleteFile();
            choose (id);
        }
        else
        {
            choosePreset ("Bad");
        }
    }

    EXPECT_EQ (hostChunk(), chunk);
    EXPECT_EQ (undoSteps(), steps);
    ASSERT_EQ (ui.alerts.size(), 1u);
    EXPECT_TRUE (ui.alerts[0].message.contains (GetParam().fault == Fault::saveIntoAFile ? "Blocker/New.zarvo" : "Bad.zarvo"))
        << ui.alerts[0].message;
    EXPECT_EQ (selector->getView().getText(), "Pad");

    if (GetParam().fault != Fault::saveIntoAFile)
    {
        // The browser stands on the file that failed: next moves past it.
        selector->buttonClicked (&selector->getNextButton());
        dispatchPendingMessages();
        // Although the view still shows Pad, the browser's position is on Bad.zarvo, so Next lands
        // on Bass.zarvo, the file after it.
        EXPECT_EQ (reference(), "Bass.zarvo");
    }
}

// The generator names each instance after its label, so a failing fault shows by name.
INSTANTIATE_TEST_SUITE_P (Faults, PresetBrowserFailure,
                          ::testing::Values (FailureCase { "corrupt", Fault::corrupt }, FailureCase { "empty", Fault::empty },
                                             FailureCase { "missing", Fault::missing }, FailureCase { "fifo", Fault::fifo },
                                             FailureCase { "devZero", Fault::linkToDevZero },
                                             FailureCase { "saveIntoAFile", Fault::saveIntoAFile }),
                          [] (const auto& row) { return std::string (row.param.label); });

//==============================================================================
class WindowPresetBrowsers : public PluginFixture
{
protected:
    void TearDown() override
    {
        editor.reset();
        getDataFolder().deleteRecursively();
        PluginFixture::TearDown();
    }

    // Opens a new editor, destroying any earlier one held by the fixture.
    Editor& open()
    {
        editor.reset (dynamic_cast<Editor*> (plugin->createEditor()));
        return *editor;
    }

    // Returns the first selector found with that exact group path, or null when there is none.
    GroupPresetSelector* selectorOf (const juce::String& group) const
    {
        for (auto* s : findComponentsById<GroupPresetSelector> (*editor, "GroupPresetSelector"))
            if (s->getGroupPath() == group)
                return s;
        return nullptr;
    }

    BaseParameter& p (int index) const { return *engine->getParameter (index); }
    float normalised (int index) const { return p (index).normalise (p (index).getCurrentValue()); }

    TestUiEnvironment ui;
    std::unique_ptr<Editor> editor;
};

TEST_F (WindowPresetBrowsers, AnMsegPresetSavedFromMseg2LoadsIntoMseg1WithItsShapeOnly)
{
    open();
    auto* second = selectorOf ("MSEG/MSEG 2");
    auto* first = selectorOf ("MSEG/MSEG 1");
    ASSERT_NE (second, nullptr);
    ASSERT_NE (first, nullptr);

    // MSEG 2: a curve, a step row, a mode and a step count of its own.
    auto points = defaultMsegPoints();
    points[1] = { 0.5f, 0.25f, 0.3f };
    points[2] = { 3.0f, 0.75f, -0.5f };
    points[3] = {};
    auto steps = defaultStepRow();
    steps[2].level = 0.125f;
    auto& points2 = *engine->getDataBlock (Block::mseg2Points);
    auto& steps2 = *engine->getDataBlock (Block::mseg2Steps);
    writeMsegPoints (points, points2.getData().getData());
    writeStepRow (steps, steps2.getData().getData());
    // MSEG 2's mode is set away from MSEG 1's current value, so copying it across is visible.
    setNormalised (Param::mseg2Mode, 1.0f - normalised (Param::mseg1Mode));
    setNormalised (Param::mseg2NumSteps, 0.5f);
    // Settings outside the preset: they stay as they are on MSEG 1.
    const int kept[] = { Param::mseg1Trigger, Param::mseg1Speed, Param::mseg1SpeedMs, Param::mseg1Sync,
                         Param::mseg1Smooth, Param::mseg1Tension, Param::mseg1Shuffle, Param::mseg1StepGate };
    // These MSEG 2 settings change while MSEG 1's own are recorded, so a preset that carried speed
    // or smoothing would show up as a change on MSEG 1.
    setNormalised (Param::mseg2Speed, 0.9f);
    setNormalised (Param::mseg2Smooth, 0.9f);
    std::vector<float> before;
    for (int index : kept)
        before.push_back (p (index).getCurrentValue());

    second->getView().menuItemChosen (PresetView::saveAsId);
    ASSERT_EQ (ui.choosers.size(), 1u);
    // The MSEG browser's chooser starts in its own "MSEG Presets" folder, and "Wave" is saved as
    // Wave.zarvo.
    EXPECT_EQ (ui.choosers[0].request.start, getDataFolder().getChildFile ("MSEG Presets"));
    ui.answerChooser (getDataFolder().getChildFile ("MSEG Presets/Wave"));
    dispatchPendingMessages();
    ASSERT_TRUE (getDataFolder().getChildFile ("MSEG Presets/Wave.zarvo").existsAsFile());

    // The MSEG 1 browser of the step panel sees the file after a refresh.
    first->getView().menuItemChosen (PresetView::refreshId);
    juce::PopupMenu menu;
    first->getView().buildMenu (menu);
    first->getView().menuItemChosen (findItemId (menu, "Wave"));
    dispatchPendingMessages();

    // Only the shape crosses over: both blocks, the mode and the step count now match MSEG 2,
    // while the recorded settings keep their values.
    EXPECT_EQ (engine->getDataBlock (Block::mseg1Points)->getData(), points2.getData());
    EXPECT_EQ (engine->getDataBlock (Block::mseg1Steps)->getData(), steps2.getData());
    EXPECT_EQ (p (Param::mseg1Mode).getCurrentValue(), p (Param::mseg2Mode).getCurrentValue());
    EXPECT_EQ (p (Param::mseg1NumSteps).getCurrentValue(), p (Param::mseg2NumSteps).getCurrentValue());
    for (size_t i = 0; i < std::size (kept); ++i)
        EXPECT_EQ (p (kept[i]).getCurrentValue(), before[i]) << p (kept[i]).getName();
    EXPECT_EQ (first->getView().getText(), "Wave");
    // One step, the load alone; the save added none.
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), 1u);
}

TEST_F (WindowPresetBrowsers, AMenuAndAChooserAnsweredAfterTheWindowClosedChangeNothing)
{
    open();
    auto& view = findComponentById<MainPresetSelector> (*editor, "MainPresetSelector")->getView();
    setNormalised (Param::glide, 0.7f);
    // The press opens the main browser's menu and saveAsId its chooser; both stay unanswered until
    // the window is gone.
    view.mouseDown (mouseAt (view, 10.0f, 10.0f));
    view.menuItemChosen (PresetView::saveAsId);
    ASSERT_EQ (ui.menus.size(), 1u);
    ASSERT_EQ (ui.choosers.size(), 1u);

    juce::MemoryBlock before, after;
    plugin->getStateInformation (before);
    editor.reset();
    // Answered after the editor is destroyed, neither the default item nor the chooser may change
    // the state, write the file or add an undo step.
    ui.answer (PresetView::defaultId);
    ui.answerChooser (getDataFolder().getChildFile ("Plug-In Presets/Late.zarvo"));
    dispatchPendingMessages();

    plugin->getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_FALSE (getDataFolder().getChildFile ("Plug-In Presets/Late.zarvo").exists());
    EXPECT_EQ (engine->getUndoStack()->getNumUndoSteps(), 0u);
}

TEST_F (WindowPresetBrowsers, OscillatorAndHarmonicFilterBrowsersOnlyLoadAndTheOthersOfferEverything)
{
    open();
    ASSERT_NE (findComponentById<MainPresetSelector> (*editor, "MainPresetSelector"), nullptr);
    EXPECT_EQ (findComponentById<MainPresetSelector> (*editor, "MainPresetSelector")->getView().getText(), "Default Preset");
    // On the main page the oscillator and filter browsers only load and the MSEG ones are
    // white; on the lower pages and the harmonic editor panels every browser offers everything
    // in the list colour.
    int onMainPage = 0, elsewhere = 0;
    for (auto* selector : findComponentsById<GroupPresetSelector> (*editor, "GroupPresetSelector"))
    {
        // A browser counts as on the main page when the main component is its parent or its group
        // is an MSEG one.
        const bool mainPage = selector->getParentComponent() == editor->getMainComponent()
                              || selector->getGroupPath().startsWith ("MSEG/");
        (mainPage ? onMainPage : elsewhere)++;
        const bool loadOnly = mainPage && (selector->getGroupPath().startsWith ("Oscillator/") || selector->getGroupPath() == "Harmonic Filter");
        // Every item from Save Current through Refresh must be disabled on a load-only browser and
        // enabled on every other.
        for (int flag = PresetView::saveCurrentItem; flag <= PresetView::refreshItem; ++flag)
            EXPECT_EQ (selector->getView().isMenuItemEnabled (flag), ! loadOnly) << selector->getGroupPath();
        const auto expected = ! mainPage ? EditorSkin::listText : (loadOnly ? juce::Colour (80, 174, 255) : juce::Colours::white);
        EXPECT_EQ (selector->getView().findColour (juce::Label::textColourId), expected) << selector->getGroupPath();
    }
    EXPECT_EQ (onMainPage, 8);      // three oscillators, the harmonic filter, four MSEG panels
    // 2 + 24 + 6 + 2 is 34 browsers away from the main page.
    EXPECT_EQ (elsewhere, 2 + 8 * 3 + 2 * 3 + 2); // Glitch, Arp, eight effects and two reverb variants per column, two editor panels
}

} // namespace

namespace
{

/** Runs the render host to the end; its exit code, or -1 when it did not start or finish. */
int runRender (const juce::StringArray& arguments, juce::String& output)
{
    juce::StringArray command { ZARVO_TEST_RENDER_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    // Both standard output and standard error are captured, so a failing render's messages appear
    // in the assertion text.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;
    output = process.readAllProcessOutput();
    // Waits at most 60 seconds; a render still running then is killed and reported as -1, like a
    // failed start.
    if (! process.waitForProcessToFinish (60000))
    {
        process.kill();
        return -1;
    }
    return (int) process.getExitCode();
}

TEST_F (PresetBrowser, APresetSavedThroughTheBrowserRendersLikeTheStateItWasSavedFrom)
{
    setGlide (0.5f);
    engine->getParameter (Param::osc1Detune)->setValue (engine->getParameter (Param::osc1Detune)->denormalise (0.7f));
    engine->getParameter (Param::osc1Unison)->setValue (engine->getParameter (Param::osc1Unison)->denormalise (0.5f));
    choose (PresetView::saveAsId);
    answerChooser (presets.getChildFile ("Rendered"));
    const auto preset = presets.getChildFile ("Rendered.zarvo");
    ASSERT_TRUE (preset.existsAsFile());

    const auto state = getDataFolder().getChildFile ("saved.state");
    // The host chunk is written as a state file, so the render host can start from exactly the
    // state the preset was saved from.
    ASSERT_TRUE (state.replaceWithData (hostChunk().getData(), hostChunk().getSize()));

    const juce::StringArray notes { "--notes", "48@0:0.3,55@0.1:0.3:80", "--tail", "0.2" };
    const auto fromState = getDataFolder().getChildFile ("state.wav");
    const auto fromPreset = getDataFolder().getChildFile ("preset.wav");
    juce::String output;
    juce::StringArray stateRun { "--state", state.getFullPathName(), "--out", fromState.getFullPathName() };
    stateRun.addArray (notes);
    ASSERT_EQ (runRender (stateRun, output), 0) << output;
    ASSERT_TRUE (output.contains ("state:")) << output;
    juce::StringArray presetRun { "--preset", preset.getFullPathName(), "--out", fromPreset.getFullPathName() };
    presetRun.addArray (notes);
    ASSERT_EQ (runRender (presetRun, output), 0) << output;
    ASSERT_TRUE (output.contains ("preset:")) << output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (fromState.loadFileAsData (a));
    ASSERT_TRUE (fromPreset.loadFileAsData (b));
    EXPECT_GT (a.getSize(), 10000u);
    // The state and the preset must render byte-identical files with the same notes, and more than
    // 10000 bytes long, so an empty render cannot pass.
    EXPECT_TRUE (a == b) << "the two renders differ";

    // And it is not the default sound.
    const auto plain = getDataFolder().getChildFile ("plain.wav");
    juce::StringArray plainRun { "--out", plain.getFullPathName() };
    plainRun.addArray (notes);
    ASSERT_EQ (runRender (plainRun, output), 0) << output;
    juce::MemoryBlock c;
    ASSERT_TRUE (plain.loadFileAsData (c));
    // A render from the defaults with the same notes must differ, showing the saved settings reach
    // the sound.
    EXPECT_FALSE (a == c);
}

} // namespace
