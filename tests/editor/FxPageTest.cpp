#include "controls/ComponentLookup.h"
#include "controls/OrderControl.h"
#include "controls/ParameterSwitch.h"
#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "core/ParameterIds.h"
#include "editor/Editor.h"
#include "effects/EffectOrder.h"
#include "support/EditorFixture.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

// Effect kinds as the strip numbers them.
constexpr int distortion = 0, loFi = 1, chorus = 2, phaser = 3, flanger = 4, delay = 5, reverb = 6, equalizer = 7,
              compressor = 8;

class FxPage : public EditorFixture
{
protected:
    OrderControl& strip() { return *findComponentById<OrderControl> (*editor, "EffectOrder"); }
    juce::Component& fxPage() { return *findComponentRow (*editor, "Page")[2]; }

    /** The panel of an effect in a column, as the group holds it now. */
    juce::Component* panel (int kind, int column) { return editor->getFxPanels()[(size_t) (kind * 3 + column)]; }

    /** Every effect panel of the page that is visible, left to right. */
    std::vector<juce::Component*> visiblePanels()
    {
        std::vector<juce::Component*> shown;
        for (auto* child : fxPage().getChildren())
            if (dynamic_cast<ControlContainer*> (child) != nullptr && child->isVisible())
                shown.push_back (child);
        std::sort (shown.begin(), shown.end(), [] (auto* a, auto* b) { return a->getX() < b->getX(); });
        return shown;
    }

    /** The kinds whose panels show, column by column (-1 where none or another shows). */
    std::vector<int> shownKinds()
    {
        std::vector<int> kinds;
        for (int column = 0; column < 3; ++column)
        {
            int found = -1;
            for (int kind = 0; kind < 9; ++kind)
                if (auto* p = panel (kind, column); p != nullptr && p->isVisible())
                    found = found == -1 ? kind : -2;
            kinds.push_back (found);
        }
        return kinds;
    }

    void clickFxPage (int page)
    {
        auto& selector = *findComponentById<UISelector> (*editor, "FxPageSelector");
        clickAt (selector, (float) selector.getWidth() * ((float) page + 0.5f) / 3.0f, 5.0f);
    }

    std::array<int32_t, 9> storedOrder()
    {
        EffectOrder order;
        const auto& data = engine->getDataBlock (Block::effectOrder)->getData();
        EXPECT_TRUE (order.read (data.getData(), data.getSize()));
        return order.positions;
    }

    /** What the audio thread reads: the block's shared copy. */
    std::array<int32_t, 9> orderTheAudioThreadSees()
    {
        uint8_t bytes[EffectOrder::numBytes] {};
        EffectOrder order;
        EXPECT_EQ (engine->getDataBlock (Block::effectOrder)->readSharedCopy (bytes, sizeof (bytes)), sizeof (bytes));
        order.read (bytes, sizeof (bytes));
        return order.positions;
    }

    void storeOrder (std::array<int32_t, 9> positions)
    {
        EffectOrder order;
        order.positions = positions;
        uint8_t bytes[EffectOrder::numBytes];
        order.write (bytes);
        auto* block = engine->getDataBlock (Block::effectOrder);
        ASSERT_TRUE (block->replaceData (bytes, sizeof (bytes)));
        block->triggerAsyncUpdate();
        dispatchPendingMessages();
    }

    static bool isPermutation (std::array<int32_t, 9> positions)
    {
        std::sort (positions.begin(), positions.end());
        return positions == std::array<int32_t, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    }

    /** A press, a drag by dx and the release on the tile of a kind. */
    void dragTile (int kind, int dx)
    {
        auto& item = *strip().getItemById (kind);
        const auto now = juce::Time::getCurrentTime();
        auto event = [&] (float x, float downX)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 20.0f }, left,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &item, &item, now, { downX, 20.0f }, now, 1, true);
        };
        const float downX = (float) item.getX() + 60.0f;
        item.mouseDown (event (60.0f, 60.0f));
        item.mouseDrag (event (downX + (float) dx - (float) item.getX(), downX - (float) item.getX()));
        item.mouseUp (event (downX + (float) dx - (float) item.getX(), downX - (float) item.getX()));
    }

};

} // namespace

TEST_F (FxPage, EveryColumnHoldsAPanelForEveryEffectAndThreeShow)
{
    auto& window = open();
    for (int kind = 0; kind < 9; ++kind)
        for (int column = 0; column < 3; ++column)
        {
            auto* p = panel (kind, column);
            ASSERT_NE (p, nullptr) << kind << " " << column;
            EXPECT_EQ (p->getPosition(), juce::Point<int> (18 + 428 * column, 138));
            EXPECT_EQ (p->getParentComponent(), &fxPage());
        }
    for (int column = 0; column < 3; ++column)
    {
        EXPECT_NE (findComponentById (window, "FullReverbPanel", column), findComponentById (window, "ShortReverbPanel", column));
        EXPECT_EQ (panel (reverb, column), findComponentById (window, "FullReverbPanel", column)); // "Space" by default
    }
    EXPECT_EQ (shownKinds(), (std::vector<int> { distortion, loFi, chorus })); // a new instance shows the chain's start
    EXPECT_EQ (visiblePanels().size(), 3u);
    EXPECT_EQ (strip().getSelectedItem(), strip().getItemById (distortion));

    // Each tile carries the bypass switch of its effect.
    for (int kind = 0; kind < 9; ++kind)
    {
        auto* item = strip().getItemById (kind);
        ASSERT_EQ (item->getNumChildComponents(), 1);
        auto* bypass = dynamic_cast<ParameterSwitch*> (item->getChildComponent (0));
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getParameter().getIndex(), Param::distortionPower + kind);
        EXPECT_EQ (bypass->getPosition(), juce::Point<int> (10, 10));
    }
}

TEST_F (FxPage, PageSelectorShowsThreePlacesOfTheChain)
{
    struct Case { int page; std::vector<int> kinds; };
    const Case cases[] = {
        { 1, { phaser, flanger, delay } },
        { 2, { reverb, equalizer, compressor } },
        { 0, { distortion, loFi, chorus } },
    };
    open();
    for (const auto& c : cases)
    {
        clickFxPage (c.page);
        EXPECT_EQ (shownKinds(), c.kinds) << "page " << c.page;
        EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::firstEffectShown), (float) c.kinds[0]);
        EXPECT_EQ (strip().getSelectedItem()->getId(), c.kinds[0]);
        EXPECT_EQ (findComponentById<UISelector> (*editor, "FxPageSelector")->getValue(), c.page);
    }
    // The page selector reads the chain, not the kinds: reversed, page 2 starts at the reverb.
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    clickFxPage (1);
    EXPECT_EQ (shownKinds(), (std::vector<int> { delay, flanger, phaser }));

    // A window opened again comes back to the effect it led with.
    open();
    EXPECT_EQ (shownKinds(), (std::vector<int> { delay, flanger, phaser }));
    EXPECT_EQ (findComponentById<UISelector> (*editor, "FxPageSelector")->getValue(), 1);
}

TEST_F (FxPage, TileShowsItsEffectFirstAndWrapsPastTheEnd)
{
    open();
    clickAt (*strip().getItemById (equalizer), 60, 20);
    EXPECT_EQ (shownKinds(), (std::vector<int> { equalizer, compressor, distortion }));
    EXPECT_FLOAT_EQ (engine->getDisplayValue (DisplayState::firstEffectShown), (float) equalizer);
    EXPECT_EQ (findComponentById<UISelector> (*editor, "FxPageSelector")->getValue(), 2); // place 7 is on the third page
    EXPECT_EQ (storedOrder(), (std::array<int32_t, 9> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
}

TEST_F (FxPage, DraggingATileStoresTheOrderTheAudioThreadReads)
{
    open();
    dragTile (distortion, 300); // its left edge at 300: (70 + 300) / 141 = 2
    const std::array<int32_t, 9> expected { 2, 0, 1, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ (storedOrder(), expected);
    EXPECT_EQ (orderTheAudioThreadSees(), expected);
    EXPECT_EQ (shownKinds(), (std::vector<int> { distortion, phaser, flanger }));

    dispatchPendingMessages(); // the block's notification comes back: nothing moves
    EXPECT_EQ (storedOrder(), expected);
    EXPECT_EQ (shownKinds(), (std::vector<int> { distortion, phaser, flanger }));
    EXPECT_EQ (strip().getItemById (distortion)->getX(), 282);
}

TEST_F (FxPage, StoredOrderFromElsewhereMovesTheStripAndTheColumns)
{
    open();
    clickFxPage (1); // phaser leads
    storeOrder ({ 8, 7, 6, 5, 4, 3, 2, 1, 0 }); // a preset, an undo or the host
    for (int kind = 0; kind < 9; ++kind)
        EXPECT_EQ (strip().getItemById (kind)->getX(), 141 * (8 - kind));
    // Still led by the phaser, now at place 5.
    EXPECT_EQ (shownKinds(), (std::vector<int> { phaser, chorus, loFi }));
    EXPECT_EQ (findComponentById<UISelector> (*editor, "FxPageSelector")->getValue(), 1);
}

TEST_F (FxPage, DamagedStoredOrderNeverBreaksThePageAndIsNeverWrittenBack)
{
    const std::array<int32_t, 9> damaged { 5, 5, 5, INT_MAX, -7, 0, 0, 1, 2 };
    storeOrder (damaged);
    engine->setDisplayValue (DisplayState::firstEffectShown, 1.0e9f);
    open();
    EXPECT_EQ (visiblePanels().size(), 3u);

    // Looking through it changes nothing stored.
    for (int page : { 2, 0, 1 })
    {
        clickFxPage (page);
        EXPECT_EQ (visiblePanels().size(), 3u) << page;
    }
    // Shown in the order it is heard: by place, equal places by kind.
    clickFxPage (0);
    EXPECT_EQ (shownKinds(), (std::vector<int> { flanger, delay, reverb }));
    EXPECT_EQ (storedOrder(), damaged);

    // Using the strip stores that chain as a real order.
    clickAt (*strip().getItemById (chorus), 60, 20);
    EXPECT_EQ (storedOrder(), (std::array<int32_t, 9> { 5, 6, 7, 8, 0, 1, 2, 3, 4 }));
    EXPECT_EQ (orderTheAudioThreadSees(), storedOrder());
    EXPECT_EQ (shownKinds(), (std::vector<int> { chorus, phaser, flanger }));

    // A damaged order arriving while the window is open, then a drag: only whole orders land.
    storeOrder ({ -1, -1, -1, -1, -1, -1, -1, -1, -1 }); // a block of 0xff bytes
    EXPECT_EQ (visiblePanels().size(), 3u);
    for (int kind = 0; kind < 9; ++kind)
        EXPECT_EQ (strip().getItemById (kind)->getX(), 0) << "every tile stays in reach";
    dragTile (compressor, -600);
    EXPECT_TRUE (isPermutation (storedOrder()));
    EXPECT_EQ (visiblePanels().size(), 3u);
}

TEST_F (FxPage, RandomOrdersPagesAndModesAlwaysShowThreePanelsInChainOrder)
{
    std::mt19937 random (1213);
    open();
    std::uniform_int_distribution<int> action (0, 4), anyKind (0, 8), anyPage (0, 2), distance (-1300, 1300);
    for (int round = 0; round < 200; ++round)
    {
        switch (action (random))
        {
            case 0:
            {
                std::array<int32_t, 9> positions {};
                std::iota (positions.begin(), positions.end(), 0);
                std::shuffle (positions.begin(), positions.end(), random);
                storeOrder (positions);
                break;
            }
            case 1: clickFxPage (anyPage (random)); break;
            case 2: dragTile (anyKind (random), distance (random)); break;
            case 3: clickAt (*strip().getItemById (anyKind (random)), 60, 20); break;
            default:
                engine->getParameter (Param::reverbMode)->setValue ((float) (round % 2));
                dispatchPendingMessages();
                break;
        }
        const auto shown = visiblePanels();
        ASSERT_EQ (shown.size(), 3u) << "round " << round;
        ASSERT_TRUE (isPermutation (storedOrder())) << "round " << round;

        // One panel per column, three neighbours of the chain from the one leading.
        const auto kinds = shownKinds();
        const auto order = storedOrder();
        const int lead = (int) engine->getDisplayValue (DisplayState::firstEffectShown);
        ASSERT_EQ (kinds[0], lead) << "round " << round;
        for (int column = 1; column < 3; ++column)
            ASSERT_EQ (order[(size_t) kinds[(size_t) column]], (order[(size_t) lead] + column) % 9) << "round " << round;
        ASSERT_EQ (findComponentById<UISelector> (*editor, "FxPageSelector")->getValue(), order[(size_t) lead] / 3);
    }
}

TEST_F (FxPage, ReverbModeSeatsItsVariantInEveryColumn)
{
    engine->getParameter (Param::reverbMode)->setValue (0.0f); // "Plate"
    engine->setDisplayValue (DisplayState::firstEffectShown, (float) reverb);
    auto& window = open();
    EXPECT_EQ (shownKinds(), (std::vector<int> { reverb, equalizer, compressor }));
    EXPECT_TRUE (findComponentById (window, "ShortReverbPanel", 0)->isVisible());
    EXPECT_FALSE (findComponentById (window, "FullReverbPanel", 0)->isVisible());

    engine->getParameter (Param::reverbMode)->setValue (1.0f); // "Space"
    dispatchPendingMessages();
    for (int column = 0; column < 3; ++column)
    {
        EXPECT_EQ (panel (reverb, column), findComponentById (window, "FullReverbPanel", column));
        EXPECT_FALSE (findComponentById (window, "ShortReverbPanel", column)->isVisible());
    }
    EXPECT_TRUE (findComponentById (window, "FullReverbPanel", 0)->isVisible());
    EXPECT_EQ (visiblePanels().size(), 3u);

    window.setReverbMode (7); // no such mode: the seated variant stays
    EXPECT_EQ (panel (reverb, 1), findComponentById (window, "FullReverbPanel", 1));
    EXPECT_TRUE (findComponentById (window, "FullReverbPanel", 0)->isVisible());
    EXPECT_EQ (visiblePanels().size(), 3u);
}

TEST_F (FxPage, GainMetersShowTheCompressorsReductionOnTheTimer)
{
    // The display value is the reduction 1 - gain; the meters rise from the bottom over 36 dB.
    struct Case { float reduction; float shown; };
    const Case cases[] = {
        { 0.0f, 0.0f },          // nothing pulled down (also the value while the effects are off)
        { 0.75f, 0.3346f },      // gain 0.25: 12.04 dB of 36
        { 0.5f, 0.1672f },       // gain 0.5: 6.02 dB
        { 0.99f, 1.0f },         // 40 dB: the whole bar
        { 1.0f, 1.0f },
        { 3.0f, 1.0f },          // out of range: as much as there is
        { -0.5f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    auto& window = open();
    ASSERT_EQ (findComponentRow<DecibelMeter> (window, "GainMeter").size(), 3u);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ (findComponentRow<DecibelMeter> (window, "GainMeter")[(size_t) column]->getParentComponent(), panel (compressor, column));

    for (const auto& c : cases)
    {
        engine->setDisplayValue (DisplayState::compressorGainReduction, c.reduction);
        window.timerCallback();
        for (auto* meter : findComponentRow<DecibelMeter> (window, "GainMeter"))
            EXPECT_NEAR (meter->getLevel(), c.shown, 1.0e-3f) << c.reduction;
    }
}
