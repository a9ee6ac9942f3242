#pragma once

#include "controls/UIControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

class HarmonicTable;
class IHarmonicEditor;

/** The drawing surface of a harmonic editor panel: one frame of the panel's working table as
    bars, magnitudes above the split line (through the display curve) and phases hanging below
    it. The user draws straight lines of values with the left button, on every harmonic or
    only the odd, even or octave ones; a right click opens the panel's edit menu.

    It is 640 wide in its own coordinates and shown scaled by 2. Tables with many values use a
    logarithmic harmonic axis (no zoom or scroll there). Message thread only; repaints are
    coalesced. */
class HarmonicControl : public juce::Component,
                        public UIControl,
                        private juce::AsyncUpdater
{
public:
    static constexpr int controlWidth = 640;

    enum EditFilter { allHarmonics = 0, oddHarmonics = 1, evenHarmonics = 2, octaves = 3 };

    /** A line to draw: harmonic indices (0 is harmonic 1) with the value 0..1 at each end. */
    struct BinSpan
    {
        int start = 0, end = 0;
        float startValue = 0.0f, endValue = 0.0f;
    };

    /** Bounds (24, 64, 640, height); frame 0, zoom 1, every harmonic, linear axis. */
    HarmonicControl (IHarmonicEditor& owner, HarmonicTable& table, UICOntrolListener* listener, int height);
    ~HarmonicControl() override;

    void setFrame (int frame);
    int getFrame() const noexcept { return frame; }
    void setZoom (int zoom);
    int getZoom() const noexcept { return zoom; }
    /** The first harmonic index shown on the linear axis. */
    void setScrollOffset (int firstIndex);
    int getScrollOffset() const noexcept { return scrollOffset; }
    void setEditFilter (int filter);
    int getEditFilter() const noexcept { return editFilter; }
    void setLogAxis (bool logarithmic);
    bool hasLogAxis() const noexcept { return logAxis; }

    /** The y of the line between magnitudes (above) and phases (below). */
    int getSplit() const noexcept { return split; }

    /** Two mouse points in the control's coordinates to a span of harmonics, ordered left to
        right, with values from the area the stroke started in. */
    BinSpan mapMouseToBins (juce::Point<int> a, juce::Point<int> b) const;
    bool passesEditFilter (int index) const noexcept;
    /** Sets the values along the span (magnitudes through the inverse display curve) on the
        harmonics the edit filter lets through. */
    void drawLine (const BinSpan& span);

    // The readouts for the harmonic under the mouse (by the UI environment's mouse position).
    int getHarmonicUnderMouse() const;
    /** 20 log10 of the magnitude, or -400 for magnitudes of 1e-20 and below. */
    float getLevelDbUnderMouse() const;
    int getPhaseDegreesUnderMouse() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    static inline const juce::Colour backgroundColour { 55, 55, 55 };
    static inline const juce::Colour gridColour { 80, 80, 80 };
    static inline const juce::Colour magnitudeColour { 202, 162, 113 };
    static inline const juce::Colour phaseColour { 72, 132, 182 };
    static constexpr juce::uint8 magnitudeAlphaBetweenKeys = 90;
    static constexpr juce::uint8 phaseAlphaBetweenKeys = 150;

private:
    void handleAsyncUpdate() override { repaint(); }
    void dragStep (const juce::MouseEvent& event);
    int harmonicCount() const noexcept;
    void paintLinearAxis (juce::Graphics& g, juce::Colour magnitude, juce::Colour phase);
    void paintLogAxis (juce::Graphics& g, juce::Colour magnitude, juce::Colour phase);
    /** One bar column: background, magnitude bar up from the split, phase bar below it. */
    void paintColumn (juce::Graphics& g, int x, int width, float magnitude, float phase,
                      juce::Colour magnitudeFill, juce::Colour phaseFill) const;

    IHarmonicEditor& owner;
    HarmonicTable& table;
    int frame = 0;
    int lastX = 0, lastY = 0;
    bool phaseArea = false;
    int scrollOffset = 0;
    int zoom = 1;
    int editFilter = allHarmonics;
    bool logAxis = false;
    int split = 0;
};

} // namespace zarvo
