#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

class HarmonicTable;
class IHarmonicEditor;

/** The strip of frame thumbnails under a harmonic editor panel's bar control: a click selects
    the frame to edit, Alt-drag moves a frame to another place, a right click opens the edit
    menu. Message thread only; repaints are coalesced. */
class FrameSelector : public juce::Component,
                      private juce::AsyncUpdater
{
public:
    /** Bounds (48, 898, 1280, 74), frame 0 selected. */
    FrameSelector (IHarmonicEditor& owner, HarmonicTable& table);
    ~FrameSelector() override;

    void setSelectedFrame (int frame);
    int getSelectedFrame() const noexcept { return selectedFrame; }
    /** Width of one thumbnail. */
    int getThumbnailWidth() const noexcept;

    /** Moves frame from to index to as one edit, then selects it. Nothing when they are equal. */
    void moveFrame (int from, int to);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    static inline const juce::Colour backgroundColour { 55, 55, 55 };
    static inline const juce::Colour barColour { 202, 162, 113 };
    static constexpr juce::uint8 barAlphaBetweenKeys = 90;
    static inline const juce::Colour outlineColour { 30, 30, 30 };
    static inline const juce::Colour selectedColour { 180, 0, 0 };

private:
    void handleAsyncUpdate() override { repaint(); }
    void selectAt (int x);
    void paintThumbnail (juce::Graphics& g, int frame, int x) const;

    IHarmonicEditor& owner;
    HarmonicTable& table;
    int selectedFrame = 0;
    int dragSource = -1, dropTarget = -1;
    int downX = 0, downY = 0;
    int mouseX = 0;
};

} // namespace zarvo
