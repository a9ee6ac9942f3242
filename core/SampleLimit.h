#pragma once

#include "dsp/LittleEndian.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zarvo
{

/** The longest sample Zarvo takes, in frames (about three minutes at 44.1 kHz): the WAV
    reader decodes no longer file and the noise-sample block holds no longer sample. Chosen
    so that a state holding the largest sample, as base-64 text beside everything else, stays
    well within the chunk size every loader accepts (XmlChunk::maxBytes); a frame count stored
    as a float is exact far beyond it. */
constexpr int64_t maxSampleFrames = int64_t (1) << 23;

/** The largest sample value a noise-sample record holds. The WAV import scales every file to
    a peak of exactly 1, and the record writer limits values to this; the small margin above 1
    only allows for rounding. A louder record could only come from a damaged or hostile state
    or preset, and would play far too loud: loading refuses it. */
constexpr float largestSampleValue = 1.0f + 1.0f / 1024.0f;

/** The noise oscillator limits every value it reads to this, for a record put into its block
    past every loader: larger values would overflow its sums. */
constexpr float sampleReadLimit = 65536.0f;

/** The highest sample rate a noise-sample record holds: a WAV file stores its rate in 32 bits. */
constexpr float highestSampleFileRate = 4294967295.0f;

/** The noise-sample block's record for n frames: rate, frame count, n left and n right
    floats. */
constexpr uint64_t noiseSampleRecordBytes (int64_t numFrames) noexcept
{
    return (2 * (uint64_t) numFrames + 2) * 4;
}

/** The frame count of a noise-sample record that plays: a rate above 0 that a WAV file can
    store, a whole number of frames from 1 to maxSampleFrames, and exactly the bytes to hold
    them. 0 for any other record (white noise plays). */
inline int playableNoiseSampleFrames (const unsigned char* data, size_t size) noexcept
{
    if (data == nullptr || size < 8)
        return 0;
    const float rate = readLittleEndianFloat (data);
    const float frames = readLittleEndianFloat (data + 4);
    // Not-a-number fails every comparison here.
    if (! (rate > 0.0f && rate <= highestSampleFileRate))
        return 0;
    if (! (frames >= 1.0f && (double) frames <= (double) maxSampleFrames) || frames != std::floor (frames))
        return 0;
    return (uint64_t) size == noiseSampleRecordBytes ((int64_t) frames) ? (int) frames : 0;
}

} // namespace zarvo
