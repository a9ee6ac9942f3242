/*
 * Reads a RIFF/WAVE file into float channels through a fixed order of steps. isRiffWave checks the
 * header and rewinds. findWavFormat locates and validates the "fmt " chunk and leaves the file
 * behind its body. readWavData then searches for "data" from that position, decodes it block by
 * block and tracks the signed peak. The loaders chain these steps through decodeUpToTwoChannels,
 * scale by the peak, and then either duplicate a mono channel or average two channels; the path
 * overloads pass through openRegularFile first.
 */
#include "core/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo
{

namespace
{
    constexpr int64_t chunkListStart = 12; // behind "RIFF", the RIFF size and "WAVE"
    constexpr int64_t chunkHeaderSize = 8;
    constexpr uint32_t minFormatBodySize = 16;
    constexpr uint32_t extensibleFormatBodySize = 40;
    // Frames decoded per fread, which bounds the read buffer at 1024 times the frame size.
    constexpr int64_t framesPerRead = 1024;

    // The sub-format of an extensible "fmt " chunk is a GUID whose first two bytes hold the
    // plain format tag; the other fourteen bytes are the same for every plain tag.
    constexpr int subFormatOffset = 24;
    constexpr uint8_t subFormatTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

    // The value is assembled byte by byte, so the result does not depend on the host's byte order.
    uint16_t readLittleEndian16 (const uint8_t* p) noexcept
    {
        return (uint16_t) (p[0] | (p[1] << 8));
    }

    uint32_t readLittleEndian32 (const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    // Negative positions are refused rather than passed to fseek.
    bool seekTo (std::FILE* file, int64_t position) noexcept
    {
        return position >= 0 && std::fseek (file, (long) position, SEEK_SET) == 0;
    }

    // True only when every requested byte was read; a short read at the end of the file counts as
    // failure.
    bool readAt (std::FILE* file, int64_t position, void* dest, size_t numBytes) noexcept
    {
        return seekTo (file, position) && std::fread (dest, 1, numBytes, file) == numBytes;
    }

    // Leaves the file at its end; every later read seeks first, so nothing depends on that
    // position. An error from ftell comes through as -1.
    int64_t getFileSize (std::FILE* file) noexcept
    {
        if (std::fseek (file, 0, SEEK_END) != 0)
            return -1;
        return (int64_t) std::ftell (file);
    }

    enum class ChunkWalk { found, endOfList, broken };

    // Follows the chunk list (id, 32-bit size, body, a pad byte behind an odd body) from the
    // start. A list that ends exactly at the end of the file, or one pad byte short of it,
    // holds no such chunk; any other ending means the sizes cannot be trusted.
    ChunkWalk walkChunksFor (std::FILE* file, int64_t fileSize, const char* id, int64_t& chunkStart)
    {
        int64_t position = chunkListStart;
        bool lastBodyWasOdd = false;
        uint8_t header[chunkHeaderSize];

        // A header is read only when all 8 bytes fit in the file; with fewer left the loop stops
        // and the end check below decides.
        while (position + chunkHeaderSize <= fileSize)
        {
            if (! readAt (file, position, header, sizeof (header)))
                return ChunkWalk::broken;

            if (std::memcmp (header, id, 4) == 0)
            {
                chunkStart = position;
                return ChunkWalk::found;
            }

            const uint32_t bodySize = readLittleEndian32 (header + 4);
            lastBodyWasOdd = (bodySize & 1) != 0;
            // Example: a chunk at 12 with body size 23 moves the position to 12 + 8 + 23 + 1 = 44.
            // A 32-bit size cannot overflow the 64-bit position.
            position += chunkHeaderSize + (int64_t) bodySize + (lastBodyWasOdd ? 1 : 0);
        }

        // Continuing the example with a 43-byte file, position 44 is fileSize + 1 after an odd
        // body, so the list counts as complete with only the pad byte missing.
        const bool endsAtEndOfFile = position == fileSize || (lastBodyWasOdd && position == fileSize + 1);
        return endsAtEndOfFile ? ChunkWalk::endOfList : ChunkWalk::broken;
    }

    // Looks for the id at every byte from `from` on, with the id starting at lastStart at
    // the latest. Used for files whose chunk list is damaged.
    int64_t scanFor (std::FILE* file, int64_t from, int64_t lastStart, const char* id)
    {
        constexpr int64_t startsPerBlock = 4096;
        // Three extra bytes let an id that starts at the last of the 4096 starts still be compared
        // whole, so consecutive blocks overlap by three bytes.
        uint8_t block[startsPerBlock + 3];

        for (int64_t blockStart = from; blockStart <= lastStart; blockStart += startsPerBlock)
        {
            // The last block is cut to end at lastStart + 4, so no match can start after
            // lastStart; when from is beyond lastStart the loop never runs and -1 is returned.
            const int64_t numBytes = std::min<int64_t> (startsPerBlock + 3, lastStart + 4 - blockStart);
            if (! readAt (file, blockStart, block, (size_t) numBytes))
                return -1;

            for (int64_t i = 0; i + 4 <= numBytes; ++i)
                if (std::memcmp (block + i, id, 4) == 0)
                    return blockStart + i;
        }
        return -1;
    }

    // A chunk found by following the chunk list is the real one, even when the bytes of its
    // id also turn up inside another chunk's data; only a damaged list is scanned byte by byte.
    int64_t findChunk (std::FILE* file, int64_t fileSize, const char* id, int64_t scanFrom, int64_t scanLastStart)
    {
        int64_t chunkStart = -1;
        switch (walkChunksFor (file, fileSize, id, chunkStart))
        {
            case ChunkWalk::found:     return chunkStart;
            case ChunkWalk::endOfList: return -1;
            case ChunkWalk::broken:    break;
        }
        // The scan may also match the id bytes inside another chunk's data, which the walk avoids.
        return scanFor (file, scanFrom, scanLastStart, id);
    }

    bool isSupportedSampleLayout (const WavFormat& format) noexcept
    {
        switch (format.bitsPerSample)
        {
            // Float samples are decoded only at 32 bits; 8, 16 and 24 bits are integer only, and
            // every other depth is refused.
            case 8: case 16: case 24: return ! format.floatSamples;
            case 32:                  return true;
            default:                  return false;
        }
    }

    // 8-bit data is unsigned with 128 as zero: byte 0 gives -1, 128 gives 0 and 255 gives 127/128.
    struct Unsigned8  { static float decode (const uint8_t* p) noexcept { return (float) ((int) p[0] - 128) / 128.0f; } };
    struct Signed16   { static float decode (const uint8_t* p) noexcept { return (float) (int16_t) readLittleEndian16 (p) / 32768.0f; } };
    struct Signed24
    {
        static float decode (const uint8_t* p) noexcept
        {
            const int32_t raw = (int32_t) (p[0] | (p[1] << 8) | (p[2] << 16));
            // Sign extension of the 24-bit value: bytes FF FF FF give raw 0xFFFFFF, the XOR gives
            // 0x7FFFFF, and subtracting 0x800000 gives -1.
            return (float) ((raw ^ 0x800000) - 0x800000) / 8388608.0f;
        }
    };
    // Divided in double so the full 32-bit integer is scaled before a single rounding to float;
    // -2147483648 maps to exactly -1.
    struct Signed32   { static float decode (const uint8_t* p) noexcept { return (float) ((double) (int32_t) readLittleEndian32 (p) / 2147483648.0); } };
    struct Float32
    {
        // A sample that is not a finite number is read as silence.
        static float decode (const uint8_t* p) noexcept
        {
            const uint32_t bits = readLittleEndian32 (p);
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            return std::isfinite (value) ? value : 0.0f;
        }
    };

    template <typename Sample, int bytesPerSample>
    void decodeFrames (const uint8_t* source, int64_t numFrames, int frameSize, int numChannels,
                       std::vector<float>* channels, int64_t firstFrame, float& peak) noexcept
    {
        // Starting from the magnitude of the incoming peak lets the search carry across blocks.
        // Because the comparison is strict, the first sample of largest magnitude wins a tie: +0.5
        // followed by -0.5 keeps +0.5.
        float peakMagnitude = std::abs (peak);

        // source advances a whole frame each time, which skips any channels beyond numChannels.
        for (int64_t i = 0; i < numFrames; ++i, source += frameSize)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const float value = Sample::decode (source + c * bytesPerSample);
                channels[c][(size_t) (firstFrame + i)] = value;

                if (std::abs (value) > peakMagnitude)
                {
                    peakMagnitude = std::abs (value);
                    peak = value;
                }
            }
        }
    }

    void decodeBlock (const WavFormat& format, const uint8_t* source, int64_t numFrames, int numChannels,
                      std::vector<float>* channels, int64_t firstFrame, float& peak) noexcept
    {
        const int frameSize = format.getFrameSize();
        switch (format.bitsPerSample)
        {
            case 8:  decodeFrames<Unsigned8, 1> (source, numFrames, frameSize, numChannels, channels, firstFrame, peak); break;
            case 16: decodeFrames<Signed16, 2>  (source, numFrames, frameSize, numChannels, channels, firstFrame, peak); break;
            case 24: decodeFrames<Signed24, 3>  (source, numFrames, frameSize, numChannels, channels, firstFrame, peak); break;
            // readWavData has already checked the format with isSupportedSampleLayout, so only
            // 32-bit data reaches this branch.
            default:
                if (format.floatSamples)
                    decodeFrames<Float32, 4> (source, numFrames, frameSize, numChannels, channels, firstFrame, peak);
                else
                    decodeFrames<Signed32, 4> (source, numFrames, frameSize, numChannels, channels, firstFrame, peak);
                break;
        }
    }

    // The scale is worked out and applied in double precision so that even the largest
    // float peak lands on exactly 1.
    double scaleForPeak (float peak) noexcept
    {
        // Example: a peak of -0.25 gives scale 4, so that sample becomes -1. A magnitude at or
        // below 1e-12, as in an all-zero file, gives 1 and leaves the samples unchanged.
        const double magnitude = std::abs ((double) peak);
        return magnitude > 1.0e-12 ? 1.0 / magnitude : 1.0;
    }

    void applyScale (std::vector<float>& samples, double scale) noexcept
    {
        // A scale of exactly 1 skips the pass entirely.
        if (scale != 1.0)
            for (auto& s : samples)
                s = (float) ((double) s * scale);
    }

    // unique_ptr does not call its deleter for a null pointer, so fclose never receives null.
    struct FileCloser
    {
        void operator() (std::FILE* file) const noexcept { std::fclose (file); }
    };
    using ScopedFile = std::unique_ptr<std::FILE, FileCloser>;

    struct DecodedWav
    {
        // Only index 0 is filled for a mono file; the loaders then fill index 1 or ignore it.
        std::vector<float> channels[2];
        int numChannels = 0;
        int64_t numFrames = 0;
        float peak = 0.0f;
        uint32_t sampleRate = 0;
    };

    // Reads the first one or two channels of a file, unscaled.
    bool decodeUpToTwoChannels (std::FILE* file, DecodedWav& decoded)
    {
        // The call order matters. isRiffWave rewinds, getFileSize moves to the end, findWavFormat
        // leaves the file behind the fmt body, and readWavData starts its fallback scan from
        // there.
        if (file == nullptr || ! isRiffWave (file))
            return false;

        const int64_t fileSize = getFileSize (file);
        if (fileSize < 0)
            return false;

        const auto format = findWavFormat (file, fileSize);
        if (! format)
            return false;

        // Only the first two channels are kept; a six-channel file still decodes at its full frame
        // size, with the other channels skipped.
        decoded.numChannels = std::min<int> (format->channels, 2);
        decoded.sampleRate = format->sampleRate;
        return readWavData (file, fileSize, *format, decoded.numChannels, decoded.channels,
                            decoded.numFrames, decoded.peak);
    }
}

bool isRiffWave (std::FILE* file)
{
    if (file == nullptr)
        return false;

    uint8_t header[12];
    const bool readWhole = readAt (file, 0, header, sizeof (header));
    // Rewound whether the read succeeded or not, and whether or not the header matches.
    seekTo (file, 0);
    return readWhole && std::memcmp (header, "RIFF", 4) == 0 && std::memcmp (header + 8, "WAVE", 4) == 0;
}

std::optional<WavFormat> findWavFormat (std::FILE* file, int64_t fileSize)
{
    if (file == nullptr)
        return std::nullopt;

    // A fallback scan may find the id as late as four bytes before the end of the file; a chunk
    // found that late then fails the size read below.
    const int64_t chunkStart = findChunk (file, fileSize, "fmt ", chunkListStart, fileSize - 4);
    if (chunkStart < 0)
        return std::nullopt;

    uint8_t sizeField[4];
    if (! readAt (file, chunkStart + 4, sizeField, sizeof (sizeField)))
        return std::nullopt;

    // The body must at least reach the bit depth, and lie within the file.
    const uint32_t bodySize = readLittleEndian32 (sizeField);
    const int64_t bodyStart = chunkStart + chunkHeaderSize;
    // Example: a 16-byte body in a chunk at 12 starts at 20 and needs a file of at least 36 bytes.
    if (bodySize < minFormatBodySize || bodyStart + (int64_t) bodySize > fileSize)
        return std::nullopt;

    // Zeroed so that a body shorter than 40 bytes leaves the unread extensible fields at zero; at
    // most 40 bytes are read even from a larger body.
    uint8_t body[extensibleFormatBodySize] = {};
    if (! readAt (file, bodyStart, body, std::min<size_t> (bodySize, sizeof (body))))
        return std::nullopt;

    WavFormat format;
    format.formatTag      = readLittleEndian16 (body);
    format.channels       = readLittleEndian16 (body + 2);
    format.sampleRate     = readLittleEndian32 (body + 4);
    format.bytesPerSecond = readLittleEndian32 (body + 8);
    format.blockAlign     = readLittleEndian16 (body + 12);
    format.bitsPerSample  = readLittleEndian16 (body + 14);

    switch (format.formatTag)
    {
        case WavFormat::tagInteger: format.floatSamples = false; break;
        case WavFormat::tagFloat:   format.floatSamples = true;  break;
        case WavFormat::tagExtensible:
        {
            // Integer or float by the sub-format; any other sub-format is not ours to decode.
            if (bodySize < extensibleFormatBodySize
                || std::memcmp (body + subFormatOffset + 2, subFormatTail, sizeof (subFormatTail)) != 0)
                return std::nullopt;

            const uint16_t subFormat = readLittleEndian16 (body + subFormatOffset);
            if (subFormat != WavFormat::tagInteger && subFormat != WavFormat::tagFloat)
                return std::nullopt;
            format.floatSamples = subFormat == WavFormat::tagFloat;
            break;
        }
        default:
            return std::nullopt;
    }

    // A zero in any of these fields is refused. Because blockAlign must be nonzero and equal the
    // frame size, readWavData's division and modulo by frameSize always have a nonzero divisor.
    if (format.channels == 0 || format.sampleRate == 0 || format.bitsPerSample == 0
        || format.bytesPerSecond == 0 || format.blockAlign == 0)
        return std::nullopt;

    // Example: 16-bit stereo at 44100 Hz needs blockAlign 2 * 2 = 4 and bytesPerSecond 44100 * 4 =
    // 176400; the product is formed in 64 bits so it cannot wrap.
    if (format.blockAlign != format.getFrameSize()
        || (uint64_t) format.bytesPerSecond != (uint64_t) format.sampleRate * format.blockAlign)
        return std::nullopt;

    // The position lands behind the body without any pad byte; readWavData's fallback scan starts
    // here.
    if (! seekTo (file, bodyStart + bodySize))
        return std::nullopt;

    return format;
}

bool readWavData (std::FILE* file, int64_t fileSize, const WavFormat& format, int numChannelsToKeep,
                  std::vector<float>* outputs, int64_t& numFrames, float& peakSample)
{
    // All checks come before any allocation, so refused input leaves the outputs as they were.
    if (file == nullptr || outputs == nullptr || ! isSupportedSampleLayout (format)
        || numChannelsToKeep < 1 || numChannelsToKeep > format.channels)
        return false;

    // The position that findWavFormat left is where a byte scan for the data chunk begins.
    const int64_t scanFrom = (int64_t) std::ftell (file);
    if (scanFrom < 0)
        return false;

    // The id and the size field must both lie inside the file.
    const int64_t chunkStart = findChunk (file, fileSize, "data", scanFrom, fileSize - chunkHeaderSize);
    uint8_t sizeField[4];
    if (chunkStart < 0 || ! readAt (file, chunkStart + 4, sizeField, sizeof (sizeField)))
        return false;

    const int64_t frameSize = format.getFrameSize();
    const int64_t dataSize = readLittleEndian32 (sizeField);
    const int64_t dataStart = chunkStart + chunkHeaderSize;
    // Rejects empty data, data that ends mid-frame and data that runs past the end of the file, so
    // a truncated file is refused rather than partly read.
    if (dataSize == 0 || dataSize % frameSize != 0 || dataStart + dataSize > fileSize)
        return false;

    const int64_t totalFrames = dataSize / frameSize;
    // The frame limit also bounds the allocations below.
    if (totalFrames > maxWavFrames || ! seekTo (file, dataStart))
        return false;

    try
    {
        // Decoding goes into locals that are swapped into outputs only after every read succeeds,
        // so a failure, including bad_alloc here, leaves the outputs unchanged.
        std::vector<std::vector<float>> channels ((size_t) numChannelsToKeep);
        for (auto& channel : channels)
            channel.resize ((size_t) totalFrames);

        // Never more buffer than the data itself, whatever the channel count claims.
        std::vector<uint8_t> buffer ((size_t) (std::min (totalFrames, framesPerRead) * frameSize));

        float peak = 0.0f;
        // Reads run on from dataStart, each fread continuing where the last one ended. Example:
        // 2500 frames are read as 1024, 1024 and 452.
        for (int64_t frame = 0; frame < totalFrames; frame += framesPerRead)
        {
            const int64_t framesNow = std::min (framesPerRead, totalFrames - frame);
            const size_t bytesNow = (size_t) (framesNow * frameSize);
            if (std::fread (buffer.data(), 1, bytesNow, file) != bytesNow)
                return false;

            decodeBlock (format, buffer.data(), framesNow, numChannelsToKeep, channels.data(), frame, peak);
        }

        // A failing seek fails the whole call even though decoding has finished.
        if (! seekTo (file, dataStart + dataSize))
            return false;

        for (int c = 0; c < numChannelsToKeep; ++c)
            outputs[c].swap (channels[(size_t) c]);
        numFrames = totalFrames;
        peakSample = peak;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool loadWavStereo (std::FILE* file, std::vector<float>& left, std::vector<float>& right,
                    int64_t& numFrames, uint32_t& sampleRate)
{
    // Owns the file from here on, so it is closed on every return and on bad_alloc.
    const ScopedFile closer (file);
    try
    {
        DecodedWav decoded;
        if (! decodeUpToTwoChannels (file, decoded))
            return false;

        // One scale for both channels keeps their balance: peaks of 0.5 left and 0.25 right become
        // 1 and 0.5.
        const double scale = scaleForPeak (decoded.peak);
        applyScale (decoded.channels[0], scale);
        // A mono file's channel is scaled first and then copied, so both outputs are already
        // normalised.
        if (decoded.numChannels == 2)
            applyScale (decoded.channels[1], scale);
        else
            decoded.channels[1] = decoded.channels[0];

        // The outputs change only here, after every step has succeeded.
        left.swap (decoded.channels[0]);
        right.swap (decoded.channels[1]);
        numFrames = decoded.numFrames;
        sampleRate = decoded.sampleRate;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool loadWavMono (std::FILE* file, std::vector<float>& samples, int64_t& numFrames, uint32_t& sampleRate)
{
    const ScopedFile closer (file);
    try
    {
        DecodedWav decoded;
        if (! decodeUpToTwoChannels (file, decoded))
            return false;

        auto& mono = decoded.channels[0];
        if (decoded.numChannels == 2)
        {
            // Summed in double so that two loud float samples cannot overflow.
            const auto& second = decoded.channels[1];
            for (size_t i = 0; i < mono.size(); ++i)
                mono[i] = (float) (((double) mono[i] + (double) second[i]) * 0.5);
        }
        // The scale comes from the separate channels' peak, so left 1 and right -1 average to 0
        // and stay at 0.
        applyScale (mono, scaleForPeak (decoded.peak));

        samples.swap (mono);
        numFrames = decoded.numFrames;
        sampleRate = decoded.sampleRate;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

std::FILE* openRegularFile (const std::filesystem::path& path)
{
    // Opened without waiting, so that a FIFO with no writer cannot block us, and checked on
    // the open descriptor, so that nothing can swap the file between the check and the read.
    const int descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;

    struct stat status {};
    // O_NONBLOCK is cleared once the file is known to be regular, so later freads block as usual
    // instead of returning early.
    const int flags = ::fcntl (descriptor, F_GETFL);
    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode)
        || flags < 0 || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close (descriptor);
        return nullptr;
    }

    // On success the FILE owns the descriptor and fclose will close it; on failure the descriptor
    // is closed here.
    std::FILE* file = ::fdopen (descriptor, "rb");
    if (file == nullptr)
        ::close (descriptor);
    return file;
}

bool loadWavStereo (const std::filesystem::path& path, std::vector<float>& left, std::vector<float>& right,
                    int64_t& numFrames, uint32_t& sampleRate)
{
    std::FILE* file = openRegularFile (path);
    // A null from openRegularFile returns false with the outputs untouched; otherwise the stream
    // overload closes the file.
    return file != nullptr && loadWavStereo (file, left, right, numFrames, sampleRate);
}

bool loadWavMono (const std::filesystem::path& path, std::vector<float>& samples,
                  int64_t& numFrames, uint32_t& sampleRate)
{
    std::FILE* file = openRegularFile (path);
    return file != nullptr && loadWavMono (file, samples, numFrames, sampleRate);
}

} // namespace zarvo
