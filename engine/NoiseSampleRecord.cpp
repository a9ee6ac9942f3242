/*
 * Converts between the noise sample record's bytes and its channels. readNoiseSampleRecord points
 * into the caller's vector once the header and size pass the check. storeNoiseSample lays two
 * float channels out in the same layout and limits their values, so a stored record reads back as
 * a sample.
 */
#include "engine/NoiseSampleRecord.h"

#include "core/SampleLimit.h"
#include "dsp/LittleEndian.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

NoiseSampleRecord readNoiseSampleRecord (const std::vector<unsigned char>* bytes) noexcept
{
    // A null vector and any bytes the check refuses both give 0, and so the empty view.
    const int n = bytes != nullptr ? playableNoiseSampleFrames (bytes->data(), bytes->size()) : 0;
    if (n == 0)
        return {};

    const unsigned char* data = bytes->data();
    NoiseSampleRecord record;
    record.left = data + 8;
    // The right channel follows the n left floats: n = 3 puts left at byte 8 and right at byte 20.
    record.right = data + 8 + 4 * (size_t) n;
    record.frames = n;
    record.rate = readLittleEndianFloat (data);
    return record;
}

void storeNoiseSample (std::vector<unsigned char>& block, int frameCount, float rate, const float* left, const float* right)
{
    if (frameCount < 1 || (int64_t) frameCount > maxSampleFrames || ! (rate > 0.0f && rate <= highestSampleFileRate)
        || left == nullptr || right == nullptr)
    {
        block.clear();
        return;
    }

    block.resize ((size_t) noiseSampleRecordBytes (frameCount));
    unsigned char* out = block.data();
    writeLittleEndianFloat (out, rate);
    writeLittleEndianFloat (out + 4, (float) frameCount);

    auto storable = [] (float v) { return std::isfinite (v) ? std::clamp (v, -largestSampleValue, largestSampleValue) : 0.0f; };
    unsigned char* l = out + 8;
    unsigned char* r = l + 4 * (size_t) frameCount;
    for (int i = 0; i < frameCount; ++i)
    {
        writeLittleEndianFloat (l + 4 * (size_t) i, storable (left[i]));
        writeLittleEndianFloat (r + 4 * (size_t) i, storable (right[i]));
    }
}

} // namespace zarvo
