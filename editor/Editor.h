#pragma once

#include "controls/ImageControl.h"
#include "controls/MsegControl.h"
#include "controls/ModulationLink.h"
#include "controls/ParameterList.h"
#include "controls/StepperControl.h"
#include "controls/PresetSelector.h"
#include "controls/UIButtons.h"
#include "controls/UISelector.h"
#include "editor/BaseEditor.h"
#include "editor/EditorSkin.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace zarvo
{

class OrderControl;
class HarmonicFilterEditor;
class HarmonicFilterView;
class OscEditor;
class ParameterControl;
class WavetableView;
class SettingsMenu;
class NoiseOscMenu;

/** The synthesizer's window: it builds every panel and control of the main page, switches
    tabs and pages, applies the size and scale from the settings, and refreshes the live
    displays (MIDI light, voice count, undo and redo, step cursors and playheads, meters) on an
    80 ms timer.

    The view state (tabs, pages, lock) lives in the engine's display values, so a window
    closed and opened again shows what it showed. Message thread only. */
class Editor : public BaseEditor,
               public UICOntrolListener,
               public ParameterList::MenuExpander,
               private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 80;

    explicit Editor (BaseProcessor& engine);
    ~Editor() override;

    /** Size and scale from the settings "guiSize" and "guiScale". */
    void applyGuiSize();

    /** The strip of that image, loaded on the first request; the window keeps it. */
    const FilmStrip* loadFilmStrip (const juce::String& imageName, int frameCount);
    /** Keeps the control for the window's life and, with a parent, shows it on top there. */
    template <typename Control>
    Control* addControl (juce::Component* parent, std::unique_ptr<Control> control)
    {
        auto* raw = control.get();
        if (parent != nullptr && raw != nullptr)
            parent->addAndMakeVisible (*raw);
        controls.push_back (std::unique_ptr<juce::Component> (control.release()));
        return raw;
    }
    /** A value list in the list font and the colour, with the window as its menu expander. */
    ParameterList* addParameterList (juce::Component* parent, juce::Colour textColour, std::unique_ptr<ParameterList> list);

    /** The parameter widget under the mouse (by the UI environment's mouse position), or null. */
    ParameterControl* getParameterControlUnderMouse() const override;

    void showLfoPage (int tab);
    void showMsegPage (int index);
    /** Shows one lower page, hiding the others: Glitch, Arp or FX (0 to 2), or at 3 the
        matrix page given; the matrix page selectors follow. */
    void showPage (int page, int matrixPage);
    /** The MSEG curve and step editors from their blocks and their parameters. */
    void refreshMsegViews();

    // The harmonic editor panels, shown over the main page (EditorHarmonicPanels.cpp).
    /** Opens the wavetable panel on oscillator n (0 .. 2), closing the filter panel. */
    void showOscEditor (int oscillator);
    /** Opens the harmonic-filter panel, closing the wavetable panel. */
    void showHarmonicFilterEditor();
    void hideHarmonicPanels();
    /** The main page's small filter curve, hidden while the filter panel shows. */
    void setHarmonicFilterView (juce::Component* view);
    OscEditor* getOscEditor() const noexcept { return oscEditor.get(); }
    HarmonicFilterEditor* getHarmonicFilterEditor() const noexcept { return harmonicFilterEditor.get(); }
    /** A click on an oscillator's wavetable view (0..2): opens the wavetable panel on it. */
    void wavetableViewClicked (int oscillator);
    /** A click on the harmonic filter's response view: opens the filter panel. */
    void harmonicFilterViewClicked();

    void uiControlChanged (UIControl* control) override;
    void parameterChanged (BaseParameter* parameter) override;
    void blockChanged (DataBlock* block) override;
    /** A right release opens the parameter's context menu; a plain release does nothing. */
    void controlMouseUp (ParameterControl& control, const juce::MouseEvent& event) override;
    /** The parameter's context menu as the "Control" submenu atop every value list's popup. */
    void expandMenu (ParameterList* list, juce::PopupMenu& menu, bool before) override;
    void handleMenuResult (ParameterList* list, int id) override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** One refresh of the live displays (the 80 ms timer's work). */
    void timerCallback() override;

    /** The parameter groups with preset browsers, in the order of their reference blocks. */
    enum class PresetGroup
    {
        osc1, osc2, osc3, harmonicFilter, mseg1, mseg2, glitch, arp,
        distortion, loFi, chorus, phaser, flanger, delay, reverb, equalizer, compressor
    };
    /** How a group browser looks: its arrows ("white", "blue" or "black"), its text colour,
        and whether it only loads (no save, folder or refresh items in its menu). */
    struct PresetSelectorLook
    {
        const char* arrows;
        juce::Colour text;
        bool loadOnly;
    };
    /** A group preset browser on the parent (panel-relative bounds), with the group's folder,
        reference block, exclusions and remaps, in the label font; the window keeps it. The
        first form gives it the look of its place in the window (blue load-only browsers in
        the oscillator rows and the harmonic filter, white on the MSEG panels, black on the
        lower pages). */
    GroupPresetSelector* addGroupPresetSelector (juce::Component* parent, int x, int y, int w, int h, PresetGroup group);
    GroupPresetSelector* addGroupPresetSelector (juce::Component* parent, int x, int y, int w, int h, PresetGroup group,
                                                 const PresetSelectorLook& look);
    /** Points a browser at a group as the table describes it: group path, reference block,
        exclusions, remaps (cleared first) and rescanning; the folder stays the browser's own.
        The oscillator editor's one browser moves between the oscillators with it. */
    static void applyPresetGroup (GroupPresetSelector& selector, PresetGroup group);
    static PresetGroup oscillatorPresetGroup (int oscillator);

    // What the layout built, for the tests and the screenshot tool. The parts it builds carry
    // component IDs (EditorComponentIds.cpp): look them up in the component tree.
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }
    const std::map<juce::String, std::unique_ptr<FilmStrip>>& getFilmStrips() const noexcept { return filmStrips; }
    const std::vector<ParameterControl*>& getSyncVisibilityControls() const noexcept { return syncVisibility; }
    /** The target menu every matrix row shares. */
    const juce::PopupMenu& getModTargetMenu() const noexcept { return modTargetMenu; }

    // The FX page (EditorFxPage.cpp).
    static constexpr int numEffectColumns = 3;
    static constexpr int numFxPanels = 27; // effect kind x 3 + column
    /** Shows the effect of that kind and the two after it in the chain, one per column,
        and puts the FX page selector on their page. */
    void layoutEffectSlots (int kind);
    /** Puts the reverb variant of the mode (0 the short one, 1 the full one) into the panel
        group and lays the columns out again. */
    void setReverbMode (int mode);
    const std::array<juce::Component*, numFxPanels>& getFxPanels() const noexcept { return fxPanels; }

private:
    /** Gives the parts built component IDs by which they are found (EditorComponentIds.cpp). */
    void giveComponentIds();

    // The main page, in construction order (EditorLayout.cpp).
    void buildHeader();
    void buildMasterColumn();
    void buildOscillatorRow (int oscillator);
    void buildNoiseOscillator();
    void buildHarmonicFilter();
    void buildFilters();
    void buildEnvelopes();
    void buildLfoPanels();
    void buildMsegPanels();
    // The main page's preset browsers (EditorPresetSelectors.cpp).
    void buildPresetSelectors();
    // The lower page area (EditorPages.cpp and one file per page).
    void buildPages();
    void buildGlitchPage (juce::Component* page);
    void buildArpPage (juce::Component* page);
    void buildFxPage (juce::Component* page);
    void buildMatrixPages (const std::array<juce::Component*, 3>& pages);
    // The FX page's panels and reactions (EditorFxPage.cpp).
    void buildEffectPanels (juce::Component* page);
    /** One frame of a strip as a strip of its own, kept with the others. */
    const FilmStrip* loadFilmStripFrame (const juce::String& imageName, int frameCount, int frame);
    /** The FX page selector and the order strip; false for any other control. */
    bool handleFxPageControl (UIControl* control);
    void showStoredEffectOrder (DataBlock& block);
    void writeEffectOrder();
    void refreshGainMeters();

    // The MSEG curve and step editors (EditorMsegDispatch.cpp).
    void addMsegEditor (juce::Component* panel, int panelIndex);
    /** Writes the edited curve or row into its block; false for any other control. */
    bool handleMsegEdit (UIControl* control);
    void setMsegEditorsLocked (bool locked);
    /** The timer's playheads of the visible curve and step editors. */
    void updateMsegPlayheads();
    void buildHarmonicPanels();
    /** The readouts of the panel on show (the timer's work, under the window's lock). */
    void updateHarmonicPanelReadouts();

    /** Every knob that carries a modulation ring comes from here (the ring is handed in for
        the modulation knob that takes its place). */
    ParameterControl* addModulationKnob (juce::Component* parent, int x, int y, const FilmStrip* knob,
                                         const FilmStrip* ring, int parameterIndex, int margin);
    ParameterControl* addKnob (juce::Component* parent, int x, int y, const FilmStrip* knob, int parameterIndex, int margin);
    ParameterList* addList (juce::Component* parent, int x, int y, int w, int h, int parameterIndex,
                            bool menuOnClick, juce::Colour colour, const juce::StringArray* texts = nullptr,
                            bool reversed = false);
    ParameterControl* addSwitch (juce::Component* parent, int x, int y, const juce::String& image, int parameterIndex);
    UIClickButton* addButton (juce::Component* parent, int x, int y, const juce::String& image);
    /** New values for the steps of one Glitch row (0 RPT to 5 GT), or their defaults with reset,
        as one undo step. */
    void randomiseGlitchRow (int row, bool reset);
    /** Lights the cursor of the step playing on each shown step page. */
    void updateStepCursors();
    /** A modulation source's handle, refreshed by the timer. */
    ModulationLink* addModulationLink (juce::Component* parent, int x, int y, int source);
    /** Every link lit while its source modulates anything (the timer's work). */
    void updateModulationLinks();
    /** Adds the control to the sync-visibility group when its parameter is a rate there. */
    void noteSyncRate (ParameterControl* control);

    BaseParameter& parameter (int index) const;
    /** A view-state slot as a whole number (0 when it is not finite). */
    int getViewSlot (int slot) const;

    EditorSkin skin;
    juce::CriticalSection editorLock;

    std::map<juce::String, std::unique_ptr<FilmStrip>> filmStrips;
    std::vector<std::unique_ptr<juce::Component>> controls;

    std::vector<juce::Component*> lfoPanels;
    std::vector<juce::Component*> msegPanels;
    std::vector<juce::Component*> pageContainers;
    std::array<UISelector*, 3> matrixPageSelectors {};
    UISelector* pageSelector = nullptr;
    std::vector<ParameterControl*> syncVisibility;
    std::array<MsegControl*, 2> msegEditors {};
    std::array<StepperControl*, 2> stepEditors {};
    std::vector<ModulationLink*> modulationLinks;
    std::array<UIClickButton*, 3> copyButtons {};
    std::array<UIClickButton*, 3> pasteButtons {};
    std::vector<ImageControl*> glitchCursors;
    std::vector<ImageControl*> arpCursors;
    std::array<UIClickButton*, 6> glitchRandomiseButtons {};
    juce::PopupMenu modTargetMenu;
    std::array<WavetableView*, 3> wavetableViews {};
    HarmonicFilterView* harmonicFilterView = nullptr;

    const FilmStrip* smallRing = nullptr;
    const FilmStrip* mediumRing = nullptr;
    const FilmStrip* largeRing = nullptr;
    const FilmStrip* positionRing = nullptr;

    ImageControl* midiLight = nullptr;
    juce::Label* voiceCount = nullptr;
    UIClickButton* undoButton = nullptr;
    UIClickButton* redoButton = nullptr;
    UIClickButton* panicButton = nullptr;
    UIClickButton* guiSizeArea = nullptr;
    SettingsMenu* settingsMenu = nullptr;
    NoiseOscMenu* noiseMenu = nullptr;
    UISelector* lfoTabSelector = nullptr;
    UISelector* msegTabSelector = nullptr;
    UISwitch* msegLock = nullptr;

    OrderControl* effectOrder = nullptr;
    UISelector* fxPageSelector = nullptr;
    std::array<juce::Component*, numFxPanels> fxPanels {};
    std::array<std::array<juce::Component*, numEffectColumns>, 2> reverbVariants {}; // short, full
    std::vector<DecibelMeter*> gainMeters;
    MainPresetSelector* mainPresetSelector = nullptr;
    std::vector<GroupPresetSelector*> groupPresetSelectors;
    std::unique_ptr<OscEditor> oscEditor;
    GroupPresetSelector* oscPresetSelector = nullptr; // on the oscillator panel, following its oscillator
    std::unique_ptr<HarmonicFilterEditor> harmonicFilterEditor;
};

} // namespace zarvo
