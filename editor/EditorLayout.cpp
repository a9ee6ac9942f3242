// The main page of the window: where every control sits and what it is bound to. Positions
// are pixels of the unscaled 2000 x 1400 background; controls on a panel sit relative to it.

#include "editor/Editor.h"

#include "controls/HarmonicFilterView.h"
#include "controls/NoiseOscMenu.h"
#include "controls/ParameterFader.h"
#include "controls/ModulationKnob.h"
#include "controls/ParameterKnob.h"
#include "controls/ParameterSwitch.h"
#include "controls/StatusBar.h"
#include "controls/WavetableView.h"
#include "core/BaseProcessor.h"
#include "core/BlockIds.h"
#include "core/JuceProcessorWrapper.h"
#include "core/ParameterIds.h"
#include "editor/ModSourceTexts.h"
#include "editor/SettingsMenu.h"

namespace zarvo
{

namespace
{
// This is the vertical distance between oscillator rows. Row k shifts every y by 324 * k, so
// oscillator 3 (k = 2) puts its power switch at 139 + 648 = 787.
constexpr int oscillatorRowPitch = 324;

const juce::StringArray& oscFxTypeTexts()
{
    // This is a function-local static, built on first call and kept until exit. The pointer that
    // addList receives therefore stays valid for as long as any list holds it.
    static const juce::StringArray texts { "Phaser", "Screamer", "Wah", "Notch", "Shift", "Comb", "Octaves", "Primes",
                                           "|", "FM", "RM", "Sync", "W-Sync", "PWM" };
    return texts;
}

const juce::StringArray& filterModeTexts()
{
    // Both filter mode lists share this one static array, and it lives as long as the first one
    // does.
    static const juce::StringArray texts { "Off", "|", "Clean LP", "Clean BP", "Clean HP", "|", "Dirty LP", "Dirty BP",
                                           "Dirty HP", "|", "Fat LP12", "Fat BP12", "Fat HP12", "|", "Fat LP24",
                                           "Fat BP24", "Fat HP24", "|", "Crisp LP", "Subtle LP", "Bandpass", "Hypercomb" };
    return texts;
}
} // namespace

//==============================================================================
ParameterControl* Editor::addKnob (juce::Component* parent, int x, int y, const FilmStrip* knob, int parameterIndex, int margin)
{
    // The same margin is passed for both of the knob's margin arguments. Knobs, modulation knobs
    // and lists all go through noteSyncRate once added; switches and buttons do not.
    auto* control = addControl (parent, std::make_unique<ParameterKnob> (x, y, knob, parameter (parameterIndex), margin, margin));
    noteSyncRate (control);
    return control;
}

ParameterControl* Editor::addModulationKnob (juce::Component* parent, int x, int y, const FilmStrip* knob,
                                             const FilmStrip* ring, int parameterIndex, int margin)
{
    auto* control = addControl (parent, std::make_unique<ModulationKnob> (x, y, knob, ring, parameter (parameterIndex), margin, margin));
    noteSyncRate (control);
    return control;
}

ParameterList* Editor::addList (juce::Component* parent, int x, int y, int w, int h, int parameterIndex,
                                bool menuOnClick, juce::Colour colour, const juce::StringArray* texts, bool reversed)
{
    // Lists are registered through addParameterList with their text colour rather than through
    // addControl. The optional texts and the reversed flag are passed on unchanged.
    auto* list = addParameterList (parent, colour, std::make_unique<ParameterList> (x, y, w, h, parameter (parameterIndex),
                                                                                    menuOnClick, texts, reversed));
    noteSyncRate (list);
    return list;
}

ParameterControl* Editor::addSwitch (juce::Component* parent, int x, int y, const juce::String& image, int parameterIndex)
{
    // Switch and button images are loaded as two-frame strips. A button receives the editor itself
    // as its last argument.
    return addControl (parent, std::make_unique<ParameterSwitch> (x, y, loadFilmStrip (image, 2), parameter (parameterIndex)));
}

UIClickButton* Editor::addButton (juce::Component* parent, int x, int y, const juce::String& image)
{
    return addControl (parent, std::make_unique<UIClickButton> (x, y, loadFilmStrip (image, 2), this));
}

//==============================================================================
void Editor::buildHeader()
{
    auto* main = getMainComponent();

    // The transparent area over the logo that opens the size menu.
    guiSizeArea = addControl (main, std::make_unique<UIClickButton> (this));

    createStatusBar (skin.labelFont, EditorSkin::whiteText, 5000.0);

    auto* version = addControl (main, std::make_unique<VersionLabel> (&skin.versionFont, EditorSkin::versionText,
                                                                      getEngine().getWrapper().wrapperType));
    version->setJustificationType (juce::Justification::centredRight);

    // The MIDI light is a two-frame image that starts at position 0.
    midiLight = addControl (main, std::make_unique<ImageControl> (1383, 19, loadFilmStrip ("head_btn_midi", 2), 0.0f));

    auto label = std::make_unique<juce::Label>();
    label->setBounds (1386, 66, 32, 32);
    label->setFont (skin.labelFont);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    label->setJustificationType (juce::Justification::centred);
    // The voice count label ignores clicks, so they pass through to whatever lies beneath it. Its
    // text is not set here.
    label->setInterceptsMouseClicks (false, false);
    voiceCount = addControl (main, std::move (label));

    undoButton = addButton (main, 1438, 26, "undo");
    redoButton = addButton (main, 1438, 60, "redo");
    panicButton = addButton (main, 1909, 22, "head_btn_panic");
    settingsMenu = addControl (main, std::make_unique<SettingsMenu> (*this, 1816, 42, loadFilmStrip ("settings", 2)));

    const auto black = EditorSkin::listText;
    addList (main, 546, 20, 58, 32, Param::pitchBendUp, true, black);
    addList (main, 546, 66, 58, 32, Param::pitchBendDown, true, black);
    addList (main, 714, 20, 66, 32, Param::polyMode, true, black);
    addList (main, 718, 66, 58, 32, Param::maxVoices, true, black);
    // Master tune is one of the lists built with the reversed flag set, like the octave and
    // semitone lists of each oscillator.
    addList (main, 888, 20, 58, 32, Param::masterTune, true, black, nullptr, true);
    addList (main, 888, 66, 58, 32, Param::masterFineTune, false, black);
    addSwitch (main, 992, 22, "head_btn_declick", Param::smoothAttack);
    addModulationKnob (main, 1070, 38, loadFilmStrip ("HEAD_knob_glide", 128), smallRing, Param::glide, 2);
    // Glide has both a knob and a list bound to the same parameter.
    addList (main, 1146, 66, 58, 32, Param::glide, false, black);
    addSwitch (main, 1246, 22, "head_btn_legato", Param::glideMode);
}

void Editor::buildMasterColumn()
{
    auto* main = getMainComponent();
    // Both master knobs draw from this one strip.
    const auto* knob = loadFilmStrip ("LIMITER_knob_all", 128);
    addModulationKnob (main, 1897, 346, knob, smallRing, Param::masterPan, 2);
    addList (main, 1882, 408, 84, 32, Param::masterPan, false, EditorSkin::listText);
    addModulationKnob (main, 1897, 483, knob, smallRing, Param::masterVolume, 2);
    addList (main, 1884, 542, 80, 32, Param::masterVolume, false, EditorSkin::listText);
    addSwitch (main, 1909, 139, "limiter_btn_power", Param::limiter);
    addSwitch (main, 1876, 231, "limiter_btn_boost", Param::masterToneBoost);
    addSwitch (main, 1876, 272, "limiter_btn_locut", Param::masterLowCut);
}

void Editor::buildOscillatorRow (int k)
{
    auto* main = getMainComponent();
    const int dy = oscillatorRowPitch * k;
    // This is the one-based oscillator number used in image names. For example, k = 1 yields
    // "OSC2_knob_pos" and "osc2_btn_f1".
    const juce::String n (k + 1);
    const auto white = EditorSkin::whiteText;
    const auto black = EditorSkin::listText;

    // The first oscillator's image name follows a different pattern from the other two. k must lie
    // in 0..2, since this array and the copy, paste and view arrays are indexed by it.
    static const char* const powerImages[] = { "osc1_btn", "osc2_btn_power", "osc3_btn_power" };
    addSwitch (main, 29, 139 + dy, powerImages[k], Param::osc1Power + k);

    static const char* const captions[] = { "OCT", "SEMI", "UNI", "DTN", "SPR" };
    static const int captionX[] = { 158, 256, 355, 454, 550 };
    for (int i = 0; i < 5; ++i)
    {
        // These five captions are plain labels that ignore mouse clicks and are bound to no
        // parameter. Each sits to the left of the list for its column.
        auto caption = std::make_unique<juce::Label> (juce::String(), captions[i]);
        caption->setBounds (captionX[i], 138 + dy, 60, 32);
        caption->setFont (skin.labelFont);
        caption->setColour (juce::Label::textColourId, EditorSkin::captionText);
        caption->setJustificationType (juce::Justification::centredLeft);
        caption->setInterceptsMouseClicks (false, false);
        addControl (main, std::move (caption));
    }

    // Every per-oscillator parameter is reached as the first oscillator's ID plus k. This relies
    // on the three oscillators' IDs being consecutive for each kind of parameter.
    addList (main, 198, 138 + dy, 60, 32, Param::osc1Octave + k, false, white, nullptr, true);
    addList (main, 297, 138 + dy, 60, 32, Param::osc1Semitone + k, false, white, nullptr, true);
    addList (main, 396, 138 + dy, 60, 32, Param::osc1Unison + k, false, white);
    addList (main, 492, 138 + dy, 60, 32, Param::osc1Detune + k, false, white);
    addList (main, 590, 138 + dy, 60, 32, Param::osc1Spread + k, false, white);
    addList (main, 548, 356 + dy, 60, 32, Param::osc1Vibrato + k, false, black);
    addList (main, 512, 278 + dy, 60, 32, Param::osc1Phase + k, false, black);
    addList (main, 584, 278 + dy, 60, 32, Param::osc1PhaseMode + k, true, black);

    // The position knob uses a 256-frame strip with its own ring and margin 3. The slot knobs
    // below use 128 frames, the small ring and margin 2.
    addModulationKnob (main, 33, 294 + dy, loadFilmStrip ("OSC" + n + "_knob_pos", 256), positionRing, Param::osc1Pos + k, 3);
    const auto* slot12 = loadFilmStrip ("OSC" + n + "_knob_slot1_2", 128);
    addModulationKnob (main, 159, 195 + dy, slot12, smallRing, Param::osc1SubOsc + k, 2);
    addModulationKnob (main, 244, 195 + dy, slot12, smallRing, Param::osc1Fx + k, 2);
    addList (main, 156, 256 + dy, 60, 32, Param::osc1SubOscShape + k, true, black);
    addList (main, 240, 256 + dy, 60, 32, Param::osc1FxType + k, true, black, &oscFxTypeTexts());
    const auto* slot34 = loadFilmStrip ("OSC" + n + "_knob_slot3_4", 128);
    addModulationKnob (main, 348, 195 + dy, slot34, smallRing, Param::osc1Pan + k, 2);
    addModulationKnob (main, 433, 195 + dy, slot34, smallRing, Param::osc1Volume + k, 2);
    addSwitch (main, 525, 198 + dy, "osc" + n + "_btn_f1", Param::osc1SendF1 + k);
    addSwitch (main, 579, 198 + dy, "osc" + n + "_btn_f2", Param::osc1SendF2 + k);

    // The buttons are stored per row so that a click can be traced back to its oscillator.
    copyButtons[(size_t) k] = addButton (main, 36, 198 + dy, "osc" + n + "_btn_copy");
    pasteButtons[(size_t) k] = addButton (main, 36, 240 + dy, "osc" + n + "_btn_paste");

    const auto waveform = getEngine().getWaveformDisplay (k);
    // The view draws from the engine's waveform buffer for oscillator k. It listens to the
    // position parameter and to the wavetable data block, so it is notified when either changes.
    // The editor also registers itself as a listener on the view.
    auto* view = addControl (main, std::make_unique<WavetableView> (340 + dy, waveform.data, waveform.size));
    view->addListener (this);
    view->listenTo (parameter (Param::osc1Pos + k));
    view->listenTo (*getEngine().getDataBlock (Block::osc1Wavetable + k));
    wavetableViews[(size_t) k] = view;
}

void Editor::buildNoiseOscillator()
{
    auto* main = getMainComponent();
    addSwitch (main, 689, 139, "noise_btn_power", Param::noiseOscPower);
    addSwitch (main, 716, 230, "noise_btn_loop", Param::noiseOscLoop);
    addSwitch (main, 716, 272, "noise_btn_key", Param::noiseOscKeyTrack);
    const auto* knob = loadFilmStrip ("NOISE_knob_all", 128);
    addModulationKnob (main, 694, 337, knob, smallRing, Param::noiseOscPitch, 2);
    addModulationKnob (main, 780, 337, knob, smallRing, Param::noiseOscOffset, 2);
    addModulationKnob (main, 694, 423, knob, smallRing, Param::noiseOscPan, 2);
    addModulationKnob (main, 780, 423, knob, smallRing, Param::noiseOscVolume, 2);
    addSwitch (main, 710, 508, "noise_btn_f1", Param::noiseOscSendF1);
    addSwitch (main, 764, 508, "noise_btn_f2", Param::noiseOscSendF2);

    // The noise menu is built from the engine and a pair of right and left arrow strips. Its
    // typeface is then taken from the skin's list font.
    noiseMenu = addControl (main, std::make_unique<NoiseOscMenu> (getEngine(), loadFilmStrip ("arrow_black_right", 2),
                                                                   loadFilmStrip ("arrow_black_left", 2)));
    noiseMenu->setTypeface (skin.listFont.getTypefacePtr());
}

void Editor::buildHarmonicFilter()
{
    auto* main = getMainComponent();
    addSwitch (main, 880, 139, "Hfilter_btn_power", Param::harmFilterPower);
    addModulationKnob (main, 978, 194, loadFilmStrip ("H_FILTER_knob_shape", 256), largeRing, Param::harmFilterShape, 3);
    addModulationKnob (main, 999, 351, loadFilmStrip ("H_FILTER_knob_balance", 256), mediumRing, Param::harmFilterBalance, 3);

    const auto response = getEngine().getFilterResponseDisplay();
    // The view is kept as a member. buildHarmonicPanels passes this pointer to the filter panel,
    // so this method must run first for that panel to receive the view.
    harmonicFilterView = addControl (main, std::make_unique<HarmonicFilterView> (response.data, response.size));
    harmonicFilterView->addListener (this);
    // The view listens to the shape and balance parameters and to the curve data block, the same
    // values that the two knobs above edit.
    harmonicFilterView->listenTo (parameter (Param::harmFilterShape));
    harmonicFilterView->listenTo (parameter (Param::harmFilterBalance));
    harmonicFilterView->listenTo (*getEngine().getDataBlock (Block::harmonicFilterCurve));
}

void Editor::buildFilters()
{
    auto* main = getMainComponent();
    const auto black = EditorSkin::listText;
    const auto* slotKnob = loadFilmStrip ("FILTER1_knob_slot1_2_3", 256);

    addSwitch (main, 1237, 139, "filter_btn_power", Param::fltPower);
    addSwitch (main, 1237, 182, "filter_btn_link", Param::fltLink);
    addModulationKnob (main, 1263, 239, slotKnob, mediumRing, Param::fltDrive, 3);

    for (int f = 0; f < 2; ++f)
    {
        // Each filter's six parameters follow on from its mode. For f = 1, the mode is flt1Mode +
        // 6, the cutoff flt1Mode + 7 and the output flt1Mode + 11.
        const int first = Param::flt1Mode + 6 * f; // mode, cutoff, resonance, envelope, source, output
        addList (main, 1626, f == 0 ? 187 : 416, 110, 32, first, true, black, &filterModeTexts());
        // The second filter's cutoff knob sits one pixel to the right of the first filter's and
        // uses its own strip.
        addModulationKnob (main, f == 0 ? 1386 : 1387, f == 0 ? 193 : 419,
                           loadFilmStrip (f == 0 ? "FILTER1_knob_cutoff" : "FILTER2_knob_cutoff", 256), largeRing, first + 1, 2);
        const int y = f == 0 ? 233 : 461;
        addModulationKnob (main, 1537, y, slotKnob, mediumRing, first + 2, 3);
        addModulationKnob (main, 1641, y, slotKnob, mediumRing, first + 3, 3);
        // The third slot knob is bound to offset 5 (output), while offset 4 (source) gets the list
        // below instead of a knob.
        addModulationKnob (main, 1745, y, slotKnob, mediumRing, first + 5, 3);
        addList (main, 1648, f == 0 ? 315 : 543, 64, 32, first + 4, true, black);
    }

    addList (main, 1258, 358, 92, 36, Param::fltKeyTrack, false, black);
    addList (main, 1258, 426, 92, 36, Param::fltVelTrack, false, black);
    addSwitch (main, 1247, 508, "filter_btn_osc", Param::fltInFromOsc);
    addSwitch (main, 1302, 508, "filter_btn_f1", Param::fltInFromF1);
}

void Editor::buildEnvelopes()
{
    auto* main = getMainComponent();
    static const char* const prefixes[] = { "amp_env_fader_", "env1_fader_", "env2_fader_" };
    static const char* const stages[] = { "a", "d", "s", "r" };
    static const int faderX[3][4] = { { 38, 92, 146, 200 }, { 304, 358, 412, 466 }, { 570, 624, 678, 732 } };
    static const int keyScaleX[] = { 72, 338, 602 };
    static const int velScaleX[] = { 190, 456, 722 };

    for (int e = 0; e < 3; ++e)
    {
        // The envelopes have six parameters each, in the order amp, env1, env2. For example, e = 2
        // covers ampEnvAttack + 12 to + 17, with sustain at + 14.
        const int first = Param::ampEnvAttack + 6 * e; // attack, decay, sustain, release, key scale, velocity scale
        for (int s = 0; s < 4; ++s)
            addControl (main, std::make_unique<ParameterFader> (faderX[e][s], loadFilmStrip (juce::String (prefixes[e]) + stages[s], 1),
                                                                parameter (first + s)));
        addList (main, keyScaleX[e], 1346, 60, 32, first + 4, false, EditorSkin::whiteText);
        addList (main, velScaleX[e], 1346, 60, 32, first + 5, false, EditorSkin::whiteText);
    }

    static const int linkX[] = { 23, 289, 554 };
    // This assumes the modulation sources for the three envelopes are consecutive from ampEnv.
    for (int e = 0; e < 3; ++e)
        addModulationLink (main, linkX[e], 1100, ModSource::ampEnv + e);
}

void Editor::buildLfoPanels()
{
    auto* main = getMainComponent();
    const auto white = EditorSkin::whiteText;
    const auto* speedKnob = loadFilmStrip ("MODULATION_knob_speed", 256);
    const auto* shapeKnob = loadFilmStrip ("MODULATION_knob_shape", 256);
    const auto* phaseKnob = loadFilmStrip ("MODULATION_knob_phase", 256);
    const auto& sources = modSourceTexts();

    for (int n = 0; n < 2; ++n)
    {
        // All three LFO-area panels are placed at the same spot, 808 x 1088. The order they are
        // pushed into lfoPanels (LFO 1, LFO 2, vibrato) is the order in which showLfoPage sees
        // them.
        auto* panel = addControl (main, std::make_unique<ControlContainer> (808, 1088, loadFilmStrip ("LFO_back", 1)));
        lfoPanels.push_back (panel);
        // Two knob-and-list pairs occupy the same place, one bound to the speed parameter and one
        // to the speed in milliseconds. Nothing here decides which pair is visible.
        addModulationKnob (panel, 67, 92, speedKnob, mediumRing, Param::lfo1Speed + n, 1);
        addList (panel, 60, 176, 90, 32, Param::lfo1Speed + n, true, white);
        addModulationKnob (panel, 67, 92, speedKnob, mediumRing, Param::lfo1SpeedMs + n, 1);
        addList (panel, 60, 176, 90, 32, Param::lfo1SpeedMs + n, true, white);
        addModulationKnob (panel, 171, 92, shapeKnob, mediumRing, Param::lfo1Shape + n, 1);
        addList (panel, 164, 176, 90, 32, Param::lfo1Shape + n, true, white);
        addModulationKnob (panel, 275, 92, phaseKnob, mediumRing, Param::lfo1Phase + n, 1);
        addList (panel, 268, 176, 90, 32, Param::lfo1Trigger + n, true, white);
        addSwitch (panel, 17, 115, "mod_btn_sync", Param::lfo1Sync + n);
        addSwitch (panel, 57, 257, "mod_btn_bipolar", Param::lfo1Polarity + n);
        addList (panel, 164, 218, 90, 32, Param::lfo1FadeIn + n, false, white);
        // The amount control list names its values with the shared modulation source texts.
        addList (panel, 268, 218, 90, 32, Param::lfo1AmountCtrl + n, true, white, &sources);
        addModulationLink (panel, 14, 13, ModSource::lfo1 + n);
    }

    // The vibrato panel becomes the third entry, matching the third frame of the three-frame tab
    // selector.
    auto* vibrato = addControl (main, std::make_unique<ControlContainer> (808, 1088, loadFilmStrip ("VIBRATO_back", 1)));
    lfoPanels.push_back (vibrato);
    addModulationKnob (vibrato, 67, 92, speedKnob, mediumRing, Param::vibratoRate, 1);
    addList (vibrato, 60, 176, 90, 32, Param::vibratoRate, false, white);
    addModulationKnob (vibrato, 171, 92, shapeKnob, mediumRing, Param::vibratoFadeIn, 1);
    addList (vibrato, 164, 176, 90, 32, Param::vibratoFadeIn, false, white);
    addModulationKnob (vibrato, 275, 92, phaseKnob, mediumRing, Param::vibratoVelScale, 1);
    addList (vibrato, 266, 176, 90, 32, Param::vibratoVelScale, false, white);
    addList (vibrato, 268, 218, 90, 32, Param::vibratoAmountCtrl, true, white, &sources);
    addModulationLink (vibrato, 14, 13, ModSource::vibrato);

    lfoTabSelector = addControl (main, std::make_unique<UISelector> (865, 1101, loadFilmStrip ("mod_btn_lfo_selector", 3), true, this));
    // The stored tab is clamped to 0..2, so an out-of-range slot still picks one of the three
    // panels. showLfoPage is then called directly with the restored value.
    lfoTabSelector->setValue (juce::jlimit (0, 2, getViewSlot (DisplayState::lfoTab)), false);
    showLfoPage (lfoTabSelector->getValue());
}

void Editor::buildMsegPanels()
{
    auto* main = getMainComponent();
    const auto white = EditorSkin::whiteText;
    const auto* speedKnob = loadFilmStrip ("MSEG_knob_speed", 256);
    const auto* smallKnob = loadFilmStrip ("MSEG_knob_small", 128);

    // MSEG 1 curve, MSEG 2 curve, MSEG 1 steps, MSEG 2 steps.
    for (int panelIndex = 0; panelIndex < 4; ++panelIndex)
    {
        // The panel index maps to these values: 0 gives MSEG 1 curve, 1 gives MSEG 2 curve, 2
        // gives MSEG 1 steps and 3 gives MSEG 2 steps. For example, index 3 gives m = 1 and
        // curvePanel false.
        const int m = panelIndex % 2;
        const bool curvePanel = panelIndex < 2;
        auto* panel = addControl (main, std::make_unique<ControlContainer> (1198, 1088,
                                                                              loadFilmStrip (curvePanel ? "MSEG_CURVE_back" : "MSEG_STEP_back", 1)));
        msegPanels.push_back (panel);
        // Each panel's editor is created from the panel index, so curve and step editors for the
        // same MSEG are separate.
        addMsegEditor (panel, panelIndex);

        addModulationKnob (panel, 64, 92, speedKnob, mediumRing, Param::mseg1Speed + m, 1);
        addList (panel, 56, 176, 92, 32, Param::mseg1Speed + m, true, white);
        addModulationKnob (panel, 64, 92, speedKnob, mediumRing, Param::mseg1SpeedMs + m, 1);
        addList (panel, 56, 176, 92, 32, Param::mseg1SpeedMs + m, true, white);
        addSwitch (panel, 15, 115, "mseg_btn_sync", Param::mseg1Sync + m);
        addSwitch (panel, 161, 235, "mseg_btn_mode", Param::mseg1Mode + m);
        addList (panel, 424, 236, 92, 32, Param::mseg1Trigger + m, true, white);
        addModulationKnob (panel, 555, 222, smallKnob, smallRing, Param::mseg1Smooth + m, 2);
        // The middle small knob is bound to tension on curve panels and to step gate on step
        // panels.
        addModulationKnob (panel, 634, 222, smallKnob, smallRing, (curvePanel ? Param::mseg1Tension : Param::mseg1StepGate) + m, 2);
        addModulationKnob (panel, 713, 222, smallKnob, smallRing, Param::mseg1Shuffle + m, 2);
        addModulationLink (panel, 12, 13, ModSource::mseg1 + m);
    }

    msegLock = addControl (main, std::make_unique<UISwitch> (1571, 1323, loadFilmStrip ("mseg_btn_lock", 2), this));
    // Any stored lock value of 1 or more restores the switch as on; the editors are then locked to
    // match before any tab is shown.
    msegLock->setValue (getViewSlot (DisplayState::msegLock) >= 1 ? 1 : 0, false);
    setMsegEditorsLocked (msegLock->getValue() >= 1);

    msegTabSelector = addControl (main, std::make_unique<UISelector> (1253, 1101, loadFilmStrip ("mseg_btn_mseg_selector", 2), true, this));
    // The tab is clamped to 0..1 for the two-frame selector, even though four panels exist.
    // showMsegPage decides which panel a tab shows.
    msegTabSelector->setValue (juce::jlimit (0, 1, getViewSlot (DisplayState::msegTab)), false);
    showMsegPage (msegTabSelector->getValue());
}

} // namespace zarvo
