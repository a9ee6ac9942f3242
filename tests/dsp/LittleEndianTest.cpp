/*
 * Checks that floats and 32-bit signed integers are stored as four bytes, least significant first,
 * and read back unchanged from offsets that need not be aligned.
 */
#include "dsp/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

using namespace zarvo;

TEST (LittleEndian, FloatsKeepTheirStoredBytesAtAnyAlignment)
{
    // 1.0f is 0x3f800000 and -2.5f is 0xc0200000: least significant byte first.
    const unsigned char one[] = { 0x00, 0x00, 0x80, 0x3f };
    EXPECT_EQ (readLittleEndianFloat (one), 1.0f);

    // Offset 3 places the four bytes at indices 3 to 6, off any four-byte boundary.
    std::array<unsigned char, 7> bytes {};
    writeLittleEndianFloat (bytes.data() + 3, -2.5f);
    EXPECT_EQ (bytes[3], 0x00);
    EXPECT_EQ (bytes[4], 0x00);
    EXPECT_EQ (bytes[5], 0x20);
    EXPECT_EQ (bytes[6], 0xc0);
    EXPECT_EQ (readLittleEndianFloat (bytes.data() + 3), -2.5f);

    // A NaN with payload, and -0, come back bit for bit.
    for (uint32_t bits : { 0x7fc01234u, 0xffbfffffu, 0x80000000u, 0x00000001u })
    {
        // memcpy moves raw bits into and out of a float, so the round trip is judged on bits;
        // 0x00000001 is the smallest positive subnormal.
        float value;
        std::memcpy (&value, &bits, sizeof value);
        writeLittleEndianFloat (bytes.data() + 1, value);
        const float back = readLittleEndianFloat (bytes.data() + 1);
        uint32_t backBits;
        std::memcpy (&backBits, &back, sizeof backBits);
        EXPECT_EQ (backBits, bits);
    }
}

TEST (LittleEndian, SignedIntegersKeepTheirStoredBytesAtAnyAlignment)
{
    // -2 is 0xfffffffe: least significant byte first.
    const unsigned char minusTwo[] = { 0xfe, 0xff, 0xff, 0xff };
    EXPECT_EQ (readLittleEndianInt32 (minusTwo), -2);

    std::array<unsigned char, 6> bytes {};
    // 0x12345678 at offset 1 fills indices 1 to 4, with its lowest byte 0x78 first and its highest
    // byte 0x12 last.
    writeLittleEndianInt32 (bytes.data() + 1, 0x12345678);
    EXPECT_EQ (bytes[1], 0x78);
    EXPECT_EQ (bytes[4], 0x12);
    for (int32_t value : { 0, 1, -1, INT32_MAX, INT32_MIN })
    {
        writeLittleEndianInt32 (bytes.data() + 2, value);
        EXPECT_EQ (readLittleEndianInt32 (bytes.data() + 2), value);
    }
}
