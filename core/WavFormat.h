#pragma once

#include <cstdint>

namespace zarvo
{

/** The leading fields of a WAV file's "fmt " chunk, as stored in the file, and whether its
    samples are integers or floats (the format tag, or for the extensible tag its
    sub-format). */
struct WavFormat
{
    static constexpr uint16_t tagInteger = 1;
    static constexpr uint16_t tagFloat = 3;
    static constexpr uint16_t tagExtensible = 0xFFFE;

    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    bool floatSamples = false;

    int getBytesPerSample() const noexcept { return bitsPerSample / 8; }
    int getFrameSize() const noexcept { return getBytesPerSample() * (int) channels; }
};

} // namespace zarvo
