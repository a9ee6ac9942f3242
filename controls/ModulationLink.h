#pragma once

#include "controls/CountdownTimer.h"
#include "controls/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zarvo
{

class BaseParameter;
class BaseProcessor;
class IControlEditor;

/** The handle of one modulation source. Dragged onto a parameter widget it routes the source
    to that parameter (a new matrix slot); while it is dragged an overlay draws a dashed line
    from the handle to the mouse and a pulsing dot on the widget under it. It is lit while the
    source modulates anything, and its right-click menu lists the parameters it modulates, to
    switch them on or off one by one or all together, or to remove them all.

    The user never toggles it: only updateState (the window's timer) sets the lit state.
    Message thread only. */
class ModulationLink : public juce::ToggleButton
{
public:
    static constexpr const char* componentId = "ModulationLink";

    /** The ids of the right-click menu: item n (from 1) is the n-th slot of the source. */
    enum MenuId
    {
        noParametersId = 1,
        disableAllId = 10000,
        enableAllId = 10001,
        removeAllId = 10002
    };

    /** strip: two frames, unlit and lit; sourceIndex: the modulation source (1..21). */
    ModulationLink (int x, int y, const FilmStrip* strip, int sourceIndex);
    ~ModulationLink() override;

    int getSourceIndex() const noexcept { return sourceIndex; }

    /** Lit when at least one slot belongs to the source (no notification). */
    void updateState();

    /** The parameters the source modulates with their depths, then the all-slot items. */
    void fillMenu (juce::PopupMenu& menu);
    /** Applies a choice of the menu as one undo step of the matrix. */
    void applyMenuResult (int id);

    /** Whether the slot routes this source (as source or amount control) to a parameter that
        exists. */
    bool slotBelongs (BaseProcessor& engine, int slot) const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked (const juce::ModifierKeys& modifiers) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** What is drawn over the whole window while the link is dragged. */
    class Overlay : public juce::Component,
                    private juce::Timer
    {
    public:
        static constexpr float pulseMs = 500.0f;
        static constexpr int frameIntervalMs = 50;

        explicit Overlay (ModulationLink& link);
        ~Overlay() override;

        /** Spans the link's window on top of everything and starts the animation; nothing
            outside a window. */
        void show();
        /** Leaves the window and stops the animation. */
        void hide();

        const CountdownTimer& getPulse() const noexcept { return pulse; }
        /** One animation step: the pulse advances and the overlay repaints. */
        void timerCallback() override;
        void paint (juce::Graphics& g) override;

    private:
        ModulationLink& link;
        CountdownTimer pulse;
    };

    Overlay& getOverlay() noexcept { return *overlay; }

private:
    const FilmStrip* strip = nullptr;
    int sourceIndex = 0;
    std::unique_ptr<Overlay> overlay;
};

} // namespace zarvo
