#pragma once

#include <cstdint>

namespace zarvo
{

/** The synthesizer's data blocks by type. The type is the block's place in the engine's list;
    files know a block by its identity (in the block table). A plain enum in its own
    namespace, so Block::noiseSample converts to the int32_t type getDataBlock() takes. */
namespace Block
{
enum Type : int32_t
{
    // Preset files last chosen: the main preset, then the group presets.
    mainPresetFile,
    osc1PresetFile,
    osc2PresetFile,
    osc3PresetFile,
    harmonicFilterPresetFile,
    mseg1PresetFile,
    mseg2PresetFile,
    glitchPresetFile,
    arpPresetFile,
    effectsPresetFile,
    distortionPresetFile,
    loFiPresetFile,
    chorusPresetFile,
    phaserPresetFile,
    flangerPresetFile,
    delayPresetFile,
    reverbPresetFile,
    equalizerPresetFile,
    compressorPresetFile,

    // Harmonic tables.
    osc1Wavetable,
    osc2Wavetable,
    osc3Wavetable,
    harmonicFilterCurve,

    // MSEG curves and step rows.
    mseg1Points,
    mseg2Points,
    mseg1Steps,
    mseg2Steps,

    // Effect chain order.
    effectOrder,

    // Imported noise sample and its file.
    noiseSample,
    noiseSampleFile,

    // Modulation matrix: target parameter of slot j (0..26) at modMtx01Target + j.
    modMtx01Target,
    modMtx02Target,
    modMtx03Target,
    modMtx04Target,
    modMtx05Target,
    modMtx06Target,
    modMtx07Target,
    modMtx08Target,
    modMtx09Target,
    modMtx10Target,
    modMtx11Target,
    modMtx12Target,
    modMtx13Target,
    modMtx14Target,
    modMtx15Target,
    modMtx16Target,
    modMtx17Target,
    modMtx18Target,
    modMtx19Target,
    modMtx20Target,
    modMtx21Target,
    modMtx22Target,
    modMtx23Target,
    modMtx24Target,
    modMtx25Target,
    modMtx26Target,
    modMtx27Target,

    count
};

static_assert (count == 57, "one block type per row of the block table");
} // namespace Block

} // namespace zarvo
