/*
 * Measures how long zarvo::loadWavStereo takes to read a ten-second 24-bit stereo WAV file into
 * two float vectors. The file is written once into the temporary folder before timing, named with
 * the process id, then loaded again in each timed iteration and removed at the end. Throughput is
 * given in file bytes per iteration, plus the frame count the last load reported.
 */
#include "core/WavReader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Writes the low numBytes bytes of value, least significant first, as WAV fields are
// little-endian: 0x00123456 with 3 bytes writes 0x56, 0x34, 0x12.
void put (std::ofstream& out, uint32_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.put ((char) ((value >> (8 * i)) & 0xff));
}

// Ten seconds of 24-bit stereo at 44.1 kHz: two detuned sines.
fs::path writeTestFile()
{
    // blockAlign is 2 channels x 3 bytes, and numFrames is 441000.
    constexpr uint32_t rate = 44100, numFrames = rate * 10, blockAlign = 6;
    const auto path = fs::temp_directory_path() / ("zarvo-bench-" + std::to_string (::getpid()) + ".wav");
    std::ofstream out (path, std::ios::binary);
    out.write ("RIFF", 4);
    // The RIFF size counts "WAVE", the 24-byte fmt chunk and the 8-byte data header (36 bytes)
    // plus the data: 36 + 441000 x 6 = 2646036.
    put (out, 36 + numFrames * blockAlign, 4);
    out.write ("WAVEfmt ", 8);
    // A 16-byte fmt chunk: format 1 (PCM), 2 channels, the rate, bytes per second (44100 x 6 =
    // 264600), block align and 24 bits per sample.
    put (out, 16, 4);
    put (out, 1, 2);
    put (out, 2, 2);
    put (out, rate, 4);
    put (out, rate * blockAlign, 4);
    put (out, blockAlign, 2);
    put (out, 24, 2);
    out.write ("data", 4);
    put (out, numFrames * blockAlign, 4);
    for (uint32_t i = 0; i < numFrames; ++i)
    {
        const double t = (double) i / rate;
        // Negative samples go through int32_t, so their two's complement low three bytes are
        // written; amplitudes of 4,000,000 and 3,000,000 stay under the 24-bit peak of 8,388,607.
        put (out, (uint32_t) (int32_t) std::lround (4000000.0 * std::sin (2 * M_PI * 220.0 * t)), 3);
        put (out, (uint32_t) (int32_t) std::lround (3000000.0 * std::sin (2 * M_PI * 221.5 * t)), 3);
    }
    return path;
}

void loadTenSecondsOfStereo24 (benchmark::State& state)
{
    const auto path = writeTestFile();
    std::vector<float> left, right;
    int64_t numFrames = 0;
    uint32_t sampleRate = 0;

    for (auto _ : state)
    {
        if (! zarvo::loadWavStereo (path, left, right, numFrames, sampleRate))
            state.SkipWithError ("the test file did not load");
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Each iteration counts the whole file, header included.
    state.SetBytesProcessed (state.iterations() * (int64_t) fs::file_size (path));
    state.counters["frames"] = (double) numFrames;
    fs::remove (path);
}

BENCHMARK (loadTenSecondsOfStereo24)->Unit (benchmark::kMillisecond);
} // namespace
