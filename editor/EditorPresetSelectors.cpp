// The window's preset browsers: the main one in the header and one per parameter group, each
// configured from one table (folder, reference block, what the group's presets leave out and
// which items they store under another item's identity).

#include "editor/Editor.h"

#include "core/BlockIds.h"
#include "core/ParameterIds.h"
#include "engine/CVoice.h"

#include <initializer_list>
#include <utility>

namespace zarvo
{

namespace
{
using Remaps = std::initializer_list<std::pair<int, int>>;

// One row of the table that configures a group's preset selector.
struct GroupPresetRow
{
    // Passed both to the selector's constructor and to setGroup.
    const char* groupPath;
    const char* folder;
    // The reference block handed to setGroup.
    int block;
    // Parameter indices the group's presets leave out.
    std::initializer_list<int> excluded;
    // Pairs of (the group's own block id, the id stored in the preset); MSEG 2 and oscillators 2
    // and 3 map to MSEG 1's and oscillator 1's ids.
    Remaps blockRemaps;
    Remaps parameterRemaps;
    // Passed to setRescanOnBlockChange; true only in the oscillator and harmonic filter rows.
    bool rescanOnBlockChange; // presets of the group are saved in another window part
};

// MSEG presets hold only the mode, the step count, the points and the steps, under MSEG 1's
// identities, so they load into either MSEG. Oscillator presets hold their tables under
// oscillator 1's identities. Effect presets leave the effect's mix as it is.
const GroupPresetRow& rowOf (Editor::PresetGroup group)
{
    using namespace Param;
    // Indexed by (size_t) group, so the rows must follow the PresetGroup order.
    static const GroupPresetRow rows[] = {
        { "Oscillator/OSC 1", "OSC Presets", Block::osc1PresetFile, {},
          { { Block::osc1PresetFile, Block::osc1PresetFile }, { Block::osc1Wavetable, Block::osc1Wavetable } }, {}, true },
        { "Oscillator/OSC 2", "OSC Presets", Block::osc2PresetFile, {},
          { { Block::osc2PresetFile, Block::osc1PresetFile }, { Block::osc2Wavetable, Block::osc1Wavetable } }, {}, true },
        { "Oscillator/OSC 3", "OSC Presets", Block::osc3PresetFile, {},
          { { Block::osc3PresetFile, Block::osc1PresetFile }, { Block::osc3Wavetable, Block::osc1Wavetable } }, {}, true },
        { "Harmonic Filter", "Harmonic Filter Presets", Block::harmonicFilterPresetFile, {}, {}, {}, true },
        { "MSEG/MSEG 1", "MSEG Presets", Block::mseg1PresetFile,
          { mseg1Trigger, mseg1Speed, mseg1SpeedMs, mseg1Sync, mseg1Smooth, mseg1Tension, mseg1Shuffle, mseg1StepGate },
          { { Block::mseg1PresetFile, Block::mseg1PresetFile }, { Block::mseg1Points, Block::mseg1Points },
            { Block::mseg1Steps, Block::mseg1Steps } },
          { { mseg1Mode, mseg1Mode }, { mseg1NumSteps, mseg1NumSteps } }, false },
        { "MSEG/MSEG 2", "MSEG Presets", Block::mseg2PresetFile,
          { mseg2Trigger, mseg2Speed, mseg2SpeedMs, mseg2Sync, mseg2Smooth, mseg2Tension, mseg2Shuffle, mseg2StepGate },
          { { Block::mseg2PresetFile, Block::mseg1PresetFile }, { Block::mseg2Points, Block::mseg1Points },
            { Block::mseg2Steps, Block::mseg1Steps } },
          { { mseg2Mode, mseg1Mode }, { mseg2NumSteps, mseg1NumSteps } }, false },
        { "Glitch", "Glitch Presets", Block::glitchPresetFile, { glitchSpeed, glitchPrePostFx, glitchSync, glitchMix }, {}, {}, false },
        { "Arp", "Arp Presets", Block::arpPresetFile, { arpSpeed, arpMode, arpNumOctaves, arpShuffle, arpGate }, {}, {}, false },
        { "Effects/Distortion", "FX Presets/Distortion", Block::distortionPresetFile, { distortionMix }, {}, {}, false },
        { "Effects/LoFi", "FX Presets/LoFi", Block::loFiPresetFile, { loFiMix }, {}, {}, false },
        { "Effects/Chorus", "FX Presets/Chorus", Block::chorusPresetFile, { chorusMix }, {}, {}, false },
        { "Effects/Phaser", "FX Presets/Phaser", Block::phaserPresetFile, { phaserMix, phaserLfoPhase }, {}, {}, false },
        { "Effects/Flanger", "FX Presets/Flanger", Block::flangerPresetFile, { flangerMix, flangerLfoPhase }, {}, {}, false },
        { "Effects/Delay", "FX Presets/Delay", Block::delayPresetFile, { delayMix }, {}, {}, false },
        { "Effects/Reverb", "FX Presets/Reverb", Block::reverbPresetFile, { reverbMix }, {}, {}, false },
        { "Effects/Equalizer", "FX Presets/Eq", Block::equalizerPresetFile, { eqMix }, {}, {}, false },
        { "Effects/Compressor", "FX Presets/Compressor", Block::compressorPresetFile, {}, {}, {}, false },
    };
    // Checks the count of rows against the enum, not their order.
    static_assert (std::size (rows) == (size_t) Editor::PresetGroup::compressor + 1, "one row per group");
    // group indexes the array directly, so it must lie in 0..compressor.
    return rows[(size_t) group];
}

// Oscillator and harmonic filter selectors get blue arrows, group text and load-only menus; MSEG
// selectors get white; all others get black list text.
Editor::PresetSelectorLook lookOf (Editor::PresetGroup group)
{
    using G = Editor::PresetGroup;
    if (group == G::osc1 || group == G::osc2 || group == G::osc3 || group == G::harmonicFilter)
        return { "blue", EditorSkin::groupPresetText, true };
    if (group == G::mseg1 || group == G::mseg2)
        return { "white", EditorSkin::whiteText, false };
    return { "black", EditorSkin::listText, false };
}
} // namespace

GroupPresetSelector* Editor::addGroupPresetSelector (juce::Component* parent, int x, int y, int w, int h, PresetGroup group)
{
    // The same as the overload below, with the look chosen by group.
    return addGroupPresetSelector (parent, x, y, w, h, group, lookOf (group));
}

GroupPresetSelector* Editor::addGroupPresetSelector (juce::Component* parent, int x, int y, int w, int h, PresetGroup group,
                                                     const PresetSelectorLook& look)
{
    const auto& row = rowOf (group);
    // The colour name builds both filmstrip names; "blue" gives "arrow_blue_right" and
    // "arrow_blue_left", each with two frames.
    const juce::String arrows (look.arrows);
    auto selector = std::make_unique<GroupPresetSelector> (getEngine(), x, y, w, h, loadFilmStrip ("arrow_" + arrows + "_right", 2),
                                                           loadFilmStrip ("arrow_" + arrows + "_left", 2), row.groupPath,
                                                           row.folder, presetFileExtension, -1);
    // Exclusions and remaps are set before the selector is seated.
    applyPresetGroup (*selector, group);

    auto& view = selector->getView();
    view.setFont (skin.labelFont);
    view.setColour (juce::Label::textColourId, look.text);
    // Load-only selectors lose save, save-as, show-folder and refresh from their menu.
    if (look.loadOnly)
        for (int flag : { PresetView::saveCurrentItem, PresetView::saveAsItem, PresetView::showFolderItem, PresetView::refreshItem })
            view.disableMenuItem (flag);

    auto* seated = addControl (parent, std::move (selector));
    // The seated pointer is kept in groupPresetSelectors as well as returned.
    groupPresetSelectors.push_back (seated);
    return seated;
}

void Editor::applyPresetGroup (GroupPresetSelector& selector, PresetGroup group)
{
    const auto& row = rowOf (group);
    // Each list is cleared before it is filled, so a selector can be reconfigured for another
    // group without keeping the old group's entries.
    selector.clearExcludedParameters();
    for (int index : row.excluded)
        selector.addExcludedParameter (index);
    selector.clearRemaps();
    for (const auto& [from, to] : row.blockRemaps)
        selector.setBlockRemap (from, to);
    for (const auto& [from, to] : row.parameterRemaps)
        selector.setParameterRemap (from, to);
    selector.setRescanOnBlockChange (row.rescanOnBlockChange);
    // setGroup runs last, after the exclusions, remaps and rescan flag are in place.
    selector.setGroup (row.groupPath, row.block);
}

void Editor::buildPresetSelectors()
{
    auto* main = getMainComponent();

    auto header = std::make_unique<MainPresetSelector> (getEngine(), loadFilmStrip ("arrow_white_right", 2),
                                                        loadFilmStrip ("arrow_white_left", 2));
    header->getView().setFont (skin.presetFont);
    // The header selector has white arrows and the larger preset font.
    mainPresetSelector = addControl (main, std::move (header));

    constexpr int rowPitch = 324;
    for (int k = 0; k < CVoice::numOscillators; ++k)
        addGroupPresetSelector (main, 168, 307 + rowPitch * k, 304, 24, (PresetGroup) ((int) PresetGroup::osc1 + k));
    addGroupPresetSelector (main, 878, 474, 320, 28, PresetGroup::harmonicFilter);

    // The curve panels, then the step panels, of MSEG 1 and 2.
    for (size_t panel = 0; panel < msegPanels.size(); ++panel)
        addGroupPresetSelector (msegPanels[panel], 548, 14, 224, 32, panel % 2 == 0 ? PresetGroup::mseg1 : PresetGroup::mseg2);
}

} // namespace zarvo
