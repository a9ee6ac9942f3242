/*
 * Writes a stereo 32-bit IEEE-float WAV by building the whole file in memory: a 44-byte RIFF
 * header followed by interleaved left and right samples, each field appended byte by byte in
 * little-endian order. The bytes go to a sibling ".part" file that is renamed over the target only
 * after a full write and close. The result is an empty string on success, otherwise an error
 * message.
 */
#include "FloatWavFile.h"

#include "dsp/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace zarvo
{

namespace
{
void put32 (std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((unsigned char) (value >> (8 * i)));
}

void put16 (std::vector<unsigned char>& bytes, uint16_t value)
{
    bytes.push_back ((unsigned char) value);
    bytes.push_back ((unsigned char) (value >> 8));
}

void putFloat (std::vector<unsigned char>& bytes, float value)
{
    unsigned char le[4];
    writeLittleEndianFloat (le, value);
    bytes.insert (bytes.end(), le, le + 4);
}
} // namespace

std::string writeFloatWav (const std::string& path, float sampleRate,
                           const std::vector<float>& left, const std::vector<float>& right)
{
    // Samples beyond the shorter channel are dropped; each frame takes 8 bytes, two 4-byte floats.
    const size_t frames = std::min (left.size(), right.size());
    const uint64_t dataBytes = (uint64_t) frames * 8;
    // Keeps both dataBytes and the RIFF size, 36 + dataBytes, within 32 bits.
    if (dataBytes > 0xffffff00u)
        return "too long for a WAV file";

    std::vector<unsigned char> bytes;
    bytes.reserve (44 + (size_t) dataBytes);
    bytes.insert (bytes.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size counts every byte after this 8-byte chunk header.
    put32 (bytes, (uint32_t) (36 + dataBytes));
    bytes.insert (bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32 (bytes, 16);
    put16 (bytes, 3);                                   // IEEE float
    put16 (bytes, 2);
    put32 (bytes, (uint32_t) sampleRate);
    // Byte rate is 8 bytes per frame, so 48000 Hz gives 384000; the next field, 8, is the frame
    // size.
    put32 (bytes, (uint32_t) sampleRate * 8);
    put16 (bytes, 8);
    put16 (bytes, 32);
    bytes.insert (bytes.end(), { 'd', 'a', 't', 'a' });
    put32 (bytes, (uint32_t) dataBytes);
    for (size_t i = 0; i < frames; ++i)
    {
        putFloat (bytes, left[i]);
        putFloat (bytes, right[i]);
    }

    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen (temporary.c_str(), "wb");
    if (file == nullptr)
        return "cannot write " + temporary;

    const bool written = std::fwrite (bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose (file) == 0;
    std::error_code error;
    if (! written || ! closed)
    {
        // On a failed write or close the partial file is removed and the target is left as it was.
        std::filesystem::remove (temporary, error);
        return "cannot write " + temporary;
    }

    std::filesystem::rename (temporary, path, error);
    if (error)
    {
        std::filesystem::remove (temporary, error);
        return "cannot replace " + path;
    }
    return {};
}

} // namespace zarvo
