#pragma once

#include "controls/FilmStrip.h"
#include "controls/ImageControl.h"
#include "controls/MenuLabel.h"
#include "controls/UIButtons.h"
#include "controls/UISelector.h"
#include "editor/FrameSelector.h"
#include "editor/HarmonicCommands.h"
#include "editor/HarmonicControl.h"
#include "editor/HarmonicScrollBar.h"
#include "editor/IHarmonicEditor.h"
#include "engine/HarmonicTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarvo
{

/** The large overlay in which the user draws and transforms a harmonic table: one frame as
    bars, a strip of frame thumbnails (tables of several frames), a scroll bar and a zoom menu,
    readouts for the harmonic under the mouse, two buttons that repeat the last transform
    forwards or backwards, a draw-mode selector and a close button.

    It edits a working copy of the table; the concrete panels load that copy from a data block
    and write it back after every edit. Message thread only. */
class HarmonicEditor : public juce::Component,
                       public IHarmonicEditor,
                       public HarmonicEditOwner,
                       public UICOntrolListener
{
public:
    static constexpr int zoomMenuOffId = 5;

    /** A table of valuesPerFrame × frameCount, all zero and without key frames until loaded.
        With zoomMenuOn the zoom menu offers "1X" to "8X" (ids 1 to 4), else only "---". */
    HarmonicEditor (int valuesPerFrame, int frameCount, const FilmStrip* background, bool zoomMenuOn);
    ~HarmonicEditor() override;

    // IHarmonicEditor
    void showEditMenu (juce::Component* source) override;
    void frameSelected() override;
    void beginEdit() override {}
    void endEdit() override;
    void refresh() override;

    void uiControlChanged (UIControl* control) override;

    /** The readouts of the harmonic under the mouse; the window calls it from its timer
        while the panel shows. */
    void updateReadouts();

    void paint (juce::Graphics& g) override;

    HarmonicTable& getTable() noexcept { return table; }
    CommandList& getCommands() noexcept { return *commands; }
    int getSelectedFrame() const noexcept { return selectedFrame; }
    juce::Font getPanelFont() const { return panelFont; }

    // The parts, for the window, the tests and the screenshot tool.
    HarmonicControl* getHarmonicControl() const noexcept { return harmonicControl.get(); }
    FrameSelector* getFrameSelector() const noexcept { return frameSelector.get(); }
    Temp::ScrollBar* getScrollBar() const noexcept { return scrollBar.get(); }
    MenuLabel* getZoomMenu() const noexcept { return zoomMenu.get(); }
    UISelector* getDrawModeSelector() const noexcept { return drawModeSelector.get(); }
    UIClickButton* getCloseButton() const noexcept { return closeButton.get(); }
    UIClickButton* getMorphLeftButton() const noexcept { return morphLeftButton.get(); }
    UIClickButton* getMorphRightButton() const noexcept { return morphRightButton.get(); }
    juce::Label* getHarmonicLabel() const noexcept { return harmonicLabel.get(); }
    juce::Label* getLevelLabel() const noexcept { return levelLabel.get(); }
    juce::Label* getPhaseLabel() const noexcept { return phaseLabel.get(); }

    /** The zoom the menu's id stands for: 2 → 2, 3 → 4, 4 → 8, anything else 1. */
    static int zoomForMenuId (int id) noexcept;
    /** The level readout's text: "-inf" below -100 dB, else one decimal and "dB". */
    static juce::String formatLevel (float decibels);

protected:
    /** Points the edit commands at the working table and the selected frame. */
    void syncCommandList();
    void updateScrollRange();

private:
    /** Repeats the last transform of the edit menu, forwards or backwards. */
    void repeatLastCommand (bool forward);

    HarmonicTable table;
    juce::Font panelFont;
    std::unique_ptr<CommandList> commands;

    std::unique_ptr<FilmStrip> morphLeftStrip, morphRightStrip, drawModeStrip, closeStrip;
    std::unique_ptr<ImageControl> background;
    std::unique_ptr<Temp::ScrollBar> scrollBar;
    std::unique_ptr<FrameSelector> frameSelector;
    std::unique_ptr<HarmonicControl> harmonicControl;
    std::unique_ptr<MenuLabel> zoomMenu;
    std::unique_ptr<juce::Label> harmonicLabel, levelLabel, phaseLabel;
    std::unique_ptr<UIClickButton> morphLeftButton, morphRightButton, closeButton;
    std::unique_ptr<UISelector> drawModeSelector;

    // The window's timer reads the control for the readouts while the window may be closing.
    juce::CriticalSection lock;
    int selectedFrame = 0;

    JUCE_DECLARE_NON_COPYABLE (HarmonicEditor)
};

} // namespace zarvo
