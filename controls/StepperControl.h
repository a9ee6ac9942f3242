#pragma once

#include "controls/UIControl.h"
#include "engine/MsegBlocks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zarvo
{

/** The editor of an MSEG step row: a bar per step, a handle on each step's end, a header strip
    whose width sets the number of active steps, the steps past the last active one dimmed,
    every second step end moved by the shuffle as the step modulator plays it, and the header
    cell of the step playing lit.

    The left button draws levels freehand across steps (the right draws silence), drags a
    step's end to a new quarter-step position and level, or drags in the header to change the
    step count. Every change is told to the listener, which writes the row into its block; the
    block's content comes back through setSteps.

    Levels are held on a square-root scale: a bar at half height plays level 0.25. Its integer
    value (UIControl) is not used. Message thread only. */
class StepperControl : public juce::Component,
                       public UIControl
{
public:
    static constexpr int numPoints = kNumStepRecords;
    static constexpr int minStepCount = 2;

    explicit StepperControl (UICOntrolListener* listener);

    /** The row as its block holds it: the end of step k and the level it plays (0..1). The row
        stops at the first end equal to -1; the steps after it stay empty. Ends are kept within
        0..16 and levels within 0..1; a value that is not finite counts as 0. */
    void setSteps (const float* positions, const float* levels);

    /** Kept within 2..16 (what the step count parameter may hold). */
    void setStepCount (int count);
    int getStepCount() const noexcept { return stepCount; }
    /** 0..1; a value that is not finite counts as 0. */
    void setShuffle (float amount);
    float getShuffle() const noexcept { return shuffle; }
    /** The step the modulator plays now (its position in steps); not finite counts as 0. */
    void setPlayingStep (float step);
    float getPlayingStep() const noexcept { return playingStep; }

    /** Where step k ends (-1 outside 0..15). */
    float getStepPosition (int k) const noexcept;
    /** The level step k plays: the square of its bar's height (0 outside 0..15). */
    float getStepLevel (int k) const noexcept;
    /** Where step k's end is drawn and hit, moved by the shuffle as it is played. */
    float getDisplayPosition (int k) const noexcept;

    /** The step whose end handle is under (x, y), or -1. */
    int findPointAt (int x, int y) const noexcept;
    /** The step under x, or -1 past the last active step (0 left of the row). */
    int findStepAt (int x) const noexcept;

    /** Called at every press before anything changes, so one undo step covers the edit. */
    std::function<void()> onEditStarting;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    struct Point
    {
        float position = 0.0f; // where the step ends, in steps
        float level = 0.0f;    // the bar's height 0..1 (the square root of the level played)
    };

    /** A point that is drawn: its display position is above that of every point drawn before. */
    struct VisiblePoint
    {
        int index;
        float position;
    };
    int collectVisiblePoints (std::array<VisiblePoint, numPoints>& visible) const noexcept;

    /** A press or drag: the step count in the header, else the grabbed step's end, else the
        levels drawn; the listener hears of each change. */
    void dragTo (const juce::MouseEvent& event);
    /** False when the count stays. */
    bool dragStepCount (int x);
    void dragGrabbedPoint (int x, int y);
    /** The levels from the step under the previous event to the one under x; silence for
        the right button. False when the press started past the last active step. */
    bool drawLevels (int x, int y, bool silence);
    float levelAtY (int y) const noexcept;

    std::array<Point, numPoints> points {};
    int stepCount = numPoints;
    float shuffle = 0.0f;

    // The bars' area and the header strip, in the control's own pixels.
    juce::Rectangle<int> levelArea { 0, 26, 608, 122 };
    juce::Rectangle<int> headerArea { 0, 0, 608, 18 };
    int slotWidth = 38;

    juce::Point<int> lastMouse;
    bool headerDrag = false;
    int grabbedPoint = -1;
    int drawStep = -1;
    float playingStep = 0.0f;
};

} // namespace zarvo
