/*
 * Builds the synth's main window on top of BaseEditor. The constructor loads the skin images and
 * builds each section in turn. It then passes every parameter and data block through
 * parameterChanged and blockChanged, so every dependent view starts in step with the sound. Clicks
 * reach uiControlChanged, which dispatches to page switching, undo and redo, the oscillator and
 * filter panels, glitch randomising and copy/paste. Tabs and open panels are kept as engine
 * display values, so the next window reopens them. A timer refreshes meters, cursors and readouts
 * under editorLock, which the destructor also takes while it clears the pointers the timer reads.
 */
#include "editor/Editor.h"

#include "controls/FilmStrip.h"
#include "controls/HarmonicFilterView.h"
#include "controls/ParameterControl.h"
#include "controls/UiEnvironment.h"
#include "controls/WavetableView.h"
#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "core/ParameterIds.h"
#include "editor/GuiSize.h"
#include "editor/HarmonicFilterEditor.h"
#include "editor/OscEditor.h"
#include "editor/SettingsMenu.h"
#include "engine/CVoice.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
/** The rates shown by a sync switch: the tempo-synced one while it is on, the free one (in
    milliseconds) while it is off. */
struct SyncVisibilityRow
{
    // All three fields are parameter indices from Param.
    int syncSwitch;
    int shownWhenOn;
    int shownWhenOff;
};

// Each row has its own sync switch. parameterChanged scans the rows for the switch that changed,
// and isSyncRate scans them for either rate.
constexpr SyncVisibilityRow kSyncVisibilityTable[] = {
    { Param::lfo1Sync, Param::lfo1Speed, Param::lfo1SpeedMs },
    { Param::lfo2Sync, Param::lfo2Speed, Param::lfo2SpeedMs },
    { Param::mseg1Sync, Param::mseg1Speed, Param::mseg1SpeedMs },
    { Param::mseg2Sync, Param::mseg2Speed, Param::mseg2SpeedMs },
    { Param::chorusSync, Param::chorusSpeed, Param::chorusSpeedMs },
    { Param::phaserSync, Param::phaserSpeed, Param::phaserSpeedMs },
    { Param::flangerSync, Param::flangerSpeed, Param::flangerSpeedMs },
};

// A linear scan over the seven rows; true when the index is the synced or the free rate of any
// row.
bool isSyncRate (int index)
{
    for (const auto& row : kSyncVisibilityTable)
        if (index == row.shownWhenOn || index == row.shownWhenOff)
            return true;
    return false;
}

} // namespace

int Editor::getViewSlot (int slot) const
{
    // Display values are floats. They are clamped to ±1e6 before the cast because an out-of-range
    // float-to-int conversion is undefined, and NaN or infinity read as 0. For example, 2.7 gives
    // 2 and -0.5 gives 0, since the cast truncates toward zero.
    const float value = getEngine().getDisplayValue (slot);
    return std::isfinite (value) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, value) : 0;
}

void Editor::noteSyncRate (ParameterControl* control)
{
    // Only controls bound to a sync rate are collected; parameterChanged later shows or hides
    // exactly these. A null control is ignored.
    if (control != nullptr && isSyncRate (control->getParameter().getIndex()))
        syncVisibility.push_back (control);
}

//==============================================================================
Editor::Editor (BaseProcessor& e) : BaseEditor (e)
{
    // setBackgroundImage runs first because it creates the main component that getMainComponent
    // returns, and it starts decoding the background while the sections are built.
    EditorSkin::applyLookAndFeelColours();
    setBackgroundImage (loadFilmStrip ("background", 1));

    smallRing = loadFilmStrip ("wheel_size_1", 1);
    mediumRing = loadFilmStrip ("wheel_size_2", 1);
    largeRing = loadFilmStrip ("wheel_size_3", 1);
    positionRing = loadFilmStrip ("wheel_osc_pos", 1);

    buildHeader();
    buildMasterColumn();
    for (int k = 0; k < CVoice::numOscillators; ++k)
        buildOscillatorRow (k);
    buildNoiseOscillator();
    buildHarmonicFilter();
    buildFilters();
    buildEnvelopes();
    buildLfoPanels();
    buildMsegPanels();
    buildPresetSelectors();
    buildPages();
    buildHarmonicPanels();
    giveComponentIds();

    // Every parameter and block once through the window's own listeners, so every dependent
    // view starts in step with the sound.
    for (int i = 0; i < e.getNumParameters(); ++i)
        parameterChanged (e.getParameter (i));
    for (int i = 0; i < e.getNumDataBlocks(); ++i)
        blockChanged (e.getDataBlock (i));

    // The main component joins the window only once it is fully built. It is then scaled, and the
    // timer starts last, once everything it reads exists.
    addAndMakeVisible (*getMainComponent());
    applyGuiSize();
    startTimer (timerIntervalMs);
}

Editor::~Editor()
{
    // Menus, choosers and dialogs still open would answer into a window that is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    UiEnvironment::get().dismissDialogsOf (*this);

    // The panel open now opens again with the next window.
    auto& e = getEngine();
    // Stored as 1 or 0; a panel that was never created counts as closed.
    e.setDisplayValue (DisplayState::oscEditorVisible, oscEditor != nullptr && oscEditor->isVisible() ? 1.0f : 0.0f);
    e.setDisplayValue (DisplayState::harmonicFilterEditorVisible,
                       harmonicFilterEditor != nullptr && harmonicFilterEditor->isVisible() ? 1.0f : 0.0f);

    // The timer stops first. The pointers it reads are then cleared under the same lock that
    // timerCallback holds.
    stopTimer();
    {
        const juce::ScopedLock scope (editorLock);
        midiLight = nullptr;
        voiceCount = nullptr;
        undoButton = nullptr;
        redoButton = nullptr;
        lfoPanels.clear();
        msegPanels.clear();
        pageContainers.clear();
        syncVisibility.clear();
        msegEditors = {};
        stepEditors = {};
        gainMeters.clear();
        glitchCursors.clear();
        arpCursors.clear();
        modulationLinks.clear();
        groupPresetSelectors.clear();
        mainPresetSelector = nullptr;
        oscPresetSelector = nullptr;
        // The panels go before the controls and strips of the main page they sit over.
        oscEditor.reset();
        harmonicFilterEditor.reset();
    }

    // Controls first (they point into the strips), newest first, so every panel outlives the
    // controls on it.
    while (! controls.empty())
        controls.pop_back();
    filmStrips.clear();
}

//==============================================================================
const FilmStrip* Editor::loadFilmStrip (const juce::String& imageName, int frameCount)
{
    // operator[] inserts an empty entry on the first lookup of a name, so each image loads once. A
    // later call with the same name returns the same strip, whatever frameCount it passes.
    auto& slot = filmStrips[imageName];
    if (slot == nullptr)
        slot = std::make_unique<FilmStrip> (imageName + "_png", frameCount);
    return slot.get();
}

ParameterList* Editor::addParameterList (juce::Component* parent, juce::Colour textColour, std::unique_ptr<ParameterList> list)
{
    // The list gets the skin font, the text colour and this window as its menu expander before
    // addControl takes ownership of it.
    list->setFont (skin.listFont);
    list->setColour (juce::Label::textColourId, textColour);
    list->setMenuExpander (this);
    return addControl (parent, std::move (list));
}

BaseParameter& Editor::parameter (int index) const
{
    // Dereferenced without a check: the index must be one the engine has a parameter for.
    return *getEngine().getParameter (index);
}

void Editor::applyGuiSize()
{
    auto& settings = getEngine().getSettings();
    // The main component keeps its base-size layout and is drawn through a scale transform, while
    // the window itself is resized to the scaled base size.
    const float scale = GuiSize::scaleFor (settings.getInt ("guiSize"), settings.getInt ("guiScale"));
    if (auto* main = getMainComponent())
        main->setTransform (juce::AffineTransform::scale (scale));
    setBounds (getX(), getY(), GuiSize::scaled (getBaseWidth(), scale), GuiSize::scaled (getBaseHeight(), scale));
}

ParameterControl* Editor::getParameterControlUnderMouse() const
{
    auto* main = getMainComponent();
    if (main == nullptr)
        return nullptr;
    // The mouse position is converted into the main component's coordinates. Only a component
    // whose ID contains "ParameterControl" is considered, and the dynamic_cast still yields null
    // if it is not one.
    const auto local = main->getLocalPoint (nullptr, UiEnvironment::get().getMousePosition());
    auto* under = main->getComponentAt (local);
    if (under == nullptr || ! under->getComponentID().contains ("ParameterControl"))
        return nullptr;
    return dynamic_cast<ParameterControl*> (under);
}

void Editor::paint (juce::Graphics& g)
{
    // Black fills whatever the main component does not cover.
    g.fillAll (juce::Colours::black);
}

//==============================================================================
void Editor::showLfoPage (int tab)
{
    // A tab outside the panel range, such as -1, hides every panel.
    for (size_t i = 0; i < lfoPanels.size(); ++i)
        lfoPanels[i]->setVisible ((int) i == tab);
}

void Editor::showMsegPage (int index)
{
    // The index is clamped to MSEG 1 or 2. A mode normalising to 0.5 or more picks the curve
    // panels at positions 0 and 1; otherwise the panels at 2 and 3 are used. For example, MSEG 2
    // below 0.5 shows panel 3. The lock is visible only with a curve panel.
    const int mseg = juce::jlimit (0, 1, index);
    auto& mode = parameter (mseg == 0 ? Param::mseg1Mode : Param::mseg2Mode);
    const bool curve = juce::jlimit (0.0f, 1.0f, mode.normalise (mode.getCurrentValue())) >= 0.5f;
    const int shown = curve ? mseg : mseg + 2;
    for (size_t i = 0; i < msegPanels.size(); ++i)
        msegPanels[i]->setVisible ((int) i == shown);
    if (msegLock != nullptr)
        msegLock->setVisible (curve);
}

void Editor::uiControlChanged (UIControl* control)
{
    auto& e = getEngine();
    const int value = control->getValue();

    // MSEG edits and effect-page controls are tried first; if either claims the control, nothing
    // below runs.
    if (handleMsegEdit (control) || handleFxPageControl (control))
        return;

    if (control == lfoTabSelector)
    {
        e.setDisplayValue (DisplayState::lfoTab, (float) value);
        showLfoPage (value);
    }
    else if (control == msegTabSelector)
    {
        e.setDisplayValue (DisplayState::msegTab, (float) value);
        showMsegPage (value);
    }
    else if (control == pageSelector)
    {
        e.setDisplayValue (DisplayState::lowerPage, (float) value);
        showPage (value, getViewSlot (DisplayState::matrixPage));
    }
    else if (std::find (matrixPageSelectors.begin(), matrixPageSelectors.end(), control) != matrixPageSelectors.end())
    {
        // Any matrix page selector switches the lower page to page 3 and records which matrix page
        // was chosen.
        e.setDisplayValue (DisplayState::lowerPage, 3.0f);
        e.setDisplayValue (DisplayState::matrixPage, (float) value);
        showPage (3, value);
    }
    else if (control == msegLock)
    {
        // Stored as 1 or 0 so that the lock state survives the window.
        e.setDisplayValue (DisplayState::msegLock, value >= 1 ? 1.0f : 0.0f);
        setMsegEditorsLocked (value >= 1);
    }
    else if (control == undoButton)
    {
        e.getUndoStack()->undo();
    }
    else if (control == redoButton)
    {
        e.getUndoStack()->redo();
    }
    else if (control == panicButton)
    {
        e.requestReset();
    }
    else if (auto found = std::find (glitchRandomiseButtons.begin(), glitchRandomiseButtons.end(), control);
             found != glitchRandomiseButtons.end())
    {
        // The button's position in the list picks the glitch row; a right click is passed along.
        randomiseGlitchRow ((int) (found - glitchRandomiseButtons.begin()), (*found)->wasRightClicked());
    }
    else if (control == harmonicFilterView)
    {
        harmonicFilterViewClicked();
    }
    else if (auto view = std::find (wavetableViews.begin(), wavetableViews.end(), control); view != wavetableViews.end())
    {
        wavetableViewClicked ((int) (view - wavetableViews.begin()));
    }
    else if (control == guiSizeArea)
    {
        if (settingsMenu != nullptr)
            settingsMenu->showGuiSizeMenu();
    }
    else
    {
        // Copy and paste buttons are paired by position with these group names. A control matching
        // none of them does nothing.
        static const char* const groups[] = { "Oscillator/OSC 1", "Oscillator/OSC 2", "Oscillator/OSC 3" };
        for (size_t k = 0; k < (size_t) CVoice::numOscillators; ++k)
        {
            if (control == copyButtons[k])
                e.getGroupRegistry().copyGroup ("osc", groups[k]);
            else if (control == pasteButtons[k])
                e.getGroupRegistry().pasteGroup ("osc", groups[k]);
        }
    }
}

void Editor::wavetableViewClicked (int oscillator)
{
    // A second click on the view of the oscillator being edited closes the panel.
    const int previous = getViewSlot (DisplayState::shownOscillator);
    const bool open = oscEditor != nullptr && oscEditor->isVisible();
    if (open && oscillator == previous)
    {
        // Closing the panel still records this oscillator as the shown one, clamped to 0..2.
        getEngine().setDisplayValue (DisplayState::shownOscillator, (float) juce::jlimit (0, 2, oscillator));
        hideHarmonicPanels();
    }
    else
    {
        showOscEditor (oscillator);
    }
}

void Editor::harmonicFilterViewClicked()
{
    // A click toggles the filter panel: it hides when visible and shows otherwise.
    if (harmonicFilterEditor != nullptr && harmonicFilterEditor->isVisible())
        hideHarmonicPanels();
    else
        showHarmonicFilterEditor();
}

void Editor::parameterChanged (BaseParameter* changed)
{
    if (changed == nullptr)
        return;
    const int index = changed->getIndex();
    // Sync switches count as on when their normalised value is above 0.5.
    const float a = changed->normalise (changed->getCurrentValue());

    // For example, lfo1Sync at 1.0 shows the control bound to lfo1Speed and hides the one bound to
    // lfo1SpeedMs.
    for (const auto& row : kSyncVisibilityTable)
    {
        if (row.syncSwitch != index)
            continue;
        for (auto* control : syncVisibility)
        {
            const int bound = control->getParameter().getIndex();
            if (bound == row.shownWhenOn)
                control->getControlComponent().setVisible (a > 0.5f);
            else if (bound == row.shownWhenOff)
                control->getControlComponent().setVisible (a <= 0.5f);
        }
    }

    if (index == Param::mseg1Mode || index == Param::mseg2Mode)
    {
        // A mode change reselects the panel for the MSEG tab shown now. The lock follows the
        // changed mode only when that mode belongs to the shown tab.
        const int shownMseg = getViewSlot (DisplayState::msegTab);
        showMsegPage (shownMseg);
        if (msegLock != nullptr && (index == Param::mseg1Mode) == (juce::jlimit (0, 1, shownMseg) == 0))
            msegLock->setVisible (a >= 0.5f);
    }

    // Every index from mseg1Tension to mseg2NumSteps inclusive refreshes the MSEG views.
    if (index >= Param::mseg1Tension && index <= Param::mseg2NumSteps)
        refreshMsegViews();
    if (index == Param::reverbMode)
    {
        const float mode = changed->getCurrentValue();
        // The current value, not the normalised one, is used. It is clamped to -1..2 and
        // truncated, so 1.6 gives 1 and NaN gives -1.
        setReverbMode (std::isfinite (mode) ? (int) juce::jlimit (-1.0f, 2.0f, mode) : -1);
    }
}

void Editor::blockChanged (DataBlock* block)
{
    if (block == nullptr)
        return;
    const int type = block->getType();
    // Block types from mseg1Points to mseg2Steps inclusive refresh the MSEG views, and the effect
    // order block reorders the effect display.
    if (type >= Block::mseg1Points && type <= Block::mseg2Steps)
        refreshMsegViews();
    if (block != nullptr && block->getType() == Block::effectOrder)
        showStoredEffectOrder (*block);
}

//==============================================================================
void Editor::timerCallback()
{
    auto& e = getEngine();

    // The lock is held for the whole refresh so that the destructor cannot clear these pointers
    // partway through.
    const juce::ScopedLock scope (editorLock);

    if (midiLight != nullptr)
    {
        const float activity = e.getMidiActivity();
        // A NaN or infinite activity shows as 0.
        const float level = std::isfinite (activity) ? activity : 0.0f;
        if (level != midiLight->getPosition())
            midiLight->setPosition (level);
    }

    if (voiceCount != nullptr)
    {
        const juce::String text (e.getLiveVoiceCount());
        if (voiceCount->getText() != text)
            voiceCount->setText (text, juce::dontSendNotification);
    }

    if (auto* undo = e.getUndoStack())
    {
        if (undoButton != nullptr)
            undoButton->setActive (undo->getNumUndoSteps() > 0);
        if (redoButton != nullptr)
            redoButton->setActive (undo->getNumRedoSteps() > 0);
    }

    updateMsegPlayheads();
    // An editor overlay over the pages freezes their cursors.
    if (e.getDisplayValue (DisplayState::oscEditorVisible) < 0.5f && e.getDisplayValue (DisplayState::harmonicFilterEditorVisible) < 0.5f)
        updateStepCursors();
    updateModulationLinks();
    updateHarmonicPanelReadouts();

    // A MIDI-mapped controller moved a parameter on the audio thread: show it here.
    const int hinted = e.getMidiMap().takeStatusHint();
    // Only a hint that is a valid parameter index is shown.
    if (hinted >= 0 && hinted < e.getNumParameters())
        showParameterInStatusBar (e.getParameter (hinted));

    refreshGainMeters();
}

} // namespace zarvo
