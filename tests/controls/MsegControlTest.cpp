#include "controls/MsegControl.h"
#include "support/CountingListener.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
/** A curve editor fed from block records {time, level squared, curve}, counting the edits it
    reports and the undo steps it asks for. */
class CurveEditor : public ::testing::Test
{
protected:
    CurveEditor() { curve.onEditStarting = [this] { ++undoSteps; }; }

    /** The records as a block holds them, the rest unused (time -1). */
    void load (const std::vector<MsegPoint>& records)
    {
        float times[64], levels[64], curves[64];
        for (size_t i = 0; i < 64; ++i)
        {
            const MsegPoint p = i < records.size() ? records[i] : MsegPoint {};
            times[i] = p.time;
            levels[i] = p.level;
            curves[i] = p.curve;
        }
        curve.setPoints (times, levels, curves);
    }

    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = left)
    {
        curve.mouseDown (mouseAt (curve, (float) from.x, (float) from.y, mods));
        curve.mouseDrag (mouseAt (curve, (float) to.x, (float) to.y, mods, 1, from.toFloat()));
    }

    /** Where point i's handle is hit. */
    juce::Point<int> handleOf (int i) const
    {
        return { (int) (38.0f * curve.getDisplayTime (i)), (int) (148.0f - 122.0f * curve.getPointLevel (i)) };
    }

    std::vector<float> timesOf() const
    {
        std::vector<float> t;
        for (int i = 0; i < curve.getNumPoints(); ++i)
            t.push_back (curve.getPointTime (i));
        return t;
    }

    CountingListener listener;
    MsegControl curve { &listener };
    int undoSteps = 0;
};

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinite = std::numeric_limits<float>::infinity();
} // namespace

TEST_F (CurveEditor, BlockPointsAreCheckedAndKeptInStableTimeOrder)
{
    EXPECT_EQ (curve.getBounds(), juce::Rectangle<int> (165, 58, 608, 149));

    // The default curve: level 0 and then 1 at time 0 (a jump), 0 at time 1.
    load ({ { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 } });
    ASSERT_EQ (curve.getNumPoints(), 3);
    EXPECT_EQ (curve.getPointLevel (0), 0.0f);
    EXPECT_EQ (curve.getPointLevel (1), 1.0f);

    // 64 points in four interleaved times: equal times keep their order (levels rising).
    std::vector<MsegPoint> many;
    for (int i = 0; i < 64; ++i)
        many.push_back ({ (float) ((i * 7) % 4), (float) i / 64.0f, 0.0f });
    load (many);
    ASSERT_EQ (curve.getNumPoints(), 64);
    for (int i = 1; i < 64; ++i)
    {
        ASSERT_LE (curve.getPointTime (i - 1), curve.getPointTime (i));
        if (curve.getPointTime (i - 1) == curve.getPointTime (i))
        {
            EXPECT_LT (curve.getPointLevelSquared (i - 1), curve.getPointLevelSquared (i)) << i;
        }
    }

    // Values nothing can play: records that are not numbers go, the rest is kept in range.
    load ({ { 0, 0.25f, 0 }, { notANumber, 1, 0 }, { 2, notANumber, 0 }, { 3, 1, infinite }, { 20, 4, 5 }, { -3, -1, -7 }, { 5, 0.25f, 0.5f } });
    struct Case { float time, levelSquared, curve; };
    const Case expected[] = { { 0, 0.25f, 0 }, { 0, 0, -1 }, { 5, 0.25f, 0.5f }, { 16, 1, 1 } };
    ASSERT_EQ (curve.getNumPoints(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (curve.getPointTime (i), expected[i].time) << i;
        EXPECT_EQ (curve.getPointLevelSquared (i), expected[i].levelSquared) << i;
        EXPECT_EQ (curve.getPointCurve (i), expected[i].curve) << i;
    }
    EXPECT_EQ (curve.getPointTime (4), -1.0f);
    EXPECT_EQ (curve.getPointLevelSquared (-1), 0.0f);
    EXPECT_EQ (curve.getPointCurve (99), 0.0f);

    // A block that starts with the end marker: no points, nothing to hit, a right click adds.
    load ({});
    EXPECT_EQ (curve.getNumPoints(), 0);
    EXPECT_EQ (curve.findPointAt (0, 148), -1);
    EXPECT_EQ (curve.findSegmentAt (100), -1);
    snapshot (curve);
    curve.mouseDown (mouseAt (curve, 100, 87, right));
    EXPECT_EQ (curve.getNumPoints(), 1);
}

TEST_F (CurveEditor, RightButtonAddsOnTheHalfStepGridAndErasesInnerPoints)
{
    load ({ { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 } });

    // 100 / 38 = 2.63 steps, down to the half step; y 87 is half height.
    curve.mouseDown (mouseAt (curve, 100, 87, right));
    ASSERT_EQ (curve.getNumPoints(), 4);
    EXPECT_EQ (curve.getPointTime (3), 2.5f);
    EXPECT_EQ (curve.getPointLevel (3), 0.5f);
    EXPECT_EQ (curve.getPointLevelSquared (3), 0.25f);
    EXPECT_EQ (listener.told, 1);
    EXPECT_EQ (undoSteps, 1);

    // The first and the last point stay.
    curve.mouseDown (mouseAt (curve, 0, 148, right));
    curve.mouseDown (mouseAt (curve, 95, 87, right));
    EXPECT_EQ (curve.getNumPoints(), 4);

    // A right drag erases every inner point it passes; the press itself removes the first.
    load ({ { 0, 0, 0 }, { 1, 0.25f, 0 }, { 2, 0.25f, 0 }, { 3, 0.25f, 0 }, { 4, 0.25f, 0 } });
    curve.mouseDown (mouseAt (curve, 38, 87, right));
    curve.mouseDrag (mouseAt (curve, 76, 87, right));
    curve.mouseDrag (mouseAt (curve, 114, 87, right));
    curve.mouseDrag (mouseAt (curve, 152, 87, right)); // the last point
    EXPECT_EQ (timesOf(), (std::vector<float> { 0, 4 }));

    // At 64 points a 65th is not added.
    for (int i = 0; i < 70; ++i)
        curve.addPoint ({ 1.0f, 0.5f, 0.0f });
    EXPECT_EQ (curve.getNumPoints(), 64);
}

TEST_F (CurveEditor, PointDragsRippleUnlockedAndStayBetweenNeighboursLocked)
{
    struct Case
    {
        bool locked;
        float thirdTime;
        int point, dx, dy;
        std::vector<float> times;
        float level;
    };
    const Case cases[] = {
        { false, 2, 1, 57, 61, { 0, 2.5f, 3.5f }, 0.5f },   // 1.5 steps later; the third moves too
        { false, 15, 1, 57, 0, { 0, 2, 16 }, 1.0f },        // only as far as keeps the third at 16
        { false, 2, 1, 40, 0, { 0, 2, 3 }, 1.0f },          // 40 / 38 = 1.05 steps: on the quarter grid
        { true, 2, 1, 57, 0, { 0, 2, 2 }, 1.0f },           // locked: not past the next point
        { true, 2, 1, -200, 0, { 0, 0, 2 }, 1.0f },         // nor before the one before
        { false, 2, 0, 100, -61, { 0, 1, 2 }, 1.0f },       // the first point's time is fixed
        { false, 2, 2, 1000, 0, { 0, 1, 16 }, 0.0f },       // the last only within 0..16
    };
    for (const auto& c : cases)
    {
        load ({ { 0, 0.25f, 0 }, { 1, 1, 0 }, { c.thirdTime, 0, 0 } });
        curve.setLocked (c.locked);
        const auto at = handleOf (c.point);
        ASSERT_EQ (curve.findPointAt (at.x, at.y), c.point);
        drag (at, at + juce::Point<int> (c.dx, c.dy));
        EXPECT_EQ (timesOf(), c.times) << c.point << " by " << c.dx << (c.locked ? " locked" : "");
        EXPECT_FLOAT_EQ (curve.getPointLevel (c.point), c.level) << c.point;
    }
}

TEST_F (CurveEditor, ARefreshMidDragThatDropsTheGrabbedPointEndsTheDrag)
{
    load ({ { 0, 0, 0 }, { 1, 1, 0 }, { 2, 0, 0 }, { 3, 1, 0 } });
    curve.mouseDown (mouseAt (curve, 114, 26)); // point 3
    load ({ { 0, 0, 0 }, { 1, 1, 0 } });         // an undo arrives with fewer points
    curve.mouseDrag (mouseAt (curve, 20, 100, left, 1, { 114, 26 }));
    EXPECT_EQ (timesOf(), (std::vector<float> { 0, 1 }));

    load ({ { 0, 0, 0 }, { 1, 1, 0 }, { 2, 0, 0 } });
    curve.mouseDown (mouseAt (curve, 57, 140)); // the segment ending at point 2
    load ({ { 0, 0, 0 } });
    curve.mouseDrag (mouseAt (curve, 57, 20, left, 1, { 57, 140 }));
    EXPECT_EQ (curve.getPointCurve (0), 0.0f);
}

TEST_F (CurveEditor, DraggingUpBulgesEitherSegmentUpAndADoubleClickStraightens)
{
    load ({ { 0, 0, 0 }, { 2, 1, 0 }, { 4, 0, 0 } }); // rising to x 76, falling to x 152
    EXPECT_EQ (snapshot (curve).getPixelAt (38, 70).getAlpha(), 0); // above the straight rise

    drag ({ 38, 140 }, { 38, 79 }); // up by half the height on the rising segment
    curve.mouseUp (mouseAt (curve, 38, 79));
    EXPECT_FLOAT_EQ (curve.getPointCurve (1), -0.5f);
    EXPECT_GT (snapshot (curve).getPixelAt (38, 70).getAlpha(), 200); // now under the curve

    drag ({ 114, 140 }, { 114, 79 }); // the same on the falling one bends it the other way
    EXPECT_FLOAT_EQ (curve.getPointCurve (2), 0.5f);
    EXPECT_GT (snapshot (curve).getPixelAt (114, 70).getAlpha(), 200);

    drag ({ 114, 140 }, { 114, -900 }); // clamped
    EXPECT_FLOAT_EQ (curve.getPointCurve (2), 1.0f);

    curve.mouseDoubleClick (mouseAt (curve, 114, 140, left, 2));
    EXPECT_EQ (curve.getPointCurve (2), 0.0f);
    EXPECT_FLOAT_EQ (curve.getPointCurve (1), -0.5f);
}

TEST_F (CurveEditor, ShuffleMovesPointsAtOddStepsAsTheyArePlayed)
{
    struct Case { std::vector<float> times; int point; float shuffle; float shown; };
    const Case cases[] = {
        { { 0, 3, 8 }, 1, 0.5f, 3.5f },
        { { 0, 3, 3.25f, 8 }, 1, 0.5f, 3.25f }, // not past the next later point
        { { 0, 3, 3, 3.25f, 8 }, 1, 0.5f, 3.25f },
        { { 0, 2, 8 }, 1, 0.5f, 2.0f },         // even steps stay
        { { 1, 3, 7 }, 0, 0.5f, 1.0f },         // so do the first and the last point
        { { 1, 3, 7 }, 2, 0.5f, 7.0f },
        { { 0, 3, 8 }, 1, 0.0f, 3.0f },
    };
    for (const auto& c : cases)
    {
        std::vector<MsegPoint> records;
        for (float t : c.times)
            records.push_back ({ t, 1.0f, 0.0f });
        load (records);
        curve.setShuffle (c.shuffle);
        EXPECT_FLOAT_EQ (curve.getDisplayTime (c.point), c.shown) << c.times[(size_t) c.point];
        EXPECT_EQ (curve.findPointAt ((int) (38.0f * c.shown), 26), c.point);
    }
}

TEST_F (CurveEditor, SnapsDownToTheGridAndLightsThePlayingStep)
{
    struct Case { float time; int grid; float snapped; };
    const Case cases[] = { { 2.63f, 3, 2.5f }, { 2.8f, 3, 2.75f }, { 2.8f, 2, 2.5f }, { 2.8f, 1, 2.0f }, { 2.8f, 0, 2.8f }, { 2.8f, 4, 2.8f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (MsegControl::snapTime (c.time, c.grid), c.snapped) << c.time << " " << c.grid;

    struct Head { float position; int litCell; };
    const Head heads[] = { { 2.5f, 2 }, { 15.9f, 15 }, { notANumber, 0 }, { 16.0f, -1 }, { -1.0f, -1 }, { 1.0e30f, -1 } };
    for (const auto& h : heads)
    {
        curve.setPlayhead (h.position);
        const auto image = snapshot (curve);
        for (int cell = 0; cell < 16; ++cell)
            EXPECT_EQ (image.getPixelAt (cell * 38 + 10, 10).getAlpha() > 0, cell == h.litCell) << h.position << " " << cell;
    }
}
