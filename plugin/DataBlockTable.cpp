// The synthesizer's data blocks: type, identity, group and size of each. Their default
// content comes from the layer that reads them (engine/EngineBlockDefaults.h,
// effects/EffectsBlockDefaults.h).

#include "core/DataBlockTable.h"

#include "core/BaseProcessor.h"
#include "core/BlockIds.h"

#include <iterator>

namespace zarvo
{

namespace
{
    // The size given to every block that holds a file reference, that is each ...PresetFile row
    // and the noise sample file row, so changing it resizes all of those blocks together.
    constexpr size_t fileReferenceSize = 1024;

    // One block's definition, passed field by field to the DataBlock constructor by
    // addDataBlockTable; it is constexpr so the static_asserts below can check the whole table
    // while compiling.
    struct BlockRow
    {
        // Must equal the row's own index in kBlockRows; rowsInTypeOrder enforces this at compile
        // time.
        Block::Type type;
        // Text form of the block's identity, turned into a value by parseUuid only when
        // addDataBlockTable builds the blocks.
        const char* uuid;
        // A slash-separated group path that several blocks may share, such as the OSC 1 preset
        // file and the OSC 1 wavetable, which are both in Oscillator/OSC 1.
        const char* group;
        size_t size; // at construction; only the noise sample's may change later
    };

    // Files know a block by its identity: never change one that has shipped.
    constexpr BlockRow kBlockRows[] = {
        { Block::mainPresetFile,           "5173eea2-b236-4a31-9064-b4dc4140d0b1", "Master",               fileReferenceSize },
        { Block::osc1PresetFile,           "7f220ccb-25d9-420a-9dc8-f01dfe42f0e6", "Oscillator/OSC 1",     fileReferenceSize },
        { Block::osc2PresetFile,           "473890e7-815b-4ca3-9a2d-eacd6ee6b9b3", "Oscillator/OSC 2",     fileReferenceSize },
        { Block::osc3PresetFile,           "81828a42-588d-4e84-afce-97b3259eec12", "Oscillator/OSC 3",     fileReferenceSize },
        { Block::harmonicFilterPresetFile, "9de71b7b-8e3a-4f4d-982a-6a79ab26fe63", "Harmonic Filter",      fileReferenceSize },
        { Block::mseg1PresetFile,          "598eeeba-f82f-40a7-a551-433d7ba1fe61", "MSEG/MSEG 1",          fileReferenceSize },
        { Block::mseg2PresetFile,          "b93618c5-6cdc-44f3-8ef3-df467a4f8ceb", "MSEG/MSEG 2",          fileReferenceSize },
        { Block::glitchPresetFile,         "4a711086-0aee-4fc0-9c4f-93c836419c13", "Glitch",               fileReferenceSize },
        { Block::arpPresetFile,            "d0e0c171-9558-43bd-9e3a-c65ed032b794", "Arp",                  fileReferenceSize },
        { Block::effectsPresetFile,        "93c8645e-4269-4e10-be55-20f02d1773cf", "Effects",              fileReferenceSize },
        { Block::distortionPresetFile,     "8fae6bbe-d96a-44ad-b249-8adaad3818ac", "Effects/Distortion",   fileReferenceSize },
        { Block::loFiPresetFile,           "251d5141-238a-40b6-adec-c0c28e925f01", "Effects/LoFi",         fileReferenceSize },
        { Block::chorusPresetFile,         "ce65f22a-9ac8-46f3-ab19-ef4da3435fb7", "Effects/Chorus",       fileReferenceSize },
        { Block::phaserPresetFile,         "24d74293-bd1b-44fb-a5f1-78942c6fc298", "Effects/Phaser",       fileReferenceSize },
        { Block::flangerPresetFile,        "f985195b-5a1f-4eed-9545-8bc8f3deb509", "Effects/Flanger",      fileReferenceSize },
        { Block::delayPresetFile,          "59c27923-cf1e-47d4-839a-2ca5053b4e95", "Effects/Delay",        fileReferenceSize },
        { Block::reverbPresetFile,         "099fcc68-ca21-450b-b90f-93d6b1ab170a", "Effects/Reverb",       fileReferenceSize },
        { Block::equalizerPresetFile,      "1cdc9ae7-77bc-45af-9bd1-18a2bf6c4a9f", "Effects/Equalizer",    fileReferenceSize },
        { Block::compressorPresetFile,     "eb2df98b-b550-4839-b3c4-cf4e69e96d20", "Effects/Compressor",   fileReferenceSize },
        { Block::osc1Wavetable,            "681ca86f-27b7-455a-a112-375b5deba66d", "Oscillator/OSC 1",     16384 },
        { Block::osc2Wavetable,            "a94db7a9-11c3-464a-a493-256f80e3db71", "Oscillator/OSC 2",     16384 },
        { Block::osc3Wavetable,            "5f38da27-cfe3-4ed8-8d5b-2ad8172251e4", "Oscillator/OSC 3",     16384 },
        { Block::harmonicFilterCurve,      "01f5b34a-9669-4b93-99f2-31f452996155", "Harmonic Filter",      65536 },
        { Block::mseg1Points,              "3d8e6506-74de-4ace-8170-25e7bc968acc", "MSEG/MSEG 1",          768 },
        { Block::mseg2Points,              "369c0943-3d54-4fad-b544-f15f4daeb02c", "MSEG/MSEG 2",          768 },
        { Block::mseg1Steps,               "672accf7-a92e-4899-b0b5-6303739089ec", "MSEG/MSEG 1",          128 },
        { Block::mseg2Steps,               "35c48af6-d1a1-438f-9332-3a569706e85f", "MSEG/MSEG 2",          128 },
        { Block::effectOrder,              "26283487-58c5-464c-bd41-b64ebede5b3b", "Effects",              36 },
        { Block::noiseSample,              "dc5f2a9a-79b2-460c-b628-53486d84eb2b", "Oscillator/Noise OSC", 4 },
        { Block::noiseSampleFile,          "9f1a6158-f934-490d-8005-82a8bd4d97a9", "Oscillator/Noise OSC", fileReferenceSize },
        { Block::modMtx01Target,           "fb7741ca-4916-4f31-803a-f322f460074b", "Matrix",               16 },
        { Block::modMtx02Target,           "0e64d6dc-c378-4329-a6bb-01e90b08b067", "Matrix",               16 },
        { Block::modMtx03Target,           "b590a333-c38a-4e06-a3ca-08bfbeaa02a6", "Matrix",               16 },
        { Block::modMtx04Target,           "5c0919ef-3923-4cfb-b97b-451a52cc8578", "Matrix",               16 },
        { Block::modMtx05Target,           "a7af1b35-986c-4765-9abd-1d721f5177e5", "Matrix",               16 },
        { Block::modMtx06Target,           "f9b4e26b-17c5-41e3-b93b-019fb5eb10b7", "Matrix",               16 },
        { Block::modMtx07Target,           "eef3a906-f338-4466-9843-1057cb5e39e5", "Matrix",               16 },
        { Block::modMtx08Target,           "17de545f-45b8-4c75-b623-e9862ab93c42", "Matrix",               16 },
        { Block::modMtx09Target,           "c8d4de23-6f32-44dd-ab7b-539f316a992a", "Matrix",               16 },
        { Block::modMtx10Target,           "4cd175f1-4288-49df-bb28-35171eb7085b", "Matrix",               16 },
        { Block::modMtx11Target,           "920419fe-296c-4e5c-9a2a-529b7acacb1e", "Matrix",               16 },
        { Block::modMtx12Target,           "d9a6add2-3d57-42a2-851b-a4eea4ab03c2", "Matrix",               16 },
        { Block::modMtx13Target,           "3bc5ae15-5a8f-4af7-9dbf-b348a20b7aa0", "Matrix",               16 },
        { Block::modMtx14Target,           "24a6785c-e991-42b0-9850-023bc2aaf9cb", "Matrix",               16 },
        { Block::modMtx15Target,           "738e0c9b-b250-4d5e-97d7-454053ed6eea", "Matrix",               16 },
        { Block::modMtx16Target,           "e9e160aa-9383-4fdf-8ecb-22db7afce6ec", "Matrix",               16 },
        { Block::modMtx17Target,           "5073efcf-ead5-4839-b029-6b770168ca6e", "Matrix",               16 },
        { Block::modMtx18Target,           "4fc76fec-d1e3-4972-8b01-36073259b407", "Matrix",               16 },
        { Block::modMtx19Target,           "a65ba637-0fb2-45dc-98ac-18a925ef8025", "Matrix",               16 },
        { Block::modMtx20Target,           "48dd75f4-f98c-465e-b621-b0f4f5638109", "Matrix",               16 },
        { Block::modMtx21Target,           "6a5e1292-7452-4551-a7e5-fbe7f8f54727", "Matrix",               16 },
        { Block::modMtx22Target,           "149b5646-16e1-4f03-bbcd-a3b58bc27584", "Matrix",               16 },
        { Block::modMtx23Target,           "cdc52df3-b09f-4569-a3da-1640a0e461ad", "Matrix",               16 },
        { Block::modMtx24Target,           "860955d9-faf1-4f7d-a63e-c409ebb65443", "Matrix",               16 },
        { Block::modMtx25Target,           "60085863-11de-4419-9c03-c4580fe18379", "Matrix",               16 },
        { Block::modMtx26Target,           "a3a6255c-2ad9-4f87-9657-39e025dd5790", "Matrix",               16 },
        { Block::modMtx27Target,           "5c0ea9ce-5336-47d0-9022-11ae6aaf696c", "Matrix",               16 },
    };

    // Stops the build when a type is added to Block without a row, or when a row is added without
    // a type: for example, one more type than rows makes the sizes differ.
    static_assert (std::size (kBlockRows) == Block::count, "one row per block type");

    // Walks the table at compile time and requires row i to carry type i. Together with the size
    // check, this makes every type appear exactly once and lets a type index its own row. For
    // example, swapping the osc2 and osc3 preset file rows puts osc3PresetFile at index 2, so the
    // check returns false there and the build stops.
    constexpr bool rowsInTypeOrder()
    {
        // The comparison with the loop index works because the row's type converts to an integer,
        // so the table order must follow Block's numbering.
        for (int32_t i = 0; i < Block::count; ++i)
            if (kBlockRows[i].type != i)
                return false;
        return true;
    }
    static_assert (rowsInTypeOrder(), "row i defines block type i, so every type has exactly one row");

}

// Builds the blocks in table order, which is also type order, and hands each one to the processor,
// which owns it from then on.
void addDataBlockTable (BaseProcessor& processor)
{
    for (const auto& row : kBlockRows)
    {
        // The last argument is true only for the noise sample, the one row whose size the field
        // comment allows to change later; every other block keeps the size given here.
        auto block = std::make_unique<DataBlock> (row.type, parseUuid (row.uuid), row.size, row.group,
                                                  row.type == Block::noiseSample);
        // Taken before the move: moving the unique_ptr passes ownership but leaves the DataBlock
        // where it is, so this reference stays valid while the processor holds the block.
        auto& added = *block;
        // The block is added first and its shared copy made after; blocks for which
        // hasVariableSize is true get no copy at all.
        processor.addDataBlock (std::move (block));
        // A copy other threads read while a state load on a host's thread rewrites the block:
        // the audio thread reads some blocks through it, the window every block it shows.
        // Made here, with the default content, before any other thread can see the block.
        if (! added.hasVariableSize())
            added.keepSharedCopy();
    }
}

} // namespace zarvo
