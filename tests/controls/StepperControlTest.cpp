#include "controls/StepperControl.h"
#include "engine/CStepModulator.h"
#include "support/CountingListener.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zarvo;
using namespace zarvo::test;

namespace
{
/** A step row editor holding the default row (step k ends at k + 1, full level), counting
    the edits it reports and the undo steps it asks for. */
struct RowEditor
{
    RowEditor()
    {
        stepper.onEditStarting = [this] { ++undoSteps; };
        float ends[16], levels[16];
        for (int k = 0; k < 16; ++k)
        {
            ends[k] = (float) (k + 1);
            levels[k] = 1.0f;
        }
        stepper.setSteps (ends, levels);
    }

    void drag (std::initializer_list<juce::Point<int>> path, juce::ModifierKeys mods = left)
    {
        auto it = path.begin();
        stepper.mouseDown (mouseAt (stepper, (float) it->x, (float) it->y, mods));
        for (++it; it != path.end(); ++it)
            stepper.mouseDrag (mouseAt (stepper, (float) it->x, (float) it->y, mods));
        stepper.mouseUp (mouseAt (stepper, 0, 0, mods));
    }

    CountingListener listener;
    StepperControl stepper { &listener };
    int undoSteps = 0;
};

class StepRowEditor : public ::testing::Test,
                      protected RowEditor
{
};

// The handle of step k's end at its display position and level, as drawn.
juce::Point<int> handleOf (const StepperControl& s, int k)
{
    return { (int) (38.0f * s.getDisplayPosition (k)), (int) (148.0f - 122.0f * std::sqrt (s.getStepLevel (k))) };
}
} // namespace

TEST_F (StepRowEditor, ShuffleMovesEveryInnerEvenEndAsTheModulatorPlaysIt)
{
    EXPECT_EQ (stepper.getBounds(), juce::Rectangle<int> (165, 58, 608, 149));
    struct Case { int point; float shuffle; float shown; };
    const Case cases[] = {
        { 1, 0.5f, 2.495f }, { 3, 0.5f, 4.495f }, { 13, 0.5f, 14.495f }, // ends at 2, 4, 14
        { 0, 0.5f, 1.0f },   { 2, 0.5f, 3.0f },   { 15, 0.5f, 16.0f },   // odd ends, the last
        { 1, 0.0f, 2.0f },   { 1, 1.0f, 2.99f },
    };
    for (const auto& c : cases)
    {
        stepper.setShuffle (c.shuffle);
        EXPECT_NEAR (stepper.getDisplayPosition (c.point), c.shown, 1.0e-5f) << c.point << " at " << c.shuffle;
    }

    // The step modulator plays the row with the same ends: in step 1 at position 2.2 it runs
    // to the shuffled end, and the editor hits the handle there.
    stepper.setShuffle (0.5f);
    CStepModulator player;
    player.setSteps (defaultStepRow());
    player.setShuffle (0.5f);
    player.setPosition (2.2f);
    player.update();
    EXPECT_FLOAT_EQ (player.getBoundary(), stepper.getDisplayPosition (1));
    EXPECT_EQ (stepper.findPointAt ((int) (38.0f * 2.495f), 26), 1);
    EXPECT_EQ (stepper.findPointAt (76, 26), -1); // nothing at the unshuffled place any more

    // An end with a gap of more than a step after it stays.
    float ends[16] = { 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16 };
    float levels[16] = {};
    stepper.setSteps (ends, levels);
    EXPECT_FLOAT_EQ (stepper.getDisplayPosition (1), 2.0f);
}

TEST_F (StepRowEditor, HeaderDragSetsTheStepCountInWholeSlots)
{
    struct Case { int x; int count; };
    // Float maths: 100 * 16 / 608 = 2.63 gives 2, 570 gives 15.
    const Case cases[] = { { 100, 2 }, { 0, 2 }, { -40, 2 }, { 570, 15 }, { 608, 16 }, { 2000, 16 }, { 300, 7 } };
    for (const auto& c : cases)
    {
        drag ({ { 10, 5 }, { c.x, 5 } });
        EXPECT_EQ (stepper.getStepCount(), c.count) << c.x;
    }

    drag ({ { 10, 5 }, { 100, 5 } });
    const auto image = snapshot (stepper);
    EXPECT_EQ (image.getPixelAt (70, 10).getAlpha(), 0);   // inside the two active steps' header
    EXPECT_NEAR (image.getPixelAt (77, 10).getAlpha(), 51, 2); // dimmed from 2 * 38 = 76 on
    EXPECT_NEAR (image.getPixelAt (600, 140).getAlpha(), 51, 2);

    // The same count again changes nothing and tells nobody.
    const int before = listener.told;
    drag ({ { 10, 5 }, { 90, 5 } });
    EXPECT_EQ (listener.told, before);
}

TEST_F (StepRowEditor, PointDragsSnapToQuarterStepsAfterThePointBefore)
{
    struct Case { int point; int x; int y; int count; float position; float level; };
    const Case cases[] = {
        // x * 16 / 608 * 4 in float: 100 gives 10.52 quarters, 2.5 steps; y 87 is half height.
        { 1, 100, 87, 16, 2.5f, 0.25f },
        { 5, 0, 26, 16, 5.25f, 1.0f },      // far left: a quarter after point 4's end at 5
        { 5, 400, 87, 8, 8.0f, 0.25f },     // past the step count: at the step count
        { 2, 114, -100, 16, 3.0f, 1.0f },   // the level stops at full
        { 2, 114, 900, 16, 3.0f, 0.0f },    // and at nothing
    };
    for (const auto& c : cases)
    {
        RowEditor fresh;
        fresh.stepper.setStepCount (c.count);
        const auto at = handleOf (fresh.stepper, c.point);
        ASSERT_EQ (fresh.stepper.findPointAt (at.x, at.y), c.point);
        fresh.drag ({ at, { c.x, c.y } });
        EXPECT_FLOAT_EQ (fresh.stepper.getStepPosition (c.point), c.position) << c.point << " to " << c.x;
        EXPECT_FLOAT_EQ (fresh.stepper.getStepLevel (c.point), c.level) << c.point << " to " << c.y;
        EXPECT_EQ (fresh.undoSteps, 1);
    }
}

TEST_F (StepRowEditor, DrawingRampsLevelsAcrossStepsAndTheRightButtonDrawsSilence)
{
    // A bar drawn at half height plays a quarter.
    drag ({ { 124, 87 }, { 126, 87 } });
    EXPECT_FLOAT_EQ (stepper.getStepLevel (3), 0.25f);
    EXPECT_FLOAT_EQ (stepper.getStepLevel (2), 1.0f);

    // From step 2 at full height to step 6 at nothing in one event: a straight ramp down from
    // the previous height, in fifths.
    drag ({ { 90, 26 }, { 240, 148 } });
    const float expected[] = { 1.0f, 0.8f, 0.6f, 0.4f, 0.2f };
    for (int o = 0; o < 5; ++o)
        EXPECT_NEAR (std::sqrt (stepper.getStepLevel (2 + o)), expected[o], 1.0e-6f) << 2 + o;

    // The right button across steps 2 to 6 silences them, and only them.
    drag ({ { 80, 100 }, { 130, 100 }, { 250, 100 } }, right);
    for (int k = 2; k <= 6; ++k)
        EXPECT_EQ (stepper.getStepLevel (k), 0.0f) << k;
    EXPECT_EQ (stepper.getStepLevel (1), 1.0f);
    EXPECT_EQ (stepper.getStepLevel (7), 1.0f);

    // A press in the dimmed area records an undo step and changes nothing.
    stepper.setStepCount (4);
    const int told = listener.told, undone = undoSteps;
    drag ({ { 400, 60 }, { 500, 100 } });
    EXPECT_EQ (listener.told, told);
    EXPECT_EQ (undoSteps, undone + 1);
    EXPECT_EQ (stepper.getStepLevel (12), 1.0f);
}

TEST_F (StepRowEditor, BlockContentIsCheckedSoNothingBadIsWrittenBack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    float ends[16] = { 1, nan, 3, inf, 30, -5, 7, 8, -1, 10, 11, 12, 13, 14, 15, 16 };
    float levels[16] = { 0.25f, 0.5f, -0.5f, 1, 4, nan, -inf, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
    stepper.setSteps (ends, levels);

    struct Case { int k; float position; float level; };
    const Case cases[] = {
        { 0, 1.0f, 0.25f }, { 1, 0.0f, 0.5f }, { 2, 3.0f, 0.0f }, { 3, 0.0f, 1.0f }, { 4, 16.0f, 1.0f },
        { 5, 0.0f, 0.0f },  { 6, 7.0f, 0.0f }, { 7, 8.0f, 1.0f },
        { 8, 0.0f, 0.0f },  { 9, 0.0f, 0.0f }, { 15, 0.0f, 0.0f }, // after the end marker: empty
        { -1, -1.0f, 0.0f }, { 16, -1.0f, 0.0f },                   // no such step
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (stepper.getStepPosition (c.k), c.position) << c.k;
        EXPECT_NEAR (stepper.getStepLevel (c.k), c.level, 1.0e-6f) << c.k;
    }
    // A level of a quarter stands at half height.
    EXPECT_EQ (stepper.findPointAt (38, 87), 0);

    stepper.setStepCount (1);
    EXPECT_EQ (stepper.getStepCount(), 2);
    stepper.setStepCount (99);
    EXPECT_EQ (stepper.getStepCount(), 16);
    stepper.setShuffle (nan);
    EXPECT_EQ (stepper.getShuffle(), 0.0f);
    stepper.setShuffle (7.0f);
    EXPECT_EQ (stepper.getShuffle(), 1.0f);
}

TEST_F (StepRowEditor, PaintsBarsWithGapsTheHandlesAndThePlayingStep)
{
    stepper.setPlayingStep (3.7f);
    auto image = snapshot (stepper);
    EXPECT_GT (image.getPixelAt (3 * 38 + 10, 10).getAlpha(), 90);  // step 3's header cell
    EXPECT_EQ (image.getPixelAt (2 * 38 + 10, 10).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (19, 100).getBlue(), 182, 2);     // inside bar 0, bar colour
    EXPECT_NEAR (image.getPixelAt (19, 100).getAlpha(), 220, 2);
    EXPECT_EQ (image.getPixelAt (39, 100).getAlpha(), 0);           // the gap between bars 0 and 1
    EXPECT_EQ (image.getPixelAt (39, 27), juce::Colour (75, 136, 188)); // step 0's end handle

    // Playing positions past the row light nothing; one that is not a number is step 0.
    for (float odd : { std::numeric_limits<float>::quiet_NaN(), 99.0f, -3.0f, 1.0e30f })
    {
        stepper.setPlayingStep (odd);
        image = snapshot (stepper);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (image.getPixelAt (k * 38 + 10, 10).getAlpha() > 0, k == 0 && std::isnan (odd)) << odd << " " << k;
    }
}
