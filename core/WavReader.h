#pragma once

#include "core/SampleLimit.h"
#include "core/WavFormat.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace zarvo
{

/*  The RIFF/WAVE reader behind sample import and wave analysis. It decodes 8-, 16-, 24- and
    32-bit integer and 32-bit float data (plain or extensible format) of at most two used
    channels to floats and normalises the result so that its largest sample has magnitude 1.

    Everything read from the file is checked before use: a file the reader does not accept
    leaves every output exactly as it was, and the loaders close their file in every case.
    Samples that are not finite are read as silence. Runs on the message thread. */

/** The longest file the reader decodes: the longest sample Zarvo takes. */
constexpr int64_t maxWavFrames = maxSampleFrames;

/** True when the file starts with "RIFF" and has "WAVE" at offset 8. Leaves the file
    positioned at 0. */
bool isRiffWave (std::FILE* file);

/** Finds and checks the "fmt " chunk. On success the file is positioned behind the chunk's
    body. */
std::optional<WavFormat> findWavFormat (std::FILE* file, int64_t fileSize);

/** Finds the "data" chunk and decodes the first numChannelsToKeep channels of every frame
    into outputs[0 .. numChannelsToKeep - 1], reporting the frame count and the signed value
    of the decoded sample with the largest magnitude (0 when all are zero). The search for the
    chunk falls back on a byte scan from the current position when the chunk list is broken.
    On success the file is positioned behind the data; on failure the outputs, numFrames and
    peakSample are untouched. */
bool readWavData (std::FILE* file, int64_t fileSize, const WavFormat& format, int numChannelsToKeep,
                  std::vector<float>* outputs, int64_t& numFrames, float& peakSample);

/** Loads a normalised stereo sample: a mono file gives two equal channels, a file with more
    channels gives its first two. Closes the file in every case (a null file is refused). */
bool loadWavStereo (std::FILE* file, std::vector<float>& left, std::vector<float>& right,
                    int64_t& numFrames, uint32_t& sampleRate);

/** Loads a normalised mono sample: the first two channels of a file are averaged, and the
    scale is the one that brings the louder of the separate channels to 1, so the result may
    peak below 1. Closes the file in every case (a null file is refused). */
bool loadWavMono (std::FILE* file, std::vector<float>& samples, int64_t& numFrames, uint32_t& sampleRate);

/** Opens the file at path for reading when it is a regular file, or gives null: a FIFO, a
    device or a folder is refused without waiting on it. */
std::FILE* openRegularFile (const std::filesystem::path& path);

/** The same, opening the file at path (bytes of the name as given, so UTF-8 names work);
    only a regular file is read. */
bool loadWavStereo (const std::filesystem::path& path, std::vector<float>& left, std::vector<float>& right,
                    int64_t& numFrames, uint32_t& sampleRate);
bool loadWavMono (const std::filesystem::path& path, std::vector<float>& samples,
                  int64_t& numFrames, uint32_t& sampleRate);

} // namespace zarvo
