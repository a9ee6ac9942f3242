// The window's two harmonic editor panels: built hidden over the main page, opened from the
// wavetable and filter views, and restored from the view state when the window opens.

#include "editor/Editor.h"

#include "controls/HarmonicFilterView.h"
#include "core/BaseProcessor.h"
#include "editor/HarmonicFilterEditor.h"
#include "editor/OscEditor.h"

namespace zarvo
{

namespace
{
// Both panels share this top-left corner, so they would cover each other; each show method hides
// the other panel before showing its own.
const juce::Point<int> kPanelPosition { 492, 111 };
}

Editor::PresetGroup Editor::oscillatorPresetGroup (int oscillator)
{
    // Assumes osc1, osc2 and osc3 are consecutive enumerators. The index is clamped first, so 5
    // gives osc1 + 2 and -1 gives osc1.
    return static_cast<PresetGroup> ((int) PresetGroup::osc1 + juce::jlimit (0, 2, oscillator));
}

void Editor::buildHarmonicPanels()
{
    auto& e = getEngine();
    // Read before the panels exist: showing or hiding a panel writes its slot.
    const int shownOscillator = getViewSlot (DisplayState::shownOscillator);
    const bool oscShown = getViewSlot (DisplayState::oscEditorVisible) == 1;
    const bool filterShown = getViewSlot (DisplayState::harmonicFilterEditorVisible) == 1;

    // Both panels share this one background strip.
    const auto* background = loadFilmStrip ("morph_back", 1);
    auto* main = getMainComponent();

    oscEditor = std::make_unique<OscEditor> (background, e);
    oscEditor->setTopLeftPosition (kPanelPosition);
    oscEditor->selectOscillator (shownOscillator);
    // addChildComponent adds the panel without making it visible; it stays hidden until a show
    // method or the restore below runs.
    main->addChildComponent (*oscEditor);

    harmonicFilterEditor = std::make_unique<HarmonicFilterEditor> (background, e, harmonicFilterView);
    harmonicFilterEditor->setTopLeftPosition (kPanelPosition);
    main->addChildComponent (*harmonicFilterEditor);

    // One browser on the wavetable panel, moved between the oscillators with the panel.
    const PresetSelectorLook panelLook { "black", EditorSkin::listText, false };
    const auto area = OscEditor::getPresetSelectorArea();
    // The group comes from the panel's own oscillator, so the browser matches the oscillator just
    // selected. showOscEditor regroups this same selector when another oscillator is opened.
    oscPresetSelector = addGroupPresetSelector (oscEditor.get(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                                oscillatorPresetGroup (oscEditor->getOscillator()), panelLook);
    const auto filterArea = HarmonicFilterEditor::getPresetSelectorArea();
    addGroupPresetSelector (harmonicFilterEditor.get(), filterArea.getX(), filterArea.getY(), filterArea.getWidth(),
                            filterArea.getHeight(), PresetGroup::harmonicFilter, panelLook);

    // The wavetable panel takes priority if both slots read 1, because only one panel can be open
    // at a time.
    if (oscShown)
        showOscEditor (shownOscillator);
    else if (filterShown)
        showHarmonicFilterEditor();
}

void Editor::showOscEditor (int oscillator)
{
    if (oscEditor == nullptr)
        return;
    if (harmonicFilterEditor != nullptr)
        harmonicFilterEditor->setVisible (false);
    const int n = juce::jlimit (0, 2, oscillator);
    // Storing the clamped index means the next buildHarmonicPanels reopens this same oscillator.
    getEngine().setDisplayValue (DisplayState::shownOscillator, (float) n);
    oscEditor->selectOscillator (n);
    if (oscPresetSelector != nullptr)
        applyPresetGroup (*oscPresetSelector, oscillatorPresetGroup (n));
    oscEditor->setVisible (true);
    // toFront (false) raises the panel above the main page controls without taking keyboard focus.
    oscEditor->toFront (false);
}

void Editor::showHarmonicFilterEditor()
{
    if (harmonicFilterEditor == nullptr)
        return;
    if (oscEditor != nullptr)
        oscEditor->setVisible (false);
    // The filter panel is refreshed before it is shown; the wavetable panel is instead reselected.
    harmonicFilterEditor->refresh();
    harmonicFilterEditor->setVisible (true);
    harmonicFilterEditor->toFront (false);
}

void Editor::hideHarmonicPanels()
{
    if (oscEditor != nullptr)
        oscEditor->setVisible (false);
    if (harmonicFilterEditor != nullptr)
        harmonicFilterEditor->setVisible (false);
}

void Editor::setHarmonicFilterView (juce::Component* view)
{
    if (harmonicFilterEditor != nullptr)
        harmonicFilterEditor->setFilterView (view);
}

void Editor::updateHarmonicPanelReadouts()
{
    // Only visible panels update their readouts, so a hidden panel does no work here.
    if (oscEditor != nullptr && oscEditor->isVisible())
        oscEditor->updateReadouts();
    if (harmonicFilterEditor != nullptr && harmonicFilterEditor->isVisible())
        harmonicFilterEditor->updateReadouts();
}

} // namespace zarvo
