#pragma once

// Builds WAV files byte by byte for the reader's tests and its fuzz driver.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace zarvo::wavtest
{

using Bytes = std::vector<uint8_t>;

inline void put16 (Bytes& b, uint32_t v)
{
    b.push_back ((uint8_t) (v & 0xff));
    b.push_back ((uint8_t) ((v >> 8) & 0xff));
}

inline void put24 (Bytes& b, uint32_t v)
{
    put16 (b, v);
    b.push_back ((uint8_t) ((v >> 16) & 0xff));
}

inline void put32 (Bytes& b, uint32_t v)
{
    put16 (b, v);
    put16 (b, v >> 16);
}

inline void putId (Bytes& b, const char* id)
{
    for (int i = 0; i < 4; ++i)
        b.push_back ((uint8_t) id[i]);
}

inline Bytes text (const char* s)
{
    return Bytes (s, s + std::strlen (s));
}

constexpr int64_t sizeOfBody = -1;

/** A chunk with its id, declared size (the body's size unless given) and body, padded to an
    even length unless told not to. */
inline Bytes chunk (const char* id, const Bytes& body, int64_t declaredSize = sizeOfBody, bool pad = true)
{
    Bytes b;
    putId (b, id);
    put32 (b, (uint32_t) (declaredSize == sizeOfBody ? (int64_t) body.size() : declaredSize));
    b.insert (b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1) != 0)
        b.push_back (0);
    return b;
}

inline Bytes riffWave (std::initializer_list<Bytes> chunks)
{
    Bytes b;
    putId (b, "RIFF");
    put32 (b, 0);
    putId (b, "WAVE");
    for (const auto& c : chunks)
        b.insert (b.end(), c.begin(), c.end());
    const auto riffSize = (uint32_t) (b.size() - 8);
    std::memcpy (b.data() + 4, &riffSize, 4); // little-endian host
    return b;
}

/** The fields of a "fmt " chunk body; block align and bytes per second follow from the
    others unless set. */
struct Format
{
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bits = 16;
    int64_t blockAlign = -1;
    int64_t bytesPerSecond = -1;
    uint16_t subFormat = 1;            // extensible only
    bool standardGuidTail = true;      // extensible only

    Format& withTag (uint16_t t) { tag = t; return *this; }
    Format& withChannels (uint16_t c) { channels = c; return *this; }
    Format& withRate (uint32_t r) { sampleRate = r; return *this; }
    Format& withBits (uint16_t b) { bits = b; return *this; }
    Format& withBlockAlign (int64_t a) { blockAlign = a; return *this; }
    Format& withBytesPerSecond (int64_t b) { bytesPerSecond = b; return *this; }
    Format& withSubFormat (uint16_t s) { subFormat = s; return *this; }

    uint16_t getBlockAlign() const { return (uint16_t) (blockAlign >= 0 ? blockAlign : bits / 8 * channels); }
    uint32_t getBytesPerSecond() const
    {
        return (uint32_t) (bytesPerSecond >= 0 ? bytesPerSecond : (int64_t) sampleRate * getBlockAlign());
    }

    Bytes body() const
    {
        Bytes b;
        put16 (b, tag);
        put16 (b, channels);
        put32 (b, sampleRate);
        put32 (b, getBytesPerSecond());
        put16 (b, getBlockAlign());
        put16 (b, bits);
        if (tag == 0xFFFE)
        {
            put16 (b, 22);            // size of the extension
            put16 (b, bits);          // valid bits
            put32 (b, 0);             // channel mask
            put16 (b, subFormat);
            const uint8_t tail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
            b.insert (b.end(), tail, tail + 14);
            if (! standardGuidTail)
                b.back() ^= 0xff;
        }
        return b;
    }
};

inline Format extensible (uint16_t subFormat, uint16_t bits, uint16_t channels)
{
    return Format().withTag (0xFFFE).withSubFormat (subFormat).withBits (bits).withChannels (channels);
}

/** Integer samples of the given depth, interleaved, as stored (8-bit data is unsigned). */
inline Bytes pcm (int bits, std::initializer_list<int64_t> values)
{
    Bytes b;
    for (auto v : values)
    {
        switch (bits)
        {
            case 8:  b.push_back ((uint8_t) v); break;
            case 16: put16 (b, (uint32_t) v); break;
            case 24: put24 (b, (uint32_t) v); break;
            default: put32 (b, (uint32_t) v); break;
        }
    }
    return b;
}

inline Bytes floats (std::initializer_list<float> values)
{
    Bytes b;
    for (auto v : values)
    {
        uint32_t bits;
        std::memcpy (&bits, &v, 4);
        put32 (b, bits);
    }
    return b;
}

inline Bytes wav (const Format& format, const Bytes& data)
{
    return riffWave ({ chunk ("fmt ", format.body()), chunk ("data", data) });
}

} // namespace zarvo::wavtest
