#pragma once

#include "controls/ParameterSwitch.h"
#include "core/BlockListener.h"
#include "editor/HarmonicEditor.h"

namespace zarvo
{

class BaseProcessor;

/** The harmonic editor panel on the harmonic filter's single frame of 8192 values, drawn on a
    logarithmic harmonic axis, with the filter's "Makeup" switch. Each edit records an undo
    step of the "Harmonic Filter" group and writes the table back into its block. While the
    panel shows, the small filter curve of the main page is hidden. Message thread only. */
class HarmonicFilterEditor : public HarmonicEditor,
                             public BlockListener
{
public:
    static constexpr int valuesPerFrame = 8192;

    /** filterView: the main page's small filter curve (not owned; may be null). */
    HarmonicFilterEditor (const FilmStrip* background, BaseProcessor& engine, juce::Component* filterView);
    ~HarmonicFilterEditor() override;

    /** The curve to hide while the panel shows (not owned; may be null). */
    void setFilterView (juce::Component* view);

    void blockChanged (DataBlock* block) override;

    void refresh() override;
    void beginEdit() override;
    void endEdit() override;

    /** Shows or hides the panel, and the main page's filter curve the other way. */
    void setVisible (bool shouldBeVisible) override;
    void visibilityChanged() override;

    ParameterSwitch* getMakeupSwitch() const noexcept { return makeupSwitch.get(); }
    static juce::Rectangle<int> getPresetSelectorArea() { return { 46, 40, 412, 36 }; }

private:
    void reload();

    BaseProcessor& engine;
    juce::Component::SafePointer<juce::Component> filterView;
    std::unique_ptr<FilmStrip> arrowLeftStrip, arrowRightStrip, makeupStrip;
    std::unique_ptr<ParameterSwitch> makeupSwitch;
    std::unique_ptr<juce::Label> makeupLabel;
};

} // namespace zarvo
