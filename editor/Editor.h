#pragma once

#include "controls/ImageControl.h"
#include "controls/ParameterList.h"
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

class ParameterControl;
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
    ParameterControl* getParameterControlUnderMouse() const;

    void showLfoPage (int tab);
    void showMsegPage (int index);
    /** Shows one lower page, hiding the others: Glitch, Arp or FX (0 to 2), or at 3 the
        matrix page given; the matrix page selectors follow. */
    void showPage (int page, int matrixPage);

    void uiControlChanged (UIControl* control) override;
    void parameterChanged (BaseParameter* parameter) override;
    void blockChanged (DataBlock* block) override;
    void controlMouseUp (ParameterControl& control, const juce::MouseEvent& event) override;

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
    MainPresetSelector* getMainPresetSelector() const noexcept { return mainPresetSelector; }
    /** Every group browser, in the order they were seated. */
    const std::vector<GroupPresetSelector*>& getGroupPresetSelectors() const noexcept { return groupPresetSelectors; }

    // What the layout built, for the tests and the screenshot tool.
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }
    const std::map<juce::String, std::unique_ptr<FilmStrip>>& getFilmStrips() const noexcept { return filmStrips; }
    const std::vector<juce::Component*>& getLfoPanels() const noexcept { return lfoPanels; }
    const std::vector<juce::Component*>& getMsegPanels() const noexcept { return msegPanels; }
    const std::vector<ParameterControl*>& getSyncVisibilityControls() const noexcept { return syncVisibility; }
    UISelector* getLfoTabSelector() const noexcept { return lfoTabSelector; }
    UISelector* getMsegTabSelector() const noexcept { return msegTabSelector; }
    UISwitch* getMsegLockSwitch() const noexcept { return msegLock; }
    /** Glitch, Arp, FX and the three matrix pages, in that order. */
    const std::vector<juce::Component*>& getPageContainers() const noexcept { return pageContainers; }
    UISelector* getPageSelector() const noexcept { return pageSelector; }
    UISelector* getMatrixPageSelector (int page) const noexcept { return matrixPageSelectors[(size_t) juce::jlimit (0, 2, page)]; }
    ImageControl* getMidiLight() const noexcept { return midiLight; }
    juce::Label* getVoiceCountLabel() const noexcept { return voiceCount; }
    UIClickButton* getUndoButton() const noexcept { return undoButton; }
    UIClickButton* getRedoButton() const noexcept { return redoButton; }
    UIClickButton* getPanicButton() const noexcept { return panicButton; }
    UIClickButton* getCopyButton (int oscillator) const noexcept { return copyButtons[(size_t) oscillator]; }
    UIClickButton* getPasteButton (int oscillator) const noexcept { return pasteButtons[(size_t) oscillator]; }
    SettingsMenu* getSettingsMenu() const noexcept { return settingsMenu; }
    NoiseOscMenu* getNoiseMenu() const noexcept { return noiseMenu; }
    UIClickButton* getGuiSizeArea() const noexcept { return guiSizeArea; }

private:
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
    std::array<UIClickButton*, 3> copyButtons {};
    std::array<UIClickButton*, 3> pasteButtons {};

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
    MainPresetSelector* mainPresetSelector = nullptr;
    std::vector<GroupPresetSelector*> groupPresetSelectors;
};

} // namespace zarvo
