// The component IDs the window gives the parts it builds, so tests and tools find them in the
// component tree (controls/ComponentLookup.h) without the window handing out its members.
// Parameter widgets and modulation links carry IDs of their own.

#include "editor/Editor.h"

#include "controls/ComponentLookup.h"
#include "controls/HarmonicFilterView.h"
#include "controls/NoiseOscMenu.h"
#include "controls/OrderControl.h"
#include "controls/WavetableView.h"
#include "editor/SettingsMenu.h"

namespace zarvo
{

namespace
{
    void giveId (juce::Component* component, const juce::String& id)
    {
        if (component != nullptr)
            component->setComponentID (id);
    }

    template <typename Row>
    void giveRowIds (const Row& row, const juce::String& base)
    {
        int index = 0;
        for (auto* component : row)
            giveId (component, indexedComponentId (base, index++));
    }
}

void Editor::giveComponentIds()
{
    giveId (midiLight, "MidiLight");
    giveId (voiceCount, "VoiceCount");
    giveId (undoButton, "Undo");
    giveId (redoButton, "Redo");
    giveId (panicButton, "Panic");
    giveId (guiSizeArea, "GuiSizeArea");
    giveId (settingsMenu, "SettingsMenu");
    giveId (noiseMenu, "NoiseMenu");
    giveRowIds (copyButtons, "CopyButton");
    giveRowIds (pasteButtons, "PasteButton");
    giveRowIds (wavetableViews, "WavetableView");
    giveId (harmonicFilterView, "HarmonicFilterView");

    giveRowIds (lfoPanels, "LfoPanel");
    giveId (lfoTabSelector, "LfoTabSelector");
    giveRowIds (msegPanels, "MsegPanel");
    giveId (msegTabSelector, "MsegTabSelector");
    giveId (msegLock, "MsegLock");
    giveRowIds (msegEditors, "MsegEditor");
    giveRowIds (stepEditors, "StepEditor");

    giveRowIds (pageContainers, "Page");
    giveId (pageSelector, "PageSelector");
    giveRowIds (matrixPageSelectors, "MatrixPageSelector");
    giveRowIds (glitchCursors, "GlitchCursor");
    giveRowIds (arpCursors, "ArpCursor");
    giveRowIds (glitchRandomiseButtons, "GlitchRandomise");

    giveId (effectOrder, "EffectOrder");
    giveId (fxPageSelector, "FxPageSelector");
    giveRowIds (reverbVariants[0], "ShortReverbPanel");
    giveRowIds (reverbVariants[1], "FullReverbPanel");
    giveRowIds (gainMeters, "GainMeter");

    giveId (mainPresetSelector, "MainPresetSelector");
    // The group browsers share one ID: each names its group itself.
    for (auto* selector : groupPresetSelectors)
        giveId (selector, "GroupPresetSelector");
}

} // namespace zarvo
