// The three modulation matrix pages of the lower page area: nine slots a page, each a row of
// power switch, source, control source, depth and target.

#include "editor/Editor.h"

#include "controls/ModTargetControl.h"
#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "editor/ModSourceTexts.h"

namespace zarvo
{

void Editor::buildMatrixPages (const std::array<juce::Component*, 3>& pages)
{
    auto& e = getEngine();
    const auto white = EditorSkin::whiteText;
    const auto& sources = modSourceTexts();
    constexpr int rowsPerPage = 9;
    constexpr int rowPitch = 34;

    // One menu of every parameter for all 27 target controls.
    buildModTargetMenu (modTargetMenu, e);

    for (int p = 0; p < (int) pages.size(); ++p)
    {
        auto* page = pages[(size_t) p];
        for (int r = 0; r < rowsPerPage; ++r)
        {
            const int slot = rowsPerPage * p + r;
            const int y = 143 + rowPitch * r;
            addSwitch (page, 36, 146 + rowPitch * r, "mm_item_power", Param::modMtx01Power + slot);
            addList (page, 70, y, 340, 28, Param::modMtx01Source + slot, true, white, &sources);
            addList (page, 452, y, 340, 28, Param::modMtx01Control + slot, true, white, &sources);
            addList (page, 802, y, 96, 28, Param::modMtx01Depth + slot, false, white);

            const int blockType = Block::modMtx01Target + slot;
            auto* block = blockType < e.getNumDataBlocks() ? e.getDataBlock (blockType) : nullptr;
            auto* target = addControl (page, std::make_unique<ModTargetControl> (y, e, block, &modTargetMenu));
            target->setFont (skin.listFont);
            target->setColour (juce::Label::textColourId, white);
        }

        auto* selector = addControl (page, std::make_unique<UISelector> (1264, 226, loadFilmStrip ("mod_page", 3), false, this));
        selector->setValue (juce::jlimit (0, 2, getViewSlot (DisplayState::matrixPage)), false);
        matrixPageSelectors[(size_t) p] = selector;
    }
}

} // namespace zarvo
