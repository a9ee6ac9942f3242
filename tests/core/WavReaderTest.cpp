/*
 * Tests the WAV loaders against files built byte by byte with the wavtest helpers and written to a
 * fresh temporary folder per test. Files that load must decode to the expected left, right and
 * mono samples after normalisation, where the largest magnitude among the kept channels becomes 1
 * while silence and peaks at or below a small threshold stay unscaled. Refused files must make
 * every loader return false, leave its outputs as they were and keep no descriptor open. Fixture
 * tests call the separate steps, isRiffWave then findWavFormat then readWavData, and check the
 * file position each one leaves behind. Others check block boundaries, the frame limit, UTF-8
 * names and FIFOs or devices.
 */
#include "core/WavReader.h"
#include "core/WavTestFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::wavtest;

namespace
{
namespace fs = std::filesystem;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float floatMax = std::numeric_limits<float>::max();

// A fresh folder per test, so tests can run side by side.
class WavFolder
{
public:
    // The stream is closed when this returns, so the bytes are on disk before any loader opens the
    // path; u8path lets names be given as UTF-8.
    fs::path write (const Bytes& bytes, const std::string& name = "test.wav") const
    {
        const auto path = folder / fs::u8path (name);
        std::ofstream out (path, std::ios::binary);
        out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
        return path;
    }

    const fs::path& getPath() const { return folder; }

private:
    test::TempFolder temp;
    // Members are initialised in declaration order, so temp exists before its path is read here.
    fs::path folder = temp.path();
};

// Counts entries of /proc/self/fd, which include the iterator's own descriptor each time; only a
// difference between two counts is meaningful.
int countOpenFileDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator ("/proc/self/fd"))
        ++count;
    return count;
}

struct Stereo
{
    bool loaded = false;
    std::vector<float> left, right;
    // Starts at -1 and 0, so a loader that sets neither shows it.
    int64_t frames = -1;
    uint32_t rate = 0;
};

struct Mono
{
    bool loaded = false;
    std::vector<float> samples;
    int64_t frames = -1;
    uint32_t rate = 0;
};

Stereo loadStereo (const fs::path& path)
{
    Stereo s;
    // The returned flag is stored separately, so a failed load still shows which outputs were
    // written.
    s.loaded = loadWavStereo (path, s.left, s.right, s.frames, s.rate);
    return s;
}

Mono loadMono (const fs::path& path)
{
    Mono m;
    m.loaded = loadWavMono (path, m.samples, m.frames, m.rate);
    return m;
}

void expectSamples (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    // Stops this helper when sizes differ, so the loop never indexes past either vector.
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (actual[i], expected[i]) << what << " sample " << i;
}

//==============================================================================
// Files that load: what each depth, tag and channel count decodes to, after normalisation.
struct LoadCase
{
    const char* name;
    Bytes file;
    uint32_t rate;
    std::vector<float> left, right, mono;
};

// Prints the case name in gtest failure messages instead of the raw bytes.
std::ostream& operator<< (std::ostream& o, const LoadCase& c) { return o << c.name; }

class WavLoads : public ::testing::TestWithParam<LoadCase> {};

TEST_P (WavLoads, StereoAndMonoLoadersDecodeAndNormalise)
{
    const auto& c = GetParam();
    WavFolder folder;
    const auto path = folder.write (c.file);

    // Both loaders read the same file; mono is the average of the kept left and right, scaled by
    // the same factor. For Signed16StereoNegativePeak the peak is -16384, so each sample doubles,
    // and the first mono sample is (1000 - 16384) / 2 = -7692, doubled to -15384/32768.
    const auto stereo = loadStereo (path);
    ASSERT_TRUE (stereo.loaded);
    EXPECT_EQ (stereo.frames, (int64_t) c.left.size());
    EXPECT_EQ (stereo.rate, c.rate);
    expectSamples (stereo.left, c.left, "left");
    expectSamples (stereo.right, c.right, "right");

    const auto mono = loadMono (path);
    ASSERT_TRUE (mono.loaded);
    EXPECT_EQ (mono.frames, (int64_t) c.mono.size());
    EXPECT_EQ (mono.rate, c.rate);
    expectSamples (mono.samples, c.mono, "mono");
}

// 8192 and -16384 give a peak of 16384, so they normalise to 0.5 and -1; several chunk-layout
// cases reuse it so only the layout varies.
const Bytes list16BitMonoData = pcm (16, { 8192, -16384 });

INSTANTIATE_TEST_SUITE_P (
    Files, WavLoads,
    ::testing::Values (
        // Unsigned 8-bit: (x - 128) / 128; the peak is -1, so nothing is scaled.
        LoadCase { "Unsigned8Mono", wav (Format().withBits (8), pcm (8, { 128, 192, 0, 255 })), 44100,
                   { 0.0f, 0.5f, -1.0f, 127.0f / 128 }, { 0.0f, 0.5f, -1.0f, 127.0f / 128 },
                   { 0.0f, 0.5f, -1.0f, 127.0f / 128 } },
        // The largest sample is -16384: it becomes -1, the polarity stays, everything doubles.
        LoadCase { "Signed16StereoNegativePeak",
                   wav (Format().withChannels (2).withRate (48000), pcm (16, { 1000, -16384, 8192, 4096, -2, 0 })), 48000,
                   { 2000.0f / 32768, 0.5f, -4.0f / 32768 }, { -1.0f, 0.25f, 0.0f },
                   { -15384.0f / 32768, 0.375f, -2.0f / 32768 } },
        // Three bytes, low first, sign-extended.
        LoadCase { "Signed24MonoToTwoEqualChannels",
                   wav (Format().withBits (24), pcm (24, { 0x7FFFFF, -8388608, 4194304, -1 })), 44100,
                   { 8388607.0f / 8388608, -1.0f, 0.5f, -1.0f / 8388608 },
                   { 8388607.0f / 8388608, -1.0f, 0.5f, -1.0f / 8388608 },
                   { 8388607.0f / 8388608, -1.0f, 0.5f, -1.0f / 8388608 } },
        LoadCase { "Signed24QuietScaledUp", wav (Format().withBits (24), pcm (24, { -4194304, 2097152 })), 44100,
                   { -1.0f, 0.5f }, { -1.0f, 0.5f }, { -1.0f, 0.5f } },
        LoadCase { "Signed32IntegerStereo",
                   wav (Format().withBits (32).withChannels (2), pcm (32, { 1 << 30, -(1 << 29), INT32_MIN, 1 })), 44100,
                   { 0.5f, -1.0f }, { -0.25f, 1.0f / 2147483648.0f }, { 0.125f, -0.5f } },
        LoadCase { "Float32Stereo",
                   wav (Format().withTag (3).withBits (32).withChannels (2), floats ({ 0.25f, 0.5f, -0.75f, 0.125f })), 44100,
                   { 1.0f / 3, -1.0f }, { 2.0f / 3, 1.0f / 6 }, { 0.5f, -0.3125f * 4 / 3 } },
        LoadCase { "ExtensibleInteger16Stereo",
                   wav (extensible (1, 16, 2), pcm (16, { 16384, 0, -32768, 8192 })), 44100,
                   { 0.5f, -1.0f }, { 0.0f, 0.25f }, { 0.25f, -0.375f } },
        // Integer data in an extensible file is read as integers, not as float bit patterns.
        LoadCase { "ExtensibleInteger32Mono",
                   wav (extensible (1, 32, 1), pcm (32, { 1 << 30, INT32_MIN, 1 << 28 })), 44100,
                   { 0.5f, -1.0f, 0.125f }, { 0.5f, -1.0f, 0.125f }, { 0.5f, -1.0f, 0.125f } },
        LoadCase { "ExtensibleFloat32Mono", wav (extensible (3, 32, 1), floats ({ -0.2f, 0.4f })), 44100,
                   { -0.5f, 1.0f }, { -0.5f, 1.0f }, { -0.5f, 1.0f } },
        // Only the first two channels are read; the louder others do not set the scale.
        LoadCase { "FourChannels16FirstTwoKept",
                   wav (Format().withChannels (4),
                        pcm (16, { 8192, 0, 32767, -32768, -4096, 16384, 32767, 32767, 0, -8192, -32768, 0 })),
                   44100, { 0.5f, -0.25f, 0.0f }, { 0.0f, 1.0f, -0.5f }, { 0.25f, 0.375f, -0.25f } },
        LoadCase { "SilenceStaysZero", wav (Format().withChannels (2), pcm (16, { 0, 0, 0, 0 })), 44100,
                   { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } },
        LoadCase { "PeakAtOrBelowThresholdIsNotScaled", wav (Format().withTag (3).withBits (32), floats ({ 1.0e-13f, -5.0e-13f })),
                   44100, { 1.0e-13f, -5.0e-13f }, { 1.0e-13f, -5.0e-13f }, { 1.0e-13f, -5.0e-13f } },
        LoadCase { "NonFiniteFloatsAreSilence",
                   wav (Format().withTag (3).withBits (32), floats ({ nan, inf, -0.5f, -inf, 0.25f })), 44100,
                   { 0.0f, 0.0f, -1.0f, 0.0f, 0.5f }, { 0.0f, 0.0f, -1.0f, 0.0f, 0.5f },
                   { 0.0f, 0.0f, -1.0f, 0.0f, 0.5f } },
        // The mono average of two of the largest floats must not overflow.
        LoadCase { "LargestFloatsStayFinite",
                   wav (Format().withTag (3).withBits (32).withChannels (2), floats ({ floatMax, floatMax, -floatMax / 2, 0.0f })),
                   44100, { 1.0f, -0.5f }, { 1.0f, 0.0f }, { 1.0f, -0.25f } },
        // Chunk names inside other chunks' data do not mislead the reader.
        LoadCase { "ChunkNamesInsideOtherChunks",
                   riffWave ({ chunk ("JUNK", text ("fmt xyz")),
                               chunk ("fmt ", Format().body()),
                               chunk ("LIST", text ("INFOICMTsome metadata")),
                               chunk ("data", list16BitMonoData) }),
                   44100, { 0.5f, -1.0f }, { 0.5f, -1.0f }, { 0.5f, -1.0f } },
        LoadCase { "DataBeforeFormat",
                   riffWave ({ chunk ("data", list16BitMonoData), chunk ("fmt ", Format().body()) }),
                   44100, { 0.5f, -1.0f }, { 0.5f, -1.0f }, { 0.5f, -1.0f } },
        LoadCase { "FormatWithEmptyExtension",
                   riffWave ({ chunk ("fmt ", [] { auto b = Format().body(); put16 (b, 0); return b; }()),
                               chunk ("data", list16BitMonoData) }),
                   44100, { 0.5f, -1.0f }, { 0.5f, -1.0f }, { 0.5f, -1.0f } },
        // A damaged chunk list is searched byte by byte.
        LoadCase { "OddChunkWithoutPadByte",
                   riffWave ({ chunk ("fmt ", Format().body()), chunk ("LIST", text ("odd"), sizeOfBody, false),
                               chunk ("data", list16BitMonoData) }),
                   44100, { 0.5f, -1.0f }, { 0.5f, -1.0f }, { 0.5f, -1.0f } },
        LoadCase { "ChunkSizeBeyondFile",
                   riffWave ({ chunk ("JUNK", text ("ab"), 1 << 20), chunk ("fmt ", Format().body()),
                               chunk ("data", list16BitMonoData) }),
                   44100, { 0.5f, -1.0f }, { 0.5f, -1.0f }, { 0.5f, -1.0f } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
// Files that are refused: both loaders fail, leave their outputs as they were and keep no
// file open.
struct RefusedCase
{
    const char* name;
    Bytes file;
};

std::ostream& operator<< (std::ostream& o, const RefusedCase& c) { return o << c.name; }

class WavRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P (WavRefused, LeavesOutputsUntouchedAndClosesTheFile)
{
    WavFolder folder;
    const auto path = folder.write (GetParam().file);
    // Counted after the file is written, so any descriptor a loader leaves open shows as a
    // difference.
    const int openBefore = countOpenFileDescriptors();

    // Sentinel values every failed load must leave as they were.
    std::vector<float> left { 7.0f }, right { 8.0f, 9.0f }, mono { 5.0f };
    int64_t frames = 123;
    uint32_t rate = 456;
    EXPECT_FALSE (loadWavStereo (path, left, right, frames, rate));
    EXPECT_FALSE (loadWavMono (path, mono, frames, rate));
    // The FILE* overloads get a freshly opened stream; the descriptor count at the end holds only
    // if they close it even when they refuse the file.
    EXPECT_FALSE (loadWavStereo (std::fopen (path.c_str(), "rb"), left, right, frames, rate));
    EXPECT_FALSE (loadWavMono (std::fopen (path.c_str(), "rb"), mono, frames, rate));

    EXPECT_EQ (left, std::vector<float> { 7.0f });
    EXPECT_EQ (right, (std::vector<float> { 8.0f, 9.0f }));
    EXPECT_EQ (mono, std::vector<float> { 5.0f });
    EXPECT_EQ (frames, 123);
    EXPECT_EQ (rate, 456u);
    EXPECT_EQ (countOpenFileDescriptors(), openBefore);
}

// Takes the bytes by value, so the shared good file stays intact for the other cases.
Bytes truncated (Bytes b, size_t size)
{
    b.resize (size);
    return b;
}

// Overwrites the four bytes at offset: 0 is the RIFF id and 8 the form type in the RIFF header.
Bytes withId (Bytes b, size_t offset, const char* id)
{
    std::memcpy (b.data() + offset, id, 4);
    return b;
}

const Bytes mono16 = pcm (16, { 100, -200 });
// A valid file that each refused case changes in one way.
const Bytes goodFile = wav (Format(), mono16);
// A format chunk with no data chunk, used alone and as the base for a data id with a cut-off size
// field.
const Bytes fmtOnly = riffWave ({ chunk ("fmt ", Format().body()) });

INSTANTIATE_TEST_SUITE_P (
    Files, WavRefused,
    ::testing::Values (
        RefusedCase { "Empty", {} },
        RefusedCase { "ShorterThanRiffHeader", truncated (goodFile, 11) },
        RefusedCase { "NotRiff", withId (goodFile, 0, "RIFX") },
        RefusedCase { "NotWave", withId (goodFile, 8, "AVI ") },
        RefusedCase { "HeaderOnly", truncated (goodFile, 12) },
        RefusedCase { "TruncatedInsideFormat", truncated (goodFile, 12 + 8 + 10) },
        RefusedCase { "NoFormatChunk", riffWave ({ chunk ("data", mono16) }) },
        RefusedCase { "FormatSizeBeyondFile", riffWave ({ chunk ("fmt ", Format().body(), 1000) }) },
        RefusedCase { "FormatWithoutBitDepth",
                      riffWave ({ chunk ("fmt ", truncated (Format().body(), 14)), chunk ("data", mono16) }) },
        RefusedCase { "UnknownFormatTag", wav (Format().withTag (2), mono16) },
        RefusedCase { "ZeroChannels", wav (Format().withChannels (0).withBlockAlign (2).withBytesPerSecond (88200), mono16) },
        RefusedCase { "ZeroSampleRate", wav (Format().withRate (0).withBytesPerSecond (88200), mono16) },
        RefusedCase { "ZeroBits", wav (Format().withBits (0).withBlockAlign (2), mono16) },
        RefusedCase { "ZeroBytesPerSecond", wav (Format().withBytesPerSecond (0), mono16) },
        RefusedCase { "ZeroBlockAlign", wav (Format().withBlockAlign (0).withBytesPerSecond (88200), mono16) },
        RefusedCase { "BlockAlignMismatch", wav (Format().withBlockAlign (4).withBytesPerSecond (4 * 44100), mono16) },
        RefusedCase { "BytesPerSecondMismatch", wav (Format().withBytesPerSecond (44100), mono16) },
        // 0x80000001 * 2 is 2 modulo 2^32.
        RefusedCase { "BytesPerSecondWrapsAround", wav (Format().withRate (0x80000001u).withBytesPerSecond (2), mono16) },
        RefusedCase { "Depth12", wav (Format().withBits (12), mono16) },
        RefusedCase { "Depth64Float", wav (Format().withTag (3).withBits (64), floats ({ 0, 0 })) },
        RefusedCase { "Float16Bits", wav (Format().withTag (3).withBits (16), mono16) },
        RefusedCase { "ExtensibleUnknownSubFormat", wav (extensible (2, 16, 1), mono16) },
        RefusedCase { "ExtensibleForeignGuid", wav ([] { auto f = extensible (1, 16, 1); f.standardGuidTail = false; return f; }(), mono16) },
        RefusedCase { "ExtensibleWithoutSubFormat",
                      riffWave ({ chunk ("fmt ", truncated (extensible (1, 16, 1).body(), 18)), chunk ("data", mono16) }) },
        RefusedCase { "NoDataChunk", fmtOnly },
        RefusedCase { "DataIdWithoutSize", [] { auto b = fmtOnly; putId (b, "data"); put16 (b, 4); return b; }() },
        RefusedCase { "DataSizeZero", wav (Format(), {}) },
        RefusedCase { "DataSizeNotWholeFrames", wav (Format().withChannels (2), pcm (16, { 1, 2, 3 })) },
        RefusedCase { "DataSizeBeyondFile", riffWave ({ chunk ("fmt ", Format().body()), chunk ("data", mono16, 100) }) },
        RefusedCase { "DataSizeOneByteBeyondFile", truncated (goodFile, goodFile.size() - 1) },
        RefusedCase { "ChannelCountBeyondData", wav (Format().withBits (8).withChannels (65535), pcm (8, { 1, 2, 3, 4 })) },
        RefusedCase { "FullChannelCountBeyondFile",
                      riffWave ({ chunk ("fmt ", Format().withBits (8).withChannels (65535).body()),
                                  chunk ("data", pcm (8, { 1, 2, 3, 4 }), 65535) }) }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
class WavReaderSteps : public ::testing::Test
{
protected:
    // Keeps the stream in the fixture so TearDown closes it even when an assertion ends the test
    // early.
    std::FILE* open (const Bytes& bytes)
    {
        file = std::fopen (folder.write (bytes).c_str(), "rb");
        return file;
    }

    void TearDown() override
    {
        if (file != nullptr)
            std::fclose (file);
    }

    WavFolder folder;
    std::FILE* file = nullptr;
};

TEST_F (WavReaderSteps, EachStepLeavesTheFileWhereTheNextOneStarts)
{
    // A format body longer than the reader looks at, then a chunk behind the data.
    auto body = extensible (1, 16, 2).body();
    // Six bytes past what the reader looks at; findWavFormat must still move past all of them.
    body.insert (body.end(), { 1, 2, 3, 4, 5, 6 });
    const auto bytes = riffWave ({ chunk ("fmt ", body), chunk ("data", pcm (16, { 1, 2, 3, 4 })), chunk ("LIST", text ("tail")) });
    const auto fileSize = (int64_t) bytes.size();
    open (bytes);

    // Starts away from zero to show that isRiffWave works from the file's start and leaves the
    // position at 0.
    std::fseek (file, 5, SEEK_SET);
    ASSERT_TRUE (isRiffWave (file));
    EXPECT_EQ (std::ftell (file), 0);

    const auto format = findWavFormat (file, fileSize);
    ASSERT_TRUE (format.has_value());
    // 12 bytes of RIFF header, 8 of chunk header and the whole 46-byte body including the extra
    // bytes, so the next chunk header is next.
    EXPECT_EQ (std::ftell (file), 12 + 8 + 46);
    EXPECT_EQ (format->formatTag, WavFormat::tagExtensible);
    EXPECT_EQ (format->channels, 2);
    EXPECT_EQ (format->sampleRate, 44100u);
    EXPECT_EQ (format->bytesPerSecond, 4u * 44100);
    EXPECT_EQ (format->blockAlign, 4);
    EXPECT_EQ (format->bitsPerSample, 16);
    EXPECT_FALSE (format->floatSamples);

    std::vector<float> kept[1];
    int64_t frames = 0;
    float peak = 0;
    // Keeps one channel of two; readWavData returns samples over 32768 without normalisation, plus
    // the peak of the kept channel only.
    ASSERT_TRUE (readWavData (file, fileSize, *format, 1, kept, frames, peak));
    EXPECT_EQ (frames, 2);
    EXPECT_EQ (kept[0], (std::vector<float> { 1.0f / 32768, 3.0f / 32768 }));
    EXPECT_EQ (peak, 3.0f / 32768);
    // The position stops after the 8 data bytes, before the trailing LIST chunk.
    EXPECT_EQ (std::ftell (file), 12 + 8 + 46 + 8 + 8);
}

TEST_F (WavReaderSteps, ReadDataReportsTheSignedPeakAndRefusesMoreChannelsThanTheFileHas)
{
    const auto bytes = wav (Format().withChannels (2), pcm (16, { 100, -300, 300, 200 }));
    open (bytes);
    const auto format = findWavFormat (file, (int64_t) bytes.size());
    ASSERT_TRUE (format.has_value());
    const long dataSearchStart = std::ftell (file);

    std::vector<float> outputs[3] = { { 1.0f }, { 2.0f }, { 3.0f } };
    int64_t frames = -1;
    float peak = 9.0f;
    // Asking for 3 channels from a 2-channel file, or for none, fails without touching outputs,
    // frames or peak.
    EXPECT_FALSE (readWavData (file, (int64_t) bytes.size(), *format, 3, outputs, frames, peak));
    EXPECT_FALSE (readWavData (file, (int64_t) bytes.size(), *format, 0, outputs, frames, peak));
    EXPECT_EQ (outputs[0], std::vector<float> { 1.0f });
    EXPECT_EQ (frames, -1);
    EXPECT_EQ (peak, 9.0f);

    // Rewinds to where the data search starts, as the failed calls may have moved the position.
    std::fseek (file, dataSearchStart, SEEK_SET);
    ASSERT_TRUE (readWavData (file, (int64_t) bytes.size(), *format, 2, outputs, frames, peak));
    EXPECT_EQ (frames, 2);
    // -300 and 300 have the same magnitude; the signed value of the earlier one is kept.
    EXPECT_EQ (peak, -300.0f / 32768); // the first of the two largest magnitudes
    // Only the first two outputs are written when two channels are asked for.
    EXPECT_EQ (outputs[2], std::vector<float> { 3.0f });
}

TEST_F (WavReaderSteps, DecodesAcrossReadBlocks)
{
    // 2500 frames of 24-bit stereo span three read blocks; each sample is distinct.
    Bytes data;
    for (int i = 0; i < 2500; ++i)
    {
        // Writes the low three bytes of each value, so the right channel's negatives are two's
        // complement and must be sign-extended on reading.
        put24 (data, (uint32_t) (i * 3));
        put24 (data, (uint32_t) -(i * 2));
    }
    const auto path = folder.write (wav (Format().withBits (24).withChannels (2), data));

    const auto stereo = loadStereo (path);
    ASSERT_TRUE (stereo.loaded);
    ASSERT_EQ (stereo.frames, 2500);
    // The largest magnitude is the last left sample, 2499 * 3 = 7497; right only reaches 4998, so
    // both channels divide by 7497.
    const float peak = 2499.0f * 3;
    // Checks the first frames, frames on either side of 1024 and 2048, and the last one.
    for (int i : { 0, 1, 1023, 1024, 1025, 2047, 2048, 2499 })
    {
        EXPECT_FLOAT_EQ (stereo.left[(size_t) i], (float) (i * 3) / peak) << i;
        EXPECT_FLOAT_EQ (stereo.right[(size_t) i], (float) -(i * 2) / peak) << i;
    }
}

TEST_F (WavReaderSteps, LoadsUpToTheSampleFrameLimitAndNoMore)
{
    // 8-bit mono files of 2^23 frames and of one frame more, made sparse so they are quick
    // to write; the size in the header matches the file, so only the length can refuse one.
    ASSERT_EQ (maxWavFrames, int64_t (1) << 23);
    for (const int64_t frames : { maxWavFrames, maxWavFrames + 1 })
    {
        // The data size field is written by hand to match the file size, so only the frame count
        // can be the reason a file is refused.
        Bytes start = riffWave ({ chunk ("fmt ", Format().withBits (8).body()) });
        putId (start, "data");
        put32 (start, (uint32_t) frames);
        const auto path = folder.write (start, std::to_string (frames) + ".wav");
        // Extending the file adds zero bytes without writing them.
        fs::resize_file (path, start.size() + (uintmax_t) frames);

        const auto mono = loadMono (path);
        // The file of exactly maxWavFrames loads and the one with one frame more is refused.
        EXPECT_EQ (mono.loaded, frames <= maxWavFrames) << frames;
        if (mono.loaded)
        {
            EXPECT_EQ (mono.frames, frames);
            ASSERT_EQ (mono.samples.size(), (size_t) frames);
            EXPECT_EQ (mono.samples.back(), -1.0f); // a zero byte is the most negative 8-bit sample
        }
        // Removes each large file straight away instead of waiting for the folder cleanup.
        fs::remove (path);
    }
}

TEST_F (WavReaderSteps, PathOverloadsOpenUtf8NamesAndRefuseWhatIsNoFile)
{
    // 64 and 192 decode to -0.5 and 0.5 as unsigned 8-bit samples, then double to -1 and 1.
    const auto path = folder.write (wav (Format().withBits (8), pcm (8, { 64, 192 })), u8"Klänge ✓ 音.wav");
    const auto mono = loadMono (path);
    ASSERT_TRUE (mono.loaded);
    EXPECT_EQ (mono.samples, (std::vector<float> { -1.0f, 1.0f }));

    const int openBefore = countOpenFileDescriptors();
    EXPECT_FALSE (loadStereo (folder.getPath() / "missing.wav").loaded);
    // A missing file and a folder are both refused, and the descriptor count shows nothing stays
    // open.
    EXPECT_FALSE (loadStereo (folder.getPath()).loaded);
    EXPECT_EQ (countOpenFileDescriptors(), openBefore);

    std::vector<float> samples;
    int64_t frames = 0;
    uint32_t rate = 0;
    // The cast picks the FILE* overload; a null stream is refused.
    EXPECT_FALSE (loadWavMono ((std::FILE*) nullptr, samples, frames, rate));
}

TEST_F (WavReaderSteps, RefusesAFifoOrADeviceWithoutWaitingOnIt)
{
    // Opening a FIFO that no one writes to would wait forever; reading a device never ends.
    const auto fifo = folder.getPath() / "sample.wav";
    // mode 0600 lets only the owner read and write the FIFO.
    ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
    const int openBefore = countOpenFileDescriptors();

    // Should a loader wait on the FIFO after all, a writer that opens and closes it here
    // after a while releases it, so the test fails instead of hanging.
    const auto loadsFifo = [&fifo] (bool stereo)
    {
        // Runs the load on its own thread so the test can stop waiting after 10 seconds.
        auto loaded = std::async (std::launch::async, [&fifo, stereo] { return stereo ? loadStereo (fifo).loaded
                                                                                      : loadMono (fifo).loaded; });
        if (loaded.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the loader waits on a FIFO";
            ::close (::open (fifo.c_str(), O_WRONLY));
        }
        // Waits for the loader to finish, so the FIFO is not removed while still in use.
        return loaded.get();
    };
    EXPECT_FALSE (loadsFifo (false));
    EXPECT_FALSE (loadsFifo (true));
    // A device that never ends must be refused rather than read.
    EXPECT_FALSE (loadMono ("/dev/zero").loaded);
    // openRegularFile gives null for the FIFO, and the last check shows that nothing stays open.
    EXPECT_EQ (openRegularFile (fifo), nullptr);
    EXPECT_EQ (countOpenFileDescriptors(), openBefore);
}

} // namespace
