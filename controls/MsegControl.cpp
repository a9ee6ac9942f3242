/*
 * Edits an MSEG curve held as a time-sorted vector of points, mirrored into the times array that
 * getDisplayTime passes to CMseg::shuffledTime. setPoints loads the points from the block's three
 * arrays and does not call sendChange. Every edit (add, remove, drag, double click) changes the
 * vector, runs pointsChanged to refresh the mirror and repaint, then calls sendChange. A press
 * picks the drag mode and keeps the press position and a copy of the grabbed point, so each drag
 * event is computed from the press rather than from the previous event.
 */
#include "controls/MsegControl.h"

#include "dsp/NonFinite.h"
#include "engine/CMseg.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
const juce::Colour curveFill ((juce::uint8) 69, (juce::uint8) 130, (juce::uint8) 182, (juce::uint8) 220);
const juce::Colour outline ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 150);
const juce::Colour handleFill (75, 136, 188);
const juce::Colour playheadCell = juce::Colours::black.withAlpha (0.4f);
} // namespace

MsegControl::MsegControl (UICOntrolListener* listener)
{
    // Reserving maxPoints up front means addPoint's push_back never reallocates.
    points.reserve ((size_t) maxPoints);
    setBounds (165, 58, 608, 149);
    addListener (listener);
}

//==============================================================================
void MsegControl::setPoints (const float* newTimes, const float* squaredLevels, const float* curves)
{
    points.clear();
    for (int i = 0; i < maxPoints; ++i)
    {
        // A time of exactly -1 ends the list; records after it are not read.
        if (newTimes[i] == -1.0f)
            break;
        // A record with any non-finite value is skipped rather than ending the list, so later
        // records still load.
        if (! std::isfinite (newTimes[i]) || ! std::isfinite (squaredLevels[i]) || ! std::isfinite (curves[i]))
            continue;
        // The level is squared again when the curve is written back: a negative square would
        // come back as a level that is not a number.
        points.push_back ({ juce::jlimit (0.0f, maxTime, newTimes[i]),
                            std::sqrt (juce::jlimit (0.0f, 1.0f, squaredLevels[i])),
                            juce::jlimit (-1.0f, 1.0f, curves[i]) });
    }
    // Sorted here so that hit tests, dragging and paint can rely on time order whatever order the
    // block holds.
    sortPoints();
    pointsChanged();
}

float MsegControl::getPointTime (int i) const noexcept
{
    return i >= 0 && i < getNumPoints() ? points[(size_t) i].time : -1.0f;
}

float MsegControl::getPointLevelSquared (int i) const noexcept
{
    const float level = getPointLevel (i);
    // Example: a shown level of 0.5 is given back as 0.25.
    return level * level;
}

float MsegControl::getPointLevel (int i) const noexcept
{
    return i >= 0 && i < getNumPoints() ? points[(size_t) i].level : 0.0f;
}

float MsegControl::getPointCurve (int i) const noexcept
{
    return i >= 0 && i < getNumPoints() ? points[(size_t) i].curve : 0.0f;
}

void MsegControl::setTensionOffset (float offset)
{
    tensionOffset = juce::jlimit (-1.0f, 1.0f, finiteOrZero (offset));
    repaint();
}

void MsegControl::setShuffle (float amount)
{
    shuffle = juce::jlimit (0.0f, 1.0f, finiteOrZero (amount));
    repaint();
}

void MsegControl::setLocked (bool shouldBeLocked)
{
    locked = shouldBeLocked;
}

void MsegControl::setPlayhead (float steps)
{
    const float checked = finiteOrZero (steps);
    if (checked != playhead)
    {
        playhead = checked;
        // Only the step strip (above the highest handle) shows it.
        repaint (stepStrip.withHeight (levelArea.getY() - 3));
    }
}

//==============================================================================
void MsegControl::sortPoints()
{
    // Stable: the default curve's two points at time 0 (level 0, then 1) make its opening
    // jump; swapping them would turn it into a drop.
    std::stable_sort (points.begin(), points.end(), [] (const MsegPoint& a, const MsegPoint& b) { return a.time < b.time; });
}

void MsegControl::pointsChanged()
{
    // Filling with -1 first leaves every slot past the last point at -1, the same end marker that
    // setPoints stops on.
    times.fill (-1.0f);
    for (size_t i = 0; i < points.size(); ++i)
        times[i] = points[i].time;
    repaint();
}

void MsegControl::addPoint (MsegPoint point)
{
    if (getNumPoints() >= maxPoints)
        return;
    points.push_back (point);
    sortPoints();
    pointsChanged();
    sendChange();
}

void MsegControl::removePoint (int index)
{
    // Indices 0 and n - 1 are refused, so the first and last point always stay; with fewer than
    // three points, nothing can be removed.
    if (index <= 0 || index >= getNumPoints() - 1)
        return;
    points.erase (points.begin() + index);
    sortPoints();
    pointsChanged();
    sendChange();
}

float MsegControl::snapTime (float time, int grid) noexcept
{
    static constexpr float steps[] = { 1.0f, 0.5f, 0.25f };
    if (grid < 1 || grid > 3)
        return time;
    const float step = steps[grid - 1];
    // Rounds down, never to nearest: 3.6 on quarter steps gives floor (14.4) * 0.25 = 3.5.
    return std::floor (time / step) * step;
}

float MsegControl::getDisplayTime (int i) const noexcept
{
    const int n = getNumPoints();
    if (i < 0 || i >= n)
        return -1.0f;
    // Reads the times mirror, so the result is only current once pointsChanged has run after an
    // edit.
    return CMseg::shuffledTime (times.data(), n, times[(size_t) n - 1], i, shuffle);
}

int MsegControl::xOf (int i) const noexcept
{
    // Example: display time 2.5 with no scroll gives 38 * 2.5 = 95 pixels, truncated toward zero.
    return (int) ((float) pixelsPerStep * getDisplayTime (i) - (float) scrollOffset);
}

float MsegControl::yOf (int i) const noexcept
{
    // Level 1 maps to the top of levelArea (y 26) and level 0 to its bottom (148), so 0.5 gives
    // 148 - 61 = 87. i must be a valid index.
    return (float) levelArea.getBottom() - (float) levelArea.getHeight() * points[(size_t) i].level;
}

int MsegControl::findPointAt (int x, int y) const noexcept
{
    for (int i = 0; i < getNumPoints(); ++i)
    {
        const int px = xOf (i);
        const float py = yOf (i);
        // A 16 by 16 box around the handle; where handles overlap, the lower index wins.
        if (px - 8 <= x && x < px + 8 && py - 8.0f <= (float) y && (float) y < py + 8.0f)
            return i;
    }
    return -1;
}

int MsegControl::findSegmentAt (int x) const noexcept
{
    // The first point right of x ends the segment under it: with points at x 0, 76 and 152, x =
    // 100 gives 2. A hit on index 0 means x lies left of the first point.
    for (int i = 0; i < getNumPoints(); ++i)
        if (xOf (i) > x)
            return i >= 1 ? i : -1;
    return -1;
}

//==============================================================================
void MsegControl::mouseDown (const juce::MouseEvent& event)
{
    if (onEditStarting != nullptr)
        onEditStarting();

    downAt = { event.x, event.y };
    mode = DragMode::none;
    grabbed = -1;

    const bool leftDown = event.mods.isLeftButtonDown();
    const bool rightDown = event.mods.isRightButtonDown();

    // Left button alone, below the step strip: a handle takes priority over the segment beneath
    // it.
    if (leftDown && ! rightDown && ! stepStrip.contains (event.x, event.y))
    {
        if (const int point = findPointAt (event.x, event.y); point >= 0)
        {
            mode = DragMode::point;
            grabbed = point;
            // A copy, so the drag measures from the point as it was at the press.
            grabbedAtDown = points[(size_t) point];
        }
        else if (const int segment = findSegmentAt (event.x); segment >= 0)
        {
            mode = DragMode::curve;
            grabbed = segment;
            grabbedAtDown = points[(size_t) segment];
        }
    }

    if (rightDown)
    {
        if (const int point = findPointAt (event.x, event.y); point >= 0)
        {
            removePoint (point);
            // Set even when removePoint refused the first or last point, so dragging on still
            // erases the others.
            mode = DragMode::erase;
        }
        else
        {
            // Example: x = 100 with no scroll is 2.63 steps, floored to the half step 2.5; y = 87
            // gives level 1 - 61 / 122 = 0.5.
            float time = juce::jlimit (0.0f, maxTime, (float) (event.x + scrollOffset) / (float) pixelsPerStep);
            time = std::floor (2.0f * time) / 2.0f;
            const float level = juce::jlimit (0.0f, 1.0f, 1.0f - (float) (event.y - levelArea.getY()) / (float) levelArea.getHeight());
            addPoint ({ time, level, 0.0f });
        }
    }
}

void MsegControl::mouseDrag (const juce::MouseEvent& event)
{
    // An undo or a preset arriving mid-drag may have replaced the points: the grabbed index
    // is checked again at every event.
    switch (mode)
    {
        case DragMode::point:
            if (grabbed >= 0 && grabbed < getNumPoints())
                dragPoint (event);
            break;
        case DragMode::curve:
            if (grabbed >= 1 && grabbed < getNumPoints())
                dragCurve (event);
            break;
        case DragMode::erase:
            // point > 0 spares the first point; removePoint itself refuses the last.
            if (const int point = findPointAt (event.x, event.y); point > 0)
                removePoint (point);
            break;
        case DragMode::none:
            break;
    }
}

void MsegControl::dragPoint (const juce::MouseEvent& event)
{
    const int h = grabbed;
    const bool isLast = h == getNumPoints() - 1;
    auto& point = points[(size_t) h];
    const float oldTime = point.time;
    float newTime = oldTime;

    // The first point's time never changes.
    if (h > 0)
    {
        newTime = juce::jlimit (0.0f, maxTime, (float) (event.x - downAt.x) / (float) pixelsPerStep + grabbedAtDown.time);
        // Snapped down to the quarter grid, then kept from going before the previous point; equal
        // times are allowed.
        newTime = std::max (snapTime (newTime, gridIndex), points[(size_t) h - 1].time);
    }

    if (! locked)
    {
        // Ripple: every later point moves along, and the last one never passes 16.
        if (! isLast)
        {
            const float lastTime = points.back().time;
            // Example: with the last point at 15, moving a point from 4 to 6 would push the last
            // to 17. newTime drops to 5, every later point moves by 1, and the last ends at 16.
            if (lastTime + (newTime - oldTime) > maxTime)
                newTime -= lastTime + (newTime - oldTime) - maxTime;
            const float delta = newTime - oldTime;
            for (size_t j = (size_t) h + 1; j < points.size(); ++j)
                points[j].time += delta;
        }
    }
    else if (! isLast)
    {
        // Locked: the point may reach but not pass its next neighbour.
        newTime = std::min (newTime, points[(size_t) h + 1].time);
    }

    point.time = newTime;
    // Dragging up (negative dy) raises the level: 61 pixels up adds 0.5 to the level at the press.
    point.level = juce::jlimit (0.0f, 1.0f, grabbedAtDown.level - (float) (event.y - downAt.y) / (float) levelArea.getHeight());
    pointsChanged();
    sendChange();
}

void MsegControl::dragCurve (const juce::MouseEvent& event)
{
    const int g = grabbed;
    // Dragging up bulges the segment upwards whichever way it runs.
    const float direction = points[(size_t) g - 1].level > points[(size_t) g].level ? -1.0f : 1.0f;
    // Example: on a rising segment, dragging 61 pixels up lowers the curve by 0.5 from its value
    // at the press.
    points[(size_t) g].curve = juce::jlimit (-1.0f, 1.0f, (float) (event.y - downAt.y) * direction / (float) levelArea.getHeight() + grabbedAtDown.curve);
    pointsChanged();
    sendChange();
}

void MsegControl::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (onEditStarting != nullptr)
        onEditStarting();
    if (event.mods.isLeftButtonDown() && ! event.mods.isRightButtonDown())
        if (const int segment = findSegmentAt (event.x); segment >= 0)
            points[(size_t) segment].curve = 0.0f;
    // pointsChanged and sendChange run even when no segment was hit.
    pointsChanged();
    sendChange();
}

//==============================================================================
void MsegControl::paint (juce::Graphics& g)
{
    // Example: playhead 3.7 lands in cell 3, drawn at x = 3 * 38 + 2 = 116 with no scroll and 36
    // wide. A playhead of 16 or more draws no cell.
    const int cell = (int) juce::jlimit (-1.0f, maxTime, playhead);
    if (cell >= 0 && cell < (int) maxTime)
    {
        g.setColour (playheadCell);
        g.fillRect (cell * pixelsPerStep - scrollOffset + 2, 4, pixelsPerStep - 2, 18);
    }

    const int n = getNumPoints();
    if (n == 0)
        return;

    // Segments as cubic curves whose two control points coincide, pushed off the middle of the
    // segment by its bend (plus the tension).
    const int floorY = levelArea.getBottom() + 1;
    const float bottom = (float) (levelArea.getBottom() - 1);
    const float height = (float) (levelArea.getHeight() - 2);
    juce::Path curve;
    // The path starts on the floor at x 0, so the first segment rises from the left edge to the
    // first point.
    curve.startNewSubPath (0.0f, (float) floorY);
    int px = 0, py = floorY;
    std::array<juce::Point<int>, maxPoints> ends;
    for (int i = 0; i < n; ++i)
    {
        const int x = xOf (i);
        const int y = (int) (bottom - height * points[(size_t) i].level);
        const float bend = juce::jlimit (-1.0f, 1.0f, points[(size_t) i].curve + tensionOffset);
        // With bend 0 the control point sits at the segment's midpoint and the segment is
        // straight. With bend 0.5 from x 0 to 76, it moves to 38 + 19 = 57.
        const float cx = (float) (int) ((float) (x - px) * bend * 0.5f + (float) ((px + x) / 2));
        // On screen a rising segment has y < py, so a positive bend moves the control point down.
        const float cy = (float) (int) ((float) (py + y) * 0.5f - (float) (y - py) * bend * 0.5f);
        curve.cubicTo (cx, cy, cx, cy, (float) x, (float) y);
        ends[(size_t) i] = { x, y };
        px = x;
        py = y;
    }
    // Drops to the floor under the last point and runs back to x 0, so the fill covers the area
    // under the curve.
    curve.lineTo ((float) px, (float) floorY);
    curve.lineTo (0.0f, (float) floorY);
    curve.closeSubPath();

    g.setColour (curveFill);
    g.fillPath (curve);
    g.setColour (outline);
    g.strokePath (curve, juce::PathStrokeType (2.0f));

    for (int i = 0; i < n; ++i)
    {
        // Handles sit at the curve's own end points, computed with the one-pixel inset, not at
        // yOf.
        const juce::Rectangle<float> handle ((float) (ends[(size_t) i].x - 3), (float) (ends[(size_t) i].y - 4), 8.0f, 8.0f);
        g.setColour (handleFill);
        g.fillEllipse (handle);
        g.setColour (outline);
        g.drawEllipse (handle, 1.0f);
    }
}

} // namespace zarvo
