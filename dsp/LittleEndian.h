#pragma once

#include <cstdint>
#include <cstring>

namespace zarvo
{

/** The 32-bit float stored little-endian at bytes (any alignment), bit for bit: what every
    stored data block and state record holds. */
inline float readLittleEndianFloat (const void* bytes) noexcept
{
    const auto* b = static_cast<const uint8_t*> (bytes);
    const uint32_t bits = (uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

/** Stores value as a little-endian 32-bit float at bytes (any alignment), bit for bit. */
inline void writeLittleEndianFloat (void* bytes, float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    auto* b = static_cast<uint8_t*> (bytes);
    b[0] = (uint8_t) bits;
    b[1] = (uint8_t) (bits >> 8);
    b[2] = (uint8_t) (bits >> 16);
    b[3] = (uint8_t) (bits >> 24);
}

/** The 32-bit signed integer stored little-endian at bytes (any alignment). */
inline int32_t readLittleEndianInt32 (const void* bytes) noexcept
{
    const auto* b = static_cast<const uint8_t*> (bytes);
    return (int32_t) ((uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24));
}

/** Stores value as a little-endian 32-bit signed integer at bytes (any alignment). */
inline void writeLittleEndianInt32 (void* bytes, int32_t value) noexcept
{
    const auto bits = (uint32_t) value;
    auto* b = static_cast<uint8_t*> (bytes);
    b[0] = (uint8_t) bits;
    b[1] = (uint8_t) (bits >> 8);
    b[2] = (uint8_t) (bits >> 16);
    b[3] = (uint8_t) (bits >> 24);
}

} // namespace zarvo
