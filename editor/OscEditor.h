#pragma once

#include "core/BlockListener.h"
#include "editor/HarmonicEditor.h"

namespace zarvo
{

class BaseProcessor;

/** The harmonic editor panel on the wavetable of one oscillator (16 frames of 128 values, the
    oscillators' table blocks). Each edit records an undo step of the oscillator's parameter
    group and writes the table back into its block; choosing a frame moves the oscillator's
    position there, so the user hears the frame being edited. Zoom and scroll live in the
    engine's view state, so they survive closing the window. Message thread only. */
class OscEditor : public HarmonicEditor,
                  public BlockListener
{
public:
    static constexpr int valuesPerFrame = 128;
    static constexpr int frameCount = 16;

    OscEditor (const FilmStrip* background, BaseProcessor& engine);
    ~OscEditor() override;

    /** Edits oscillator n (limited to 0 .. 2): its preset group and its table. */
    void selectOscillator (int n);
    int getOscillator() const noexcept { return oscillator; }

    /** The saved scroll, in steps (one harmonic's width each). */
    void restoreScroll (int steps);

    void blockChanged (DataBlock* block) override;

    void refresh() override;
    void beginEdit() override;
    void endEdit() override;
    void frameSelected() override;

    void visibilityChanged() override;

    // The preset browser of the oscillator shown: its group, the block that remembers its
    // preset file (stored as oscillator 1's) and where it sits.
    const juce::String& getPresetGroup() const noexcept { return presetGroup; }
    int getPresetFileBlock() const noexcept { return presetFileBlock; }
    static juce::Rectangle<int> getPresetSelectorArea() { return { 46, 40, 412, 36 }; }

private:
    int tableBlock() const noexcept;
    void reload();

    BaseProcessor& engine;
    std::unique_ptr<FilmStrip> arrowLeftStrip, arrowRightStrip;
    int oscillator = 0;
    juce::String presetGroup;
    int presetFileBlock = 0;
};

} // namespace zarvo
