/*
 * Builds the default curve and step row, and converts both to and from their block bytes, one
 * fixed-size little-endian record after another. A read checks only the pointer and the exact
 * size, so a curve block (768 bytes) is never taken for a step block (128 bytes), or the other way
 * round. A write fills a whole block, which the caller must provide.
 */
#include "engine/MsegBlocks.h"

#include "dsp/LittleEndian.h"

#include <cstdint>

namespace zarvo
{

using namespace msegBlockLayout;

MsegPoints defaultMsegPoints() noexcept
{
    // The unset points keep time -1, so the curve ends after the third point.
    MsegPoints points {};
    points[0] = { 0.0f, 0.0f, 0.0f };
    points[1] = { 0.0f, 1.0f, 0.0f };
    points[2] = { 1.0f, 0.0f, 0.0f };
    return points;
}

StepRow defaultStepRow() noexcept
{
    StepRow steps {};
    for (int i = 0; i < kNumStepRecords; ++i)
        steps[(size_t) i] = { (float) (i + 1), 1.0f };
    return steps;
}

bool readMsegPoints (const void* bytes, size_t size, MsegPoints& points) noexcept
{
    if (bytes == nullptr || size != pointBlockSize)
        return false;
    const auto* b = static_cast<const uint8_t*> (bytes);
    // Record i starts at byte 12 * i, with time at +0, level at +4 and curve at +8.
    for (size_t i = 0; i < points.size(); ++i, b += pointRecordSize)
        points[i] = { readLittleEndianFloat (b), readLittleEndianFloat (b + 4), readLittleEndianFloat (b + 8) };
    return true;
}

bool readStepRow (const void* bytes, size_t size, StepRow& steps) noexcept
{
    if (bytes == nullptr || size != stepBlockSize)
        return false;
    const auto* b = static_cast<const uint8_t*> (bytes);
    for (size_t i = 0; i < steps.size(); ++i, b += stepRecordSize)
        steps[i] = { readLittleEndianFloat (b), readLittleEndianFloat (b + 4) };
    return true;
}

void writeMsegPoints (const MsegPoints& points, void* bytes) noexcept
{
    auto* b = static_cast<uint8_t*> (bytes);
    for (const auto& p : points)
    {
        writeLittleEndianFloat (b, p.time);
        writeLittleEndianFloat (b + 4, p.level);
        writeLittleEndianFloat (b + 8, p.curve);
        b += pointRecordSize;
    }
}

void writeStepRow (const StepRow& steps, void* bytes) noexcept
{
    auto* b = static_cast<uint8_t*> (bytes);
    for (const auto& s : steps)
    {
        writeLittleEndianFloat (b, s.end);
        writeLittleEndianFloat (b + 4, s.level);
        b += stepRecordSize;
    }
}

} // namespace zarvo
