#pragma once

#include <cstddef>
#include <vector>

namespace zarvo
{

/*  The noise oscillator's sample as stored in its data block, little-endian floats: the
    sample rate in hertz (0: no sample), the frame count L, L left values, L right values.
    The bytes come from state chunks and preset files, so a record plays only when its
    header and size agree. */

/** A checked view of a record's sample: frames is 0 when the bytes hold no playable sample. */
struct NoiseSampleRecord
{
    const unsigned char* left = nullptr;
    const unsigned char* right = nullptr;
    int frames = 0;
    float rate = 0.0f;

    bool hasSample() const noexcept { return frames > 0; }
};

/** Reads a record's header, in constant time. It plays only when the rate is above 0 and
    within a WAV file's 32-bit rate, the frame count L is a whole number from 1 to maxSampleFrames and the bytes are exactly
    (2 L + 2) * 4 long; any other bytes, and null, give a view without a sample. */
NoiseSampleRecord readNoiseSampleRecord (const std::vector<unsigned char>* bytes) noexcept;

/** Writes a record of frameCount frames at rate into block (message thread; resizes it).
    The block is emptied (size 0, no sample) when frameCount is not from 1 to maxSampleFrames,
    the rate is not above 0 or beyond a WAV file's 32-bit rate, or a channel is null. Values
    that are not finite are stored as 0 and the others limited to +-largestSampleValue, so the
    record always loads again. */
void storeNoiseSample (std::vector<unsigned char>& block, int frameCount, float rate, const float* left, const float* right);

} // namespace zarvo
