// The lower page area: six pages in one place (Glitch, Arp, FX and three matrix pages), the
// page selector over them and the power switches on its four tabs.

#include "editor/Editor.h"

#include "core/BaseProcessor.h"
#include "core/ParameterIds.h"

namespace zarvo
{

void Editor::buildPages()
{
    auto* main = getMainComponent();
    constexpr int pageX = 670;
    constexpr int pageY = 594;

    auto addPage = [&] (const char* background)
    {
        auto* page = addControl (main, std::make_unique<ControlContainer> (pageX, pageY, loadFilmStrip (background, 1)));
        pageContainers.push_back (page);
        return page;
    };

    buildGlitchPage (addPage ("glitch_back"));
    buildArpPage (addPage ("arp_back"));
    buildFxPage (addPage ("fx_back"));
    std::array<juce::Component*, 3> matrixPages {};
    for (auto& page : matrixPages)
        page = addPage ("mm_back");
    buildMatrixPages (matrixPages);

    pageSelector = addControl (main, std::make_unique<UISelector> (684, 610, loadFilmStrip ("btn_module_selector", 4), true, this));
    pageSelector->setValue (juce::jlimit (0, 3, getViewSlot (DisplayState::lowerPage)), false);

    addSwitch (main, 696, 622, "tab_btn_bypass", Param::glitchPower);
    addSwitch (main, 1022, 622, "tab_btn_bypass", Param::arpPower);
    addSwitch (main, 1348, 622, "tab_btn_bypass", Param::fxPower);
    addSwitch (main, 1674, 622, "tab_btn_bypass", Param::modMtxPower);

    showPage (pageSelector->getValue(), juce::jlimit (0, 2, getViewSlot (DisplayState::matrixPage)));
}

void Editor::showPage (int page, int matrixPage)
{
    const int shownPage = juce::jlimit (0, 3, page);
    const int shownMatrixPage = juce::jlimit (0, 2, matrixPage);
    const int shown = shownPage < 3 ? shownPage : 3 + shownMatrixPage;

    for (size_t i = 0; i < pageContainers.size(); ++i)
        pageContainers[i]->setVisible ((int) i == shown);

    // A selector ignores an unchanged value, so only one out of step tells the window.
    for (auto* selector : matrixPageSelectors)
        if (selector != nullptr)
            selector->setValue (shownMatrixPage, true);
}

} // namespace zarvo
