#pragma once

#include <array>
#include <cstddef>

namespace zarvo
{

/** One point of an MSEG curve, as the curve blocks store it and the curve editor holds it. */
struct MsegPoint
{
    float time = -1.0f;   // in steps, 0..16; the first negative time ends the curve
    float level = 0.0f;   // 0..1; the block stores the square of the level the editor shows
    float curve = 0.0f;   // bend of the segment that ends here, -1..1 (0 straight)
};

/** One step of a step row: where the step ends and the level it plays. */
struct StepRecord
{
    float end = -1.0f;    // in steps
    float level = 0.0f;   // 0..1 (squared, like the curve levels)
};

constexpr int kMaxMsegPoints = 64;
constexpr int kNumStepRecords = 16;

using MsegPoints = std::array<MsegPoint, kMaxMsegPoints>;
using StepRow = std::array<StepRecord, kNumStepRecords>;

/** Byte layouts of the curve blocks (64 records {time, level, curve}) and the step-row blocks
    (16 records {end, level}): little-endian 32-bit floats, record i at recordSize * i. */
namespace msegBlockLayout
{
constexpr size_t pointRecordSize = 12;
constexpr size_t pointBlockSize = pointRecordSize * kMaxMsegPoints;   // 768
constexpr size_t stepRecordSize = 8;
constexpr size_t stepBlockSize = stepRecordSize * kNumStepRecords;    // 128
} // namespace msegBlockLayout

/** The curve a new sound starts with: level 0 at time 0, a jump to 1 there and a fall to 0 at
    time 1; the rest unused. */
MsegPoints defaultMsegPoints() noexcept;
/** Step i ends at i + 1 and plays level 1. */
StepRow defaultStepRow() noexcept;

/** Reads a curve block. Content of another size is not a curve block: the points are left as
    they were and false is returned. Values are taken as stored (the modulator checks them). */
bool readMsegPoints (const void* bytes, size_t size, MsegPoints& points) noexcept;
/** Reads a step-row block, likewise. */
bool readStepRow (const void* bytes, size_t size, StepRow& steps) noexcept;

/** Writes the points or steps in block layout (pointBlockSize or stepBlockSize bytes). */
void writeMsegPoints (const MsegPoints& points, void* bytes) noexcept;
void writeStepRow (const StepRow& steps, void* bytes) noexcept;

} // namespace zarvo
