/*
 * Writes the factory content of the blocks the engine reads into a block's byte data, chosen by
 * the block's type. The wavetables and the harmonic filter get a flattened HarmonicTable. The MSEG
 * points and steps get raw little-endian float records. Blocks of any other type are left
 * untouched.
 */
#include "engine/EngineBlockDefaults.h"

#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "dsp/LittleEndian.h"
#include "engine/HarmonicTable.h"
#include "engine/HarmonicTableOperations.h"

#include <algorithm>

namespace zarvo
{

namespace
{
    // Writes one float as four little-endian bytes at byte offset floatIndex * 4, so the stored
    // layout does not depend on the machine's byte order.
    void writeFloat (juce::MemoryBlock& block, size_t floatIndex, float value)
    {
        uint8_t bytes[4];
        writeLittleEndianFloat (bytes, value);
        block.copyFrom (bytes, (int) (floatIndex * 4), 4);
    }
}

bool fillEngineBlockDefault (DataBlock& block)
{
    auto& data = block.getData();
    const int type = block.getType();

    if (type >= Block::osc1Wavetable && type <= Block::harmonicFilterCurve)
    {
        // Oscillators: the saw in every frame, frame 0 the only key frame. Harmonic filter:
        // one flat frame at full level.
        const bool filter = type == Block::harmonicFilterCurve;
        // The filter table has 8192 values per frame in one frame; an oscillator table has 128
        // values in each of 16 frames.
        HarmonicTable table (filter ? 8192 : 128, filter ? 1 : 16);
        table.reset();
        if (filter)
        {
            // 8191 is the values per frame minus one, the length of one frame's rows.
            std::fill (table.getMagnitudes (0), table.getMagnitudes (0) + 8191, 1.0f);
            std::fill (table.getPhases (0), table.getPhases (0) + 8191, 0.0f);
            table.setKeyFrame (0, true); // marks and re-interpolates
        }
        else
        {
            // Writes 127 harmonics, filling frame 0's row of a 128-value table.
            fillSawSpectrum (table.getMagnitudes (0), 127);
        }

        data.fillWith (0);
        const auto flat = table.toFlat();
        // The block is zeroed first and gets at most its own size: a larger block keeps zeros past
        // the table, and a smaller one gets the table cut short.
        data.copyFrom (flat.data(), 0, std::min (data.getSize(), flat.size() * sizeof (float)));
        return true;
    }

    if (type == Block::mseg1Points || type == Block::mseg2Points)
    {
        // Three points (0, 0), (0, 1), (1, 0); the rest end the curve (time -1).
        data.fillWith (0);
        // Each point takes 12 bytes, three floats: time, level and a third value written as 0. For
        // example, a 48-byte block gives four points, the last being (-1, 0).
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
        return true;
    }

    if (type == Block::mseg1Steps || type == Block::mseg2Steps)
    {
        // Step i ends at i + 1 steps, at full level.
        const size_t steps = data.getSize() / 8;
        // Each step takes 8 bytes, its end and its level; a 32-byte block gives steps ending at 1,
        // 2, 3 and 4.
        for (size_t i = 0; i < steps; ++i)
        {
            writeFloat (data, 2 * i, (float) (i + 1));
            writeFloat (data, 2 * i + 1, 1.0f);
        }
        return true;
    }

    return false;
}

} // namespace zarvo
