#pragma once

#include "controls/UIControl.h"
#include "engine/MsegBlocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace zarvo
{

/** The editor of an MSEG curve: up to 64 points over 16 steps, joined by segments that each
    point's curve bends. The left button drags a point (its time on the quarter-step grid, its
    level freely) or bends the segment under the mouse; a double click straightens it. The
    right button adds a point on the half-step grid, or removes the point under it and keeps
    removing while it drags. The first and the last point always stay.

    Unlocked, moving a point moves every later point with it (the last one never past 16);
    locked, a point stays between its neighbours. Points at odd whole steps are drawn where the
    shuffle moves them as the curve modulator plays them.

    Every edit is told to the listener, which writes the points into the curve's block; the
    block's content comes back through setPoints. Levels are held as shown: the block holds
    their squares. Its integer value (UIControl) is not used. Message thread only. */
class MsegControl : public juce::Component,
                    public UIControl
{
public:
    static constexpr int maxPoints = kMaxMsegPoints;
    static constexpr float maxTime = 16.0f;
    static constexpr int pixelsPerStep = 38;

    explicit MsegControl (UICOntrolListener* listener);

    /** The points as the block holds them (64 records each): the list stops at the first time
        equal to -1. A record with a value that is not finite is left out; times are kept
        within 0..16, squared levels within 0..1 and curves within -1..1. The points are then
        put in time order, equal times keeping their order. */
    void setPoints (const float* times, const float* squaredLevels, const float* curves);

    int getNumPoints() const noexcept { return (int) points.size(); }
    /** Point i's time (-1 outside the points). */
    float getPointTime (int i) const noexcept;
    /** Point i's level as the block holds it: the square of the level shown (0 outside). */
    float getPointLevelSquared (int i) const noexcept;
    /** Point i's level as shown (0 outside). */
    float getPointLevel (int i) const noexcept;
    /** The bend of the segment that ends at point i (0 outside). */
    float getPointCurve (int i) const noexcept;

    /** Added to every segment's bend when drawing (-1..1; not finite counts as 0). */
    void setTensionOffset (float offset);
    float getTensionOffset() const noexcept { return tensionOffset; }
    /** 0..1; not finite counts as 0. */
    void setShuffle (float amount);
    float getShuffle() const noexcept { return shuffle; }
    void setLocked (bool shouldBeLocked);
    bool isLocked() const noexcept { return locked; }
    /** The position the curve plays now, in steps; not finite counts as 0. */
    void setPlayhead (float steps);
    float getPlayhead() const noexcept { return playhead; }

    /** Appends a point and puts the points in time order (ignored at 64 points). */
    void addPoint (MsegPoint point);
    /** Ignored for the first and the last point and for an index outside the points. */
    void removePoint (int index);

    /** The time on the grid of that index (1: whole steps, 2: halves, 3: quarters), rounded
        down; any other index leaves it as it is. */
    static float snapTime (float time, int gridIndex) noexcept;
    /** Where point i is drawn and hit: moved by the shuffle as the modulator plays it. */
    float getDisplayTime (int i) const noexcept;
    /** The point whose handle is under (x, y), or -1. */
    int findPointAt (int x, int y) const noexcept;
    /** The segment under x (the index of the point it ends at), or -1 left of the first point
        and right of the last. */
    int findSegmentAt (int x) const noexcept;

    /** Called at every press and double click before anything changes, so one undo step
        covers the edit. */
    std::function<void()> onEditStarting;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    enum class DragMode { none, point, curve, erase };

    void pointsChanged();
    void sortPoints();
    void dragPoint (const juce::MouseEvent& event);
    void dragCurve (const juce::MouseEvent& event);
    int xOf (int i) const noexcept;
    float yOf (int i) const noexcept;

    std::vector<MsegPoint> points;
    // The points' times side by side, as the modulator's shuffle rule reads them.
    std::array<float, maxPoints> times {};

    static constexpr int gridIndex = 3;
    float tensionOffset = 0.0f;
    float shuffle = 0.0f;
    bool locked = false;
    float playhead = 0.0f;
    int scrollOffset = 0;

    // The curve's area and the step strip above it, in the control's own pixels.
    juce::Rectangle<int> levelArea { 0, 26, 608, 122 };
    juce::Rectangle<int> stepStrip { 0, 0, 608, 18 };

    DragMode mode = DragMode::none;
    int grabbed = -1;
    juce::Point<int> downAt;
    MsegPoint grabbedAtDown;
};

} // namespace zarvo
