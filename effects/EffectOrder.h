#pragma once

#include "dsp/LittleEndian.h"
#include "effects/IEffect.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarvo
{

/** The stored chain order: entry k is the chain position of the effect of kind k, kept as
    nine little-endian int32 values. Positions are only compared, so any nine values form an
    order (negative, equal or huge alike). */
struct EffectOrder
{
    static constexpr size_t numBytes = kNumEffectKinds * sizeof (int32_t);

    /** Kind order: 0, 1, ..., 8. */
    std::array<int32_t, kNumEffectKinds> positions { 0, 1, 2, 3, 4, 5, 6, 7, 8 };

    int32_t positionOf (EffectKind kind) const noexcept { return positions[(size_t) kind]; }

    /** Reads the stored form; content of any other size is left unread and gives false. */
    bool read (const void* bytes, size_t size) noexcept
    {
        if (bytes == nullptr || size != numBytes)
            return false;
        const auto* b = static_cast<const uint8_t*> (bytes);
        for (size_t k = 0; k < positions.size(); ++k)
            positions[k] = readLittleEndianInt32 (b + 4 * k);
        return true;
    }

    /** Writes the stored form into numBytes bytes. */
    void write (void* bytes) const noexcept
    {
        auto* b = static_cast<uint8_t*> (bytes);
        for (size_t k = 0; k < positions.size(); ++k)
            writeLittleEndianInt32 (b + 4 * k, positions[k]);
    }
};

} // namespace zarvo
