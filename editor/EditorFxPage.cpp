// The FX page of the lower page area: the effect chain as a strip of tiles with a bypass
// switch on each, the page selector over the chain's three pages, and three slot columns
// that show the panels of three effects in a row of the chain.

#include "editor/Editor.h"

#include "controls/OrderControl.h"
#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "core/ParameterIds.h"
#include "effects/EffectOrder.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
enum class FxWidget
{
    knob,     // a small knob with a ring
    list,     // a value list that is dragged
    menuList, // a value list that opens its menu on a click
    sync,     // the column's sync switch
    meter     // the gain-reduction meter
};

struct FxControl
{
    FxWidget widget;
    int parameter;
    int x, y, w, h;
    const juce::StringArray* texts = nullptr;
};

/** One effect's panel: its frame of the column background, its mix and its controls. */
struct FxPanel
{
    EffectKind kind;
    int frame;
    int mix;
    std::vector<FxControl> controls;
};

const juce::StringArray distortionModeTexts { "Tube", "Hyperbolic", "Soft Clip", "Hard Clip", "Sine", "Triangle" };

using W = FxWidget;

/** Every panel in construction order; the reverb's full variant comes before its short one. */
const std::vector<FxPanel>& effectPanels()
{
    static const std::vector<FxPanel> panels {
        { EffectKind::distortion, 3, Param::distortionMix,
          { { W::menuList, Param::distortionMode, 22, 170, 64, 36, &distortionModeTexts },
            { W::knob, Param::distortionDrive, 102, 96, 0, 0 },
            { W::knob, Param::distortionFuzz, 170, 96, 0, 0 },
            { W::knob, Param::distortionTone, 238, 96, 0, 0 },
            { W::knob, Param::distortionPostHp, 102, 195, 0, 0 },
            { W::knob, Param::distortionPostLp, 238, 195, 0, 0 } } },
        { EffectKind::loFi, 6, Param::loFiMix,
          { { W::knob, Param::loFiSampleRate, 34, 120, 0, 0 },
            { W::knob, Param::loFiBitDepth, 110, 120, 0, 0 },
            { W::knob, Param::loFiTone, 186, 120, 0, 0 } } },
        { EffectKind::chorus, 0, Param::chorusMix,
          { { W::knob, Param::chorusSpeed, 102, 120, 0, 0 },
            { W::menuList, Param::chorusSpeed, 98, 208, 62, 36 },
            { W::knob, Param::chorusSpeedMs, 102, 120, 0, 0 },
            { W::menuList, Param::chorusSpeedMs, 98, 208, 62, 36 },
            { W::knob, Param::chorusDepth, 170, 120, 0, 0 },
            { W::knob, Param::chorusWidth, 238, 120, 0, 0 },
            { W::sync, Param::chorusSync, 31, 159, 0, 0 } } },
        { EffectKind::phaser, 7, Param::phaserMix,
          { { W::menuList, Param::phaserMode, 32, 70, 92, 32 },
            { W::knob, Param::phaserSpeed, 90, 145, 0, 0 },
            { W::menuList, Param::phaserSpeed, 86, 208, 62, 36 },
            { W::knob, Param::phaserSpeedMs, 90, 145, 0, 0 },
            { W::menuList, Param::phaserSpeedMs, 86, 208, 62, 36 },
            { W::knob, Param::phaserFeedback, 170, 96, 0, 0 },
            { W::knob, Param::phaserDepth, 170, 195, 0, 0 },
            { W::knob, Param::phaserCenter, 238, 96, 0, 0 },
            { W::knob, Param::phaserWidth, 238, 195, 0, 0 },
            { W::sync, Param::phaserSync, 31, 159, 0, 0 },
            { W::list, Param::phaserLfoPhase, 326, 210, 58, 32 } } },
        { EffectKind::flanger, 5, Param::flangerMix,
          { { W::knob, Param::flangerSpeed, 90, 145, 0, 0 },
            { W::menuList, Param::flangerSpeed, 86, 208, 62, 36 },
            { W::knob, Param::flangerSpeedMs, 90, 145, 0, 0 },
            { W::menuList, Param::flangerSpeedMs, 86, 208, 62, 36 },
            { W::knob, Param::flangerFeedback, 170, 96, 0, 0 },
            { W::knob, Param::flangerDepth, 170, 195, 0, 0 },
            { W::knob, Param::flangerDelay, 238, 96, 0, 0 },
            { W::knob, Param::flangerWidth, 238, 195, 0, 0 },
            { W::sync, Param::flangerSync, 31, 159, 0, 0 },
            { W::list, Param::flangerLfoPhase, 326, 210, 58, 32 } } },
        { EffectKind::delay, 2, Param::delayMix,
          { { W::knob, Param::delayLeft, 34, 146, 0, 0 },
            { W::menuList, Param::delayLeft, 32, 210, 60, 32 },
            { W::knob, Param::delayRight, 102, 146, 0, 0 },
            { W::menuList, Param::delayRight, 98, 210, 60, 32 },
            { W::knob, Param::delayFeedback, 170, 96, 0, 0 },
            { W::knob, Param::delayWidth, 170, 195, 0, 0 },
            { W::knob, Param::delayLp, 238, 96, 0, 0 },
            { W::knob, Param::delayHp, 238, 195, 0, 0 } } },
        { EffectKind::reverb, 9, Param::reverbMix,
          { { W::knob, Param::reverbPreDelay, 34, 195, 0, 0 },
            { W::knob, Param::reverbSize, 102, 195, 0, 0 },
            { W::knob, Param::reverbDamp, 170, 195, 0, 0 },
            { W::knob, Param::reverbBass, 238, 96, 0, 0 },
            { W::knob, Param::reverbTreble, 238, 195, 0, 0 },
            { W::menuList, Param::reverbMode, 84, 110, 94, 36 } } },
        { EffectKind::reverb, 8, Param::reverbMix,
          { { W::knob, Param::reverbPreDelay, 34, 195, 0, 0 },
            { W::knob, Param::reverbSize, 102, 195, 0, 0 },
            { W::knob, Param::reverbTreble, 170, 195, 0, 0 },
            { W::menuList, Param::reverbMode, 84, 110, 94, 36 } } },
        { EffectKind::equalizer, 4, Param::eqMix,
          { { W::knob, Param::eqBassGain, 102, 96, 0, 0 },
            { W::knob, Param::eqMidGain, 170, 96, 0, 0 },
            { W::knob, Param::eqHighGain, 238, 96, 0, 0 },
            { W::knob, Param::eqBassFreq, 102, 195, 0, 0 },
            { W::knob, Param::eqMidFreq, 170, 195, 0, 0 },
            { W::knob, Param::eqHighFreq, 238, 195, 0, 0 } } },
        { EffectKind::compressor, 1, Param::compMix,
          { { W::knob, Param::compThreshold, 34, 96, 0, 0 },
            { W::knob, Param::compRatio, 34, 195, 0, 0 },
            { W::knob, Param::compAttack, 102, 96, 0, 0 },
            { W::knob, Param::compRelease, 102, 195, 0, 0 },
            { W::knob, Param::compOutput, 238, 96, 0, 0 },
            { W::meter, -1, 0, 0, 0, 0 } } },
    };
    return panels;
}

constexpr int fullReverbFrame = 9;
constexpr int columnX[Editor::numEffectColumns] = { 18, 446, 874 };
constexpr int columnY = 138;
constexpr float meterFloorDb = -36.0f;
constexpr float meterCeilingDb = 0.0f;
} // namespace

//==============================================================================
void Editor::buildFxPage (juce::Component* page)
{
    effectOrder = addControl (page, std::make_unique<OrderControl> (loadFilmStrip ("fx_order", 1), this));
    for (int kind = 0; kind < OrderControl::numItems; ++kind)
        addSwitch (effectOrder->getItemById (kind), 10, 10, "fx_btn_bypass", Param::distortionPower + kind);
    effectOrder->selectItem (juce::jlimit (0, OrderControl::numItems - 1, getViewSlot (DisplayState::firstEffectShown)));

    fxPageSelector = addControl (page, std::make_unique<UISelector> (586, 442, loadFilmStrip ("fx_page", 3), true, this));

    buildEffectPanels (page);

    // The stored order and the reverb variant of the current mode are in place before the
    // columns are first laid out (the window's replay of every value follows later).
    showStoredEffectOrder (*getEngine().getDataBlock (Block::effectOrder));
    parameterChanged (&parameter (Param::reverbMode));
}

void Editor::buildEffectPanels (juce::Component* page)
{
    const auto black = EditorSkin::listText;
    const auto* meterImage = loadFilmStrip ("compressor_gr", 1);

    for (const auto& panel : effectPanels())
    {
        for (int c = 0; c < numEffectColumns; ++c)
        {
            const juce::String n (c + 1);
            const auto* smallKnob = loadFilmStrip ("FX" + n + "_knob_small", 128);
            const auto* bigKnob = loadFilmStrip ("FX" + n + "_knob_big", 256);

            auto* container = addControl (page, std::make_unique<ControlContainer> (
                                                    columnX[c], columnY, loadFilmStripFrame ("fx_back_slot_" + n, 10, panel.frame)));
            if (panel.kind == EffectKind::reverb)
                reverbVariants[panel.frame == fullReverbFrame ? 1 : 0][(size_t) c] = container;
            else
                fxPanels[(size_t) ((int) panel.kind * numEffectColumns + c)] = container;

            addModulationKnob (container, 312, 96, bigKnob, largeRing, panel.mix, 2);
            for (const auto& control : panel.controls)
            {
                switch (control.widget)
                {
                    case FxWidget::knob:
                        addModulationKnob (container, control.x, control.y, smallKnob, smallRing, control.parameter, 2);
                        break;
                    case FxWidget::list:
                    case FxWidget::menuList:
                        addList (container, control.x, control.y, control.w, control.h, control.parameter,
                                 control.widget == FxWidget::menuList, black, control.texts);
                        break;
                    case FxWidget::sync:
                        addSwitch (container, control.x, control.y, "fx" + n + "_btn_sync", control.parameter);
                        break;
                    case FxWidget::meter:
                        gainMeters.push_back (addControl (container, std::make_unique<DecibelMeter> (meterImage, meterFloorDb, meterCeilingDb)));
                        break;
                }
            }
            // The preset groups of the effects run in the effects' own order.
            addGroupPresetSelector (container, 166, 24, 228, 36,
                                    static_cast<PresetGroup> ((int) PresetGroup::distortion + (int) panel.kind));
        }
    }
}

const FilmStrip* Editor::loadFilmStripFrame (const juce::String& imageName, int frameCount, int frame)
{
    const auto* source = loadFilmStrip (imageName, frameCount);
    auto& slot = filmStrips[imageName + "#" + juce::String (frame)];
    if (slot == nullptr)
        slot = source->createFrameStrip (source->clampFrame (frame));
    return slot.get();
}

//==============================================================================
void Editor::layoutEffectSlots (int kind)
{
    for (auto* panel : fxPanels)
        if (panel != nullptr)
            panel->setVisible (false);
    if (effectOrder == nullptr)
        return;

    // The chain as the strip shows it: a damaged stored order (repeated or missing places)
    // still gives every effect one place, so three panels always show.
    const auto chain = effectOrder->getChain();
    const auto found = std::find (chain.begin(), chain.end(), kind);
    const int first = found != chain.end() ? (int) (found - chain.begin()) : 0;

    for (int c = 0; c < numEffectColumns; ++c)
    {
        const int shownKind = chain[(size_t) ((first + c) % OrderControl::numItems)];
        if (auto* panel = fxPanels[(size_t) (shownKind * numEffectColumns + c)])
            panel->setVisible (true);
    }
    if (fxPageSelector != nullptr)
        fxPageSelector->setValue (first / numEffectColumns, false);
}

void Editor::setReverbMode (int mode)
{
    if (std::all_of (fxPanels.begin(), fxPanels.end(), [] (auto* panel) { return panel == nullptr; }))
        return;

    for (int c = 0; c < numEffectColumns; ++c)
    {
        for (auto& variant : reverbVariants)
            if (variant[(size_t) c] != nullptr)
                variant[(size_t) c]->setVisible (false);
        if (mode == 0 || mode == 1)
            fxPanels[(size_t) ((int) EffectKind::reverb * numEffectColumns + c)] = reverbVariants[(size_t) mode][(size_t) c];
    }
    layoutEffectSlots (getViewSlot (DisplayState::firstEffectShown));
}

//==============================================================================
bool Editor::handleFxPageControl (UIControl* control)
{
    if (effectOrder == nullptr || control == nullptr)
        return false;
    auto& e = getEngine();

    if (control == fxPageSelector)
    {
        const int page = juce::jlimit (0, 2, control->getValue());
        const int kind = effectOrder->getChain()[(size_t) (page * numEffectColumns)];
        e.setDisplayValue (DisplayState::firstEffectShown, (float) kind);
        effectOrder->selectItem (kind);
        layoutEffectSlots (kind);
        return true;
    }

    if (control == effectOrder)
    {
        writeEffectOrder();
        const auto* selected = effectOrder->getSelectedItem();
        const int kind = selected != nullptr ? selected->getId() : effectOrder->getChain()[0];
        e.setDisplayValue (DisplayState::firstEffectShown, (float) kind);
        layoutEffectSlots (kind);
        return true;
    }
    return false;
}

void Editor::showStoredEffectOrder (DataBlock& block)
{
    if (effectOrder == nullptr)
        return;

    // Through the block's shared copy: a host's thread may be loading a state into the block.
    EffectOrder stored;
    uint8_t bytes[EffectOrder::numBytes] {};
    const size_t size = block.readSharedCopy (bytes, sizeof (bytes));
    stored.read (bytes, std::min (size, sizeof (bytes)));

    // Shown as stored, damaged or not; a damaged order is only mended when the strip is used.
    effectOrder->setOrder (std::vector<int32_t> (stored.positions.begin(), stored.positions.end()));
    layoutEffectSlots (getViewSlot (DisplayState::firstEffectShown));
}

void Editor::writeEffectOrder()
{
    // A damaged stored order (from a file or a host) that the strip still shows becomes the
    // chain the strip shows, so only a real order of the nine effects reaches the block.
    if (! effectOrder->hasCompleteOrder())
    {
        const auto chain = effectOrder->getChain();
        std::vector<int32_t> positions ((size_t) OrderControl::numItems, 0);
        for (int place = 0; place < OrderControl::numItems; ++place)
            positions[(size_t) chain[(size_t) place]] = place;
        effectOrder->setOrder (positions);
    }

    EffectOrder order;
    for (int kind = 0; kind < OrderControl::numItems; ++kind)
        order.positions[(size_t) kind] = effectOrder->getItemById (kind)->getPosition();

    uint8_t bytes[EffectOrder::numBytes];
    order.write (bytes);
    // The audio thread reads the block's shared copy, which this write updates whole.
    auto* block = getEngine().getDataBlock (Block::effectOrder);
    if (block->replaceData (bytes, sizeof (bytes)))
        block->triggerAsyncUpdate();
}

void Editor::refreshGainMeters()
{
    if (gainMeters.empty())
        return;
    // The display value is the compressor's gain reduction (1 - gain); the meter takes the
    // gain itself and shows more bar the more the compressor pulls the level down.
    const float reduction = getEngine().getDisplayValue (DisplayState::compressorGainReduction);
    const float gain = std::isfinite (reduction) ? 1.0f - juce::jlimit (0.0f, 1.0f, reduction) : 1.0f;
    for (auto* meter : gainMeters)
        meter->setLevel (gain);
}

} // namespace zarvo
