/*
 * Assembles the header and the samples in memory, little-endian, then writes them in one call. A
 * failed open fails the test and returns.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace zarvo::test
{

/** Writes a 16-bit mono PCM WAV file at 44100 Hz, byte by byte. */
inline void writeMonoWav (const std::filesystem::path& path, const std::vector<float>& samples)
{
    std::vector<unsigned char> bytes;
    auto put16 = [&] (uint32_t v) { bytes.push_back ((unsigned char) (v & 0xff)); bytes.push_back ((unsigned char) ((v >> 8) & 0xff)); };
    auto put32 = [&] (uint32_t v) { put16 (v & 0xffff); put16 (v >> 16); };
    auto tag = [&] (const char* t) { bytes.insert (bytes.end(), t, t + 4); };

    const uint32_t dataBytes = (uint32_t) samples.size() * 2;
    // 36 + dataBytes counts everything after the RIFF size field; 100 samples give 236.
    tag ("RIFF"); put32 (36 + dataBytes); tag ("WAVE");
    // The byte rate 88200 is 44100 Hz times 2-byte blocks (one channel, 16 bits).
    tag ("fmt "); put32 (16); put16 (1); put16 (1); put32 (44100); put32 (88200); put16 (2); put16 (16);
    tag ("data"); put32 (dataBytes);
    // Each sample is scaled by 32767 and rounded; the casts keep the two's-complement bits, so
    // -1.0 writes 0x8001.
    for (float s : samples)
        put16 ((uint32_t) (uint16_t) (int16_t) std::lround (s * 32767.0f));

    std::FILE* file = std::fopen (path.c_str(), "wb");
    ASSERT_NE (file, nullptr);
    std::fwrite (bytes.data(), 1, bytes.size(), file);
    std::fclose (file);
}

} // namespace zarvo::test
