// The harmonic editor's drawing surface, frame strip, scroll bar and readouts, on a table of
// their own (no engine): what a stroke changes, how the mouse maps to harmonics, how frames
// move, and what the panel shows.

#include "controls/UiEnvironment.h"
#include "editor/FrameSelector.h"
#include "editor/HarmonicControl.h"
#include "editor/HarmonicEditor.h"
#include "editor/HarmonicScrollBar.h"
#include "editor/IHarmonicEditor.h"
#include "engine/HarmonicTable.h"
#include "support/MessagePump.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** A panel that records what its pieces ask of it. */
struct RecordingOwner : IHarmonicEditor
{
    void showEditMenu (juce::Component* source) override { menuSources.push_back (source); }
    void frameSelected() override { ++frameSelections; }
    void beginEdit() override { ++begins; }
    void endEdit() override { ++ends; }
    void refresh() override {}

    std::vector<juce::Component*> menuSources;
    int frameSelections = 0, begins = 0, ends = 0;
};

/** The magnitude a bar drawn to value v stores: entry (int) (v * 100002) of the inverse of
    the display curve, (10^(2.5 i / 100002) - 1) / (10^2.5 - 1). */
double drawnMagnitude (double v)
{
    const int i = (int) (v * 100002.0);
    return (std::pow (10.0, 2.5 * i / 100002.0) - 1.0) / (std::pow (10.0, 2.5) - 1.0);
}

constexpr int oscHeight = 385;            // a table of several frames
constexpr int oscSplit = 257;             // (int) (385 * 0.67)
constexpr int filterHeight = 424;         // a one-frame table
constexpr int filterSplit = 284;          // (int) (424 * 0.67)
constexpr int barWidth = 5;               // 640 / 128 at zoom 1

/** The centre x of harmonic index k on the linear axis at zoom 1. */
int xOf (int k)
{
    return k * barWidth + 2;
}

class HarmonicControlTest : public ::testing::Test
{
protected:
    HarmonicControlTest() { table.loadFrom (nullptr); } // frame 0 becomes the only key frame

    /** A left stroke through the points, as the toolkit delivers it. */
    void stroke (const std::vector<juce::Point<int>>& points, juce::ModifierKeys mods = left)
    {
        control.mouseDown (mouseAt (control, (float) points.front().x, (float) points.front().y, mods));
        for (size_t i = 1; i < points.size(); ++i)
            control.mouseDrag (mouseAt (control, (float) points[i].x, (float) points[i].y, mods));
        control.mouseUp (mouseAt (control, (float) points.back().x, (float) points.back().y, mods));
    }

    std::set<int> changedHarmonics (int frame = 0) const
    {
        std::set<int> changed;
        for (int k = 0; k < 127; ++k)
            if (table.getMagnitudes (frame)[k] != 0.0f)
                changed.insert (k + 1);
        return changed;
    }

    HarmonicTable table { 128, 16 };
    RecordingOwner owner;
    HarmonicControl control { owner, table, nullptr, oscHeight };
};

} // namespace

//==============================================================================
TEST (HarmonicControlMapping, MouseToHarmonicsAndValues)
{
    struct Case
    {
        const char* name;
        bool logAxis;
        int zoom, scroll;
        juce::Point<int> a, b;
        bool phaseArea;
        int start, end;
        double startValue, endValue;
    };
    // Linear: bar width 640 / 128 * zoom, plus the first harmonic shown. Log (8191 harmonics):
    // (int) (8191 * u * 100^(u - 1)) at u = x / 640. Values: (s - y) / s above the split,
    // (y - s) / (H - s) below it, for the area the stroke started in.
    const Case cases[] = {
        { "linear ends", false, 1, 0, { 0, 0 }, { 639, oscSplit }, false, 0, 126, 1.0, 0.0 },
        { "linear middle", false, 1, 0, { 102, 100 }, { 347, 200 }, false, 20, 69, 157.0 / 257, 57.0 / 257 },
        { "right to left swaps", false, 1, 0, { 347, 200 }, { 102, 100 }, false, 20, 69, 157.0 / 257, 57.0 / 257 },
        { "zoom 8 scrolled", false, 8, 40, { 100, 0 }, { 639, 0 }, false, 42, 55, 1.0, 1.0 },
        { "zoom 8 at the end", false, 8, 111, { 639, 0 }, { 639, 0 }, false, 126, 126, 1.0, 1.0 },
        { "outside clamps", false, 1, 0, { -50, -40 }, { 900, 500 }, false, 0, 126, 1.0, 0.0 },
        { "phase area", false, 1, 0, { 7, oscSplit + 64 }, { 7, oscHeight }, true, 1, 1, 64.0 / 128, 1.0 },
        { "phase area above the split", false, 1, 0, { 7, 10 }, { 7, 10 }, true, 1, 1, 0.0, 0.0 },
        { "log axis", true, 1, 0, { 64, 0 }, { 320, filterSplit }, false, 12, 409, 1.0, 0.0 },
        { "log axis right", true, 1, 0, { 640, 0 }, { 600, 0 }, false, 5758, 8190, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingOwner owner;
        const int values = c.logAxis ? 8192 : 128;
        const int height = c.logAxis ? filterHeight : oscHeight;
        HarmonicTable table (values, c.logAxis ? 1 : 16);
        HarmonicControl control (owner, table, nullptr, height);
        control.setLogAxis (c.logAxis);
        control.setZoom (c.zoom);
        control.setScrollOffset (c.scroll);
        // The area comes from the press: a right press sets it and draws nothing.
        const int split = c.logAxis ? filterSplit : oscSplit;
        control.mouseDown (mouseAt (control, 5, c.phaseArea ? (float) split + 1 : 1.0f, right));

        const auto span = control.mapMouseToBins (c.a, c.b);
        EXPECT_EQ (span.start, c.start);
        EXPECT_EQ (span.end, c.end);
        EXPECT_NEAR (span.startValue, c.startValue, 1e-6);
        EXPECT_NEAR (span.endValue, c.endValue, 1e-6);
    }
}

TEST_F (HarmonicControlTest, StrokeOverTheFirstSixteenHarmonicsWithEachFilter)
{
    struct Case { int filter; std::set<int> changed; };
    const Case cases[] = {
        { HarmonicControl::allHarmonics, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } },
        { HarmonicControl::oddHarmonics, { 1, 3, 5, 7, 9, 11, 13, 15 } },
        { HarmonicControl::evenHarmonics, { 2, 4, 6, 8, 10, 12, 14, 16 } },
        { HarmonicControl::octaves, { 1, 2, 4, 8, 16 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.filter);
        table.loadFrom (std::vector<float> ((size_t) table.getFlatSize(), 0.0f).data());
        control.setEditFilter (c.filter);
        stroke ({ { xOf (0), 50 }, { xOf (7), 50 }, { xOf (15), 50 } });
        EXPECT_EQ (changedHarmonics(), c.changed);
        for (int harmonic : c.changed)
            EXPECT_NEAR (table.getMagnitudes (0)[harmonic - 1], drawnMagnitude (207.0 / 257), 1e-6);
    }
}

TEST_F (HarmonicControlTest, RightToLeftDrawsTheSameLineAsLeftToRight)
{
    stroke ({ { xOf (3), 20 }, { xOf (40), 230 } });
    const std::vector<float> forward (table.getMagnitudes (0), table.getMagnitudes (0) + 127);

    table.loadFrom (std::vector<float> ((size_t) table.getFlatSize(), 0.0f).data());
    stroke ({ { xOf (40), 230 }, { xOf (3), 20 } });
    const std::vector<float> backward (table.getMagnitudes (0), table.getMagnitudes (0) + 127);

    EXPECT_EQ (forward, backward);
    // A sloped line: both ends differ from each other and from zero.
    EXPECT_GT (forward[3], forward[40]);
    EXPECT_GT (forward[40], 0.0f);
}

TEST_F (HarmonicControlTest, AClickSetsOneHarmonicAndMakesTheFrameKey)
{
    control.setFrame (3);
    ASSERT_FALSE (table.isKeyFrame (3));

    stroke ({ { xOf (9), 100 } });

    EXPECT_TRUE (table.isKeyFrame (3));
    EXPECT_EQ (changedHarmonics (3), std::set<int> { 10 });
    EXPECT_NEAR (table.getMagnitudes (3)[9], drawnMagnitude (157.0 / 257), 1e-6);
    EXPECT_EQ (owner.begins, 1);
    EXPECT_EQ (owner.ends, 1);
    EXPECT_TRUE (owner.menuSources.empty());
}

TEST_F (HarmonicControlTest, PhaseStrokeSetsPhasesOnly)
{
    stroke ({ { xOf (2), oscSplit + 32 }, { xOf (4), oscSplit + 32 } });
    for (int k = 2; k <= 4; ++k)
        EXPECT_FLOAT_EQ (table.getPhases (0)[k], 32.0f / 128.0f);
    EXPECT_TRUE (changedHarmonics().empty());
}

TEST_F (HarmonicControlTest, OneBeginPerStrokeAndOneEndPerDragStep)
{
    stroke ({ { xOf (1), 50 }, { xOf (2), 60 }, { xOf (3), 70 }, { xOf (4), 80 } });
    EXPECT_EQ (owner.begins, 1);
    EXPECT_EQ (owner.ends, 4); // the press draws one point, then each of three drags
}

TEST_F (HarmonicControlTest, ARightClickDrawsNothingAndOpensTheMenu)
{
    const auto before = table.toFlat();
    stroke ({ { xOf (5), 50 }, { xOf (9), 60 } }, right);
    EXPECT_EQ (table.toFlat(), before);
    EXPECT_EQ (owner.begins, 0);
    EXPECT_EQ (owner.ends, 0);
    ASSERT_EQ (owner.menuSources.size(), 1u);
    EXPECT_EQ (owner.menuSources[0], &control);
}

TEST_F (HarmonicControlTest, BarsAreDrawnWhereTheMouseDrewThem)
{
    stroke ({ { xOf (10), 57 } }); // 200 pixels above the split
    control.setFrame (0);
    const auto image = snapshot (control);
    // The bar rises to the mouse: its top pixel is the one drawn at, the one above is empty.
    const int x = 10 * barWidth + 1;
    EXPECT_EQ (image.getPixelAt (x, 58), HarmonicControl::magnitudeColour);
    EXPECT_EQ (image.getPixelAt (x, 55), HarmonicControl::backgroundColour);
    EXPECT_EQ (image.getPixelAt (xOf (11), 58), HarmonicControl::backgroundColour);

    // Between key frames the bars are pale.
    control.setFrame (5);
    dispatchPendingMessages();
    const auto pale = snapshot (control);
    EXPECT_EQ (pale.getPixelAt (x, oscSplit - 2).getAlpha(), 255); // painted over the background
    EXPECT_NE (pale.getPixelAt (x, oscSplit - 2), HarmonicControl::magnitudeColour);
}

TEST_F (HarmonicControlTest, HostileValuesDrawClampedAndReadOut)
{
    std::vector<float> flat ((size_t) table.getFlatSize(), 0.0f);
    flat[1] = 1.0e30f;                                         // harmonic 1's magnitude
    flat[2] = std::numeric_limits<float>::quiet_NaN();         // harmonic 2's
    flat[(size_t) table.getFlatSize() / 2 + 1] = 3.0e9f;       // harmonic 1's phase
    flat[(size_t) table.getFlatSize() / 2 + 2] = -7.0e12f;     // harmonic 2's phase
    table.loadFrom (flat.data());

    const auto image = snapshot (control); // no overflowing conversion (the sanitizer build)
    EXPECT_EQ (image.getPixelAt (2, 1), HarmonicControl::magnitudeColour);
    EXPECT_EQ (image.getPixelAt (2, oscHeight - 2), HarmonicControl::phaseColour);
    EXPECT_EQ (table.getMagnitudes (0)[1], 0.0f);

    // The control sits at (24, 64) and has no parent: the mouse is given in those units.
    TestUiEnvironment ui;
    ui.mouse = { 24.0f + (float) xOf (0), 74.0f };
    EXPECT_EQ (control.getPhaseDegreesUnderMouse(), 360);
    EXPECT_NEAR (control.getLevelDbUnderMouse(), 600.0f, 1.0f);
    ui.mouse = { 24.0f + (float) xOf (1), 74.0f };
    EXPECT_EQ (control.getPhaseDegreesUnderMouse(), 0);
    EXPECT_EQ (control.getLevelDbUnderMouse(), -400.0f);
}

TEST (HarmonicControlLogAxis, BarsReachTheRightEdgeAndShowTheHighestHarmonics)
{
    RecordingOwner owner;
    HarmonicTable table (8192, 1);
    HarmonicControl control (owner, table, nullptr, filterHeight);
    control.setLogAxis (true);

    std::vector<float> flat ((size_t) table.getFlatSize(), 0.0f);
    for (int k = 1; k < 8192; ++k)
        flat[(size_t) k] = 1.0f;
    table.loadFrom (flat.data());
    auto image = snapshot (control);
    // Every column but the grid lines (one per 6) and the frame's right edge is a full bar.
    for (int x = 0; x < 639; ++x)
    {
        if (x % 6 != 5)
        {
            ASSERT_EQ (image.getPixelAt (x, 1), HarmonicControl::magnitudeColour) << x;
        }
    }

    // Only the last harmonic (8191) set: the right end shows it, the left and middle do not.
    std::fill (flat.begin() + 1, flat.begin() + 8192, 0.0f);
    flat[8191] = 1.0f;
    table.loadFrom (flat.data());
    image = snapshot (control);
    EXPECT_EQ (image.getPixelAt (637, 1), HarmonicControl::magnitudeColour);
    EXPECT_EQ (image.getPixelAt (320, 1), HarmonicControl::backgroundColour);
    EXPECT_EQ (image.getPixelAt (2, 1), HarmonicControl::backgroundColour);
}

//==============================================================================
TEST (HarmonicEditorPanel, ReadoutsOfTheHarmonicUnderTheMouse)
{
    TestUiEnvironment ui;
    HarmonicEditor panel (128, 16, {}, true);
    auto& table = panel.getTable();
    table.loadFrom (nullptr);
    table.getMagnitudes (0)[4] = 0.5f;
    table.getPhases (0)[4] = 0.25f;

    // The control sits at (48, 128) in the panel, shown at twice its size; harmonic 5 is
    // index 4, pixels 20..24 of the control.
    ui.mouse = { 48.0f + 2.0f * 22.0f, 128.0f + 20.0f };
    panel.updateReadouts();
    EXPECT_EQ (panel.getHarmonicLabel()->getText(), "5");
    EXPECT_EQ (panel.getLevelLabel()->getText(), "-6.0dB");
    EXPECT_EQ (panel.getPhaseLabel()->getText(), "90");

    ui.mouse = { 48.0f + 2.0f * 2.0f, 128.0f + 20.0f };
    panel.updateReadouts();
    EXPECT_EQ (panel.getHarmonicLabel()->getText(), "1");
    EXPECT_EQ (panel.getLevelLabel()->getText(), "-inf");
    EXPECT_EQ (panel.getPhaseLabel()->getText(), "0");

    struct Level { float decibels; const char* text; };
    for (const auto& l : { Level { -100.0f, "-100.0dB" }, Level { -100.01f, "-inf" }, Level { 0.04f, "0.0dB" },
                           Level { 12.345f, "12.3dB" }, Level { std::numeric_limits<float>::quiet_NaN(), "-inf" } })
        EXPECT_EQ (HarmonicEditor::formatLevel (l.decibels), l.text) << l.decibels;
}

TEST (HarmonicEditorPanel, LayoutZoomMenuAndDrawModes)
{
    HarmonicEditor several (128, 16, {}, true);
    HarmonicEditor single (8192, 1, {}, false);

    EXPECT_EQ (several.getHarmonicControl()->getBounds(), juce::Rectangle<int> (24, 64, 640, 385));
    EXPECT_EQ (several.getHarmonicControl()->getBoundsInParent(), juce::Rectangle<int> (48, 128, 1280, 770));
    EXPECT_EQ (single.getHarmonicControl()->getHeight(), 424);
    ASSERT_NE (several.getFrameSelector(), nullptr);
    EXPECT_EQ (several.getFrameSelector()->getBounds(), juce::Rectangle<int> (48, 898, 1280, 74));
    EXPECT_EQ (single.getFrameSelector(), nullptr);
    single.frameSelected();
    EXPECT_EQ (single.getSelectedFrame(), 0);

    // Zoom ids 1..4 are 1X, 2X, 4X, 8X; the one-frame panel offers only "---" and stays at 1.
    const int zooms[] = { 1, 2, 4, 8 };
    for (int id = 1; id <= 4; ++id)
    {
        several.getZoomMenu()->menuItemChosen (id);
        EXPECT_EQ (several.getHarmonicControl()->getZoom(), zooms[id - 1]);
    }
    EXPECT_EQ (single.getZoomMenu()->getSelectedId(), HarmonicEditor::zoomMenuOffId);
    EXPECT_EQ (single.getZoomMenu()->getText(), "---");
    single.getZoomMenu()->menuItemChosen (HarmonicEditor::zoomMenuOffId);
    EXPECT_EQ (single.getHarmonicControl()->getZoom(), 1);

    for (int mode = 0; mode < 4; ++mode)
    {
        several.getDrawModeSelector()->setValue (mode, true);
        EXPECT_EQ (several.getHarmonicControl()->getEditFilter(), mode);
    }

    several.setVisible (true);
    several.getCloseButton()->clicked();
    EXPECT_FALSE (several.isVisible());
}

//==============================================================================
TEST (HarmonicScrollBar, ZoomEightOnAWavetable)
{
    HarmonicEditor panel (128, 16, {}, true);
    panel.getTable().loadFrom (nullptr);
    auto& bar = *panel.getScrollBar();
    auto& control = *panel.getHarmonicControl();
    panel.getZoomMenu()->menuItemChosen (4);

    // Bars of 640 / 128 * 8 = 40 pixels: 16 of 127 harmonics fit, the bar steps by one bar.
    EXPECT_FLOAT_EQ (bar.getStep(), 40.0f);
    EXPECT_EQ (bar.getTotal(), 127 * 40);
    EXPECT_EQ (bar.getVisible(), 640);
    EXPECT_FALSE (bar.isAllVisible());

    // A press past the thumb pages forward by the visible width, on whole bars.
    bar.mouseDown (mouseAt (bar, 1100, 10));
    EXPECT_EQ (bar.getPosition(), 640);
    EXPECT_EQ (control.getScrollOffset(), 16);

    // Dragging the thumb to the far end shows the last sixteen harmonics, 112..127.
    const int thumbCentre = (int) (640.0f * (1126.0f - 1126.0f * 640 / 5080) / (5080 - 640) + 1126.0f * 640 / 5080 / 2);
    bar.mouseDown (mouseAt (bar, (float) thumbCentre, 10));
    bar.mouseDrag (mouseAt (bar, 5000, 10));
    EXPECT_EQ (bar.getPosition(), 5080 - 640);
    EXPECT_EQ (control.getScrollOffset(), 111);

    auto& table = panel.getTable();
    table.getMagnitudes (0)[111] = 1.0f; // harmonic 112: the first bar shown
    table.getMagnitudes (0)[126] = 1.0f; // harmonic 127: the last
    table.getMagnitudes (0)[110] = 0.0f;
    const auto image = snapshot (control);
    EXPECT_EQ (image.getPixelAt (20, 5), HarmonicControl::magnitudeColour);
    EXPECT_EQ (image.getPixelAt (15 * 40 + 20, 5), HarmonicControl::magnitudeColour);
    EXPECT_EQ (image.getPixelAt (14 * 40 + 20, 5), HarmonicControl::backgroundColour);

    // Back to 1X: everything fits again and the position returns to 0.
    panel.getZoomMenu()->menuItemChosen (1);
    EXPECT_TRUE (bar.isAllVisible());
    EXPECT_EQ (bar.getPosition(), 0);
    EXPECT_EQ (control.getScrollOffset(), 0);
}

TEST (HarmonicScrollBar, TheFilterTableFitsWithoutDividingByZero)
{
    HarmonicEditor panel (8192, 1, {}, false);
    auto& bar = *panel.getScrollBar();
    // 8191 harmonics of 640 / 8192 pixels: the whole range is visible.
    EXPECT_TRUE (bar.isAllVisible());
    EXPECT_GT (bar.getStep(), 0.0f);
    bar.mouseDown (mouseAt (bar, 1100, 10));
    bar.mouseDrag (mouseAt (bar, 10, 10));
    EXPECT_EQ (bar.getPosition(), 0);
    // A saved scroll cannot take it further than the one pixel the range keeps.
    bar.setStep (50);
    EXPECT_LE (bar.getPosition(), bar.getTotal() - bar.getVisible());

    // Degenerate ranges keep a usable step.
    Temp::ScrollBar loose;
    loose.setRange (127, 0.0f, 640);
    EXPECT_GT (loose.getStep(), 0.0f);
    loose.setRange (127, std::numeric_limits<float>::quiet_NaN(), 640);
    EXPECT_GT (loose.getStep(), 0.0f);
    loose.setRange (127, 40.0f, 0); // no visible length: unchanged
    EXPECT_GT (loose.getStep(), 0.0f);
    loose.snapPosition();
    EXPECT_EQ (loose.getPosition(), 0);
}

TEST (HarmonicScrollBar, SavedStepsRestoreAndSnapQuietly)
{
    struct Listener : UICOntrolListener
    {
        void uiControlChanged (UIControl*) override { ++calls; }
        int calls = 0;
    } listener;

    Temp::ScrollBar bar;
    bar.setRange (127, 40.0f, 640);
    bar.addListener (&listener);
    bar.setStep (30);
    EXPECT_EQ (bar.getPosition(), 1200);
    EXPECT_EQ (listener.calls, 0); // on a whole step: no snap, no notification
    bar.setStep (500);
    EXPECT_EQ (bar.getPosition(), 4440); // limited to the end
    EXPECT_EQ (listener.calls, 1);
    bar.setStep (-3);
    EXPECT_EQ (bar.getPosition(), 0);
}

//==============================================================================
namespace
{
class FrameSelectorTest : public ::testing::Test
{
protected:
    FrameSelectorTest()
    {
        std::vector<float> flat ((size_t) table.getFlatSize(), 0.0f);
        // Frame 3 a key frame with harmonic 4 at 0.75; frame 0 a key frame too.
        float keyMarker = 0.0f;
        std::memcpy (&keyMarker, &kKeyFrameMarker, sizeof (keyMarker));
        flat[0] = keyMarker;
        flat[3 * 128] = keyMarker;
        flat[3 * 128 + 4] = 0.75f;
        table.loadFrom (flat.data());
    }

    HarmonicTable table { 128, 16 };
    RecordingOwner owner;
    FrameSelector selector { owner, table };
};
} // namespace

TEST_F (FrameSelectorTest, AClickSelectsTheThumbnailUnderIt)
{
    EXPECT_EQ (selector.getThumbnailWidth(), 80);
    for (int x : { 0, 79, 80, 405, 1279, 2000, -10 })
    {
        clickAt (selector, (float) x, 30);
        EXPECT_EQ (selector.getSelectedFrame(), juce::jlimit (0, 15, x / 80)) << x;
    }
    EXPECT_EQ (owner.begins, 0);
    EXPECT_TRUE (owner.menuSources.empty());
}

TEST_F (FrameSelectorTest, AltDragMovesAFrameAndAPlainDragOnlySelects)
{
    const auto before = table.toFlat();
    selector.mouseDown (mouseAt (selector, 3 * 80 + 10, 30, left));
    selector.mouseDrag (mouseAt (selector, 10 * 80 + 10, 30, left));
    selector.mouseUp (mouseAt (selector, 10 * 80 + 10, 30, left));
    EXPECT_EQ (selector.getSelectedFrame(), 10);
    EXPECT_EQ (table.toFlat(), before);
    EXPECT_EQ (owner.begins, 0);

    selector.mouseDown (mouseAt (selector, 3 * 80 + 10, 30, leftAlt));
    selector.mouseDrag (mouseAt (selector, 6 * 80 + 10, 30, leftAlt));
    const auto dragging = snapshot (selector); // the dragged thumbnail drawn over the others
    EXPECT_EQ (dragging.getPixelAt (6 * 80 + 1 + 3, 70), FrameSelector::barColour);
    selector.mouseDrag (mouseAt (selector, 10 * 80 + 10, 30, leftAlt));
    selector.mouseUp (mouseAt (selector, 10 * 80 + 10, 30, leftAlt));

    EXPECT_EQ (selector.getSelectedFrame(), 10);
    EXPECT_TRUE (table.isKeyFrame (10));
    EXPECT_FALSE (table.isKeyFrame (3));
    EXPECT_FLOAT_EQ (table.getMagnitudes (10)[3], 0.75f);
    EXPECT_EQ (owner.begins, 1);
    EXPECT_EQ (owner.ends, 1);
}

TEST_F (FrameSelectorTest, ARightClickSelectsAndOpensTheMenu)
{
    clickAt (selector, 5 * 80 + 3, 30, right);
    EXPECT_EQ (selector.getSelectedFrame(), 5);
    ASSERT_EQ (owner.menuSources.size(), 1u);
    EXPECT_EQ (owner.menuSources[0], &selector);
    EXPECT_EQ (owner.begins, 0);
}

TEST_F (FrameSelectorTest, ThumbnailsShowKeyFramesAndTheSelection)
{
    selector.setSelectedFrame (3);
    const auto image = snapshot (selector);
    // Harmonic 4 of key frame 3 in its fourth column, full colour; the red outline inside.
    const int h = 74;
    const int barTop = h - (int) (h * std::log10 (1.0 + (std::pow (10.0, 2.5) - 1.0) * 0.75) / 2.5);
    EXPECT_EQ (image.getPixelAt (3 * 80 + 1 + 3, barTop + 1), FrameSelector::barColour);
    EXPECT_EQ (image.getPixelAt (3 * 80 + 1 + 3, barTop - 2), FrameSelector::backgroundColour);
    EXPECT_EQ (image.getPixelAt (3 * 80 + 1, 30), FrameSelector::selectedColour);
    EXPECT_EQ (image.getPixelAt (2 * 80 + 1, 30).getRed(), FrameSelector::backgroundColour.getRed());
}
