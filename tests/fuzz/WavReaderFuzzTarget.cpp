// Feeds arbitrary bytes to both WAV loaders and checks what they promise: a refused file
// leaves the outputs as they were, a loaded one has consistent sizes and finite samples no
// larger than 1. Built with libFuzzer by tools/fuzz-wav.sh, and run by the deterministic
// driver in every test build.

#include "core/WavReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

/** How many loads succeeded, so the driver can show that its inputs reach the decoder. */
long wavFuzzLoadsAccepted = 0;

namespace
{
void fail (const char* what)
{
    std::fprintf (stderr, "WAV reader broke its promise: %s\n", what);
    std::abort();
}

std::FILE* openBytes (const uint8_t* data, size_t size)
{
    // Read-only stream over the input; the buffer is never written.
    return size == 0 ? nullptr : fmemopen (const_cast<uint8_t*> (data), size, "rb");
}

void checkSamples (const std::vector<float>& samples, int64_t numFrames)
{
    if ((int64_t) samples.size() != numFrames)
        fail ("sample count differs from the frame count");
    for (float s : samples)
        if (! std::isfinite (s) || std::abs (s) > 1.0f)
            fail ("sample not finite or above 1");
}

void checkLoaded (int64_t numFrames, uint32_t sampleRate)
{
    if (numFrames < 1 || numFrames > zarvo::maxWavFrames || sampleRate == 0)
        fail ("impossible frame count or sample rate");
}

void checkStereo (const uint8_t* data, size_t size)
{
    std::FILE* file = openBytes (data, size);
    if (file == nullptr)
        return;

    std::vector<float> left { 2.0f }, right { 3.0f };
    int64_t numFrames = -7;
    uint32_t sampleRate = 7;
    if (zarvo::loadWavStereo (file, left, right, numFrames, sampleRate))
    {
        ++wavFuzzLoadsAccepted;
        checkLoaded (numFrames, sampleRate);
        checkSamples (left, numFrames);
        checkSamples (right, numFrames);
    }
    else if (left != std::vector<float> { 2.0f } || right != std::vector<float> { 3.0f }
             || numFrames != -7 || sampleRate != 7)
    {
        fail ("refused stereo load changed its outputs");
    }
}

void checkMono (const uint8_t* data, size_t size)
{
    std::FILE* file = openBytes (data, size);
    if (file == nullptr)
        return;

    std::vector<float> samples { 2.0f };
    int64_t numFrames = -7;
    uint32_t sampleRate = 7;
    if (zarvo::loadWavMono (file, samples, numFrames, sampleRate))
    {
        ++wavFuzzLoadsAccepted;
        checkLoaded (numFrames, sampleRate);
        checkSamples (samples, numFrames);
    }
    else if (samples != std::vector<float> { 2.0f } || numFrames != -7 || sampleRate != 7)
    {
        fail ("refused mono load changed its outputs");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkStereo (data, size);
    checkMono (data, size);
    return 0;
}
