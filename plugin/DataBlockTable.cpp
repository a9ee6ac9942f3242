// The synthesizer's data blocks: type, identity, group, size and default content of each.

#include "plugin/Processor.h"
#include "engine/HarmonicTable.h"
#include "engine/HarmonicTableOperations.h"
#include "dsp/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace zarvo
{

namespace
{
    // Fixed identities by block type. Files refer to blocks by these: never change one.
    const char* const kBlockUuids[Processor::numDataBlocks] = {
    "5173eea2-b236-4a31-9064-b4dc4140d0b1",
    "7f220ccb-25d9-420a-9dc8-f01dfe42f0e6",
    "473890e7-815b-4ca3-9a2d-eacd6ee6b9b3",
    "81828a42-588d-4e84-afce-97b3259eec12",
    "9de71b7b-8e3a-4f4d-982a-6a79ab26fe63",
    "598eeeba-f82f-40a7-a551-433d7ba1fe61",
    "b93618c5-6cdc-44f3-8ef3-df467a4f8ceb",
    "4a711086-0aee-4fc0-9c4f-93c836419c13",
    "d0e0c171-9558-43bd-9e3a-c65ed032b794",
    "93c8645e-4269-4e10-be55-20f02d1773cf",
    "8fae6bbe-d96a-44ad-b249-8adaad3818ac",
    "251d5141-238a-40b6-adec-c0c28e925f01",
    "ce65f22a-9ac8-46f3-ab19-ef4da3435fb7",
    "24d74293-bd1b-44fb-a5f1-78942c6fc298",
    "f985195b-5a1f-4eed-9545-8bc8f3deb509",
    "59c27923-cf1e-47d4-839a-2ca5053b4e95",
    "099fcc68-ca21-450b-b90f-93d6b1ab170a",
    "1cdc9ae7-77bc-45af-9bd1-18a2bf6c4a9f",
    "eb2df98b-b550-4839-b3c4-cf4e69e96d20",
    "681ca86f-27b7-455a-a112-375b5deba66d",
    "a94db7a9-11c3-464a-a493-256f80e3db71",
    "5f38da27-cfe3-4ed8-8d5b-2ad8172251e4",
    "01f5b34a-9669-4b93-99f2-31f452996155",
    "3d8e6506-74de-4ace-8170-25e7bc968acc",
    "369c0943-3d54-4fad-b544-f15f4daeb02c",
    "672accf7-a92e-4899-b0b5-6303739089ec",
    "35c48af6-d1a1-438f-9332-3a569706e85f",
    "26283487-58c5-464c-bd41-b64ebede5b3b",
    "dc5f2a9a-79b2-460c-b628-53486d84eb2b",
    "9f1a6158-f934-490d-8005-82a8bd4d97a9",
    "fb7741ca-4916-4f31-803a-f322f460074b",
    "0e64d6dc-c378-4329-a6bb-01e90b08b067",
    "b590a333-c38a-4e06-a3ca-08bfbeaa02a6",
    "5c0919ef-3923-4cfb-b97b-451a52cc8578",
    "a7af1b35-986c-4765-9abd-1d721f5177e5",
    "f9b4e26b-17c5-41e3-b93b-019fb5eb10b7",
    "eef3a906-f338-4466-9843-1057cb5e39e5",
    "17de545f-45b8-4c75-b623-e9862ab93c42",
    "c8d4de23-6f32-44dd-ab7b-539f316a992a",
    "4cd175f1-4288-49df-bb28-35171eb7085b",
    "920419fe-296c-4e5c-9a2a-529b7acacb1e",
    "d9a6add2-3d57-42a2-851b-a4eea4ab03c2",
    "3bc5ae15-5a8f-4af7-9dbf-b348a20b7aa0",
    "24a6785c-e991-42b0-9850-023bc2aaf9cb",
    "738e0c9b-b250-4d5e-97d7-454053ed6eea",
    "e9e160aa-9383-4fdf-8ecb-22db7afce6ec",
    "5073efcf-ead5-4839-b029-6b770168ca6e",
    "4fc76fec-d1e3-4972-8b01-36073259b407",
    "a65ba637-0fb2-45dc-98ac-18a925ef8025",
    "48dd75f4-f98c-465e-b621-b0f4f5638109",
    "6a5e1292-7452-4551-a7e5-fbe7f8f54727",
    "149b5646-16e1-4f03-bbcd-a3b58bc27584",
    "cdc52df3-b09f-4569-a3da-1640a0e461ad",
    "860955d9-faf1-4f7d-a63e-c409ebb65443",
    "60085863-11de-4419-9c03-c4580fe18379",
    "a3a6255c-2ad9-4f87-9657-39e025dd5790",
    "5c0ea9ce-5336-47d0-9022-11ae6aaf696c",
    };

    constexpr size_t fileReferenceSize = 1024;

    const char* const effectGroups[9] = { "Effects/Distortion", "Effects/LoFi",   "Effects/Chorus",
                                          "Effects/Phaser",     "Effects/Flanger", "Effects/Delay",
                                          "Effects/Reverb",     "Effects/Equalizer", "Effects/Compressor" };

    struct BlockRow
    {
        juce::String group;
        size_t size;
    };

    BlockRow blockRow (int type)
    {
        const auto osc = [] (int n) { return "Oscillator/OSC " + juce::String (n); };
        const auto mseg = [] (int n) { return "MSEG/MSEG " + juce::String (n); };

        if (type == 0) return { "Master", fileReferenceSize };
        if (type >= 1 && type <= 3) return { osc (type), fileReferenceSize };
        if (type == 4) return { "Harmonic Filter", fileReferenceSize };
        if (type == 5 || type == 6) return { mseg (type - 4), fileReferenceSize };
        if (type == 7) return { "Glitch", fileReferenceSize };
        if (type == 8) return { "Arp", fileReferenceSize };
        if (type == 9) return { "Effects", fileReferenceSize };
        if (type >= 10 && type <= 18) return { effectGroups[type - 10], fileReferenceSize };
        if (type >= 19 && type <= 21) return { osc (type - 18), 16384 };
        if (type == 22) return { "Harmonic Filter", 65536 };
        if (type == 23 || type == 24) return { mseg (type - 22), 768 };
        if (type == 25 || type == 26) return { mseg (type - 24), 128 };
        if (type == 27) return { "Effects", 36 };
        if (type == 28) return { "Oscillator/Noise OSC", 4 };
        if (type == 29) return { "Oscillator/Noise OSC", fileReferenceSize };
        return { "Matrix", 16 };
    }

    void writeFloat (juce::MemoryBlock& block, size_t floatIndex, float value)
    {
        uint8_t bytes[4];
        writeLittleEndianFloat (bytes, value);
        block.copyFrom (bytes, (int) (floatIndex * 4), 4);
    }

    void writeInt (juce::MemoryBlock& block, size_t intIndex, int32_t value)
    {
        auto bits = juce::ByteOrder::swapIfBigEndian ((uint32_t) value);
        block.copyFrom (&bits, (int) (intIndex * 4), 4);
    }
}

void Processor::createDataBlocks()
{
    for (int type = 0; type < numDataBlocks; ++type)
    {
        const auto row = blockRow (type);
        addDataBlock (std::make_unique<DataBlock> (type, parseUuid (kBlockUuids[type]), row.size, row.group,
                                                   type == noiseSampleBlock));
    }
}

void Processor::fillDefaultBlock (DataBlock* block)
{
    if (block == nullptr)
        return;

    auto& data = block->getData();
    const int type = block->getType();

    if (type >= 19 && type <= 22)
    {
        // Oscillators: the saw in every frame, frame 0 the only key frame. Harmonic filter:
        // one flat frame at full level.
        const bool filter = type == 22;
        HarmonicTable table (filter ? 8192 : 128, filter ? 1 : 16);
        table.reset();
        if (filter)
        {
            std::fill (table.getMagnitudes (0), table.getMagnitudes (0) + 8191, 1.0f);
            std::fill (table.getPhases (0), table.getPhases (0) + 8191, 0.0f);
            table.setKeyFrame (0, true); // marks and re-interpolates
        }
        else
        {
            fillSawSpectrum (table.getMagnitudes (0), 127);
        }

        data.fillWith (0);
        const auto flat = table.toFlat();
        data.copyFrom (flat.data(), 0, std::min (data.getSize(), flat.size() * sizeof (float)));
        return;
    }

    if (type == 23 || type == 24)
    {
        // Three points (0, 0), (0, 1), (1, 0); the rest end the curve (time -1).
        data.fillWith (0);
        const size_t points = data.getSize() / 12;
        for (size_t i = 0; i < points; ++i)
        {
            float time = -1.0f, level = 0.0f;
            if (i == 0) time = 0.0f;
            if (i == 1) { time = 0.0f; level = 1.0f; }
            if (i == 2) time = 1.0f;
            writeFloat (data, 3 * i, time);
            writeFloat (data, 3 * i + 1, level);
            writeFloat (data, 3 * i + 2, 0.0f);
        }
        return;
    }

    if (type == 25 || type == 26)
    {
        // Step i ends at i + 1 steps, at full level.
        const size_t steps = data.getSize() / 8;
        for (size_t i = 0; i < steps; ++i)
        {
            writeFloat (data, 2 * i, (float) (i + 1));
            writeFloat (data, 2 * i + 1, 1.0f);
        }
        return;
    }

    if (type == 27)
    {
        // The effect chain in its natural order.
        for (size_t i = 0; i < data.getSize() / 4; ++i)
            writeInt (data, i, (int32_t) i);
        return;
    }

    // File references, the noise sample and the matrix targets: all zero (no file, no
    // sample, no target).
    data.fillWith (0);
}

} // namespace zarvo
