#include "controls/OrderControl.h"
#include "support/CountingListener.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** A drag event on an item: the mouse at x, pressed at downX, both in the item's
    coordinates (either may be negative once the item has moved). */
juce::MouseEvent dragEvent (juce::Component& item, float x, float downX)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 10.0f }, left,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &item, &item, now, { downX, 10.0f }, now, 1, true);
}

/** The real tile strip: 1269 pixels wide, so every slot is 141 pixels and a tile 42 high. */
class EffectOrderStrip : public ::testing::Test
{
protected:
    EffectOrderStrip() : control (&tiles, &listener) {}

    /** A press on the item, then one drag step per distance (the mouse's x distance from
        the press), without the release. */
    void pressAndDrag (OrderControl::Item& item, std::initializer_list<int> distances)
    {
        const float downX = (float) item.getX() + 20.0f; // in the strip's coordinates
        item.mouseDown (mouseAt (item, 20.0f, 10.0f));
        for (int dx : distances)
        {
            // The toolkit gives both points in the item's coordinates of the moment.
            const float itemX = (float) item.getX();
            item.mouseDrag (dragEvent (item, downX + (float) dx - itemX, downX - itemX));
        }
    }

    void release (OrderControl::Item& item) { item.mouseUp (mouseAt (item, 20.0f, 10.0f)); }

    /** Item ids by position, first to last. */
    std::vector<int> idsByPosition() const
    {
        std::vector<int> ids;
        for (int position = 0; position < OrderControl::numItems; ++position)
        {
            auto* item = control.getItemAtPosition (position);
            ids.push_back (item != nullptr ? item->getId() : -1);
        }
        return ids;
    }

    bool positionsArePermutation() const
    {
        std::vector<int> positions;
        for (int id = 0; id < OrderControl::numItems; ++id)
            positions.push_back (control.getItemById (id)->getPosition());
        std::sort (positions.begin(), positions.end());
        return positions == std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    }

    FilmStrip tiles { "fx_order_png", 1 };
    CountingListener listener;
    OrderControl control;
};

} // namespace

TEST_F (EffectOrderStrip, IsBuiltFromTheTileStripInKindOrder)
{
    ASSERT_EQ (tiles.getFrameWidth(), 1269);
    ASSERT_EQ (tiles.getFrameHeight(), 84);
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (26, 84, 1269, 42));
    EXPECT_EQ (control.getSlotWidth(), 141);
    for (int id = 0; id < OrderControl::numItems; ++id)
    {
        auto* item = control.getItemById (id);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getBounds(), juce::Rectangle<int> (141 * id, 0, 141, 42));
        EXPECT_EQ (item->getPosition(), id);
    }
    EXPECT_EQ (control.getSelectedItem(), control.getItemById (0));
    EXPECT_EQ (control.getItemById (9), nullptr);
    EXPECT_EQ (control.getItemById (-1), nullptr);
    EXPECT_EQ (control.getItemAtPosition (9), nullptr);
    EXPECT_EQ (listener.told, 0);
}

TEST_F (EffectOrderStrip, DragStepsMoveTheTileByItsCentre)
{
    // The new place is p = (70 + x) / 141 in whole numbers, x the tile's left edge; the tile
    // moves only after more than 5 pixels and stays within 0 .. 1269 - 141 = 1128.
    struct Case
    {
        int id;      // dragged from its place in kind order
        int dx;      // the mouse's distance from the press
        int xWhileDragged;
        std::vector<int> idsAfter;
    };
    const Case cases[] = {
        { 0, 100, 100, { 1, 0, 2, 3, 4, 5, 6, 7, 8 } },   // (70 + 100) / 141 = 1: swaps with its neighbour
        { 0, 70, 70, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },     // 140 / 141 = 0: the centre has not crossed
        { 0, 71, 71, { 1, 0, 2, 3, 4, 5, 6, 7, 8 } },     // 141 / 141 = 1
        { 0, 5, 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },       // 5 pixels do not move the tile
        { 3, -5, 423, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },
        { 3, -6, 417, { 0, 1, 2, 3, 4, 5, 6, 7, 8 } },    // moved, still in its own slot
        { 8, -72, 1056, { 0, 1, 2, 3, 4, 5, 6, 8, 7 } },  // (70 + 1056) / 141 = 7
        { 4, -1000, 0, { 4, 0, 1, 2, 3, 5, 6, 7, 8 } },   // clamped at the left end
        { 2, 5000, 1128, { 0, 1, 3, 4, 5, 6, 7, 8, 2 } }, // clamped at the right end
        { 1, 450, 591, { 0, 2, 3, 4, 1, 5, 6, 7, 8 } },   // (70 + 591) / 141 = 4: three places on
    };
    for (const auto& c : cases)
    {
        control.setOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
        control.layoutItems (nullptr);
        listener.told = 0;
        auto& item = *control.getItemById (c.id);

        pressAndDrag (item, { c.dx });
        EXPECT_EQ (item.getX(), c.xWhileDragged) << c.id << " by " << c.dx;
        EXPECT_EQ (idsByPosition(), c.idsAfter) << c.id << " by " << c.dx;
        EXPECT_EQ (listener.told, 2) << "the press and the drag step, moved or not";

        release (item);
        EXPECT_EQ (item.getX(), 141 * item.getPosition()) << "snapped into its slot";
        EXPECT_EQ (listener.told, 3);
    }
}

TEST_F (EffectOrderStrip, LongDragPassesEverySlotOnTheWay)
{
    auto& distortion = *control.getItemById (0);
    pressAndDrag (distortion, { 100, 250, 400, 700, 1000, 1300, 900 });
    // At 900 the tile's left edge is 900: (70 + 900) / 141 = 6.
    EXPECT_EQ (idsByPosition(), (std::vector<int> { 1, 2, 3, 4, 5, 6, 0, 7, 8 }));
    for (int id = 1; id < OrderControl::numItems; ++id)
        EXPECT_EQ (control.getItemById (id)->getX(), 141 * control.getItemById (id)->getPosition());
    EXPECT_EQ (listener.told, 8);
}

TEST_F (EffectOrderStrip, PressSelectsOneTileBringsItToTheFrontAndTellsOnce)
{
    auto& phaser = *control.getItemById (3);
    phaser.mouseDown (mouseAt (phaser, 20, 10));
    EXPECT_EQ (listener.told, 1);
    EXPECT_EQ (control.getSelectedItem(), &phaser);
    int selectedCount = 0;
    for (int id = 0; id < OrderControl::numItems; ++id)
        selectedCount += control.getItemById (id)->isSelected() ? 1 : 0;
    EXPECT_EQ (selectedCount, 1);
    EXPECT_EQ (control.getChildComponent (control.getNumChildComponents() - 1), &phaser);

    release (phaser);
    EXPECT_EQ (listener.told, 2); // the release tells again
    EXPECT_EQ (idsByPosition(), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

    control.selectItem (42); // no such item: none selected, nobody told
    EXPECT_EQ (control.getSelectedItem(), nullptr);
    EXPECT_EQ (listener.told, 2);
}

TEST_F (EffectOrderStrip, StoredOrderIsShownWithoutTellingTheListener)
{
    control.setOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    EXPECT_EQ (control.getItemById (0)->getX(), 1128); // distortion at the right end
    EXPECT_EQ (control.getItemById (8)->getX(), 0);    // compressor at the left
    EXPECT_EQ (idsByPosition(), (std::vector<int> { 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
    EXPECT_TRUE (control.hasCompleteOrder());
    EXPECT_EQ (listener.told, 0);

    // A short list: the items it leaves out have no place and wait left of the strip.
    control.setOrder ({ 1, 0 });
    EXPECT_EQ (control.getItemById (0)->getX(), 141);
    EXPECT_EQ (control.getItemById (1)->getX(), 0);
    for (int id = 2; id < OrderControl::numItems; ++id)
    {
        EXPECT_EQ (control.getItemById (id)->getPosition(), -1);
        EXPECT_EQ (control.getItemById (id)->getX(), -141);
    }
    EXPECT_FALSE (control.hasCompleteOrder());
    EXPECT_EQ (listener.told, 0);

    // Dragged into the strip, a tile without a place takes the one it is dropped on.
    pressAndDrag (*control.getItemById (5), { 141 * 5 + 300 }); // from -141 to 864: (70 + 864) / 141 = 6
    release (*control.getItemById (5));
    EXPECT_EQ (control.getItemById (5)->getPosition(), 6);
    EXPECT_EQ (control.getItemById (5)->getX(), 846);
}

TEST_F (EffectOrderStrip, DamagedOrderIsShownAsStoredAndReadAsAChain)
{
    control.setOrder ({ 5, 5, 5, INT_MAX, -7, 0, 0, 1, INT_MIN });
    EXPECT_FALSE (control.hasCompleteOrder());
    // Places in the chain are drawn where they are, the others in the end slots, where they
    // can still be grabbed.
    EXPECT_EQ (control.getItemById (0)->getX(), 705);
    EXPECT_EQ (control.getItemById (1)->getX(), 705);
    EXPECT_EQ (control.getItemById (3)->getX(), 1128);
    EXPECT_EQ (control.getItemById (4)->getX(), 0);
    EXPECT_EQ (control.getItemById (8)->getX(), 0);
    // First to last by place, equal places by kind.
    const auto chain = control.getChain();
    EXPECT_EQ (std::vector<int> (chain.begin(), chain.end()), (std::vector<int> { 8, 4, 5, 6, 7, 0, 1, 2, 3 }));

    // A drag on a damaged order must not fail, whatever it leaves.
    pressAndDrag (*control.getItemById (3), { -2000, 3000 });
    release (*control.getItemById (3));
    EXPECT_EQ (control.getItemById (3)->getPosition(), 8);
}

TEST_F (EffectOrderStrip, RandomDragsAlwaysLeaveEveryEffectOnePlace)
{
    std::mt19937 random (20261213);
    std::uniform_int_distribution<int> anyItem (0, OrderControl::numItems - 1);
    std::uniform_int_distribution<int> distance (-1500, 1500);
    std::uniform_int_distribution<int> steps (1, 6);

    for (int round = 0; round < 300; ++round)
    {
        auto& item = *control.getItemById (anyItem (random));
        const float downX = (float) item.getX() + 30.0f;
        item.mouseDown (mouseAt (item, 30.0f, 10.0f));
        for (int s = steps (random); s > 0; --s)
        {
            const float itemX = (float) item.getX();
            item.mouseDrag (dragEvent (item, downX + (float) distance (random) - itemX, downX - itemX));
            ASSERT_TRUE (positionsArePermutation()) << "round " << round;
            ASSERT_GE (item.getX(), 0);
            ASSERT_LE (item.getX(), 1128);
        }
        release (item);
        ASSERT_TRUE (positionsArePermutation()) << "round " << round;
        for (int id = 0; id < OrderControl::numItems; ++id)
            ASSERT_EQ (control.getItemById (id)->getX(), 141 * control.getItemById (id)->getPosition());
    }
}

TEST (EffectOrderTiles, EachTileDrawsItsOwnColumnInTheRowOfItsState)
{
    // Nine columns of 10 x 6 pixels in two rows, each cell its own colour.
    juce::Image image (juce::Image::ARGB, 90, 12, true);
    {
        juce::Graphics g (image);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 9; ++column)
            {
                g.setColour (frameColour (row * 9 + column));
                g.fillRect (column * 10, row * 6, 10, 6);
            }
    }
    const auto strip = FilmStrip::fromImage (image);
    OrderControl control (&strip);
    EXPECT_EQ (control.getBounds(), juce::Rectangle<int> (26, 84, 90, 6));

    for (int id = 0; id < 9; ++id)
    {
        auto& item = *control.getItemById (id);
        EXPECT_EQ (frameShownAt (item, 5, 3), id == 0 ? 9 : id) << id; // item 0 starts selected
        control.selectItem (id);
        EXPECT_EQ (frameShownAt (item, 5, 3), 9 + id) << id;
        EXPECT_EQ (frameShownAt (*control.getItemById ((id + 1) % 9), 5, 3), (id + 1) % 9) << id;
    }
}

TEST (EffectOrderTiles, WithoutAnImageNothingFails)
{
    const FilmStrip missing ("no_such_image_png", 1);
    OrderControl control (&missing);
    OrderControl none (nullptr);
    for (auto* strip : { &control, &none })
    {
        auto& item = *strip->getItemById (4);
        item.mouseDown (mouseAt (item, 0, 0));
        item.mouseDrag (dragEvent (item, 30.0f, 0.0f));
        item.mouseUp (mouseAt (item, 30, 0));
        EXPECT_EQ (strip->getBounds().getWidth(), 0);
        juce::Image canvas (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (canvas);
        item.paint (g);
        EXPECT_EQ (canvas.getPixelAt (1, 1).getAlpha(), 0);
    }
}
