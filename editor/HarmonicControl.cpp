/*
 * Draws one frame of a harmonic table as bar columns and turns left-button strokes into straight
 * lines of values on it. A press makes the frame a key frame and calls the owner's beginEdit. Each
 * press and drag step then maps the previous and current mouse point to a BinSpan through
 * mapMouseToBins, writes it with drawLine and calls the owner's endEdit. A release interpolates
 * the table's frames and notifies the listener, while a right-button release opens the edit menu
 * instead. The setters only store a value and queue one coalesced repaint.
 */
#include "editor/HarmonicControl.h"

#include "controls/UiEnvironment.h"
#include "dsp/LookupTables.h"
#include "editor/IHarmonicEditor.h"
#include "engine/HarmonicTable.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
/** Bar heights come from table values that may be any finite number: limited before they
    become pixels (the table keeps its values). */
float unitValue (float value) noexcept
{
    // NaN fails the comparison too and becomes 0, as does any negative value; 1.7 gives 1, while
    // 0.4 stays 0.4.
    return value > 0.0f ? std::min (value, 1.0f) : 0.0f;
}

bool isRightButton (const juce::MouseEvent& event)
{
    return event.mods.isRightButtonDown();
}
} // namespace

// The split is 67 percent of the height, truncated: a height of 385 puts it at y 257, and 424 at y
// 284.
HarmonicControl::HarmonicControl (IHarmonicEditor& o, HarmonicTable& t, UICOntrolListener* listener, int height)
    : owner (o), table (t), split ((int) ((float) height * 0.67f))
{
    setBounds (24, 64, controlWidth, height);
    addListener (listener);
}

HarmonicControl::~HarmonicControl()
{
    cancelPendingUpdate();
}

void HarmonicControl::setFrame (int f)
{
    // The frame is clamped here. The scroll offset below is not clamped; paintLinearAxis and
    // mapMouseToBins limit it where they use it.
    frame = juce::jlimit (0, table.getFrameCount() - 1, f);
    triggerAsyncUpdate();
}

void HarmonicControl::setZoom (int z)
{
    zoom = juce::jlimit (1, 8, z);
    triggerAsyncUpdate();
}

void HarmonicControl::setScrollOffset (int firstIndex)
{
    scrollOffset = firstIndex;
    triggerAsyncUpdate();
}

void HarmonicControl::setEditFilter (int filter)
{
    // Values outside 0..3 snap to the nearest filter, so 5 means octaves.
    editFilter = juce::jlimit ((int) allHarmonics, (int) octaves, filter);
    triggerAsyncUpdate();
}

void HarmonicControl::setLogAxis (bool logarithmic)
{
    logAxis = logarithmic;
    triggerAsyncUpdate();
}

int HarmonicControl::harmonicCount() const noexcept
{
    // The last value of a frame is never drawn or edited: 65 values per frame give 64 harmonics,
    // indices 0..63.
    return table.getValuesPerFrame() - 1;
}

//==============================================================================
HarmonicControl::BinSpan HarmonicControl::mapMouseToBins (juce::Point<int> a, juce::Point<int> b) const
{
    const int n = harmonicCount();
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float s = (float) split;

    const float ua = juce::jlimit (0.0f, 1.0f, (float) a.x / w);
    const float ub = juce::jlimit (0.0f, 1.0f, (float) b.x / w);

    BinSpan span;
    if (logAxis)
    {
        // On the log axis the fraction of the width goes through kPowerCurve and scales the
        // harmonic count; zoom and scroll play no part.
        span.start = (int) ((float) n * kPowerCurve (ua));
        span.end = (int) ((float) n * kPowerCurve (ub));
    }
    else
    {
        // n + 1 is the number of values per frame, so this is paintLinearAxis's bar width. For
        // example, 640 wide with 65 values at zoom 2 gives about 19.7 pixels, and x 100 lands on
        // index 5 before scrolling.
        const float barWidth = w / (float) (n + 1) * (float) zoom;
        span.start = (int) (ua * w / barWidth);
        span.end = (int) (ub * w / barWidth);
    }

    const auto valueAt = [&] (int y)
    {
        // phaseArea is fixed at mouseDown, so both points take values from the area the stroke
        // began in. Phases run from 0 at the split to 1 at the bottom, and magnitudes from 1 at
        // the top to 0 at the split. Points across the split fall outside 0..1 and are clamped
        // below.
        return phaseArea ? ((float) y - s) / (h - s) : (s - (float) y) / s;
    };
    span.startValue = valueAt (a.y);
    span.endValue = valueAt (b.y);

    // The values swap with their ends, so a right-to-left stroke keeps each value at the harmonic
    // where it was drawn.
    if (span.end < span.start)
    {
        std::swap (span.start, span.end);
        std::swap (span.startValue, span.endValue);
    }
    if (! logAxis)
    {
        span.start += scrollOffset;
        span.end += scrollOffset;
    }

    // max keeps the upper bound at 0 when there are no harmonics, so jlimit never gets an inverted
    // range.
    const int top = std::max (0, n - 1);
    span.start = juce::jlimit (0, top, span.start);
    span.end = juce::jlimit (0, top, span.end);
    span.startValue = juce::jlimit (0.0f, 1.0f, span.startValue);
    span.endValue = juce::jlimit (0.0f, 1.0f, span.endValue);
    return span;
}

bool HarmonicControl::passesEditFilter (int index) const noexcept
{
    switch (editFilter)
    {
        // Index 0 is harmonic 1, so odd harmonics sit at even indices.
        case oddHarmonics:  return index % 2 == 0;
        case evenHarmonics: return index % 2 != 0;
        case octaves:
        {
            // Only powers of two pass: indices 0, 1, 3 and 7 (harmonics 1, 2, 4 and 8) do, while
            // index 2 gives log2 3, about 1.585, and fails.
            const double octave = std::log2 ((double) index + 1.0);
            return std::abs (octave - std::round (octave)) < 1.0e-12;
        }
        default: return true;
    }
}

void HarmonicControl::drawLine (const BinSpan& span)
{
    float* magnitudes = table.getMagnitudes (frame);
    float* phases = table.getPhases (frame);
    if (magnitudes == nullptr || phases == nullptr)
        return;

    const int n = harmonicCount();
    // Harmonics that the filter rejects are skipped but keep their place in the interpolation, so
    // the line's slope does not depend on the filter.
    for (int k = std::max (0, span.start); k <= span.end && k < n; ++k)
    {
        if (! passesEditFilter (k))
            continue;
        // t runs over the span by index, and a one-harmonic span takes its start value; for
        // example, span 2..6 from 0.2 to 1.0 sets index 4 to 0.6.
        const float t = span.end == span.start ? 0.0f : (float) (k - span.start) / (float) (span.end - span.start);
        const float v = (1.0f - t) * span.startValue + t * span.endValue;
        // Phases are stored as drawn, while magnitudes are stored through kExpCurve; paintColumn
        // shows magnitudes through kLogCurve.
        if (phaseArea)
            phases[k] = v;
        else
            magnitudes[k] = kExpCurve (v);
    }
}

//==============================================================================
int HarmonicControl::getHarmonicUnderMouse() const
{
    // The screen position is converted to local coordinates, which accounts for the control's
    // scale of 2. A zero-length span then gives that harmonic, with the scroll included and the
    // result clamped.
    const auto mouse = getLocalPoint (nullptr, UiEnvironment::get().getMousePosition()).toInt();
    return mapMouseToBins (mouse, mouse).start;
}

float HarmonicControl::getLevelDbUnderMouse() const
{
    const float* magnitudes = table.getMagnitudes (frame);
    // -400 also stands for a frame with no magnitudes or no harmonics. A magnitude of 0.5 reads
    // about -6.02 dB.
    if (magnitudes == nullptr || harmonicCount() < 1)
        return -400.0f;
    const float m = magnitudes[getHarmonicUnderMouse()];
    return m > 1.0e-20f ? 20.0f * std::log10 (m) : -400.0f;
}

int HarmonicControl::getPhaseDegreesUnderMouse() const
{
    const float* phases = table.getPhases (frame);
    if (phases == nullptr || harmonicCount() < 1)
        return 0;
    // A phase is a clamped fraction of a turn, truncated, so 0.25 shows 90.
    return (int) (unitValue (phases[getHarmonicUnderMouse()]) * 360.0f);
}

//==============================================================================
void HarmonicControl::mouseDown (const juce::MouseEvent& event)
{
    // Every button resets the origin and sets the area from the press position, but only the left
    // button goes on to edit.
    lastX = lastY = 0;
    phaseArea = event.y > split;
    if (! event.mods.isLeftButtonDown())
        return;

    // Drawing on a frame between key frames makes it a key frame of its own.
    if (! table.isKeyFrame (frame))
    {
        table.setKeyFrame (frame, true);
        table.interpolateFrames();
    }
    owner.beginEdit();
    // Starting at the press point makes the first step a one-harmonic span.
    lastX = event.x;
    lastY = event.y;
    dragStep (event); // a click draws one point
}

void HarmonicControl::mouseDrag (const juce::MouseEvent& event)
{
    dragStep (event);
}

void HarmonicControl::dragStep (const juce::MouseEvent& event)
{
    // The span runs from the previous step's point, so fast drags still draw a continuous line.
    // The point moves even when the left button is not down.
    const auto span = mapMouseToBins ({ lastX, lastY }, event.getPosition());
    lastX = event.x;
    lastY = event.y;
    if (! event.mods.isLeftButtonDown())
        return;
    drawLine (span);
    owner.endEdit(); // every step of a stroke reaches the sound
    triggerAsyncUpdate();
}

void HarmonicControl::mouseUp (const juce::MouseEvent& event)
{
    lastX = lastY = 0;
    // On release the modifiers still report the button that was let go, so the menu opens here and
    // the frames are not interpolated.
    if (isRightButton (event))
    {
        owner.showEditMenu (this);
        return;
    }
    table.interpolateFrames();
    sendChange();
}

//==============================================================================
void HarmonicControl::paintColumn (juce::Graphics& g, int x, int width, float magnitude, float phase,
                                   juce::Colour magnitudeFill, juce::Colour phaseFill) const
{
    const int h = getHeight();
    g.setColour (backgroundColour);
    g.fillRect (x, 0, width, h);

    // Magnitude bars grow up from the split; with the split at 257, a curve value of 0.5 is 128
    // pixels high.
    const int magnitudeHeight = (int) ((float) split * kLogCurve (unitValue (magnitude)));
    g.setColour (magnitudeFill);
    g.fillRect (x, split - magnitudeHeight, width, magnitudeHeight);

    const int phaseHeight = (int) ((float) (h - split) * unitValue (phase));
    g.setColour (phaseFill);
    g.fillRect (x, split, width, phaseHeight);
}

void HarmonicControl::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    if (table.isReleased() || harmonicCount() < 1)
        return;

    const bool key = table.isKeyFrame (frame);
    // Frames between key frames are drawn in the partly transparent colours.
    const auto magnitude = key ? magnitudeColour : magnitudeColour.withAlpha (magnitudeAlphaBetweenKeys);
    const auto phase = key ? phaseColour : phaseColour.withAlpha (phaseAlphaBetweenKeys);

    if (logAxis)
        paintLogAxis (g, magnitude, phase);
    else
        paintLinearAxis (g, magnitude, phase);

    g.setColour (gridColour);
    g.fillRect (0, split, getWidth(), 1);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void HarmonicControl::paintLinearAxis (juce::Graphics& g, juce::Colour magnitude, juce::Colour phase)
{
    const int values = table.getValuesPerFrame();
    const float w = (float) getWidth();
    const float barWidth = w / (float) values * (float) zoom;
    // first is limited to the last harmonic (values - 2), and last adds the number of whole bars
    // that fit. For example, 640 wide with 65 values at zoom 2 gives 32 more bars, so indices
    // 0..32 are drawn.
    const int first = juce::jlimit (0, std::max (0, values - 2), scrollOffset);
    const int last = std::min (values - 2, scrollOffset + (int) (w / barWidth));
    // Columns step by the truncated width, at least 1 pixel, and each leaves its last pixel for
    // the grid line of the next.
    const int b = std::max (1, (int) barWidth);

    const float* magnitudes = table.getMagnitudes (frame);
    const float* phases = table.getPhases (frame);
    for (int j = first; j <= last; ++j)
    {
        const int x = (j - first) * b;
        paintColumn (g, x, b - 1, magnitudes[j], phases[j], magnitude, phase);
        g.setColour (gridColour);
        g.fillRect (x - 1, 0, 1, getHeight());
    }
}

void HarmonicControl::paintLogAxis (juce::Graphics& g, juce::Colour magnitude, juce::Colour phase)
{
    // Groups of 6 pixel columns; a group whose harmonics start where the last one's did
    // draws nothing, and the next group that does fills the columns left behind.
    const int n = harmonicCount();
    const int w = getWidth();
    const float* magnitudes = table.getMagnitudes (frame);
    const float* phases = table.getPhases (frame);

    // previousEnd is the first harmonic not yet shown, and nextColumn is the first pixel column
    // not yet painted.
    int previousEnd = 0;
    int nextColumn = 0;
    // A closing group at the right edge draws the columns after the last group's start, up
    // to the last harmonic.
    const int groups = w / 6;
    for (int group = 0; group <= groups; ++group)
    {
        const bool closing = group == groups;
        const int e = closing ? w : group * 6;
        const int end = closing ? n : juce::jlimit (0, n - 1, (int) ((float) n * kPowerCurve ((float) e / (float) w)));
        // Skipping leaves nextColumn in place, so the next group that has harmonics widens to
        // cover these columns.
        if (end == previousEnd)
            continue;

        // Each group shows the peak of its clamped values, so a narrow spike stays visible when
        // many harmonics share 6 pixels.
        float magnitudePeak = 0.0f, phasePeak = 0.0f;
        for (int k = previousEnd; k < end; ++k)
        {
            magnitudePeak = std::max (magnitudePeak, unitValue (magnitudes[k]));
            phasePeak = std::max (phasePeak, unitValue (phases[k]));
        }
        for (int x = nextColumn; x < e; ++x)
            paintColumn (g, x, 1, magnitudePeak, phasePeak, magnitude, phase);
        // Grid lines mark the painted group edges; the right edge is drawn by paint.
        if (e > nextColumn && ! closing)
        {
            g.setColour (gridColour);
            g.fillRect (e - 1, 0, 1, getHeight());
        }
        nextColumn = std::max (nextColumn, e);
        previousEnd = end;
    }
}

} // namespace zarvo
