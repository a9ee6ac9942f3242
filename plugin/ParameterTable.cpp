// The synthesizer's parameter table: one row per parameter with its index, identity, name,
// group, curve, range, default, text, smoothing and host index.

#include "core/ParameterTable.h"

#include "core/BaseParameter.h"
#include "core/ParameterIds.h"
#include "core/ParameterManager.h"
#include "core/ValueTextConverters.h"
#include "effects/CEffectRack.h"
#include "engine/VoiceSettings.h"

#include <array>
#include <iterator>

namespace zarvo
{

namespace
{
    // Alias for ParameterCurve::Stepped, one letter long so that the curve column of
    // kParameterRows stays narrow and the rows line up. Here it marks switches, mode choices and
    // counts such as Poly Mode 0..2 or Max Voices 2..16. Most stepped rows take byCurve in their
    // smoothing column. A few name a time instead: Master Tune, the pitch bend ranges and the
    // octave and semitone rows give 25, and the arp note and tie rows give 0. addRow passes the
    // curve unchanged to the BaseParameter constructor, so the alias alters only the spelling of
    // the table and nothing in what gets registered.
    constexpr auto S = ParameterCurve::Stepped;
    // Alias for ParameterCurve::Linear, the curve of most continuous rows. Those include the
    // 0..100 percentages, the -100..100 pans, detunes and depths, the cutoffs running from 20 to
    // 135.2 or 135, and the 25..10000 speed-in-ms rows. A few linear rows also name their own
    // smoothing: the OSC FX amounts give 75, the modulation matrix depths give 7, and the arp
    // velocity and per-step gate rows give 0. Any other linear row takes byCurve, so the curve's
    // own smoothing time applies to it. Like the other aliases, this is an exact copy of the enum
    // value and not a separate curve.
    constexpr auto L = ParameterCurve::Linear;
    // Alias for ParameterCurve::Geometric. In this table only the two compressor time rows use it:
    // Comp Attack runs from 0.5 to 250 with default 12, and Comp Release from 1 to 500 with
    // default 75. Both keep exponent 1, so addRow never calls setExponent for them, and both take
    // byCurve smoothing. A new row that uses G reaches the BaseParameter constructor through
    // addRow in the same way as any other row. Nothing in this file checks its range against the
    // curve, so any rule that the curve puts on minimum and maximum is left to code that is not in
    // this file.
    constexpr auto G = ParameterCurve::Geometric;
    // Alias for ParameterCurve::Power. In this table only Reverb PreDelay (0..1000, default 0)
    // uses it, and it is also the only row whose exponent column differs from 1: it gives 2.
    // addRow calls setExponent only when the exponent is not 1, so this row is the one that
    // reaches setExponent. Every other row leaves the exponent as the constructor set it. A new
    // power-curve row that wants a shape other than the constructor's must name its exponent in
    // the second-last column. Leaving 1 there means the setter is skipped.
    constexpr auto P = ParameterCurve::Power;

    // Smoothing column: the curve's own smoothing time (none for a stepped parameter).
    constexpr float byCurve = -1000.0f;
    // Host column of the modulation-only parameters, which no host sees.
    constexpr int32_t noHost = -1;

    // One parameter's definition, kept as a plain aggregate of literal members so that
    // kParameterRows can be constexpr. That lets the static_asserts below walk the whole table at
    // compile time, and lets addRow read the rows at run time without building anything first.
    // Every column, the converter included, must therefore stay usable in a constant expression; a
    // column type that is not a literal type stops the table compiling. The rows are written
    // positionally in this field order, so inserting, removing or reordering a field shifts every
    // column of every row. The comment above the table says the same: keep the order of
    // ParameterRow.
    struct ParameterRow
    {
        // Which Param::Id this row defines. rowsInIndexOrder requires row i to hold index i, so
        // the table's order must follow the enum exactly, and a new enumerator needs its row at
        // the matching position. addRow hands the index to the BaseParameter constructor as its
        // first argument. The registration order differs from table order: host-visible rows go
        // first, sorted by host index. So the manager's position for a parameter need not equal
        // its Param::Id, and the code below that walks the manager by position goes by its own
        // count instead of by this index.
        Param::Id index;
        // Identity text of the parameter, which files and the modulation matrix key on.
        // identitiesWellFormed checks at compile time that it is 36 characters: lower-case hex
        // digits with dashes at positions 8, 13, 18 and 23. The text is turned into a value only
        // at registration, by parseUuid in addRow. Upper-case hex, braces or a missing dash
        // therefore stop the build, instead of failing when the plug-in loads. Per the comment
        // above the table, a row that has shipped must keep this text unchanged, or saved data
        // stops matching.
        const char* uuid;
        // Display name, handed to the BaseParameter constructor. readMasterSettingsApart also
        // builds each Master parameter's read group from it by prefixing "Master/": Glide becomes
        // "Master/Glide" and Master Volume becomes "Master/Master Volume". Renaming a Master row
        // therefore also renames its read group. Two Master rows with the same name would share
        // one read group, which undoes the separation that function sets up. Nothing in this file
        // checks names for uniqueness, so keep the Master names distinct by hand.
        const char* name;
        // Group path, written with '/' between levels, as in "Oscillator/OSC 1", "Filter/Filter 2"
        // or "Effects/Reverb". It is passed as the constructor's last argument, after the
        // converter, so its place in the call differs from its place in the row.
        // readMasterSettingsApart matches the exact text "Master", so only top-level Master rows
        // are affected by it. "Master/…" is written only as a read group, never as a row group.
        const char* group;
        // Curve used by the parameter. It is one of the aliases S, L, G or P defined at the top of
        // this namespace, and it is passed to the constructor unchanged. It works together with
        // two other columns. With byCurve in the smoothing column, the curve's own smoothing time
        // applies, and the comment on byCurve says a stepped curve has none. With 1 in the
        // exponent column, addRow leaves the exponent as constructed. A row that changes its curve
        // should therefore be checked against both of those columns.
        ParameterCurve curve;
        // Range and default in the units the converter shows, not normalised. For example, Master
        // Volume runs 0..100 with default 25, Master Tune runs -24..24 with default -12, and the
        // FLT1 and FLT2 cutoffs run 20..135.2 with their default at the top, 135.2. The same three
        // numbers appear for each member of a numbered set: all sixteen Glitch HP rows are 40..135
        // with default 40. When copying a row to make a new one, these three values are the ones
        // most often left stale.
        float minimum, maximum, defaultValue;
        // Value-to-text converter for the row, such as percentText, panText, onOffText or
        // cutoffText, given to the BaseParameter constructor. The stepped mode rows each have
        // their own converter, for example polyModeText, filterModeText or lfoShapeText. That
        // converter's labels have to cover the row's minimum-to-maximum range: LFO Shape spans
        // 0..8 and the FX Type rows span 0..12. Because the table is constexpr, the converter must
        // be something that can be named in a constant expression.
        ValueTextConverter converter;
        // Smoothing time in milliseconds, or the sentinel byCurve. addRow compares the column with
        // byCurve by exact float equality; this works because the sentinel row holds the very same
        // constant. Any other number, 0 included, is passed to setSmoothingMs. So 0 is an explicit
        // setting, not the default: the arp note, velocity, gate and tie rows give 0, while a row
        // with byCurve never calls the setter. A new row that wants the curve's own smoothing must
        // write byCurve and not 0.
        float smoothingMs;
        // Exponent handed to setExponent only when it is not exactly 1.0f. A value of 1 therefore
        // leaves whatever the constructor chose, instead of forcing 1. Only Reverb PreDelay gives
        // 2 here. The comparison is an exact float test, so a typed 1.0 or 1 skips the call, but a
        // computed value that only comes close to 1 would not.
        float exponent;
        // Position the host sees, or noHost for a parameter that only the modulation matrix uses.
        // Visible rows must cover 0 .. Param::hostCount - 1 exactly once; hostIndicesComplete
        // checks this. Table order and host order differ: Master Tone Boost is the seventh row but
        // takes host index 16. addParameterTable sorts by this column before registering. The
        // jassert in addRow then checks that the index the manager handed out matches this column,
        // in debug builds.
        int32_t hostIndex;
    };

    // Files and the modulation matrix know a parameter by its identity, hosts by its host
    // index: never change either of a row that has shipped. Columns in the order of ParameterRow.
    constexpr ParameterRow kParameterRows[] = {
        // Master.
        { Param::masterVolume,      "c31a25da-1916-11e7-93ae-92361f002671", "Master Volume",       "Master",               L,    0,    100,     25, percentText,        byCurve, 1,      0 },
        { Param::masterPan,         "2e9fa6d0-eb2f-460c-8d52-95d47d0ec2d3", "Master Pan",          "Master",               L, -100,    100,      0, panText,            byCurve, 1,      1 },
        { Param::limiter,           "ed7fa04d-7f7b-40e9-9829-d21b8ecfd247", "Limiter",             "Master",               S,    0,      1,      1, onOffText,          byCurve, 1,      2 },
        { Param::masterTune,        "cb91a953-5a85-42ad-9771-fa4db3b956e4", "Master Tune",         "Master",               S,  -24,     24,    -12, integerText,        25,      1,      3 },
        { Param::masterFineTune,    "d8d8ab7b-7a8f-4d06-bb2f-55175d7371cb", "Master Fine Tune",    "Master",               L, -100,    100,      0, integerText,        byCurve, 1,      4 },
        { Param::smoothAttack,      "53f15346-3457-4f78-ae5d-9750a063d3ab", "Smooth Attack",       "Master",               S,    0,      1,      0, onOffText,          byCurve, 1,      5 },
        { Param::masterToneBoost,   "cf9cf548-fddc-40d6-82b3-985737a76c52", "Master Tone Boost",   "Master",               S,    0,      1,      1, onOffText,          byCurve, 1,     16 },
        { Param::masterLowCut,      "05e4bf5a-1774-4f36-b2d8-a96c771bf473", "Master Low Cut",      "Master",               S,    0,      1,      0, onOffText,          byCurve, 1,     17 },
        { Param::oscOversampling,   "c5ef4f0b-3df1-41c9-b292-a63a36a78046", "OSC Oversampling",    "Master",               S,    0,      1,      0, onOffText,          byCurve, 1,     18 },
        { Param::polyMode,          "f823d680-62f5-469f-bb83-e5e9c6670a52", "Poly Mode",           "Master",               S,    0,      2,      0, polyModeText,       byCurve, 1,      6 },
        { Param::maxVoices,         "5fa58475-d952-4e5d-97b5-d059cfdadf7e", "Max Voices",          "Master",               S,    2,     16,      4, integerText,        byCurve, 1,      7 },
        { Param::pitchBendDown,     "f257287c-8259-4831-b9f5-ff2e69496650", "PitchBend Down",      "Master",               S,    0,     24,      2, integerText,        25,      1,      8 },
        { Param::pitchBendUp,       "7ea117e7-7232-4636-b1cc-e30dcd3b3361", "PitchBend Up",        "Master",               S,    0,     24,      2, integerText,        25,      1,      9 },
        { Param::glide,             "dac93789-7b07-4dbb-8093-08308f5308ef", "Glide",               "Master",               L,    0,    100,      0, percentText,        byCurve, 1,     10 },
        { Param::glideMode,         "b520b5e2-9abf-4f3f-bee0-fb20ed244ef7", "Glide Mode",          "Master",               S,    0,      1,      0, glideModeText,      byCurve, 1,     11 },
        { Param::fxPower,           "3fb89e4b-4d05-4ae4-825a-e4c26dd6f75d", "FX Power",            "Master",               S,    0,      1,      1, onOffText,          byCurve, 1,     12 },
        { Param::glitchPower,       "330bdfff-dcd8-477e-a9ad-0e5e55c12f93", "Glitch Power",        "Master",               S,    0,      1,      0, onOffText,          byCurve, 1,     13 },
        { Param::arpPower,          "2a867ec6-0f0c-4d02-959f-0d246c2dfeb0", "Arp Power",           "Master",               S,    0,      1,      0, onOffText,          byCurve, 1,     14 },
        { Param::modMtxPower,       "d5f54dea-84e1-4a75-9362-3585896551ef", "ModMtx Power",        "Master",               S,    0,      1,      1, onOffText,          byCurve, 1,     15 },

        // Oscillators.
        { Param::osc1Power,         "4fb52ccf-90b1-481a-be7c-51a5760f818b", "OSC1 Power",          "Oscillator/OSC 1",     S,    0,      1,      1, onOffText,          byCurve, 1,     19 },
        { Param::osc2Power,         "9f88f5e8-ea25-47dc-a15e-e56c9d6a9267", "OSC2 Power",          "Oscillator/OSC 2",     S,    0,      1,      0, onOffText,          byCurve, 1,     37 },
        { Param::osc3Power,         "f68693c6-a59e-4dca-8d20-2911f97a6acd", "OSC3 Power",          "Oscillator/OSC 3",     S,    0,      1,      0, onOffText,          byCurve, 1,     55 },
        { Param::osc1Pos,           "8189b8cb-6aba-4960-b725-88afbb018e1f", "OSC1 Pos",            "Oscillator/OSC 1",     L,    0,    100,      0, percentText,        byCurve, 1,     20 },
        { Param::osc2Pos,           "d2e8d0ca-a80d-4068-9b67-e8a0b8230f5c", "OSC2 Pos",            "Oscillator/OSC 2",     L,    0,    100,      0, percentText,        byCurve, 1,     38 },
        { Param::osc3Pos,           "d5cfacd9-912c-4a1c-81e1-b2a1c2746d9c", "OSC3 Pos",            "Oscillator/OSC 3",     L,    0,    100,      0, percentText,        byCurve, 1,     56 },
        { Param::osc1Octave,        "afe9497d-a26b-43a3-bfe5-c4b3e4f510cf", "OSC1 Octave",         "Oscillator/OSC 1",     S,   -3,      3,      0, integerText,        25,      1,     21 },
        { Param::osc2Octave,        "ccaf913d-756e-4430-9898-582fb8da314a", "OSC2 Octave",         "Oscillator/OSC 2",     S,   -3,      3,      0, integerText,        25,      1,     39 },
        { Param::osc3Octave,        "00b6b230-b124-446e-9a74-87f0e4ba910f", "OSC3 Octave",         "Oscillator/OSC 3",     S,   -3,      3,      0, integerText,        25,      1,     57 },
        { Param::osc1Semitone,      "caeb1423-5836-4269-8c12-26ff911d7405", "OSC1 Semitone",       "Oscillator/OSC 1",     S,  -12,     12,      0, integerText,        25,      1,     22 },
        { Param::osc2Semitone,      "577dbb6f-2a1b-4571-aef4-4943c9ca66b8", "OSC2 Semitone",       "Oscillator/OSC 2",     S,  -12,     12,      0, integerText,        25,      1,     40 },
        { Param::osc3Semitone,      "9b30528f-b1f4-4cfa-a44f-bce3ddcaf08d", "OSC3 Semitone",       "Oscillator/OSC 3",     S,  -12,     12,      0, integerText,        25,      1,     58 },
        { Param::osc1Unison,        "bd29ddab-11df-4aa9-85c9-c1714c5401b3", "OSC1 Unison",         "Oscillator/OSC 1",     S,    1,      8,      1, integerText,        byCurve, 1,     23 },
        { Param::osc2Unison,        "2103f315-32eb-4f63-89c6-1cbe5ee5c949", "OSC2 Unison",         "Oscillator/OSC 2",     S,    1,      8,      1, integerText,        byCurve, 1,     41 },
        { Param::osc3Unison,        "25b750d5-5be6-45b2-9953-b2a562df8ebc", "OSC3 Unison",         "Oscillator/OSC 3",     S,    1,      8,      1, integerText,        byCurve, 1,     59 },
        { Param::osc1Detune,        "77598d44-9dbb-47f5-803c-736362dabf16", "OSC1 Detune",         "Oscillator/OSC 1",     L, -100,    100,      0, integerText,        byCurve, 1,     24 },
        { Param::osc2Detune,        "c160c054-4339-4ea5-a614-d4f573e91622", "OSC2 Detune",         "Oscillator/OSC 2",     L, -100,    100,      0, integerText,        byCurve, 1,     42 },
        { Param::osc3Detune,        "5891906a-669a-45a3-b700-629ffa3f69a1", "OSC3 Detune",         "Oscillator/OSC 3",     L, -100,    100,      0, integerText,        byCurve, 1,     60 },
        { Param::osc1Spread,        "3b426cd3-0fc5-4354-9716-f0571f83ed56", "OSC1 Spread",         "Oscillator/OSC 1",     L,    0,    100,      0, integerText,        byCurve, 1,     25 },
        { Param::osc2Spread,        "33545c86-1f0d-4e49-a46b-8edd387b0d4b", "OSC2 Spread",         "Oscillator/OSC 2",     L,    0,    100,      0, integerText,        byCurve, 1,     43 },
        { Param::osc3Spread,        "baf1e77a-feaa-4e0f-842f-2006b71c631d", "OSC3 Spread",         "Oscillator/OSC 3",     L,    0,    100,      0, integerText,        byCurve, 1,     61 },
        { Param::osc1SubOsc,        "a5629210-5605-45b2-833b-1b944e73be5f", "OSC1 SubOsc",         "Oscillator/OSC 1",     L,    0,    100,      0, percentText,        byCurve, 1,     26 },
        { Param::osc2SubOsc,        "d71c2beb-f231-4f92-ba5f-b731227ec733", "OSC2 SubOsc",         "Oscillator/OSC 2",     L,    0,    100,      0, percentText,        byCurve, 1,     44 },
        { Param::osc3SubOsc,        "14751a71-6591-4f02-bdb4-448917e4693c", "OSC3 SubOsc",         "Oscillator/OSC 3",     L,    0,    100,      0, percentText,        byCurve, 1,     62 },
        { Param::osc1SubOscShape,   "5546ea30-ee46-4504-992b-f422fa4f7835", "OSC1 SubOsc Shape",   "Oscillator/OSC 1",     S,    0,      2,      0, subOscShapeText,    byCurve, 1,     27 },
        { Param::osc2SubOscShape,   "bc1ba121-6927-41c6-a695-53caccf60468", "OSC2 SubOsc Shape",   "Oscillator/OSC 2",     S,    0,      2,      0, subOscShapeText,    byCurve, 1,     45 },
        { Param::osc3SubOscShape,   "508b4dce-1edc-4eb8-a2b5-c95b022bf3b6", "OSC3 SubOsc Shape",   "Oscillator/OSC 3",     S,    0,      2,      0, subOscShapeText,    byCurve, 1,     63 },
        { Param::osc1Fx,            "84a894a6-bfbb-46be-b6b3-55d38977018e", "OSC1 FX",             "Oscillator/OSC 1",     L,    0,    100,      0, percentText,        75,      1,     28 },
        { Param::osc2Fx,            "15e919ac-dc1d-4e8c-b6a6-7a632a4cfc65", "OSC2 FX",             "Oscillator/OSC 2",     L,    0,    100,      0, percentText,        75,      1,     46 },
        { Param::osc3Fx,            "cebc0c42-23e5-4575-ba3e-bd47c1e3b649", "OSC3 FX",             "Oscillator/OSC 3",     L,    0,    100,      0, percentText,        75,      1,     64 },
        { Param::osc1FxType,        "abc71d0b-9a11-4d5d-ade1-836b026b51f8", "OSC1 FX Type",        "Oscillator/OSC 1",     S,    0,     12,      0, oscFxTypeText,      byCurve, 1,     29 },
        { Param::osc2FxType,        "3ea39047-7186-4346-a7e0-0a48e84b946c", "OSC2 FX Type",        "Oscillator/OSC 2",     S,    0,     12,      0, oscFxTypeText,      byCurve, 1,     47 },
        { Param::osc3FxType,        "8ae28ead-8a2f-4a32-a49e-eb8dc4210ca6", "OSC3 FX Type",        "Oscillator/OSC 3",     S,    0,     12,      0, oscFxTypeText,      byCurve, 1,     65 },
        { Param::osc1Vibrato,       "5b5973e8-13e1-4235-8931-1592cc542718", "OSC1 Vibrato",        "Oscillator/OSC 1",     L,    0,    100,      0, percentText,        byCurve, 1,     30 },
        { Param::osc2Vibrato,       "1e994377-cb12-4e80-90a6-a941c7e8db82", "OSC2 Vibrato",        "Oscillator/OSC 2",     L,    0,    100,      0, percentText,        byCurve, 1,     48 },
        { Param::osc3Vibrato,       "1010762f-ac7d-4552-95e3-8fd09ca6d1ee", "OSC3 Vibrato",        "Oscillator/OSC 3",     L,    0,    100,      0, percentText,        byCurve, 1,     66 },
        { Param::osc1Phase,         "98145723-5950-45df-8b3d-9a208fde6d54", "OSC1 Phase",          "Oscillator/OSC 1",     L,    0,    100,      0, percentText,        byCurve, 1,     31 },
        { Param::osc2Phase,         "df6271ed-89ca-4663-b36d-dfda61ac8d96", "OSC2 Phase",          "Oscillator/OSC 2",     L,    0,    100,      0, percentText,        byCurve, 1,     49 },
        { Param::osc3Phase,         "9560d644-8795-4a31-b02b-4a94865f9581", "OSC3 Phase",          "Oscillator/OSC 3",     L,    0,    100,      0, percentText,        byCurve, 1,     67 },
        { Param::osc1PhaseMode,     "2096643a-6a74-4988-bc36-239866eb4190", "OSC1 Phase Mode",     "Oscillator/OSC 1",     S,    0,      2,      1, phaseModeText,      byCurve, 1,     32 },
        { Param::osc2PhaseMode,     "5944c6e7-0631-4870-9dc6-31884c5a4a9b", "OSC2 Phase Mode",     "Oscillator/OSC 2",     S,    0,      2,      1, phaseModeText,      byCurve, 1,     50 },
        { Param::osc3PhaseMode,     "586172d0-05cf-468a-ab8a-22ebcbf5f685", "OSC3 Phase Mode",     "Oscillator/OSC 3",     S,    0,      2,      1, phaseModeText,      byCurve, 1,     68 },
        { Param::osc1Volume,        "3cbd87c6-86e1-4599-beb0-193110a1863e", "OSC1 Volume",         "Oscillator/OSC 1",     L,    0,    100,    100, percentText,        byCurve, 1,     33 },
        { Param::osc2Volume,        "ab4aa9a3-22fb-40e8-be7f-035b41378673", "OSC2 Volume",         "Oscillator/OSC 2",     L,    0,    100,    100, percentText,        byCurve, 1,     51 },
        { Param::osc3Volume,        "5071c09d-8735-420d-8173-abde1956b09b", "OSC3 Volume",         "Oscillator/OSC 3",     L,    0,    100,    100, percentText,        byCurve, 1,     69 },
        { Param::osc1Pan,           "ef7e2208-c5ff-48d9-b479-bae062734403", "OSC1 Pan",            "Oscillator/OSC 1",     L, -100,    100,      0, panText,            byCurve, 1,     34 },
        { Param::osc2Pan,           "3ee90ab4-74f2-46af-932c-a5443e50755d", "OSC2 Pan",            "Oscillator/OSC 2",     L, -100,    100,      0, panText,            byCurve, 1,     52 },
        { Param::osc3Pan,           "0b4fccb2-e575-422b-819b-d8fe014b711a", "OSC3 Pan",            "Oscillator/OSC 3",     L, -100,    100,      0, panText,            byCurve, 1,     70 },
        { Param::osc1SendF1,        "a26105df-f579-4723-867d-99092c31813b", "OSC1 Send F1",        "Oscillator/OSC 1",     S,    0,      1,      1, onOffText,          byCurve, 1,     35 },
        { Param::osc2SendF1,        "35090290-9e5d-47f1-ab8f-3963cb010a80", "OSC2 Send F1",        "Oscillator/OSC 2",     S,    0,      1,      1, onOffText,          byCurve, 1,     53 },
        { Param::osc3SendF1,        "0d2dfbc4-2f13-42db-ab4d-ecc686872218", "OSC3 Send F1",        "Oscillator/OSC 3",     S,    0,      1,      1, onOffText,          byCurve, 1,     71 },
        { Param::osc1SendF2,        "4ee9fb94-ba53-4f85-9e3e-7074eb7c2fa0", "OSC1 Send F2",        "Oscillator/OSC 1",     S,    0,      1,      0, onOffText,          byCurve, 1,     36 },
        { Param::osc2SendF2,        "66f89282-8d71-4597-90b4-9d8a307e140d", "OSC2 Send F2",        "Oscillator/OSC 2",     S,    0,      1,      0, onOffText,          byCurve, 1,     54 },
        { Param::osc3SendF2,        "04dfc65e-0550-4497-9c59-287e626f1c1e", "OSC3 Send F2",        "Oscillator/OSC 3",     S,    0,      1,      0, onOffText,          byCurve, 1,     72 },

        // Harmonic filter.
        { Param::harmFilterPower,   "c4aaa0a4-1938-48f6-849d-30719e63cfce", "HarmFilter Power",    "Harmonic Filter",      S,    0,      1,      1, onOffText,          byCurve, 1,     73 },
        { Param::harmFilterShape,   "25da9b4d-d657-4476-87d2-9f190c0bcf4e", "HarmFilter Shape",    "Harmonic Filter",      L,    0,    100,     50, percentText,        byCurve, 1,     74 },
        { Param::harmFilterBalance, "f3533832-d476-46ae-a7ea-46a08aa994a2", "HarmFilter Balance",  "Harmonic Filter",      L,    0,    100,     50, percentText,        byCurve, 1,     75 },
        { Param::harmFilterMakeup,  "22131590-371f-4b31-8d13-5d897f739e64", "HarmFilter Makeup",   "Harmonic Filter",      S,    0,      1,      0, onOffText,          byCurve, 1,     76 },

        // Noise oscillator.
        { Param::noiseOscPower,     "acee92b1-85a1-44b8-b37f-100e35c0d9ac", "NoiseOSC Power",      "Oscillator/Noise OSC", S,    0,      1,      0, onOffText,          byCurve, 1,    523 },
        { Param::noiseOscPitch,     "572665d5-722b-4937-8e84-ba6fdafe2583", "NoiseOSC Pitch",      "Oscillator/Noise OSC", L,  -48,     48,      0, decimalText,        byCurve, 1,     77 },
        { Param::noiseOscOffset,    "85f9631f-96f1-4caf-9926-184d93d8c2ae", "NoiseOSC Offset",     "Oscillator/Noise OSC", L,    0,    100,      0, percentText,        byCurve, 1,     78 },
        { Param::noiseOscLoop,      "e4ce7488-25bc-4075-8bb4-e74df75a4a16", "NoiseOSC Loop",       "Oscillator/Noise OSC", S,    0,      1,      1, onOffText,          byCurve, 1,     79 },
        { Param::noiseOscKeyTrack,  "62b5ae69-50b0-4157-af21-b371b4d5a934", "NoiseOSC KeyTrack",   "Oscillator/Noise OSC", S,    0,      1,      0, onOffText,          byCurve, 1,     80 },
        { Param::noiseOscVolume,    "44c7219d-0e9b-4460-bbc2-fbff216e1fc9", "NoiseOSC Volume",     "Oscillator/Noise OSC", L,    0,    100,    100, percentText,        byCurve, 1,     81 },
        { Param::noiseOscPan,       "e32e5ab6-5566-4a62-b462-277161afd149", "NoiseOSC Pan",        "Oscillator/Noise OSC", L, -100,    100,      0, panText,            byCurve, 1,     82 },
        { Param::noiseOscSendF1,    "81f600f6-92e7-4eb2-9a57-a2e3361b0875", "NoiseOSC Send F1",    "Oscillator/Noise OSC", S,    0,      1,      1, onOffText,          byCurve, 1,     83 },
        { Param::noiseOscSendF2,    "824202c5-24b4-42af-827d-ceb391dbbe3a", "NoiseOSC Send F2",    "Oscillator/Noise OSC", S,    0,      1,      0, onOffText,          byCurve, 1,     84 },

        // Filters.
        { Param::fltPower,          "169a3240-001f-4c80-ba43-2c6bc2de6eb7", "FLT Power",           "Filter",               S,    0,      1,      1, onOffText,          byCurve, 1,     85 },
        { Param::fltDrive,          "3de0c39e-355f-4447-800a-1dcc3ca8332a", "FLT Drive",           "Filter",               L,    0,     24,      0, decibelText,        byCurve, 1,     87 },
        { Param::fltKeyTrack,       "a00df632-e1cf-4edf-9a75-35c267288d11", "FLT KeyTrack",        "Filter",               L,    0,    100,      0, percentText,        byCurve, 1,     88 },
        { Param::fltVelTrack,       "0a5e365a-8eff-4607-b326-a38416c54dbf", "FLT VelTrack",        "Filter",               L, -100,    100,      0, percentText,        byCurve, 1,     89 },
        { Param::flt1Mode,          "820fde80-bab6-4028-925d-c220439b82b6", "FLT1 Mode",           "Filter/Filter 1",      S,    0,     16,      0, filterModeText,     byCurve, 1,     92 },
        { Param::flt1Cutoff,        "5cb1f220-2591-45d9-8c5a-348fd3232645", "FLT1 Cutoff",         "Filter/Filter 1",      L,   20, 135.2f, 135.2f, cutoffText,         byCurve, 1,     93 },
        { Param::flt1Resonance,     "299647e6-48d4-4f88-b370-770e896f6126", "FLT1 Resonance",      "Filter/Filter 1",      L,    0,    100,      0, percentText,        byCurve, 1,     94 },
        { Param::flt1Envelope,      "9440191e-dc5c-4fa8-ab7d-cda9d84d4b00", "FLT1 Envelope",       "Filter/Filter 1",      L, -100,    100,      0, percentText,        byCurve, 1,     95 },
        { Param::flt1EnvSrc,        "7f9e4388-9da0-4505-9cfe-95bafc9a21fb", "FLT1 Env Src",        "Filter/Filter 1",      S,    0,      1,      0, envSourceText,      byCurve, 1,     96 },
        { Param::flt1Output,        "2c7b03f7-1a96-4e85-9351-518a470a7c4c", "FLT1 Output",         "Filter/Filter 1",      L,    0,    100,     50, percentText,        byCurve, 1,     97 },
        { Param::flt2Mode,          "40d14eeb-c032-4e92-9bbc-f1bbf22324a0", "FLT2 Mode",           "Filter/Filter 2",      S,    0,     16,      0, filterModeText,     byCurve, 1,     98 },
        { Param::flt2Cutoff,        "24bd63df-948d-4001-a0e4-ace56a1e12f7", "FLT2 Cutoff",         "Filter/Filter 2",      L,   20, 135.2f, 135.2f, cutoffText,         byCurve, 1,     99 },
        { Param::flt2Resonance,     "9b1c3df7-4703-4c07-84be-88c9605e05d2", "FLT2 Resonance",      "Filter/Filter 2",      L,    0,    100,      0, percentText,        byCurve, 1,    100 },
        { Param::flt2Envelope,      "c5c13c43-6b52-4796-98c3-aa7c40ca25c0", "FLT2 Envelope",       "Filter/Filter 2",      L, -100,    100,      0, percentText,        byCurve, 1,    101 },
        { Param::flt2Src,           "b9f726f0-4fa5-4854-9355-cc033a55bcfe", "FLT2 Src",            "Filter/Filter 2",      S,    0,      1,      0, envSourceText,      byCurve, 1,    102 },
        { Param::flt2Output,        "280a9b5d-8045-4cd0-b7ae-5732a3e413bb", "FLT2 Output",         "Filter/Filter 2",      L,    0,    100,     50, percentText,        byCurve, 1,    103 },
        { Param::fltInFromOsc,      "38e894f8-256d-4d52-b425-23c4f4388ad9", "FLT In from OSC",     "Filter",               S,    0,      1,      1, onOffText,          byCurve, 1,     91 },
        { Param::fltInFromF1,       "4727903e-1e55-4c9f-b024-fc4bdbfd415a", "FLT In from F1",      "Filter",               S,    0,      1,      0, onOffText,          byCurve, 1,     90 },
        { Param::fltLink,           "c03abf37-9dc7-4374-a1b6-d2038ee54027", "FLT Link",            "Filter",               S,    0,      1,      0, onOffText,          byCurve, 1,     86 },

        // Envelopes.
        { Param::ampEnvAttack,      "4b0e69be-b36a-45a7-be96-c696b8a846f3", "AmpEnv Attack",       "Envelope/Amp Env",     L,    0,    100,      0, percentText,        byCurve, 1,    104 },
        { Param::ampEnvDecay,       "0682bf72-959a-44b0-afb0-1ee276cedd00", "AmpEnv Decay",        "Envelope/Amp Env",     L,    0,    100,     30, percentText,        byCurve, 1,    105 },
        { Param::ampEnvSustain,     "54118ecc-0522-4b93-8b06-1ff2cbffd319", "AmpEnv Sustain",      "Envelope/Amp Env",     L,    0,    100,     70, percentText,        byCurve, 1,    106 },
        { Param::ampEnvRelease,     "924a306c-5d82-4e79-ba8e-da1b7e34f303", "AmpEnv Release",      "Envelope/Amp Env",     L,    0,    100,     25, percentText,        byCurve, 1,    107 },
        { Param::ampEnvKeyScale,    "ee3e9201-3dfa-45e3-930b-f6d475f4078f", "AmpEnv KeyScale",     "Envelope/Amp Env",     L,    0,    100,      0, percentText,        byCurve, 1,    108 },
        { Param::ampEnvVelScale,    "b62d72df-4e55-4df5-b569-6be9cae5a7af", "AmpEnv VelScale",     "Envelope/Amp Env",     L,    0,    100,      0, percentText,        byCurve, 1,    109 },
        { Param::env1Attack,        "9d0db3f4-7768-4c03-a6b8-377d4886b0a2", "Env1 Attack",         "Envelope/Env 1",       L,    0,    100,      0, percentText,        byCurve, 1,    110 },
        { Param::env1Decay,         "546de507-7a2b-42b3-9f1e-ecbcc13fd7c6", "Env1 Decay",          "Envelope/Env 1",       L,    0,    100,     30, percentText,        byCurve, 1,    111 },
        { Param::env1Sustain,       "2b5fce79-7f29-4d03-b9a4-7a45312ab556", "Env1 Sustain",        "Envelope/Env 1",       L,    0,    100,     70, percentText,        byCurve, 1,    112 },
        { Param::env1Release,       "a7156557-bf1f-44c2-a703-4fe8d8e6c83e", "Env1 Release",        "Envelope/Env 1",       L,    0,    100,     25, percentText,        byCurve, 1,    113 },
        { Param::env1KeyScale,      "dd093fa4-e9c3-4034-8c0c-6371fc6f5a94", "Env1 KeyScale",       "Envelope/Env 1",       L,    0,    100,      0, percentText,        byCurve, 1,    114 },
        { Param::env1VelScale,      "b73af2b6-96c6-458f-8922-844062a66ce3", "Env1 VelScale",       "Envelope/Env 1",       L,    0,    100,      0, percentText,        byCurve, 1,    115 },
        { Param::env2Attack,        "4bac2880-d631-469b-9e4f-2c20f4a4d244", "Env2 Attack",         "Envelope/Env 2",       L,    0,    100,      0, percentText,        byCurve, 1,    116 },
        { Param::env2Decay,         "1fb8166c-fe8e-4438-b225-8e8574b21afa", "Env2 Decay",          "Envelope/Env 2",       L,    0,    100,     30, percentText,        byCurve, 1,    117 },
        { Param::env2Sustain,       "d6bfbce4-464b-42ee-87cb-c562d737e0b1", "Env2 Sustain",        "Envelope/Env 2",       L,    0,    100,     70, percentText,        byCurve, 1,    118 },
        { Param::env2Release,       "fb9c6129-8338-48a7-8812-21fd4c0b0212", "Env2 Release",        "Envelope/Env 2",       L,    0,    100,     25, percentText,        byCurve, 1,    119 },
        { Param::env2KeyScale,      "a68197a4-488e-4c4b-b032-9de4178943f8", "Env2 KeyScale",       "Envelope/Env 2",       L,    0,    100,      0, percentText,        byCurve, 1,    120 },
        { Param::env2VelScale,      "df20f975-d918-44ca-bdea-5a22c8906e7e", "Env2 VelScale",       "Envelope/Env 2",       L,    0,    100,      0, percentText,        byCurve, 1,    121 },

        // LFOs.
        { Param::lfo1Speed,         "47570025-080e-4399-8d46-f2d4791c5e7f", "LFO1 Speed",          "Lfo/Lfo 1",            S,    3,     29,     12, syncDivisionText,   byCurve, 1,    123 },
        { Param::lfo2Speed,         "6119c315-61ee-4547-82c1-92cc3e900711", "LFO2 Speed",          "Lfo/Lfo 2",            S,    3,     29,     12, syncDivisionText,   byCurve, 1,    133 },
        { Param::lfo1SpeedMs,       "e9123018-40a8-497e-8c4a-7a9f6c2cf88b", "LFO1 Speed ms",       "Lfo/Lfo 1",            L,   25,  10000,   1000, timeText,           byCurve, 1,    124 },
        { Param::lfo2SpeedMs,       "9624331f-559d-4b86-8a25-f3cd5efee202", "LFO2 Speed ms",       "Lfo/Lfo 2",            L,   25,  10000,   1000, timeText,           byCurve, 1,    134 },
        { Param::lfo1Sync,          "ba0a48c0-ec63-4a42-8628-53a57d8b3633", "LFO1 Sync",           "Lfo/Lfo 1",            S,    0,      1,      1, onOffText,          byCurve, 1,    122 },
        { Param::lfo2Sync,          "62c15f6c-b878-4441-a1ea-ebbad706dac9", "LFO2 Sync",           "Lfo/Lfo 2",            S,    0,      1,      1, onOffText,          byCurve, 1,    132 },
        { Param::lfo1Shape,         "344e7c03-299f-458e-bd57-498aa746b3bc", "LFO1 Shape",          "Lfo/Lfo 1",            S,    0,      8,      1, lfoShapeText,       byCurve, 1,    125 },
        { Param::lfo2Shape,         "b92b5523-ae5b-4687-aa2f-7a1d9f7231e6", "LFO2 Shape",          "Lfo/Lfo 2",            S,    0,      8,      1, lfoShapeText,       byCurve, 1,    135 },
        { Param::lfo1Trigger,       "f445bca6-cceb-4d40-b9a8-77999831152f", "LFO1 Trigger",        "Lfo/Lfo 1",            S,    0,      2,      0, triggerModeText,    byCurve, 1,    126 },
        { Param::lfo2Trigger,       "d351e7c9-d24f-456b-8a5e-8eee1303a083", "LFO2 Trigger",        "Lfo/Lfo 2",            S,    0,      2,      0, triggerModeText,    byCurve, 1,    136 },
        { Param::lfo1Phase,         "4f3ace7d-272f-4330-b260-8724932f261f", "LFO1 Phase",          "Lfo/Lfo 1",            L,    0,    360,      0, integerText,        byCurve, 1,    127 },
        { Param::lfo2Phase,         "af004882-44bd-447c-904a-a1f817088a18", "LFO2 Phase",          "Lfo/Lfo 2",            L,    0,    360,      0, integerText,        byCurve, 1,    137 },
        { Param::lfo1RndPhase,      "e6d62a9e-857c-4aa9-af17-917a95150c02", "LFO1 Rnd Phase",      "Lfo/Lfo 1",            S,    0,      1,      0, onOffText,          byCurve, 1,    128 },
        { Param::lfo2RndPhase,      "5aab1c3f-4e76-43d9-b20e-9c464ad00319", "LFO2 Rnd Phase",      "Lfo/Lfo 2",            S,    0,      1,      0, onOffText,          byCurve, 1,    138 },
        { Param::lfo1FadeIn,        "905415fb-d180-4434-8a53-47109c42464a", "LFO1 FadeIn",         "Lfo/Lfo 1",            L,    0,    100,     10, percentText,        byCurve, 1,    129 },
        { Param::lfo2FadeIn,        "c634fffc-af85-40ce-b03e-f61b43cd432d", "LFO2 FadeIn",         "Lfo/Lfo 2",            L,    0,    100,     10, percentText,        byCurve, 1,    139 },
        { Param::lfo1Polarity,      "66a0daad-cdd0-4001-84a3-cfe3291d3597", "LFO1 Polarity",       "Lfo/Lfo 1",            S,    0,      1,      1, polarityText,       byCurve, 1,    130 },
        { Param::lfo2Polarity,      "6670ca43-6714-4afe-8b70-4bc6114ffff5", "LFO2 Polarity",       "Lfo/Lfo 2",            S,    0,      1,      1, polarityText,       byCurve, 1,    140 },
        { Param::lfo1AmountCtrl,    "a57e13f0-bf0b-41fc-b545-0652988838ba", "LFO1 Amount Ctrl",    "Lfo/Lfo 1",            S,    0,     21,      0, modSourceText,      byCurve, 1,    131 },
        { Param::lfo2AmountCtrl,    "b4275b16-f64d-4c84-8b67-5959229f9509", "LFO2 Amount Ctrl",    "Lfo/Lfo 2",            S,    0,     21,      0, modSourceText,      byCurve, 1,    141 },

        // Vibrato.
        { Param::vibratoRate,       "6a81384b-6aa7-4a05-b429-2877c7523598", "Vibrato Rate",        "Lfo/Vibrato",          L,    0,    100,     33, percentText,        byCurve, 1,    142 },
        { Param::vibratoFadeIn,     "963b47c0-9d4c-4117-a169-48d9b134d0c9", "Vibrato FadeIn",      "Lfo/Vibrato",          L,    0,    100,     20, percentText,        byCurve, 1,    143 },
        { Param::vibratoVelScale,   "68fbf421-be1e-4b1b-b05c-77c3c435166b", "Vibrato VelScale",    "Lfo/Vibrato",          L,    0,    100,     75, percentText,        byCurve, 1,    144 },
        { Param::vibratoAmountCtrl, "c824eab3-5be2-4005-a3fd-084e7ddd719a", "Vibrato Amount Ctrl", "Lfo/Vibrato",          S,    0,     21,      0, modSourceText,      byCurve, 1,    145 },

        // MSEGs.
        { Param::mseg1Trigger,      "3f0991ec-d4af-4172-abbb-0298b7ec8820", "MSEG1 Trigger",       "MSEG/MSEG 1",          S,    0,      2,      0, triggerModeText,    byCurve, 1,    146 },
        { Param::mseg2Trigger,      "114cb72d-a492-473d-852f-3c89e1255e57", "MSEG2 Trigger",       "MSEG/MSEG 2",          S,    0,      2,      0, triggerModeText,    byCurve, 1,    156 },
        { Param::mseg1Speed,        "4f63383e-602e-4c0d-b25f-3b95857c384e", "MSEG1 Speed",         "MSEG/MSEG 1",          S,    3,     29,      9, syncDivisionText,   byCurve, 1,    148 },
        { Param::mseg2Speed,        "70737da5-4758-46ae-9ba1-7f78821dad01", "MSEG2 Speed",         "MSEG/MSEG 2",          S,    3,     29,      9, syncDivisionText,   byCurve, 1,    158 },
        { Param::mseg1SpeedMs,      "fedccfe1-d2c5-4c85-9f7d-8958cec108ed", "MSEG1 Speed ms",      "MSEG/MSEG 1",          L,   25,  10000,   1000, timeText,           byCurve, 1,    149 },
        { Param::mseg2SpeedMs,      "e2dab06f-76ed-4e2e-bab4-eb45001cfe7b", "MSEG2 Speed ms",      "MSEG/MSEG 2",          L,   25,  10000,   1000, timeText,           byCurve, 1,    159 },
        { Param::mseg1Sync,         "a68629a9-5ae5-4bb9-9675-0122922e3f7e", "MSEG1 Sync",          "MSEG/MSEG 1",          S,    0,      1,      1, onOffText,          byCurve, 1,    147 },
        { Param::mseg2Sync,         "ce0694b9-fe55-4939-9e92-78930bd19457", "MSEG2 Sync",          "MSEG/MSEG 2",          S,    0,      1,      1, onOffText,          byCurve, 1,    157 },
        { Param::mseg1Mode,         "b2fadca9-2f86-4478-842b-15fac12af4e6", "MSEG1 Mode",          "MSEG/MSEG 1",          S,    0,      1,      0, msegModeText,       byCurve, 1,    150 },
        { Param::mseg2Mode,         "be893bdb-2c9e-4684-99ae-7ba6d8716c76", "MSEG2 Mode",          "MSEG/MSEG 2",          S,    0,      1,      0, msegModeText,       byCurve, 1,    160 },
        { Param::mseg1Smooth,       "0cf09ae2-3040-4131-9203-f79340b85c19", "MSEG1 Smooth",        "MSEG/MSEG 1",          L,    0,    100,      0, percentText,        byCurve, 1,    151 },
        { Param::mseg2Smooth,       "85f1777f-8a44-4339-8cdc-7e151d9f0b72", "MSEG2 Smooth",        "MSEG/MSEG 2",          L,    0,    100,      0, percentText,        byCurve, 1,    161 },
        { Param::mseg1Tension,      "a5977410-e683-4898-8677-661a75a4ba02", "MSEG1 Tension",       "MSEG/MSEG 1",          L, -100,    100,      0, percentText,        byCurve, 1,    152 },
        { Param::mseg2Tension,      "8333c4a1-ff7f-4837-a690-79e3a6ff6b44", "MSEG2 Tension",       "MSEG/MSEG 2",          L, -100,    100,      0, percentText,        byCurve, 1,    162 },
        { Param::mseg1Shuffle,      "9372d47e-88e3-44a5-8bc5-a60a679ec929", "MSEG1 Shuffle",       "MSEG/MSEG 1",          L,    0,    100,      0, percentText,        byCurve, 1,    153 },
        { Param::mseg2Shuffle,      "51eb07e9-11cb-41b0-94b3-0291aa077dd1", "MSEG2 Shuffle",       "MSEG/MSEG 2",          L,    0,    100,      0, percentText,        byCurve, 1,    163 },
        { Param::mseg1NumSteps,     "df250292-3d06-405a-8751-071d4c2c24a8", "MSEG1 Num Steps",     "MSEG/MSEG 1",          S,    2,     16,     16, integerText,        byCurve, 1,    154 },
        { Param::mseg2NumSteps,     "fdd64607-ef9f-4ff4-a279-deeaeb809e9c", "MSEG2 Num Steps",     "MSEG/MSEG 2",          S,    2,     16,     16, integerText,        byCurve, 1,    164 },
        { Param::mseg1StepGate,     "28c8021c-1cd3-4903-a9a1-f0407b5bf367", "MSEG1 Step Gate",     "MSEG/MSEG 1",          L,    0,    100,    100, percentText,        byCurve, 1,    155 },
        { Param::mseg2StepGate,     "6c8cd872-da75-4391-9381-d742dcec839c", "MSEG2 Step Gate",     "MSEG/MSEG 2",          L,    0,    100,    100, percentText,        byCurve, 1,    165 },

        // Effects.
        { Param::distortionPower,   "4cabb7e5-2874-4d1c-abca-dd1583e23b32", "Distortion Power",    "Effects/Distortion",   S,    0,      1,      0, onOffText,          byCurve, 1,    166 },
        { Param::loFiPower,         "92089bb4-96fb-415a-a5ff-56c3f2e1a842", "LoFi Power",          "Effects/LoFi",         S,    0,      1,      0, onOffText,          byCurve, 1,    167 },
        { Param::chorusPower,       "04637800-3bf7-4a6a-bc4f-d32176ed2be7", "Chorus Power",        "Effects/Chorus",       S,    0,      1,      0, onOffText,          byCurve, 1,    168 },
        { Param::phaserPower,       "54c8d5b4-28aa-4891-9590-ffbbb1b83214", "Phaser Power",        "Effects/Phaser",       S,    0,      1,      0, onOffText,          byCurve, 1,    169 },
        { Param::flangerPower,      "41ce121e-9f42-42ff-b6ec-4fad786c6c42", "Flanger Power",       "Effects/Flanger",      S,    0,      1,      0, onOffText,          byCurve, 1,    170 },
        { Param::delayPower,        "37a616c0-328c-46cd-b010-a8d503911016", "Delay Power",         "Effects/Delay",        S,    0,      1,      0, onOffText,          byCurve, 1,    171 },
        { Param::reverbPower,       "2606b4e7-f602-4822-b05e-6fc53a1fd4bf", "Reverb Power",        "Effects/Reverb",       S,    0,      1,      0, onOffText,          byCurve, 1,    172 },
        { Param::eqPower,           "1a2a106a-c947-442a-906e-fddeb481ac84", "Eq Power",            "Effects/Equalizer",    S,    0,      1,      0, onOffText,          byCurve, 1,    173 },
        { Param::compressorPower,   "49d1c3bd-66f4-43b1-bce3-cdb200922437", "Compressor Power",    "Effects/Compressor",   S,    0,      1,      0, onOffText,          byCurve, 1,    174 },
        { Param::distortionMix,     "1aca5264-89f7-4169-b731-9ec33dbe5263", "Distortion Mix",      "Effects/Distortion",   L,    0,    100,    100, percentText,        byCurve, 1,    179 },
        { Param::distortionMode,    "b8e91afe-c127-46c2-9118-28d6d9c93a82", "Distortion Mode",     "Effects/Distortion",   S,    0,      5,      0, distortionModeText, byCurve, 1,    175 },
        { Param::distortionDrive,   "77b9abd0-610f-475d-b3f9-c27ffd4532c1", "Distortion Drive",    "Effects/Distortion",   L,    0,    100,     50, percentText,        byCurve, 1,    176 },
        { Param::distortionFuzz,    "9fbc439a-4c72-4438-a92f-5696ca1f912d", "Distortion Fuzz",     "Effects/Distortion",   L,    0,    100,      0, percentText,        byCurve, 1,    177 },
        { Param::distortionTone,    "0177bb64-4875-42e5-bf50-dd130d0e36ab", "Distortion Tone",     "Effects/Distortion",   L,    0,    100,     50, percentText,        byCurve, 1,    178 },
        { Param::distortionPostHp,  "587ad07e-fb5b-41a5-919d-c2ae49839dc3", "Distortion Post HP",  "Effects/Distortion",   L,   20,    135,     20, cutoffText,         byCurve, 1,    180 },
        { Param::distortionPostLp,  "488a083f-14da-4433-988b-08e3dab53dd7", "Distortion Post LP",  "Effects/Distortion",   L,   20,    135,    135, cutoffText,         byCurve, 1,    181 },
        { Param::loFiMix,           "7f078c10-d956-43c6-b0bd-46d0cfb70faa", "LoFi Mix",            "Effects/LoFi",         L,    0,    100,    100, percentText,        byCurve, 1,    182 },
        { Param::loFiSampleRate,    "7d6d9440-7825-4aa0-820a-de8d5d026421", "LoFi Sample Rate",    "Effects/LoFi",         L,    0,    100,     30, percentText,        byCurve, 1,    183 },
        { Param::loFiBitDepth,      "1dbd7e7c-4431-476a-82cf-c324e22e4e69", "LoFi Bit Depth",      "Effects/LoFi",         L,    0,    100,      0, percentText,        byCurve, 1,    184 },
        { Param::loFiTone,          "af94e034-d557-452d-928e-9998b542ae20", "LoFi Tone",           "Effects/LoFi",         L,    0,    100,     50, percentText,        byCurve, 1,    185 },
        { Param::chorusMix,         "a044b55c-7566-4a97-bd66-8432b40a8d9b", "Chorus Mix",          "Effects/Chorus",       L,    0,    100,     50, percentText,        byCurve, 1,    186 },
        { Param::chorusSync,        "25284313-e6c6-468b-838f-89cededbbb38", "Chorus Sync",         "Effects/Chorus",       S,    0,      1,      1, onOffText,          byCurve, 1,    187 },
        { Param::chorusSpeed,       "ee9172d2-ab0e-4ec3-a891-0acdbc0f7eb2", "Chorus Speed",        "Effects/Chorus",       S,    6,     29,     21, syncDivisionText,   byCurve, 1,    188 },
        { Param::chorusSpeedMs,     "8bab5475-8268-4d3d-9fe8-c0855ebd0ffb", "Chorus Speed ms",     "Effects/Chorus",       L,   25,  10000,   1000, timeText,           byCurve, 1,    189 },
        { Param::chorusDepth,       "a4de8555-a89f-4da0-ada7-48aacef54c4a", "Chorus Depth",        "Effects/Chorus",       L,    0,    100,     75, percentText,        byCurve, 1,    190 },
        { Param::chorusWidth,       "cdb553d6-759c-4b83-b32a-227a8f253093", "Chorus Width",        "Effects/Chorus",       L,    0,    100,     50, percentText,        byCurve, 1,    191 },
        { Param::phaserMix,         "5513a843-cae7-4b14-9efd-14e65d53e2dd", "Phaser Mix",          "Effects/Phaser",       L,    0,    100,    100, percentText,        byCurve, 1,    192 },
        { Param::phaserMode,        "2df5e78a-f337-48d8-8588-c75dfb6d68ca", "Phaser Mode",         "Effects/Phaser",       S,    0,      3,      0, phaserModeText,     byCurve, 1,    193 },
        { Param::phaserSync,        "5702ad4f-d1ce-4a28-88f4-d228eae93622", "Phaser Sync",         "Effects/Phaser",       S,    0,      1,      1, onOffText,          byCurve, 1,    194 },
        { Param::phaserSpeed,       "2564684d-da8b-4f74-9d88-6a749f921ffa", "Phaser Speed",        "Effects/Phaser",       S,    6,     29,     21, syncDivisionText,   byCurve, 1,    195 },
        { Param::phaserSpeedMs,     "65105bd2-304e-49cf-b492-de8350e96051", "Phaser Speed ms",     "Effects/Phaser",       L,   25,  10000,   1000, timeText,           byCurve, 1,    196 },
        { Param::phaserDepth,       "df10b7b7-61ff-48d1-acd2-3b9872d22da2", "Phaser Depth",        "Effects/Phaser",       L,    0,    100,     75, percentText,        byCurve, 1,    197 },
        { Param::phaserWidth,       "7eae5dfb-296e-40aa-b3dc-f32a09b460aa", "Phaser Width",        "Effects/Phaser",       L,    0,    100,     50, percentText,        byCurve, 1,    198 },
        { Param::phaserFeedback,    "3de6be3d-4eea-4a1a-a777-c0d161f0e92a", "Phaser Feedback",     "Effects/Phaser",       L,    0,    100,      0, percentText,        byCurve, 1,    199 },
        { Param::phaserCenter,      "331d9472-173a-4233-9e1b-a866661a601b", "Phaser Center",       "Effects/Phaser",       L,    0,    100,      0, percentText,        byCurve, 1,    200 },
        { Param::phaserLfoPhase,    "2e705472-4df6-42a1-914f-f9b60f6fe16e", "Phaser LFO Phase",    "Effects/Phaser",       L,    0,    360,      0, integerText,        byCurve, 1,    201 },
        { Param::flangerMix,        "7b38ecd1-24ac-434b-a654-23eec0d3b27b", "Flanger Mix",         "Effects/Flanger",      L,    0,    100,     50, percentText,        byCurve, 1,    202 },
        { Param::flangerSync,       "ca967e10-cd8e-437c-94f4-de07bfee5f74", "Flanger Sync",        "Effects/Flanger",      S,    0,      1,      1, onOffText,          byCurve, 1,    203 },
        { Param::flangerSpeed,      "7ee77c4c-e268-4a3f-a123-d3b9cc98c21b", "Flanger Speed",       "Effects/Flanger",      S,    6,     29,     21, syncDivisionText,   byCurve, 1,    204 },
        { Param::flangerSpeedMs,    "88337b43-f1af-4e1b-a8d8-a1639c1fb307", "Flanger Speed ms",    "Effects/Flanger",      L,   25,  10000,   1000, timeText,           byCurve, 1,    205 },
        { Param::flangerDepth,      "fa30f6cb-1687-456d-8384-fdf905d09bcd", "Flanger Depth",       "Effects/Flanger",      L,    0,    100,     80, percentText,        byCurve, 1,    206 },
        { Param::flangerWidth,      "23b24797-2175-46d1-8d70-1a11c75612fa", "Flanger Width",       "Effects/Flanger",      L,    0,    100,     20, percentText,        byCurve, 1,    207 },
        { Param::flangerFeedback,   "3ff1163a-b8a5-44a5-b0d2-4ca0baeec968", "Flanger Feedback",    "Effects/Flanger",      L, -100,    100,     85, percentText,        byCurve, 1,    208 },
        { Param::flangerDelay,      "81bd4921-490c-490e-a2d8-81e7a0b3e70b", "Flanger Delay",       "Effects/Flanger",      L,    1,     25,      7, timeText,           byCurve, 1,    209 },
        { Param::flangerLfoPhase,   "67b18cbe-3059-4dce-8495-079b79d5ae3a", "Flanger LFO Phase",   "Effects/Flanger",      L,    0,    360,      0, integerText,        byCurve, 1,    210 },
        { Param::delayMix,          "ffcab2b4-90bc-4ae1-8edf-38048a7a763c", "Delay Mix",           "Effects/Delay",        L,    0,    100,     20, percentText,        byCurve, 1,    211 },
        { Param::delayLeft,         "f34257c8-abc7-4604-8cd0-96d414ffb64a", "Delay Left",          "Effects/Delay",        S,    6,     27,     15, syncDivisionText,   byCurve, 1,    212 },
        { Param::delayRight,        "e009423e-f55d-4f69-8db7-ce9a23d94575", "Delay Right",         "Effects/Delay",        S,    6,     27,     17, syncDivisionText,   byCurve, 1,    213 },
        { Param::delayFeedback,     "93a894a9-af1e-479c-ad4f-19c4eeff2831", "Delay Feedback",      "Effects/Delay",        L,    0,    100,     33, percentText,        byCurve, 1,    214 },
        { Param::delayWidth,        "29d318c9-02b9-4aa4-aea6-550b86a50f40", "Delay Width",         "Effects/Delay",        L,    0,    100,    100, percentText,        byCurve, 1,    215 },
        { Param::delayLp,           "2172da45-26dc-46d7-b5a7-25de9a4a9097", "Delay LP",            "Effects/Delay",        L,    0,    100,     80, percentText,        byCurve, 1,    216 },
        { Param::delayHp,           "3b6561da-3ace-47da-b366-d1b4ffaee619", "Delay HP",            "Effects/Delay",        L,    0,    100,      0, percentText,        byCurve, 1,    217 },
        { Param::reverbMix,         "b98eb239-6e99-4e3f-9d3b-edb40ca8cffe", "Reverb Mix",          "Effects/Reverb",       L,    0,    100,     15, percentText,        byCurve, 1,    218 },
        { Param::reverbSize,        "a7b989b0-55b6-4d2e-8166-508926d960ba", "Reverb Size",         "Effects/Reverb",       L,    0,    100,     40, percentText,        byCurve, 1,    220 },
        { Param::reverbDamp,        "7f9eb04c-74f1-4d2b-af98-d72f5549e0a0", "Reverb Damp",         "Effects/Reverb",       L,    0,    100,     80, percentText,        byCurve, 1,    221 },
        { Param::reverbBass,        "f3d43e8b-d952-4bb5-99cb-eb581937be1b", "Reverb Bass",         "Effects/Reverb",       L,    0,    100,     50, percentText,        byCurve, 1,    222 },
        { Param::reverbTreble,      "60828bfc-d146-4a95-99a8-3624a82c960d", "Reverb Treble",       "Effects/Reverb",       L,    0,    100,     75, percentText,        byCurve, 1,    223 },
        { Param::reverbMode,        "6529ac1c-d68f-4373-b613-5a379a7789be", "Reverb Mode",         "Effects/Reverb",       S,    0,      1,      1, reverbModeText,     byCurve, 1,    219 },
        { Param::reverbPreDelay,    "60987366-2bd3-48cc-9cec-8db2d8544dd6", "Reverb PreDelay",     "Effects/Reverb",       P,    0,   1000,      0, timeText,           byCurve, 2,    224 },
        { Param::eqMix,             "23e5a958-5fbe-44cb-9aea-7b99edd5e279", "Eq Mix",              "Effects/Equalizer",    L,    0,    100,    100, percentText,        byCurve, 1,    225 },
        { Param::eqBassFreq,        "a778108b-b17e-4f85-92e8-5fb60213da46", "Eq Bass Freq",        "Effects/Equalizer",    L,    0,    100,    100, percentText,        byCurve, 1,    226 },
        { Param::eqBassGain,        "1268c217-66bc-44d1-b0b1-c20b33f16d24", "Eq Bass Gain",        "Effects/Equalizer",    L,    0,    100,     50, percentText,        byCurve, 1,    227 },
        { Param::eqMidFreq,         "f8fe686e-4cd0-46a4-a2bf-4619d0a49519", "Eq Mid Freq",         "Effects/Equalizer",    L,    0,    100,     50, percentText,        byCurve, 1,    228 },
        { Param::eqMidGain,         "f1fd14fc-eae0-4c54-87b1-812643b961df", "Eq Mid Gain",         "Effects/Equalizer",    L,    0,    100,     50, percentText,        byCurve, 1,    229 },
        { Param::eqHighFreq,        "3ce95145-a0e0-439f-afa7-4b3d90028e5a", "Eq High Freq",        "Effects/Equalizer",    L,    0,    100,      0, percentText,        byCurve, 1,    230 },
        { Param::eqHighGain,        "6bdc8103-b3f4-41b5-826f-684f416a7d84", "Eq High Gain",        "Effects/Equalizer",    L,    0,    100,     50, percentText,        byCurve, 1,    231 },
        { Param::compMix,           "e0a0de2e-d2b6-4869-a8e0-f8f0d2815367", "Comp Mix",            "Effects/Compressor",   L,    0,    100,     50, percentText,        byCurve, 1,    232 },
        { Param::compThreshold,     "d33ee22f-2e8c-4485-a307-42ad55ba8f97", "Comp Threshold",      "Effects/Compressor",   L,    0,    -30,      0, decibelText,        byCurve, 1,    233 },
        { Param::compRatio,         "c70a38ee-87ac-4502-90cf-03023fcb27c4", "Comp Ratio",          "Effects/Compressor",   L,    1,     10,      5, decimalText,        byCurve, 1,    234 },
        { Param::compAttack,        "19a3151f-8c40-46da-abf9-3fb2961947ac", "Comp Attack",         "Effects/Compressor",   G, 0.5f,    250,     12, timeText,           byCurve, 1,    235 },
        { Param::compRelease,       "5ba0bce3-bf95-489b-b2b0-221dcc2855bf", "Comp Release",        "Effects/Compressor",   G,    1,    500,     75, timeText,           byCurve, 1,    236 },
        { Param::compOutput,        "429713a8-9704-4ee6-a9ec-505cf4da98b7", "Comp Output",         "Effects/Compressor",   L,  -16,     16,      0, decibelText,        byCurve, 1,    237 },

        // Glitch.
        { Param::glitchSpeed,       "6d9c91a1-1b70-48f3-a855-c3313c1dd03c", "Glitch Speed",        "Glitch",               S,    6,     27,     12, syncDivisionText,   byCurve, 1,    238 },
        { Param::glitchNumSteps,    "c9dd3a23-455e-42d9-9626-9ded2ac1c0e4", "Glitch Num Steps",    "Glitch",               S,    1,     16,     16, integerText,        byCurve, 1,    239 },
        { Param::glitchSync,        "6c747f6c-9d94-4a12-ab88-04bcf0d140b6", "Glitch Sync",         "Glitch",               S,    0,      1,      0, glitchSyncText,     byCurve, 1,    240 },
        { Param::glitchPrePostFx,   "f6c0b1f0-2729-45f5-af95-27f776bfa04f", "Glitch Pre/Post FX",  "Glitch",               S,    0,      1,      0, glitchPositionText, byCurve, 1,    241 },
        { Param::glitchMix,         "7a8305d0-0650-480e-841a-a23957f49355", "Glitch Mix",          "Glitch",               L,    0,    100,     80, percentText,        byCurve, 1,    242 },
        { Param::glitchRpOn,        "882addd7-3195-47d0-b41d-54f6496b833e", "Glitch RP On",        "Glitch",               S,    0,      1,      1, onOffText,          byCurve, 1,    243 },
        { Param::glitchLpOn,        "3e769d5f-eb2f-425c-9cd5-10c778f59517", "Glitch LP On",        "Glitch",               S,    0,      1,      1, onOffText,          byCurve, 1,    244 },
        { Param::glitchHpOn,        "3f24d2ab-a786-45c4-9775-f58af0a69546", "Glitch HP On",        "Glitch",               S,    0,      1,      1, onOffText,          byCurve, 1,    245 },
        { Param::glitchSrOn,        "2e76dd6b-0a63-4fc8-a20c-283a1a8f27ad", "Glitch SR On",        "Glitch",               S,    0,      1,      1, onOffText,          byCurve, 1,    246 },
        { Param::glitchBtOn,        "9d0e2366-cf2d-44cf-9ebb-5736ee7cca2e", "Glitch BT On",        "Glitch",               S,    0,      1,      1, onOffText,          byCurve, 1,    247 },
        { Param::glitchGtOn,        "b19ab94d-0e5a-4699-af71-8364238b653f", "Glitch GT On",        "Glitch",               S,    0,      1,      1, onOffText,          byCurve, 1,    248 },
        { Param::glitchRpt01,       "77dae23f-ee13-483c-b88b-e5d933facf94", "Glitch RPT 01",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    249 },
        { Param::glitchRpt02,       "c24eea52-28bd-42bf-a780-2a080362bbef", "Glitch RPT 02",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    255 },
        { Param::glitchRpt03,       "d5962206-29b5-45ce-afd0-191a5af46549", "Glitch RPT 03",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    261 },
        { Param::glitchRpt04,       "8483bb12-1775-4375-b749-2185d63a7cca", "Glitch RPT 04",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    267 },
        { Param::glitchRpt05,       "26094452-6b95-4de2-8c09-94e4612c3622", "Glitch RPT 05",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    273 },
        { Param::glitchRpt06,       "2f24d0cf-a123-474c-a527-da818992becb", "Glitch RPT 06",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    279 },
        { Param::glitchRpt07,       "8aab46c5-e877-4637-ae9c-091a44ac163a", "Glitch RPT 07",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    285 },
        { Param::glitchRpt08,       "705124a3-4d43-4f7b-ae7c-0c633bd050c5", "Glitch RPT 08",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    291 },
        { Param::glitchRpt09,       "6cbc63dc-f8d1-4811-961e-ee75b7e378f6", "Glitch RPT 09",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    297 },
        { Param::glitchRpt10,       "40167073-3377-42b9-a6a4-3ea6cf638392", "Glitch RPT 10",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    303 },
        { Param::glitchRpt11,       "03bbfc03-8899-49b3-bed8-4d3fbe904654", "Glitch RPT 11",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    309 },
        { Param::glitchRpt12,       "4faf9e0f-3d9d-4f55-8915-ee49eca1c124", "Glitch RPT 12",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    315 },
        { Param::glitchRpt13,       "ac605090-5a0e-424b-b2ab-c347dbd95c51", "Glitch RPT 13",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    321 },
        { Param::glitchRpt14,       "a7566bb5-b684-485f-a4ed-1b613ee95090", "Glitch RPT 14",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    327 },
        { Param::glitchRpt15,       "8e0783fc-8c17-417c-9333-131f0057f82a", "Glitch RPT 15",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    333 },
        { Param::glitchRpt16,       "3ed94b6e-d9e4-4064-9827-4c7f67b79206", "Glitch RPT 16",       "Glitch",               S,    0,      5,      0, integerText,        byCurve, 1,    339 },
        { Param::glitchLp01,        "01bf8bc6-7883-41f6-be4f-42ce0390289e", "Glitch LP 01",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    250 },
        { Param::glitchLp02,        "132efbf2-d633-436f-9005-664113699747", "Glitch LP 02",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    256 },
        { Param::glitchLp03,        "b066061f-e6f1-43f8-8b2f-e81b906bf34d", "Glitch LP 03",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    262 },
        { Param::glitchLp04,        "5e99cecc-dd97-42f8-a9bc-b825dd0213af", "Glitch LP 04",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    268 },
        { Param::glitchLp05,        "6a428e9c-58c8-44c6-b2bf-720f00c7a9c2", "Glitch LP 05",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    274 },
        { Param::glitchLp06,        "fc881108-eefd-4767-990a-8eafbbcf1b23", "Glitch LP 06",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    280 },
        { Param::glitchLp07,        "073d40d5-8f64-4143-8e1c-878424e11b4a", "Glitch LP 07",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    286 },
        { Param::glitchLp08,        "81da5548-33ff-47b1-8a60-31795f5b576d", "Glitch LP 08",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    292 },
        { Param::glitchLp09,        "741edbe2-aac5-44de-a701-a9e14954b1fb", "Glitch LP 09",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    298 },
        { Param::glitchLp10,        "12899c90-405c-4176-84ec-9446208653a7", "Glitch LP 10",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    304 },
        { Param::glitchLp11,        "84743b68-73a6-419e-b839-169fd2a3dc6c", "Glitch LP 11",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    310 },
        { Param::glitchLp12,        "e34ccb77-7ce2-4f18-85e7-35d67deb8c67", "Glitch LP 12",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    316 },
        { Param::glitchLp13,        "0e0b0a88-aa9d-4d8e-a1e5-8c268a145b9d", "Glitch LP 13",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    322 },
        { Param::glitchLp14,        "e101470f-abbb-44a9-afd0-d49d26ff38cb", "Glitch LP 14",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    328 },
        { Param::glitchLp15,        "953ab55d-950c-4709-8b66-7c27e31d712b", "Glitch LP 15",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    334 },
        { Param::glitchLp16,        "1aa8879f-e6d0-4aba-b5cd-9d86df7e7c25", "Glitch LP 16",        "Glitch",               L,    0,    136,    136, cutoffText,         byCurve, 1,    340 },
        { Param::glitchHp01,        "11e6852c-4241-4678-826a-e80ff0eb3a59", "Glitch HP 01",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    251 },
        { Param::glitchHp02,        "15075f17-4de2-4241-89b8-e0336d28cbb5", "Glitch HP 02",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    257 },
        { Param::glitchHp03,        "f403bd77-53f5-4348-8cfc-95a81680ae11", "Glitch HP 03",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    263 },
        { Param::glitchHp04,        "735dafde-8054-4c8c-b46f-aa20d6c70351", "Glitch HP 04",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    269 },
        { Param::glitchHp05,        "a3db77d9-0217-49c7-9d1a-65692ede2bd8", "Glitch HP 05",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    275 },
        { Param::glitchHp06,        "1307614b-98e2-46e9-9d84-5eb1a8577e14", "Glitch HP 06",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    281 },
        { Param::glitchHp07,        "0d3c9771-b4ca-4fdb-8abe-8b0201b5e20c", "Glitch HP 07",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    287 },
        { Param::glitchHp08,        "7579d470-1419-4178-86e6-d9790ee103ef", "Glitch HP 08",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    293 },
        { Param::glitchHp09,        "f0569d4d-97ea-43b2-a818-a66806302f2b", "Glitch HP 09",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    299 },
        { Param::glitchHp10,        "1bdd62f7-c635-479e-80ec-4c993568d5f8", "Glitch HP 10",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    305 },
        { Param::glitchHp11,        "e2082da8-1c15-412f-a7e5-f23c1d18edae", "Glitch HP 11",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    311 },
        { Param::glitchHp12,        "8cb96ccf-d509-4bce-9b6c-33490fe0523c", "Glitch HP 12",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    317 },
        { Param::glitchHp13,        "131881da-fdd9-4140-a623-b6b5f133670f", "Glitch HP 13",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    323 },
        { Param::glitchHp14,        "239c19b3-664c-403e-97ab-8c4f0b5f2d99", "Glitch HP 14",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    329 },
        { Param::glitchHp15,        "404f055b-39f4-4f2d-9931-fb75192d89af", "Glitch HP 15",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    335 },
        { Param::glitchHp16,        "f325b535-e182-4ecd-8571-33625fdebc2a", "Glitch HP 16",        "Glitch",               L,   40,    135,     40, cutoffText,         byCurve, 1,    341 },
        { Param::glitchSr01,        "64bcae79-550d-4f09-ae01-217638d4cf48", "Glitch SR 01",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    252 },
        { Param::glitchSr02,        "ad4ee3d9-5595-4139-8514-e48e5440a819", "Glitch SR 02",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    258 },
        { Param::glitchSr03,        "16e74883-5d6a-4390-aaf3-470f3577812c", "Glitch SR 03",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    264 },
        { Param::glitchSr04,        "d4084379-a46e-4a3b-99e5-d04f62509f45", "Glitch SR 04",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    270 },
        { Param::glitchSr05,        "e4af2322-3e85-426e-8718-368af50eb2e3", "Glitch SR 05",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    276 },
        { Param::glitchSr06,        "76e2fdc8-1069-4b99-8f35-f2b30263d19a", "Glitch SR 06",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    282 },
        { Param::glitchSr07,        "bb35f79d-96eb-4e6e-8ae2-5b975d78395f", "Glitch SR 07",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    288 },
        { Param::glitchSr08,        "fddca549-f5c1-4afb-94c0-aa1c5437c47d", "Glitch SR 08",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    294 },
        { Param::glitchSr09,        "033da1df-bb0e-491d-a5f3-d8aedbd6981d", "Glitch SR 09",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    300 },
        { Param::glitchSr10,        "b685fa7f-8a83-412e-b9ef-563e45c5237c", "Glitch SR 10",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    306 },
        { Param::glitchSr11,        "0eefb49a-a440-4b2d-abd8-f2dbef4fc35a", "Glitch SR 11",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    312 },
        { Param::glitchSr12,        "6eaf5e2c-1a9a-4b35-bedf-a39b1967a307", "Glitch SR 12",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    318 },
        { Param::glitchSr13,        "58489d81-9053-4b27-8c92-8ce68bf889d0", "Glitch SR 13",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    324 },
        { Param::glitchSr14,        "ebf562ea-c653-46b5-9a2e-6013509a5ddc", "Glitch SR 14",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    330 },
        { Param::glitchSr15,        "a568fc2d-7ac5-40e0-bf21-7a30e5992016", "Glitch SR 15",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    336 },
        { Param::glitchSr16,        "849856f1-c039-46c4-a226-435d984c277a", "Glitch SR 16",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    342 },
        { Param::glitchBt01,        "469003bf-8cbf-4254-b9cc-b5644fddb474", "Glitch BT 01",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    253 },
        { Param::glitchBt02,        "6a517e46-b1d0-4914-84c5-68f21d4a3e4f", "Glitch BT 02",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    259 },
        { Param::glitchBt03,        "0b75e16d-743d-46a6-b8a5-b99a34cda876", "Glitch BT 03",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    265 },
        { Param::glitchBt04,        "dae5bb0b-7e0c-44dc-97d8-5f066ee04319", "Glitch BT 04",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    271 },
        { Param::glitchBt05,        "d4515551-fe96-4c9a-85a8-8438ba5678b3", "Glitch BT 05",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    277 },
        { Param::glitchBt06,        "44c279fd-669e-4c4e-8d0f-600e8b91b66f", "Glitch BT 06",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    283 },
        { Param::glitchBt07,        "c4de4626-456b-4508-b675-fd4f2893f86d", "Glitch BT 07",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    289 },
        { Param::glitchBt08,        "ad08c6c9-98bb-43ac-a931-ec0b2a5f58c0", "Glitch BT 08",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    295 },
        { Param::glitchBt09,        "2c6251d9-8a1e-46c3-97e9-acd5b41406ab", "Glitch BT 09",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    301 },
        { Param::glitchBt10,        "e72bb0bf-f9b7-44cc-9744-70d84da67204", "Glitch BT 10",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    307 },
        { Param::glitchBt11,        "72b94b4d-5793-499b-be4b-fd91f05f5923", "Glitch BT 11",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    313 },
        { Param::glitchBt12,        "f65d2d30-affc-4b4b-9c03-048117e9d9ce", "Glitch BT 12",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    319 },
        { Param::glitchBt13,        "a2dd8438-cb10-4085-b024-cefc97f02653", "Glitch BT 13",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    325 },
        { Param::glitchBt14,        "de3cb4f2-c333-4b93-9872-d668aaea1267", "Glitch BT 14",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    331 },
        { Param::glitchBt15,        "fe03bf7c-75a8-4822-afd4-5ba428749608", "Glitch BT 15",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    337 },
        { Param::glitchBt16,        "45b71fef-bf6b-4f41-9b88-d4b07d25256a", "Glitch BT 16",        "Glitch",               L,    0,    100,      0, percentText,        byCurve, 1,    343 },
        { Param::glitchGt01,        "476aa4cb-1349-4300-afa4-f2c1932102de", "Glitch GT 01",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    254 },
        { Param::glitchGt02,        "6431cdef-2add-4adb-9880-cc5357a2ab52", "Glitch GT 02",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    260 },
        { Param::glitchGt03,        "2aa938b4-4bbe-427e-ad5b-2c1eba208042", "Glitch GT 03",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    266 },
        { Param::glitchGt04,        "745595d0-d223-4f4a-a29d-3ea0d1c711b0", "Glitch GT 04",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    272 },
        { Param::glitchGt05,        "8bb79abe-2c19-4610-834f-00c21fefbcd5", "Glitch GT 05",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    278 },
        { Param::glitchGt06,        "9356826f-d2e8-481b-8244-7da086f1679e", "Glitch GT 06",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    284 },
        { Param::glitchGt07,        "a0123927-0a7f-4f2b-a69d-a8cb156d18dc", "Glitch GT 07",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    290 },
        { Param::glitchGt08,        "8762fa07-767a-4190-bef1-327be3e5b74e", "Glitch GT 08",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    296 },
        { Param::glitchGt09,        "8c031ec3-513c-4cb6-9842-fbf24c058eb0", "Glitch GT 09",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    302 },
        { Param::glitchGt10,        "ceea4c9d-fa16-4161-9db2-ffb80f90d071", "Glitch GT 10",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    308 },
        { Param::glitchGt11,        "2be6d097-9fcf-45a4-b1d6-ebb7cb203ac9", "Glitch GT 11",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    314 },
        { Param::glitchGt12,        "a3fc3656-2ebf-42e9-8e07-aaf1598cbe48", "Glitch GT 12",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    320 },
        { Param::glitchGt13,        "2460d9f5-58b8-49f9-bdf9-0ffd473bb586", "Glitch GT 13",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    326 },
        { Param::glitchGt14,        "e8fdbb2a-7fe2-4886-9ebf-0530174796ca", "Glitch GT 14",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    332 },
        { Param::glitchGt15,        "bd0fe206-2566-42b5-8552-aeff57b52e40", "Glitch GT 15",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    338 },
        { Param::glitchGt16,        "3f72ed94-0fee-449a-b28a-4aad777e176d", "Glitch GT 16",        "Glitch",               L,    0,    100,    100, percentText,        byCurve, 1,    344 },

        // Arpeggiator.
        { Param::arpSpeed,          "956926b0-8d67-4f9b-be00-4ad6b23f9de2", "Arp Speed",           "Arp",                  S,    6,     27,      9, syncDivisionText,   byCurve, 1,    345 },
        { Param::arpNumSteps,       "b2fea9ff-1055-469b-8d8b-eaf254bbb012", "Arp Num Steps",       "Arp",                  S,    1,     16,     16, integerText,        byCurve, 1,    346 },
        { Param::arpMode,           "e9864e20-15e2-4cf1-84b7-1b8387a55d7e", "Arp Mode",            "Arp",                  S,    0,      6,      0, arpModeText,        byCurve, 1,    347 },
        { Param::arpNumOctaves,     "e70920f4-b197-4356-b0a7-c815cf79c720", "Arp Num Octaves",     "Arp",                  S,    0,      3,      0, arpOctavesText,     byCurve, 1,    348 },
        { Param::arpShuffle,        "b3cb481a-cc69-45ed-8aea-6ca1bd5980d2", "Arp Shuffle",         "Arp",                  L,    0,    100,      0, percentText,        byCurve, 1,    349 },
        { Param::arpGate,           "8249fcbb-6fba-4f1e-b066-e8d37878ac69", "Arp Gate",            "Arp",                  L,    0,    100,    100, percentText,        byCurve, 1,    350 },
        { Param::arpNote01,         "2fbeee7b-6f7e-46a4-bde5-b5f8754e6c72", "Arp Note 01",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    351 },
        { Param::arpNote02,         "62b8adb9-3bb9-45a0-93c8-1b24dcc00d45", "Arp Note 02",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    355 },
        { Param::arpNote03,         "dda5c936-6233-4179-8508-7164929cefa2", "Arp Note 03",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    359 },
        { Param::arpNote04,         "e6792cc6-47a6-4865-bab2-fc81918c5782", "Arp Note 04",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    363 },
        { Param::arpNote05,         "ca6c0faa-ef86-4649-9667-e308d025b757", "Arp Note 05",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    367 },
        { Param::arpNote06,         "b2f1e2ac-4526-4592-8fff-56455784def7", "Arp Note 06",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    371 },
        { Param::arpNote07,         "31d0c207-785a-48fd-aac5-ddae4ac0dbd2", "Arp Note 07",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    375 },
        { Param::arpNote08,         "47ade09a-a13f-4df0-b344-62532545d90e", "Arp Note 08",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    379 },
        { Param::arpNote09,         "b05803cd-bf5b-4f90-9a03-2fbefed2ca93", "Arp Note 09",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    383 },
        { Param::arpNote10,         "c185c5e0-fa77-4793-bbf2-8872fdee77bf", "Arp Note 10",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    387 },
        { Param::arpNote11,         "6e8b2748-5b42-4a09-99ff-1245429b897f", "Arp Note 11",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    391 },
        { Param::arpNote12,         "70eb917e-def6-419a-b415-c85afcbb1d32", "Arp Note 12",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    395 },
        { Param::arpNote13,         "bf53e343-a5b1-4629-89d7-33b95f2855f2", "Arp Note 13",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    399 },
        { Param::arpNote14,         "20a1ca8b-54fc-4b3c-be53-cb0963f35843", "Arp Note 14",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    403 },
        { Param::arpNote15,         "3f079cf9-3543-4a98-bffb-61e9abd5a4c1", "Arp Note 15",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    407 },
        { Param::arpNote16,         "eeb49a99-0834-4ba4-ae3d-e23014fd5d14", "Arp Note 16",         "Arp",                  S,  -24,     24,      0, integerText,        0,       1,    411 },
        { Param::arpVelocity01,     "aaa8dd09-2d45-4105-bbd5-91141bcb8a30", "Arp Velocity 01",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    352 },
        { Param::arpVelocity02,     "85333659-1416-40e6-8b30-08f10972974e", "Arp Velocity 02",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    356 },
        { Param::arpVelocity03,     "40d77da0-c27b-4e53-8982-b9c74536cd83", "Arp Velocity 03",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    360 },
        { Param::arpVelocity04,     "8af95020-01fb-4a15-a38d-1be5ed26b2a4", "Arp Velocity 04",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    364 },
        { Param::arpVelocity05,     "ed1935d5-e386-43f7-b99a-847bfd13a552", "Arp Velocity 05",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    368 },
        { Param::arpVelocity06,     "8d069753-befd-4b63-ae4c-767ddf6ae93b", "Arp Velocity 06",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    372 },
        { Param::arpVelocity07,     "893c51c9-bf14-4f01-b240-a26b24f7ccad", "Arp Velocity 07",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    376 },
        { Param::arpVelocity08,     "d55726eb-0c3b-46d0-a8ae-cede5faadd48", "Arp Velocity 08",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    380 },
        { Param::arpVelocity09,     "7d037c4e-2bff-4b8c-8cd8-e48881e9f2b6", "Arp Velocity 09",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    384 },
        { Param::arpVelocity10,     "e64e4358-2ca6-4928-b7d4-18512c48f5cc", "Arp Velocity 10",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    388 },
        { Param::arpVelocity11,     "a0e5a90c-8d6c-4fed-9583-10dcb27aa470", "Arp Velocity 11",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    392 },
        { Param::arpVelocity12,     "19a85807-3d94-4828-ae31-f865fded283d", "Arp Velocity 12",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    396 },
        { Param::arpVelocity13,     "7c238477-1fb6-41fb-9922-eba5b8580a72", "Arp Velocity 13",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    400 },
        { Param::arpVelocity14,     "8b6a2d73-8726-4eb4-aac8-0f3c4af44517", "Arp Velocity 14",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    404 },
        { Param::arpVelocity15,     "61aa4b99-3a11-45ef-91f5-fd7eea6f3fa2", "Arp Velocity 15",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    408 },
        { Param::arpVelocity16,     "ff9001ec-7841-476b-b534-00f5af5e0d75", "Arp Velocity 16",     "Arp",                  L,    0,    100,    100, percentText,        0,       1,    412 },
        { Param::arpGate01,         "e359c36a-af35-4e3e-b224-729d842f510a", "Arp Gate 01",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    353 },
        { Param::arpGate02,         "6e846550-a5c0-42ff-9ff3-0991e0537f00", "Arp Gate 02",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    357 },
        { Param::arpGate03,         "e9b9838a-c5a8-4e9e-957a-4dc009876244", "Arp Gate 03",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    361 },
        { Param::arpGate04,         "6d07bc4d-c68d-4fdb-819c-b90cf1e050ac", "Arp Gate 04",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    365 },
        { Param::arpGate05,         "e2d2e79e-9c1c-4d45-9276-d0e165edd792", "Arp Gate 05",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    369 },
        { Param::arpGate06,         "80fb6ce2-8bb8-443f-9e4f-f97444c7d6ea", "Arp Gate 06",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    373 },
        { Param::arpGate07,         "0f567d15-bfee-4a0a-a96c-1fbea3da87e0", "Arp Gate 07",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    377 },
        { Param::arpGate08,         "c2b9c470-2ff9-400c-ae82-f7a4f8c2d983", "Arp Gate 08",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    381 },
        { Param::arpGate09,         "7f8bc73b-abc3-4b9f-906a-ea56fa52ea6d", "Arp Gate 09",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    385 },
        { Param::arpGate10,         "d1d88a2b-0846-4cf3-bdf8-56fa7c8f4418", "Arp Gate 10",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    389 },
        { Param::arpGate11,         "01a2e335-8af1-4cfd-b368-2adf446f3352", "Arp Gate 11",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    393 },
        { Param::arpGate12,         "7b7a0f47-f91e-4545-a2b0-50791eec4fce", "Arp Gate 12",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    397 },
        { Param::arpGate13,         "4853c3df-1f3b-401a-acfc-b2bad372af58", "Arp Gate 13",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    401 },
        { Param::arpGate14,         "8a595850-9ab3-45c6-800e-d1c5b9a1f65c", "Arp Gate 14",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    405 },
        { Param::arpGate15,         "65600419-3ec6-44ab-8255-82bc4ceef86f", "Arp Gate 15",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    409 },
        { Param::arpGate16,         "aa2b4c07-2a70-4e87-947d-6ab2c7b85ef6", "Arp Gate 16",         "Arp",                  L,    0,    100,    100, percentText,        0,       1,    413 },
        { Param::arpTie0102,        "01f756b7-1463-4c4b-93c5-9507d26a41a1", "Arp Tie 01-02",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    354 },
        { Param::arpTie0203,        "3025c1f3-407f-4bde-b6ed-668cabcab30e", "Arp Tie 02-03",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    358 },
        { Param::arpTie0304,        "caa32229-d46d-43be-ba10-02349e9841f2", "Arp Tie 03-04",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    362 },
        { Param::arpTie0405,        "a0a27099-820c-42b1-9a00-a7c7f628eee6", "Arp Tie 04-05",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    366 },
        { Param::arpTie0506,        "983b6e63-6d74-4357-bc56-20b5a3375892", "Arp Tie 05-06",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    370 },
        { Param::arpTie0607,        "0df1236c-0797-43cc-9993-9ceea4e5c7a7", "Arp Tie 06-07",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    374 },
        { Param::arpTie0708,        "10309d84-eda8-4560-ac96-099506bf7495", "Arp Tie 07-08",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    378 },
        { Param::arpTie0809,        "0bdcc415-b90e-4c66-a40b-1e8e5a7dffc9", "Arp Tie 08-09",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    382 },
        { Param::arpTie0910,        "4a2a0baf-1966-4b63-b150-8c7105083bee", "Arp Tie 09-10",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    386 },
        { Param::arpTie1011,        "e61c3f9a-9d08-4f8d-820f-e88451d212fd", "Arp Tie 10-11",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    390 },
        { Param::arpTie1112,        "ec2c9747-ad9f-44f4-b8c8-3093ff89af7c", "Arp Tie 11-12",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    394 },
        { Param::arpTie1213,        "854f6064-e255-40cb-9747-7d7558f9f04e", "Arp Tie 12-13",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    398 },
        { Param::arpTie1314,        "7cf0cbe7-45ad-4822-aeb7-512561f20945", "Arp Tie 13-14",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    402 },
        { Param::arpTie1415,        "a5d5572b-1823-494c-b602-1f65ee8297f3", "Arp Tie 14-15",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    406 },
        { Param::arpTie1516,        "7ed2ce6c-3d50-443e-b362-40acbfce8a04", "Arp Tie 15-16",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    410 },
        { Param::arpTie1601,        "02ad77cd-910d-4d4e-839f-106f539ef7b8", "Arp Tie 16-01",       "Arp",                  S,    0,      1,      0, onOffText,          0,       1,    414 },

        // Modulation matrix.
        { Param::modMtx01Power,     "21b928e0-1dfe-4f61-9046-a11c2446b478", "ModMtx01 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    415 },
        { Param::modMtx02Power,     "671036da-49e9-4083-b6a6-60d48d579195", "ModMtx02 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    419 },
        { Param::modMtx03Power,     "32a0aa66-06f5-474b-a921-74b0be2dce14", "ModMtx03 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    423 },
        { Param::modMtx04Power,     "a93f2198-5dae-4346-9131-053d346820df", "ModMtx04 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    427 },
        { Param::modMtx05Power,     "8bd20afb-fb29-4586-97bb-6cbf800d0130", "ModMtx05 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    431 },
        { Param::modMtx06Power,     "97b99e84-bbba-471f-8141-b75e723917b3", "ModMtx06 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    435 },
        { Param::modMtx07Power,     "f58f1a06-fd0a-4b3d-af17-e061debd2379", "ModMtx07 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    439 },
        { Param::modMtx08Power,     "311b1515-e0bf-47d8-9dec-f00ab0b242be", "ModMtx08 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    443 },
        { Param::modMtx09Power,     "b9666c99-c37b-46cd-a2ad-2c5bab004146", "ModMtx09 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    447 },
        { Param::modMtx10Power,     "bea4db98-40e0-4550-87e6-6de77a685860", "ModMtx10 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    451 },
        { Param::modMtx11Power,     "ed25b470-a568-487c-80aa-2cf55169109f", "ModMtx11 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    455 },
        { Param::modMtx12Power,     "106daa24-e159-44af-956f-57d3cc3f54ca", "ModMtx12 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    459 },
        { Param::modMtx13Power,     "740c0050-1d3f-4396-8aea-d5156589c805", "ModMtx13 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    463 },
        { Param::modMtx14Power,     "26d6f2e8-df42-42e6-82e4-dcfa7254ae58", "ModMtx14 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    467 },
        { Param::modMtx15Power,     "bc37d623-5aca-426f-a50b-e3f2ed0fcca5", "ModMtx15 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    471 },
        { Param::modMtx16Power,     "14469c62-a337-4b8e-95ef-818afe67d249", "ModMtx16 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    475 },
        { Param::modMtx17Power,     "d63388d9-8bf5-4a66-9978-2c1d5628bfdd", "ModMtx17 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    479 },
        { Param::modMtx18Power,     "09b436a5-a5b4-4169-9ed7-30c93c35a9d2", "ModMtx18 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    483 },
        { Param::modMtx19Power,     "1107625f-c3b1-4ddb-82dc-cff85441a9f7", "ModMtx19 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    487 },
        { Param::modMtx20Power,     "323d4484-b945-4e44-86d9-bcfa3f28279a", "ModMtx20 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    491 },
        { Param::modMtx21Power,     "aabeba6c-4481-4cac-9c8f-48270b19db92", "ModMtx21 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    495 },
        { Param::modMtx22Power,     "a80d8645-0780-47a6-9279-984775b12059", "ModMtx22 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    499 },
        { Param::modMtx23Power,     "45b43bc7-2bac-4272-87bc-942e2d666536", "ModMtx23 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    503 },
        { Param::modMtx24Power,     "15473c90-5403-4d2b-a716-9a6bf5a0274a", "ModMtx24 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    507 },
        { Param::modMtx25Power,     "780c261d-7f57-4fd5-ad88-709e507bcbaa", "ModMtx25 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    511 },
        { Param::modMtx26Power,     "a9f8b5cd-0b68-4913-8d21-09cf62e159a7", "ModMtx26 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    515 },
        { Param::modMtx27Power,     "add738c6-7a49-4d34-8a5d-c818d98c503d", "ModMtx27 Power",      "Matrix",               S,    0,      1,      1, onOffText,          byCurve, 1,    519 },
        { Param::modMtx01Depth,     "240d4758-cb58-417b-811f-03705b1a2c82", "ModMtx01 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    416 },
        { Param::modMtx02Depth,     "333b36a1-a1df-4cd4-b429-fc47fbc296d7", "ModMtx02 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    420 },
        { Param::modMtx03Depth,     "d2a6c144-f9ec-4bdd-b521-92b37c2f0eba", "ModMtx03 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    424 },
        { Param::modMtx04Depth,     "0dc5be82-3ff8-4ff1-a840-484a1fbfad51", "ModMtx04 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    428 },
        { Param::modMtx05Depth,     "da38438c-15f2-4741-9b17-9f4650e96a19", "ModMtx05 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    432 },
        { Param::modMtx06Depth,     "5538561b-ec59-4be9-b26a-69075701b5cf", "ModMtx06 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    436 },
        { Param::modMtx07Depth,     "76f8a323-f9c1-4394-902b-75b8c073a922", "ModMtx07 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    440 },
        { Param::modMtx08Depth,     "d8998af1-9df9-45c8-9507-435f07fd2d4e", "ModMtx08 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    444 },
        { Param::modMtx09Depth,     "5dfeefc9-11d9-4f4c-968a-587b84a04dc9", "ModMtx09 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    448 },
        { Param::modMtx10Depth,     "52fb81c5-b915-419d-b7cc-a589c51250ea", "ModMtx10 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    452 },
        { Param::modMtx11Depth,     "58ea6a30-a17d-4d5f-ab40-1163e4ee309a", "ModMtx11 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    456 },
        { Param::modMtx12Depth,     "1002a975-6870-4a16-b75c-d8debd7bac4f", "ModMtx12 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    460 },
        { Param::modMtx13Depth,     "efb8c164-6b04-412c-a8b3-78d0a861c2f1", "ModMtx13 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    464 },
        { Param::modMtx14Depth,     "61ad35b7-34ac-42fc-86eb-b85e18d73830", "ModMtx14 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    468 },
        { Param::modMtx15Depth,     "0c405f1a-8c45-42b4-9652-a87b23f21bcf", "ModMtx15 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    472 },
        { Param::modMtx16Depth,     "f6a74fe6-7455-4ddd-8e6d-3490f81f12e1", "ModMtx16 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    476 },
        { Param::modMtx17Depth,     "83ad34de-da6e-41cd-8360-9d5462e9b4da", "ModMtx17 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    480 },
        { Param::modMtx18Depth,     "0af85a5c-aa51-4d94-9528-b280a6a27090", "ModMtx18 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    484 },
        { Param::modMtx19Depth,     "0142bae7-b56f-422a-9d2b-8259d972f93c", "ModMtx19 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    488 },
        { Param::modMtx20Depth,     "b4afb777-4545-4378-9928-c27ce7a722ad", "ModMtx20 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    492 },
        { Param::modMtx21Depth,     "8f44508f-fdef-48f8-9087-45b0810d9639", "ModMtx21 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    496 },
        { Param::modMtx22Depth,     "45b1f2ed-6950-42ae-9899-327ac281a535", "ModMtx22 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    500 },
        { Param::modMtx23Depth,     "217a4a22-1e2e-44de-86b5-76a2782ca78e", "ModMtx23 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    504 },
        { Param::modMtx24Depth,     "a8081765-0623-4cd1-b3ae-f89da0dcd545", "ModMtx24 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    508 },
        { Param::modMtx25Depth,     "04bb9ff3-daaa-4934-865d-b5d45bbf42c9", "ModMtx25 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    512 },
        { Param::modMtx26Depth,     "fe0cc014-3aeb-44fb-bdbf-2985f5d0b3cc", "ModMtx26 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    516 },
        { Param::modMtx27Depth,     "0a272a78-8c90-4c4b-a91e-b6cc4adaebbd", "ModMtx27 Depth",      "Matrix",               L, -100,    100,      0, percentText,        7,       1,    520 },
        { Param::modMtx01Source,    "c577ab70-56db-4bb7-aaf7-b90618af4dcb", "ModMtx01 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    417 },
        { Param::modMtx02Source,    "945cd7c4-665f-42e6-aef9-7c161c2f65eb", "ModMtx02 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    421 },
        { Param::modMtx03Source,    "f4cf17c1-d75a-4b8f-ad46-a8bb1ce90ca7", "ModMtx03 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    425 },
        { Param::modMtx04Source,    "69a3d409-0e90-437c-bb53-eeae5cc5c2a2", "ModMtx04 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    429 },
        { Param::modMtx05Source,    "a7ddaac0-68e5-43b0-8a24-573ab39f9d02", "ModMtx05 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    433 },
        { Param::modMtx06Source,    "f983316a-01b9-4afc-87b2-3dbf98b5d67b", "ModMtx06 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    437 },
        { Param::modMtx07Source,    "f1372d8b-9b49-45a5-9b5f-7b430c92b920", "ModMtx07 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    441 },
        { Param::modMtx08Source,    "19808dcc-904a-4134-aaeb-a20cb647b768", "ModMtx08 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    445 },
        { Param::modMtx09Source,    "be82f1e0-e502-4f41-b313-e66b2ecd0461", "ModMtx09 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    449 },
        { Param::modMtx10Source,    "ea9231a6-81c0-4ac9-8b1c-68fc39172862", "ModMtx10 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    453 },
        { Param::modMtx11Source,    "e34aa230-ad5a-4350-92e1-ef88a2ea4118", "ModMtx11 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    457 },
        { Param::modMtx12Source,    "59290cf2-a791-417b-8ab3-df1e30ef5df0", "ModMtx12 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    461 },
        { Param::modMtx13Source,    "9d90cab6-27d2-4f45-acbe-a6d6c17d53c7", "ModMtx13 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    465 },
        { Param::modMtx14Source,    "4360c1f3-a35b-4517-af61-fd0da1db40cb", "ModMtx14 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    469 },
        { Param::modMtx15Source,    "76ce39eb-9995-4953-9881-97f536659d59", "ModMtx15 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    473 },
        { Param::modMtx16Source,    "69d9a2bf-257e-495d-992f-ab28cc162f8c", "ModMtx16 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    477 },
        { Param::modMtx17Source,    "f7000d0d-a564-45ab-aa45-77fb5bdc97e9", "ModMtx17 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    481 },
        { Param::modMtx18Source,    "8a2a2ee4-ad1f-42d7-8fdb-f0e7dca98af2", "ModMtx18 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    485 },
        { Param::modMtx19Source,    "0e46f8d4-ab4f-4942-896e-e2f02bbec7d1", "ModMtx19 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    489 },
        { Param::modMtx20Source,    "733554de-494f-4666-a47d-fbc8406cf853", "ModMtx20 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    493 },
        { Param::modMtx21Source,    "b163418c-ab52-4397-9edf-a14ecc13ec85", "ModMtx21 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    497 },
        { Param::modMtx22Source,    "14796060-6d72-455d-b65e-c3591c334aa4", "ModMtx22 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    501 },
        { Param::modMtx23Source,    "7ac74ce5-6c8f-4c49-9d15-c034eed89336", "ModMtx23 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    505 },
        { Param::modMtx24Source,    "a90135e7-624a-42f4-b460-9c22c92b98aa", "ModMtx24 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    509 },
        { Param::modMtx25Source,    "506daf08-1551-4b6a-962e-57bb196d66b9", "ModMtx25 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    513 },
        { Param::modMtx26Source,    "8cef1efb-f650-4f2d-b25c-160e3012e682", "ModMtx26 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    517 },
        { Param::modMtx27Source,    "4703eb7c-0c1d-4170-9d22-b225958cd1ad", "ModMtx27 Source",     "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    521 },
        { Param::modMtx01Control,   "9f55fec9-c840-4f70-8503-579226d8ed24", "ModMtx01 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    418 },
        { Param::modMtx02Control,   "541c7e1c-67b7-4b56-8f30-11b62bfde93d", "ModMtx02 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    422 },
        { Param::modMtx03Control,   "0fd3098e-3e0f-4c4c-8dcd-adf7695e0ef5", "ModMtx03 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    426 },
        { Param::modMtx04Control,   "1fd6fe46-15a2-44a3-be45-9ee6bb07d102", "ModMtx04 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    430 },
        { Param::modMtx05Control,   "6235c418-ee82-49ad-a151-2f08413809d8", "ModMtx05 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    434 },
        { Param::modMtx06Control,   "3fc04485-2f9f-4b57-a4e4-e62710e759dc", "ModMtx06 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    438 },
        { Param::modMtx07Control,   "796885f3-6a27-4252-b7bd-5cf91cc22211", "ModMtx07 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    442 },
        { Param::modMtx08Control,   "009f742f-5858-41b0-b4d3-efe7b4b72e14", "ModMtx08 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    446 },
        { Param::modMtx09Control,   "ec6d82fe-2f4b-4e92-8bac-2eccd7781c3c", "ModMtx09 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    450 },
        { Param::modMtx10Control,   "b9263f79-1fae-4df9-9b24-3414786aed89", "ModMtx10 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    454 },
        { Param::modMtx11Control,   "daff81ea-cc06-4d23-940b-762e6703f58e", "ModMtx11 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    458 },
        { Param::modMtx12Control,   "9fcf7317-6012-44b4-8a00-4338c5ed6b99", "ModMtx12 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    462 },
        { Param::modMtx13Control,   "f6b1ca99-352f-47a9-8c71-76cbca73560a", "ModMtx13 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    466 },
        { Param::modMtx14Control,   "135f76f8-ccf3-4fb8-9533-19094dcccec7", "ModMtx14 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    470 },
        { Param::modMtx15Control,   "daad3ddd-6737-419d-babc-c4adfaeccbc6", "ModMtx15 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    474 },
        { Param::modMtx16Control,   "7b40b93c-92a3-433a-a6b5-084ea18809a3", "ModMtx16 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    478 },
        { Param::modMtx17Control,   "1be19528-1b55-4b13-9461-7fb5fbadf715", "ModMtx17 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    482 },
        { Param::modMtx18Control,   "de6e9170-bd10-4de5-bdf7-260dd9093402", "ModMtx18 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    486 },
        { Param::modMtx19Control,   "60578b69-d290-4e80-aba6-db41117c1792", "ModMtx19 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    490 },
        { Param::modMtx20Control,   "75ada195-2f4f-4501-be93-d06d2b037317", "ModMtx20 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    494 },
        { Param::modMtx21Control,   "be069bda-f299-44f8-924e-7fa8ef958bb9", "ModMtx21 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    498 },
        { Param::modMtx22Control,   "04db3b00-9285-4aeb-8d90-f977727423be", "ModMtx22 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    502 },
        { Param::modMtx23Control,   "9ef4464a-d7ae-4663-b26e-f3fcdd1cd52b", "ModMtx23 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    506 },
        { Param::modMtx24Control,   "dca943ea-b201-49d0-8c15-997959880cde", "ModMtx24 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    510 },
        { Param::modMtx25Control,   "b479e983-7627-472c-a67d-d43c6976942f", "ModMtx25 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    514 },
        { Param::modMtx26Control,   "f6b96315-62c1-424a-889e-e71345dbbd81", "ModMtx26 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    518 },
        { Param::modMtx27Control,   "38b74068-3c1c-4369-ad8c-1ad90464243c", "ModMtx27 Control",    "Matrix",               S,    0,     21,      0, modSourceText,      byCurve, 1,    522 },

        // Modulation targets only.
        { Param::osc1Pitch,         "3888ae65-f6ce-4d9d-8d50-789ba960482a", "OSC1 Pitch",          "Oscillator/OSC 1",     L,    0,    100,      0, percentText,        byCurve, 1, noHost },
        { Param::osc2Pitch,         "5854af54-3568-41e7-975f-e6f7116a9fd3", "OSC2 Pitch",          "Oscillator/OSC 2",     L,    0,    100,      0, percentText,        byCurve, 1, noHost },
        { Param::osc3Pitch,         "61261722-bb5b-49c2-9ce8-70b4f1244483", "OSC3 Pitch",          "Oscillator/OSC 3",     L,    0,    100,      0, percentText,        byCurve, 1, noHost },
        { Param::allOscPitch,       "edad51c7-97e5-4409-966f-19d884bc5117", "All OSC Pitch",       "Oscillator",           L,    0,    100,      0, percentText,        byCurve, 1, noHost },
        { Param::allFltCutoff,      "6ac5776d-5f67-4ae2-a58c-b26f7d6ffd30", "All FLT Cutoff",      "Filter",               L,    0,    100,      0, percentText,        byCurve, 1, noHost },
    };

    // Length check: with the index check below, it makes each Param::Id have exactly one row.
    // Adding an enumerator without a row, or a row without an enumerator, changes one side of this
    // equality and stops the build. Param::count is therefore both the number of rows and the loop
    // bound in rowsInIndexOrder, where it keeps kParameterRows[i] inside the array. For the same
    // reason, this assertion must stay ahead of that loop's use.
    static_assert (std::size (kParameterRows) == Param::count, "one row per parameter");

    // Runs during compilation, because the static_assert below forces it. It compares each row's
    // index with its position and stops at the first mismatch. Say two neighbouring rows were
    // swapped: position i would hold the index meant for i + 1, and the function returns false at
    // i. Together with the length check, a table of count rows with row i holding index i cannot
    // repeat or skip an index. That is how exactly one row per parameter follows.
    constexpr bool rowsInIndexOrder()
    {
        // Walks positions 0 .. count - 1 as int32_t and compares each one with a Param::Id. The
        // comparison relies on that enumeration converting to an integer. The bound is
        // Param::count and not the array size; the length assertion just above keeps the two
        // equal, so the loop stays inside kParameterRows.
        for (int32_t i = 0; i < Param::count; ++i)
            if (kParameterRows[i].index != i)
                return false;
        // Reached only when every position matched. So the order of kParameterRows can later serve
        // as an index table: row i is the definition of parameter i. addParameterTable does not
        // use that fact itself, because it registers rows in host order.
        return true;
    }
    // A failure here names no row. To find the culprit, look for the first place where the order
    // of the Param::Id enumerators and the order of the rows part ways. That is usually a row
    // added in the wrong section of the table, or an enumerator added without moving its row to
    // match.
    static_assert (rowsInIndexOrder(), "row i defines parameter i, so every index has exactly one row");

    // Every host index 0 .. hostCount - 1 taken exactly once, by all but the modulation-only rows.
    constexpr bool hostIndicesComplete()
    {
        // One counter per host index, value-initialised to zero by the braces. Counting from zero
        // is what lets the loop tell a first use from a repeat, and a constant-evaluated function
        // cannot read an uninitialised element in any case. Its size is Param::hostCount, so the
        // range test in the loop must come before any element is touched. For the same reason,
        // byHostIndex in addParameterTable has the same size.
        std::array<int, Param::hostCount> uses {};
        // Counts rows marked noHost. There are five in this table: OSC1, OSC2 and OSC3 Pitch, All
        // OSC Pitch and All FLT Cutoff. At the end this count must equal count - hostCount. The
        // highest host index written in the table is 523, for Noise OSC Power. So the check can
        // hold only when hostCount is 524, and count is then 529.
        int32_t hidden = 0;
        // Visits every row once, in table order. The function returns false at the first bad host
        // index, so it reports that something is wrong but not which row. A duplicate is reported
        // at its second occurrence in table order, which may be far from the first one, since host
        // indices do not follow table order.
        for (const auto& row : kParameterRows)
        {
            // noHost rows are counted, not checked. Any other value must lie in 0 .. hostCount -
            // 1, and that is tested before uses is indexed, so a stray -2 or a too-large index
            // returns false instead of reading outside the array. The post-increment reads the old
            // count: the first row with index 86 finds 0 and leaves 1 behind, and a second row
            // with 86 finds 1 and fails.
            if (row.hostIndex == noHost)
                ++hidden;
            else if (row.hostIndex < 0 || row.hostIndex >= Param::hostCount || uses[(size_t) row.hostIndex]++ != 0)
                return false;
        }
        // After the loop, every visible row holds a distinct index inside a range of hostCount
        // values. If the number of visible rows, count - hidden, also equals hostCount, no slot
        // can be empty. For example, 524 distinct values drawn from 0..523 must take all of them.
        // This equality therefore proves that nothing is missing, not only that nothing is
        // repeated.
        return hidden == Param::count - Param::hostCount;
    }
    // Holding at compile time, this check is what lets addParameterTable dereference each
    // byHostIndex slot without testing for null: every slot is filled by exactly one row. Giving a
    // new visible row the next free index keeps the check green. Giving it an index already taken,
    // or leaving a gap, stops the build instead of failing at load.
    static_assert (hostIndicesComplete(), "host indices form 0 .. hostCount - 1 once each");

    // Tests one identity text for the layout 8-4-4-4-12: lower-case hex digits with dashes between
    // the groups, and nothing after the 36th character. It reads characters one by one and stops
    // at the first one out of place. A shorter text fails at its terminating zero, because zero is
    // neither a dash nor a hex digit, so the loop never reads past the end of a short string
    // literal.
    constexpr bool isUuidText (const char* text)
    {
        // Exactly 36 positions are checked, so a correct prefix is not enough. A 35-character text
        // fails at position 35, where it finds its terminator instead of a hex digit. A longer
        // text passes this loop and is caught by the end check after it.
        for (int i = 0; i < 36; ++i)
        {
            // Reads one character as char. Comparisons against '0'..'9' and 'a'..'f' are then
            // plain character-range tests in the execution character set, done at compile time
            // here.
            const char c = text[i];
            // Dash positions 8, 13, 18 and 23 divide the 36 characters into groups of 8, 4, 4, 4
            // and 12. Every other position must hold a hex digit, so a dash one place early or
            // late fails twice: once at the spot where the dash should be, and at the spot where
            // it stands instead.
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // A dash position must hold '-' and nothing else. Every other position accepts only
            // '0'..'9' or 'a'..'f'. Upper-case 'A'..'F' is rejected, so an identity pasted in
            // capitals fails the build instead of being accepted in one case and perhaps compared
            // in another.
            if (dash ? c != '-' : ! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }
        // After 36 valid characters the text must end. A trailing space, newline or extra digit
        // makes text[36] non-zero and fails the check. Reading text[36] stays in range here: the
        // loop returned early unless positions 0..35 were all non-zero characters, so the literal
        // has at least 37 elements.
        return text[36] == 0;
    }

    // Applies isUuidText to the uuid column of every row and stops at the first failure. Like the
    // other checks in this namespace, its result is used only through a static_assert, so it costs
    // nothing at run time.
    constexpr bool identitiesWellFormed()
    {
        // Covers the five modulation-only rows as well. Their identities are keyed by the
        // modulation matrix too, even though no host ever sees them, so they must meet the same
        // layout.
        for (const auto& row : kParameterRows)
            if (! isUuidText (row.uuid))
                return false;
        // True only when every row passed. Beyond layout, nothing is checked: two rows with the
        // same identity text would pass here, so uniqueness has to be kept by hand when rows are
        // copied to make new ones.
        return true;
    }
    // A failure here points at a malformed identity but not at its row. Search the uuid column for
    // upper-case letters, a wrong length, or a dash that is missing or out of place.
    static_assert (identitiesWellFormed(), "identities are 36-character lower-case UUID texts");

    // Builds one BaseParameter from a row and hands it to the manager. Optional settings are
    // applied before registration, so the manager never holds the parameter with a smoothing or
    // exponent that the row overrides. It is called once per row, in host order, by
    // addParameterTable. The manager decides the host index, and in debug builds the jassert below
    // checks that index against the row.
    void addRow (ParameterManager& manager, const ParameterRow& row)
    {
        // The identity is parsed from text here, at registration, so the table can stay constexpr.
        // The group is passed last, after the converter, so its place in the call differs from its
        // place in ParameterRow. The constructor arguments follow the constructor's own order,
        // which must be kept in step with it if either changes.
        auto parameter = std::make_unique<BaseParameter> (row.index, parseUuid (row.uuid), row.name, row.curve, row.minimum,
                                                          row.maximum, row.defaultValue, row.converter, row.group);
        // byCurve leaves the constructor's smoothing in place. Any explicit value is applied, 0
        // included, which the arp step rows use. The test is exact equality with the sentinel, and
        // it matches because byCurve is the same constexpr value wherever it appears.
        if (row.smoothingMs != byCurve)
            parameter->setSmoothingMs (row.smoothingMs);
        // Only an exponent other than exactly 1 is applied; in this table that is Reverb
        // PreDelay's 2. Skipping the call for 1 leaves each parameter with the exponent its
        // constructor chose, instead of forcing 1 onto curves that might construct with a
        // different one.
        if (row.exponent != 1.0f)
            parameter->setExponent (row.exponent);

        // The raw pointer is taken before the move on the next line, because moving the unique_ptr
        // into addParameter leaves parameter empty. It is used only for the debug check that
        // follows. Whether it stays valid afterwards depends on the manager keeping the object it
        // received.
        auto* added = parameter.get();
        // The second argument asks for host visibility for every row except noHost ones. Because
        // addParameterTable feeds visible rows in ascending host order, the index the manager
        // gives out next should equal row.hostIndex. This depends on the manager holding no
        // host-visible parameters before this call.
        manager.addParameter (std::move (parameter), row.hostIndex != noHost);
        // Confirms in debug builds that the manager's numbering matches the table. A visible row
        // expects its own host index, and a noHost row expects -1. If the manager already held
        // host-visible parameters when addParameterTable began, the first row would get a later
        // index and this assertion would fire at load.
        jassert (added->getHostIndex() == row.hostIndex);
        // In builds where jassert compiles to nothing, added would otherwise be an unused
        // variable. This keeps the code free of that warning without changing behaviour.
        juce::ignoreUnused (added);
    }

    // Gives each parameter of the "Master" group its own read group. The group is "Master/"
    // followed by the parameter's name, as in "Master/Glide". The scan runs over every parameter
    // the manager holds, by position, so it must come after the table is registered. The test
    // matches only the exact group "Master", the nineteen Master rows here; "Filter" or
    // "Oscillator/OSC 1" rows keep whatever read group they already had.
    void readMasterSettingsApart (ParameterManager& manager)
    {
        // "Master" gathers settings that different parts read: the master stage its volume and
        // pan, the voices their tuning and glide, the rack, the glitch and the matrix their
        // switches. Each is read apart, so that one moving leaves the others' readers kept.
        for (int32_t i = 0; i < manager.getNumParameters(); ++i)
            if (auto* parameter = manager.getParameter (i); parameter->getGroup() == "Master")
                parameter->setReadGroup ("Master/" + parameter->getName());
    }
}

// Registers the whole table with the manager in two passes. First come the host-visible rows, in
// ascending host index rather than table order. Then come the modulation-only rows. After that,
// three calls adjust read groups. The debug check in addRow needs exactly this registration order.
// The three calls look parameters up in the manager, so they need every row to be registered
// first.
void addParameterTable (ParameterManager& manager)
{
    // Registering a host-visible parameter gives it the next host index, so those go first,
    // in host order; the modulation-only ones follow.
    std::array<const ParameterRow*, Param::hostCount> byHostIndex {};
    // Inverts the host index column into a lookup by slot. Master Tone Boost, the seventh row,
    // lands in slot 16; Poly Mode, the tenth row, lands in slot 6; Noise OSC Power lands in slot
    // 523. The index needs no range check here, because hostIndicesComplete has already proved
    // every visible index lies inside the array.
    for (const auto& row : kParameterRows)
        if (row.hostIndex != noHost)
            byHostIndex[(size_t) row.hostIndex] = &row;

    // Registers slot 0 first and the last slot last, which matches how the manager hands out host
    // indices. Each slot is dereferenced without a null test. That holds only because
    // hostIndicesComplete proved every slot is taken by exactly one row.
    for (const auto* row : byHostIndex)
        addRow (manager, *row);
    // Second pass, in table order: OSC1, OSC2 and OSC3 Pitch, All OSC Pitch, then All FLT Cutoff.
    // They come after every host-visible row, so registering them cannot shift the host numbering
    // the first pass set up.
    for (const auto& row : kParameterRows)
        if (row.hostIndex == noHost)
            addRow (manager, row);

    // Runs only once every row is registered, because it walks the manager's parameters by
    // position and reads back their groups and names.
    readMasterSettingsApart (manager);
    // Called after all rows exist in the manager and after the Master read groups are set. Any
    // parameter it looks up by manager is therefore already present when it runs.
    VoiceOscillatorLevels::readApart (manager);
    // Called last, once every row is registered with the manager and the earlier read-group
    // changes have run. Any power switch it reaches through the manager is present and has its
    // constructor settings.
    CEffectRack::readPowerSwitchesApart (manager);
}

} // namespace zarvo
