#include "engine/NoiseSampleRecord.h"

#include "core/SampleLimit.h"
#include "dsp/LittleEndian.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

NoiseSampleRecord readNoiseSampleRecord (const std::vector<unsigned char>* bytes) noexcept
{
    if (bytes == nullptr || bytes->size() < 8)
        return {};

    const unsigned char* data = bytes->data();
    const float rate = readLittleEndianFloat (data);
    const float frames = readLittleEndianFloat (data + 4);

    // Not-a-number fails every comparison here.
    if (! (rate > 0.0f && rate <= highestSampleFileRate))
        return {};
    if (! (frames >= 1.0f && (double) frames <= (double) maxSampleFrames) || frames != std::floor (frames))
        return {};

    const int n = (int) frames;
    if ((uint64_t) bytes->size() != noiseSampleRecordBytes (n))
        return {};

    NoiseSampleRecord record;
    record.left = data + 8;
    record.right = data + 8 + 4 * (size_t) n;
    record.frames = n;
    record.rate = rate;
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
