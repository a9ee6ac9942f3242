// The Glitch and Arp pages of the lower page area: sixteen steps in four groups of four, each
// step a column of bars (and, on the Arp page, a note and a tie), with a cursor on the step
// that plays.

#include "editor/Editor.h"

#include "controls/ModulationKnob.h"
#include "controls/ParameterFader.h"
#include "core/BaseProcessor.h"
#include "core/GroupUndoItem.h"
#include "core/ParameterIds.h"
#include "dsp/RuntimeRand.h"

#include <cmath>

namespace zarvo
{

namespace
{
constexpr int numSteps = 16;
constexpr int cursorY = 158;

/** The left edge of step s: four groups of four, 30 pixels between groups. */
constexpr int stepX (int s) noexcept
{
    return 142 + 64 * s + 30 * (s / 4);
}

/** One Glitch row in screen order, with the law that turns a random 0..1 into a new step. */
struct GlitchRow
{
    int power;
    int firstStep;
    int y;
    const char* bar;
    bool vertical;
    float (*law) (float);
};

float evenLaw (float u) { return u; }
float squareRootLaw (float u) { return std::sqrt (u); }
float squareLaw (float u) { return u * u; }

// Bit crush lies above rate reduction on the page, though its parameters come after.
const GlitchRow glitchRows[] = {
    { Param::glitchRpOn, Param::glitchRpt01, 178, "glitch_rp_fill", true, evenLaw },
    { Param::glitchLpOn, Param::glitchLp01, 302, "glitch_fill", false, squareRootLaw },
    { Param::glitchHpOn, Param::glitchHp01, 334, "glitch_fill", false, squareLaw },
    { Param::glitchBtOn, Param::glitchBt01, 366, "glitch_fill", false, evenLaw },
    { Param::glitchSrOn, Param::glitchSr01, 398, "glitch_fill", false, squareLaw },
    { Param::glitchGtOn, Param::glitchGt01, 430, "glitch_fill", false, evenLaw },
};

/** The tie image after step s: a group's last step and the wrap back to step 1 look apart. */
const char* tieImage (int s)
{
    if (s == numSteps - 1)
        return "arp_tie_3";
    return s % 4 == 3 ? "arp_tie_2" : "arp_tie_1";
}
} // namespace

void Editor::buildGlitchPage (juce::Component* page)
{
    const auto black = EditorSkin::listText;
    addList (page, 80, 80, 62, 36, Param::glitchSpeed, true, black);
    addList (page, 248, 80, 62, 36, Param::glitchNumSteps, true, black);
    addList (page, 414, 80, 62, 36, Param::glitchSync, true, black);
    addModulationKnob (page, 800, 74, loadFilmStrip ("HEAD_knob_glide", 128), smallRing, Param::glitchMix, 2);
    addSwitch (page, 947, 86, "noise_btn_power", Param::glitchPrePostFx);

    for (const auto& row : glitchRows)
        addSwitch (page, 106, row.y, "glitch_row_power", row.power);

    for (const auto& row : glitchRows)
    {
        const auto* bar = loadFilmStrip (row.bar, 1);
        for (int s = 0; s < numSteps; ++s)
            addControl (page, std::make_unique<ParameterFiller> (stepX (s), row.y, row.vertical, bar, parameter (row.firstStep + s)));
    }

    const auto* cursorStrip = loadFilmStrip ("glitch_cursor", 2);
    for (int s = 0; s < numSteps; ++s)
        glitchCursors.push_back (addControl (page, std::make_unique<ImageControl> (stepX (s), cursorY, cursorStrip, 0.0f)));

    for (size_t r = 0; r < glitchRandomiseButtons.size(); ++r)
        glitchRandomiseButtons[r] = addButton (page, 1262, glitchRows[r].y, "glitch_rnd_btn");

    addGroupPresetSelector (page, 1078, 80, 228, 36, PresetGroup::glitch);
}

void Editor::buildArpPage (juce::Component* page)
{
    const auto black = EditorSkin::listText;
    static const juce::StringArray modeTexts { "Up", "Down", "Up-Down", "Down-Up", "Random", "Poly", "Mono" };
    addList (page, 80, 80, 62, 36, Param::arpSpeed, true, black);
    addList (page, 248, 80, 62, 36, Param::arpNumSteps, true, black);
    addList (page, 414, 80, 62, 36, Param::arpMode, true, black, &modeTexts);
    addList (page, 582, 80, 62, 36, Param::arpNumOctaves, true, black);
    addList (page, 751, 80, 62, 36, Param::arpShuffle, false, black);
    addList (page, 918, 80, 62, 36, Param::arpGate, false, black);

    const auto* velocityBar = loadFilmStrip ("arp_vel_fill", 1);
    const auto* gateBar = loadFilmStrip ("glitch_fill", 1);
    const auto* cursorStrip = loadFilmStrip ("glitch_cursor", 2);
    for (int s = 0; s < numSteps; ++s)
    {
        const int x = stepX (s);
        addList (page, x - 4, 359, 62, 36, Param::arpNote01 + s, true, EditorSkin::whiteText, nullptr, true);
        addControl (page, std::make_unique<ParameterFiller> (x, 178, true, velocityBar, parameter (Param::arpVelocity01 + s)));
        addControl (page, std::make_unique<ParameterFiller> (x, 398, false, gateBar, parameter (Param::arpGate01 + s)));
        addSwitch (page, x + 33, 426, tieImage (s), Param::arpTie0102 + s);
        arpCursors.push_back (addControl (page, std::make_unique<ImageControl> (x, cursorY, cursorStrip, 0.0f)));
    }

    addGroupPresetSelector (page, 1076, 80, 228, 36, PresetGroup::arp);
}

//==============================================================================
void Editor::randomiseGlitchRow (int row, bool reset)
{
    if (row < 0 || row >= (int) std::size (glitchRows))
        return;

    auto& e = getEngine();
    if (auto* undo = e.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (e, "Glitch"));

    const auto& shown = glitchRows[row];
    const int steps = juce::jmin (numSteps, e.getParameterInt (Param::glitchNumSteps, false, false));
    for (int s = 0; s < steps; ++s)
    {
        // Both numbers are drawn for every step, so a row's pattern follows from the sequence.
        const float u = (float) runtimeRand() / (float) kRuntimeRandMax;
        const float w = (float) runtimeRand() / (float) kRuntimeRandMax;
        if (! (w > 0.4f || reset))
            continue;
        auto& step = parameter (shown.firstStep + s);
        if (reset)
            step.resetToDefault();
        else
            step.setValue (step.denormalise (shown.law (u)));
    }
}

void Editor::updateStepCursors()
{
    auto& e = getEngine();
    const bool held = e.isKeyHeld();
    auto light = [] (const std::vector<ImageControl*>& cursors, int step)
    {
        for (size_t i = 0; i < cursors.size(); ++i)
        {
            auto* stepCursor = cursors[i];
            auto* page = stepCursor->getParentComponent();
            if (stepCursor->isVisible() && page != nullptr && page->isVisible())
                stepCursor->setPosition ((int) i == step ? 1.0f : 0.0f);
        }
    };
    light (arpCursors, held ? e.getArpStep() : 0);
    light (glitchCursors, held ? e.getGlitchStep() : 0);
}

} // namespace zarvo
