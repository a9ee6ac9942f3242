/*
 * Editing and drawing of one step row, with each step's end and bar height held in points. Every
 * press or drag goes through dragTo to one of three edits: the step count in the header, the
 * grabbed step's end, or freehand levels. Each change is passed on through sendChange and
 * repainted. Hit tests and painting work on the same list of visible points, the shuffled ends
 * that rise strictly from left to right, so a handle is hit where it is drawn.
 */
#include "controls/StepperControl.h"

#include "dsp/NonFinite.h"
#include "engine/CStepModulator.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
const juce::Colour barFill ((juce::uint8) 69, (juce::uint8) 130, (juce::uint8) 182, (juce::uint8) 220);
const juce::Colour outline = juce::Colours::black.withAlpha ((juce::uint8) 100);
const juce::Colour handleFill (75, 136, 188);
const juce::Colour playingCell = juce::Colours::black.withAlpha (0.4f);
const juce::Colour inactiveShade = juce::Colours::black.withAlpha (0.2f);

/** Within low..high; a value that is not finite gives 0. */
float finiteWithin (float value, float low, float high) noexcept
{
    return juce::jlimit (low, high, finiteOrZero (value));
}
} // namespace

StepperControl::StepperControl (UICOntrolListener* listener)
{
    setBounds (165, 58, 608, 149);
    // Integer division of the 608-pixel width just set gives each step's slot (38 pixels for 16
    // steps); the bounds must come first, since the width is 0 before.
    slotWidth = getWidth() / numPoints;
    addListener (listener);
}

void StepperControl::setSteps (const float* positions, const float* levels)
{
    // Every step is emptied first, so steps after the -1 end hold position 0 and level 0 rather
    // than old values.
    points.fill ({});
    for (int k = 0; k < numPoints; ++k)
    {
        const float position = positions[k];
        // Only exactly -1 ends the row; any other negative end is clamped to 0.
        if (position == -1.0f)
            break;
        // The level is squared again when the row is written back: nothing that is not a
        // level may come in, or it would go out as a number the modulator cannot play.
        points[(size_t) k] = { finiteWithin (position, 0.0f, (float) numPoints),
                               std::sqrt (finiteWithin (levels[k], 0.0f, 1.0f)) };
    }
    repaint();
}

void StepperControl::setStepCount (int count)
{
    stepCount = juce::jlimit (minStepCount, numPoints, count);
    repaint();
}

void StepperControl::setShuffle (float amount)
{
    shuffle = finiteWithin (amount, 0.0f, 1.0f);
    repaint();
}

void StepperControl::setPlayingStep (float step)
{
    const float checked = std::isfinite (step) ? step : 0.0f;
    // An unchanged position repaints nothing, so a steady stream of equal updates costs no
    // drawing.
    if (checked != playingStep)
    {
        playingStep = checked;
        // Only the header (above the highest handle) shows it.
        repaint (headerArea.withHeight (levelArea.getY() - 3));
    }
}

float StepperControl::getStepPosition (int k) const noexcept
{
    return k >= 0 && k < numPoints ? points[(size_t) k].position : -1.0f;
}

float StepperControl::getStepLevel (int k) const noexcept
{
    if (k < 0 || k >= numPoints)
        return 0.0f;
    const float level = points[(size_t) k].level;
    // A bar at 0.5 reads back as 0.25; setSteps takes the root again, so the round trip keeps the
    // level.
    return level * level;
}

float StepperControl::getDisplayPosition (int k) const noexcept
{
    if (k < 0 || k >= numPoints)
        return 0.0f;
    // shuffledEnd takes the whole row of ends by pointer, so the ends are copied out of the points
    // into a plain array.
    std::array<float, numPoints> ends;
    for (size_t i = 0; i < ends.size(); ++i)
        ends[i] = points[i].position;
    return CStepModulator::shuffledEnd (ends.data(), k, shuffle);
}

int StepperControl::collectVisiblePoints (std::array<VisiblePoint, numPoints>& visible) const noexcept
{
    int count = 0;
    float last = 0.0f;
    for (int k = 0; k < numPoints; ++k)
    {
        const float v = getDisplayPosition (k);
        // A point is kept only when its display position is above every one kept so far: ends 1,
        // 2, 0, 0 keep steps 0 and 1, and an all-zero row keeps none.
        if (v > last)
        {
            visible[(size_t) count++] = { k, v };
            last = v;
        }
    }
    return count;
}

float StepperControl::levelAtY (int y) const noexcept
{
    // The area's top gives 1 and its bottom 0: with the area at y 26 and 122 tall, y 87 gives 1 -
    // 61 / 122 = 0.5. Outside the area the result leaves 0..1, so callers clamp it.
    return 1.0f - (float) (y - levelArea.getY()) / (float) levelArea.getHeight();
}

//==============================================================================
int StepperControl::findPointAt (int x, int y) const noexcept
{
    std::array<VisiblePoint, numPoints> visible;
    const int count = collectVisiblePoints (visible);
    for (int i = 0; i < count; ++i)
    {
        const auto& p = visible[(size_t) i];
        if (p.position > (float) stepCount)
            break;
        const float level = points[(size_t) p.index].level;
        const int px = (int) ((float) slotWidth * p.position);
        const int py = (int) ((float) levelArea.getBottom() - (float) levelArea.getHeight() * level);
        // The hit square is 16 pixels wide around the end's point, larger than the 8-pixel handle
        // drawn.
        if (px - 8 <= x && x < px + 8 && py - 8 <= y && y < py + 8)
            return p.index;
    }
    return -1;
}

int StepperControl::findStepAt (int x) const noexcept
{
    std::array<VisiblePoint, numPoints> visible;
    const int count = collectVisiblePoints (visible);
    for (int i = 0; i < count; ++i)
    {
        const auto& p = visible[(size_t) i];
        // The first visible end right of x owns x: with 38-pixel slots and ends 1, 2, 3, x 50 is
        // past 38 but before 76, so step 1. The step reaching the count is still tested before the
        // search stops, so x past it gives -1.
        if (x < (int) ((float) slotWidth * p.position))
            return p.index;
        if (p.position >= (float) stepCount)
            break;
    }
    return x < 0 ? 0 : -1;
}

//==============================================================================
void StepperControl::mouseDown (const juce::MouseEvent& event)
{
    if (onEditStarting != nullptr)
        onEditStarting();

    // All three targets come from the press point; dragTo tries the header first, then the grabbed
    // handle, then drawing.
    grabbedPoint = findPointAt (event.x, event.y);
    drawStep = findStepAt (event.x);
    headerDrag = headerArea.contains (event.x, event.y);
    // The press becomes the previous event, so the first ramp starts and ends at the pressed
    // height.
    lastMouse = { event.x, event.y };
    dragTo (event);
}

void StepperControl::mouseDrag (const juce::MouseEvent& event)
{
    dragTo (event);
}

void StepperControl::mouseUp (const juce::MouseEvent&)
{
    grabbedPoint = -1;
    drawStep = -1;
    headerDrag = false;
}

void StepperControl::dragTo (const juce::MouseEvent& event)
{
    // Moving an end reports nothing, so it counts as changed: every drag of a handle is sent and
    // repainted.
    bool changed = true;
    if (headerDrag)
        changed = dragStepCount (event.x);
    else if (grabbedPoint >= 0 && grabbedPoint < numPoints)
        dragGrabbedPoint (event.x, event.y);
    else
        changed = drawLevels (event.x, event.y, event.mods.isRightButtonDown());

    if (changed)
    {
        sendChange();
        repaint();
    }
    lastMouse = { event.x, event.y };
}

bool StepperControl::dragStepCount (int x)
{
    // x maps to whole steps, truncated: x 300 gives 300 × 16 / 608 ≈ 7.9, so 7; anything left of
    // two slots still gives 2.
    const int count = juce::jlimit (minStepCount, numPoints, (int) ((float) x * (float) numPoints / (float) getWidth()));
    if (count == stepCount)
        return false;
    stepCount = count;
    return true;
}

void StepperControl::dragGrabbedPoint (int x, int y)
{
    // Not before the point drawn before it: a step keeps at least a quarter step.
    const float own = getDisplayPosition (grabbedPoint);
    // floor becomes the highest display position among earlier steps at or before this step's own.
    float floor = 0.0f;
    for (int k = 0; k < grabbedPoint; ++k)
    {
        const float v = getDisplayPosition (k);
        if (v <= own)
            floor = std::max (floor, v);
    }
    // x snaps down to a quarter step: x 100 gives 100 × 16 / 608 × 4 ≈ 10.5, truncated to 10, so
    // position 2.5.
    const float quarters = (float) (int) ((float) x * (float) numPoints / (float) getWidth() * 4.0f) * 0.25f;
    auto& point = points[(size_t) grabbedPoint];
    point.position = quarters > (float) stepCount ? (float) stepCount : std::max (floor + 0.25f, quarters);
    point.level = juce::jlimit (0.0f, 1.0f, levelAtY (y));
}

bool StepperControl::drawLevels (int x, int y, bool silence)
{
    // drawStep is -1 when the press landed past the last active step, so such a press draws
    // nothing.
    if (drawStep < 0)
        return false;
    // A straight ramp over the steps between the previous event and this one, from the
    // previous height towards this one.
    const int now = findStepAt (x);
    const int from = drawStep;
    // x past the last active step keeps the ramp on the step it started from.
    const int to = now >= 0 ? now : from;
    const float a = silence ? 0.0f : levelAtY (lastMouse.y);
    const float b = silence ? 0.0f : levelAtY (y);
    const int lo = std::min (to, from);
    const int hi = std::max (to, from);
    const int count = hi - lo + 1;
    const float m = 1.0f / (float) count;
    for (int o = 0; o < count; ++o)
    {
        const float w = (float) o * m;
        // Weights run from 0 to (count - 1) / count: moving right from step 2 to 5 with heights
        // 0.2 then 1 gives 0.2, 0.4, 0.6, 0.8; moving left, the step under x, at lo, gets exactly
        // b.
        const float level = to >= from ? (1.0f - w) * a + w * b : (1.0f - w) * b + w * a;
        points[(size_t) (lo + o)].level = juce::jlimit (0.0f, 1.0f, level);
    }
    if (now >= 0)
        drawStep = now;
    return true;
}

//==============================================================================
void StepperControl::paint (juce::Graphics& g)
{
    // The position is truncated to its cell: 3.7 lights cell 3, at x 3 × 38 + 2 = 116; positions
    // at or past the step count light nothing.
    const int playing = (int) juce::jlimit (-1.0f, (float) numPoints, playingStep);
    if (playing >= 0 && playing < stepCount)
    {
        g.setColour (playingCell);
        g.fillRect (playing * slotWidth + 2, 4, slotWidth - 2, 18);
    }

    std::array<VisiblePoint, numPoints> visible;
    const int count = collectVisiblePoints (visible);
    const int left = levelArea.getX();
    const int bottom = levelArea.getBottom();
    const float barHeight = (float) (levelArea.getHeight() - 1);
    // Ends past the step count are drawn at the count's edge, so squeezed steps collapse there.
    auto xOf = [&] (float position) { return left + (int) ((float) slotWidth * std::min ((float) stepCount, position)); };
    auto yOf = [&] (int index) { return (int) ((float) bottom - barHeight * points[(size_t) index].level); };

    // One path of bars, each from 3 pixels right of the step before to 1 pixel left of its end.
    juce::Path bars;
    // The path runs along the bottom and rises for each bar: with 38-pixel slots and ends 1 and 2,
    // bars span x 3 to 37 and 41 to 75.
    bars.startNewSubPath ((float) (left + 3), (float) bottom);
    int previousX = left;
    for (int i = 0; i < count; ++i)
    {
        const int x = xOf (visible[(size_t) i].position);
        const int y = yOf (visible[(size_t) i].index);
        // Steps squeezed out by the step count have no bar left to draw.
        if (x - 1 > previousX + 3)
        {
            bars.lineTo ((float) (x - 1), (float) bottom);
            bars.lineTo ((float) (x - 1), (float) y);
            bars.lineTo ((float) (previousX + 3), (float) y);
            bars.lineTo ((float) (previousX + 3), (float) bottom);
        }
        previousX = x;
    }
    // The last stretch runs along the bottom to the right edge and back, closing the outline under
    // every bar.
    bars.lineTo ((float) (left + levelArea.getWidth()), (float) bottom);
    bars.lineTo ((float) (left + 3), (float) bottom);
    bars.closeSubPath();
    g.setColour (barFill);
    g.fillPath (bars);
    g.setColour (outline);
    g.strokePath (bars, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    for (int i = 0; i < count; ++i)
    {
        if (visible[(size_t) i].position > (float) stepCount)
            break;
        const auto handle = juce::Rectangle<float> ((float) (xOf (visible[(size_t) i].position) - 3),
                                                    (float) (yOf (visible[(size_t) i].index) - 4), 8.0f, 8.0f);
        g.setColour (handleFill);
        g.fillEllipse (handle);
        g.setColour (outline);
        g.drawEllipse (handle, 1.0f);
    }

    g.setColour (inactiveShade);
    // The shade starts at the count's slot edge (count 12: x 456) and is as wide as the whole
    // control; drawing outside the component is clipped.
    g.fillRect (left + slotWidth * stepCount, 0, getWidth(), getHeight());
}

} // namespace zarvo
