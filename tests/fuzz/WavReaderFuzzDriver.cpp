// Runs the WAV reader's fuzz entry point over seeded mutations of valid files, so that every
// test build (and the sanitizer build in particular) fuzzes the reader for a few seconds with
// the same inputs each time.
//
//   zarvo_wav_fuzz_driver [number of inputs]      run (default 300000)
//   zarvo_wav_fuzz_driver --write-seeds folder    write the valid seed files, e.g. as a
//                                                 starting corpus for libFuzzer

#include "FuzzDriverSupport.h"
#include "core/WavTestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

// Defined in WavReaderFuzzTarget.cpp, which feeds each input to both the stereo and the mono
// loader and aborts on a broken promise; the driver calls it directly instead of through
// libFuzzer.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
// Incremented by the target on each accepted load and printed at the end, so a run shows that
// mutated inputs still reach the decoder.
extern long wavFuzzLoadsAccepted;

using namespace zarvo::wavtest;

namespace
{
using Random = zarvo::fuzz::SeededRandom;
using namespace zarvo::fuzz;

// The seeds span integer and float samples, the extensible format, several channel counts, extra
// chunks, data before fmt and an odd-sized chunk; the fixed seed 1 makes their random sample bytes
// the same on every run.
std::vector<Bytes> makeSeeds()
{
    Random random (1);
    // Sample bytes for a whole number of frames, so each seed's data chunk holds exactly numFrames
    // frames of the given format.
    auto frames = [&random] (const Format& f, size_t numFrames)
    {
        return randomBytes (random, numFrames * f.getBlockAlign());
    };
    auto plain = [&] (const Format& f, size_t numFrames) { return wav (f, frames (f, numFrames)); };

    const auto mono16 = Format();
    return {
        plain (Format().withBits (8), 48),
        plain (Format().withChannels (2), 40),
        plain (Format().withBits (24), 33),
        plain (Format().withBits (32).withChannels (2), 20),
        plain (Format().withTag (3).withBits (32), 24),
        wav (Format().withTag (3).withBits (32).withChannels (2),
             floats ({ 0.5f, -1.0e30f, 3.0e38f, 3.0e38f, 1.0e-40f, -0.0f, 0.25f, 0.125f })),
        plain (extensible (1, 24, 2), 21),
        plain (extensible (1, 32, 1), 17),
        plain (extensible (3, 32, 2), 19),
        plain (Format().withChannels (4).withRate (96000), 12),
        plain (Format().withBits (8).withChannels (3), 1100), // more than one read block
        riffWave ({ chunk ("JUNK", text ("fmt data")), chunk ("fmt ", mono16.body()),
                    chunk ("LIST", text ("INFOICMTsome metadata")), chunk ("data", frames (mono16, 9)) }),
        riffWave ({ chunk ("data", frames (mono16, 8)), chunk ("fmt ", mono16.body()) }),
        riffWave ({ chunk ("fmt ", mono16.body()), chunk ("LIST", text ("odd"), sizeOfBody, false),
                    chunk ("data", frames (mono16, 8)) }),
    };
}

void mutate (Bytes& b, Random& random)
{
    static const uint32_t interesting[] = { 0, 1, 2, 3, 4, 8, 13, 14, 16, 18, 40, 0x7F, 0x80, 0xFF, 0x100,
                                            0xFFFE, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF };
    static const char* const ids[] = { "RIFF", "WAVE", "fmt ", "data", "LIST" };
    const size_t numInteresting = sizeof (interesting) / sizeof (interesting[0]);

    // Cases 0 to 7 take one value each and the default takes both 8 and 9, so special float
    // samples are written twice as often as any other single mutation.
    switch (random.below (10))
    {
        case 0:
            flipBit (b, random);
            break;
        case 1:
            replaceByte (b, random);
            break;
        case 2:
        {
            // A size or field value, either anywhere or in the headers, where it matters most.
            Bytes value;
            const uint32_t v = interesting[random.below (numInteresting)];
            // A value just below the input's length, so that a chunk size may reach or overrun the
            // real end of the file.
            const uint32_t nearSize = (uint32_t) b.size() - (uint32_t) random.below (64);
            put32 (value, random.below (4) == 0 ? nearSize : v);
            // Half the time the value lands anywhere, including at the very end, where it extends
            // the input; otherwise it lands in the first 48 bytes, where the headers lie.
            const size_t at = random.below (2) == 0 ? random.below (b.size() + 1) : random.below (48);
            // Keeping only the first two bytes also exercises the 16-bit header fields.
            value.resize (random.below (2) == 0 ? 2 : 4);
            overwrite (b, at, value);
            break;
        }
        case 3:
            truncateAtRandom (b, random);
            break;
        case 4:
        {
            const auto extra = randomBytes (random, 1 + random.below (16));
            b.insert (b.end(), extra.begin(), extra.end());
            break;
        }
        case 5:
            insertRandomBytes (b, random, 8);
            break;
        case 6:
            eraseRun (b, random, 16);
            break;
        case 7:
        {
            const char* id = ids[random.below (sizeof (ids) / sizeof (ids[0]))];
            overwrite (b, random.below (b.size() + 1), Bytes (id, id + 4));
            break;
        }
        default:
        {
            // A float sample that is not finite, or one of the extremes.
            static const uint32_t specialFloats[] = { 0x7F800000, 0xFF800000, 0x7FC00000, 0x7F7FFFFF, 0xFF7FFFFF, 0x00000001 };
            Bytes value;
            put32 (value, specialFloats[random.below (6)]);
            // random.below (size - 3) gives 0 to size - 4, so all four bytes fit inside the input;
            // for a 10-byte input the write starts at one of 6 down to 0.
            if (b.size() >= 4)
                overwrite (b, b.size() - 4 - random.below (b.size() - 3), value);
            break;
        }
    }
}

int writeSeeds (const std::string& folder)
{
    return zarvo::fuzz::writeSeedFiles (makeSeeds(), folder, ".wav");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::string (argv[1]) == "--write-seeds")
        return writeSeeds (argv[2]);

    // The optional first argument sets how many mutated inputs are run.
    const long numInputs = argc > 1 ? std::strtol (argv[1], nullptr, 10) : 300000;
    const auto seeds = makeSeeds();
    // A seed different from the one in makeSeeds, so the mutations repeat exactly from run to run
    // without following the seeds' own random bytes.
    Random random (20261213);

    // Each valid seed goes through the target unmutated first, so its load is checked as well.
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput (seed.data(), seed.size());

    runMutatedSeeds (seeds, numInputs, random, 12, 4, mutate,
                     [] (const Bytes& input) { LLVMFuzzerTestOneInput (input.data(), input.size()); });

    // Prints the requested count together with the loads the target accepted across both seeds and
    // mutations.
    std::printf ("%ld mutated WAV files read, %ld loads accepted\n", numInputs, wavFuzzLoadsAccepted);
    return 0;
}
