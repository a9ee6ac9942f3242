#pragma once

// The private-data tail that JUCE's VST3 wrapper keeps after the plug-in's own state, read
// without trusting any size or count in it.
//
// A state the wrapper writes ends in: the plug-in's state, eight zero bytes, a small tree
// (JUCE's binary ValueTree form) holding the wrapper's bypass flag, the tree's size as a
// little-endian 64-bit number, and the text "JUCEPrivateData". Every part of that comes back
// from the host, so the wrapper (patched by platform/vst3) splits it here and reads the tree
// with the bounded reader below instead of the framework's own, which believes every count.
//
// Plain C++ on purpose: the wrapper includes it, and the fuzz entry point compiles it alone.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace zarvo::vst3
{

/** The identifier that closes a state with a private-data tail. */
inline constexpr char privateDataIdentifier[] = "JUCEPrivateData";

/** Where a state handed to the wrapper splits into the plug-in's part and the tail's tree. */
struct StateParts
{
    /** Bytes from the start that are the plug-in's own state (0: none). */
    std::size_t pluginStateSize = 0;
    /** The tail's tree, or nullptr when the state has no tail or an empty one. */
    const char* tree = nullptr;
    std::size_t treeSize = 0;
    /** A tail whose size does not fit inside the data: the whole state is to be dropped. */
    bool damaged = false;
};

/** Splits a state at its private-data tail, if it ends in one. */
inline StateParts splitPrivateDataTail (const char* data, std::size_t size) noexcept
{
    constexpr auto idSize = sizeof (privateDataIdentifier) - 1;
    constexpr auto numberSize = sizeof (std::uint64_t);

    StateParts parts;
    parts.pluginStateSize = size;

    if (size < idSize + numberSize || std::memcmp (data + size - idSize, privateDataIdentifier, idSize) != 0)
        return parts;

    std::uint64_t treeSize = 0;
    for (std::size_t i = 0; i < numberSize; ++i)
        treeSize |= (std::uint64_t) (unsigned char) data[size - idSize - numberSize + i] << (8 * i);

    // The tree sits between the zero padding in front of it and its size behind it.
    if (size < idSize + 2 * numberSize || treeSize > size - idSize - 2 * numberSize)
    {
        parts.pluginStateSize = 0;
        parts.damaged = true;
        return parts;
    }

    const auto treeStart = size - idSize - numberSize - (std::size_t) treeSize;
    parts.pluginStateSize = treeStart - numberSize;
    if (treeSize > 0)
    {
        parts.tree = data + treeStart;
        parts.treeSize = (std::size_t) treeSize;
    }
    return parts;
}

/** Reads the tail's tree in JUCE's binary ValueTree form, strictly: every count must fit in
    the bytes that remain, trees and arrays nest at most a few levels, each value's size must
    be the one its type has, and the root tree must fill the data exactly. A tree that breaks
    any of that is refused whole, so a damaged or hostile tail changes nothing. */
class PrivateDataReader
{
public:
    /** How deep trees and array values may nest inside the root tree; the wrapper's own tail
        has no nesting at all. */
    static constexpr int maxDepth = 8;

    /** The bypass flag the tree holds (false when it holds none, as the wrapper reads it),
        or nothing when the tree is refused. */
    static std::optional<bool> readBypass (const char* data, std::size_t size) noexcept
    {
        PrivateDataReader reader (data, size);
        if (! reader.readTree (0) || reader.position != reader.size)
            return std::nullopt;
        return reader.bypass;
    }

private:
    PrivateDataReader (const char* d, std::size_t s) noexcept : data (d), size (s) {}

    // The markers JUCE writes in front of each value.
    enum Marker : unsigned char
    {
        intMarker = 1, trueMarker = 2, falseMarker = 3, doubleMarker = 4, stringMarker = 5,
        int64Marker = 6, arrayMarker = 7, binaryMarker = 8, undefinedMarker = 9
    };

    std::size_t remaining (std::size_t end) const noexcept { return end - position; }

    /** A count or size: JUCE's compressed form (a length byte, then up to four little-endian
        bytes), never negative, at most what remains before `end`. */
    bool readCount (std::size_t end, std::size_t& count) noexcept
    {
        if (remaining (end) < 1)
            return false;
        const auto lengthByte = (unsigned char) data[position++];
        const std::size_t numBytes = lengthByte & 0x7f;
        if ((lengthByte & 0x80) != 0 || numBytes > 4 || remaining (end) < numBytes)
            return false;

        std::uint32_t value = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            value |= (std::uint32_t) (unsigned char) data[position++] << (8 * i);
        count = value;
        return count <= remaining (end);
    }

    /** A zero-terminated name, not empty; on success `text` points at its first byte. */
    bool readName (std::size_t end, const char*& text, std::size_t& length) noexcept
    {
        const auto* start = data + position;
        const auto* zero = static_cast<const char*> (std::memchr (start, 0, remaining (end)));
        if (zero == nullptr || zero == start)
            return false;
        text = start;
        length = (std::size_t) (zero - start);
        position += length + 1;
        return true;
    }

    /** One value: its size, then its marker and content, all inside `end`. */
    bool readValue (std::size_t end, int depth, std::optional<bool>* flag) noexcept
    {
        std::size_t numBytes = 0;
        if (! readCount (end, numBytes))
            return false;
        if (numBytes == 0)
            return flag == nullptr; // no value at all: nothing a flag can be

        const auto valueEnd = position + numBytes;
        const auto marker = (unsigned char) data[position++];
        const auto contentSize = numBytes - 1;

        // As the flag, any number but zero means bypassed.
        switch (marker)
        {
            case trueMarker:
            case falseMarker:
            case undefinedMarker:
                if (contentSize != 0 || (flag != nullptr && marker == undefinedMarker))
                    return false;
                if (flag != nullptr)
                    *flag = marker == trueMarker;
                break;

            case intMarker:
            case int64Marker:
                if (contentSize != (marker == intMarker ? 4u : 8u))
                    return false;
                if (flag != nullptr)
                    *flag = littleEndianBits (contentSize) != 0;
                break;

            case doubleMarker:
                if (contentSize != 8)
                    return false;
                if (flag != nullptr)
                    *flag = asDouble (littleEndianBits (contentSize)) != 0.0;
                break;

            case stringMarker:
            case binaryMarker:
                // Text or bytes of any content; as the bypass flag, a form the wrapper never writes.
                if (flag != nullptr)
                    return false;
                break;

            case arrayMarker:
                if (flag != nullptr || ! readArray (valueEnd, depth))
                    return false;
                break;

            default:
                return false;
        }

        position = valueEnd;
        return true;
    }

    /** A number's bytes at the current position, little-endian. */
    std::uint64_t littleEndianBits (std::size_t numBytes) const noexcept
    {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < numBytes; ++i)
            bits |= (std::uint64_t) (unsigned char) data[position + i] << (8 * i);
        return bits;
    }

    static double asDouble (std::uint64_t bits) noexcept
    {
        double number = 0;
        std::memcpy (&number, &bits, sizeof (number));
        return number;
    }

    /** An array value's content: its element count, then the elements, filling it exactly. */
    bool readArray (std::size_t valueEnd, int depth) noexcept
    {
        if (depth >= maxDepth)
            return false;
        std::size_t numElements = 0;
        if (! readCount (valueEnd, numElements))
            return false;
        for (std::size_t i = 0; i < numElements; ++i)
            if (! readValue (valueEnd, depth + 1, nullptr))
                return false;
        return position == valueEnd;
    }

    /** A tree: its type name, its properties (name and value), then its children. */
    bool readTree (int depth) noexcept
    {
        const char* type = nullptr;
        std::size_t typeLength = 0;
        if (! readName (size, type, typeLength))
            return false;
        if (depth == 0
             && (typeLength != sizeof (privateDataIdentifier) - 1
                 || std::memcmp (type, privateDataIdentifier, typeLength) != 0))
            return false;

        std::size_t numProperties = 0;
        if (! readCount (size, numProperties))
            return false;
        for (std::size_t i = 0; i < numProperties; ++i)
        {
            const char* name = nullptr;
            std::size_t nameLength = 0;
            if (! readName (size, name, nameLength))
                return false;
            const bool isBypass = depth == 0 && nameLength == 6 && std::memcmp (name, "Bypass", 6) == 0;
            std::optional<bool> flag;
            if (! readValue (size, depth, isBypass ? &flag : nullptr))
                return false;
            if (isBypass)
                bypass = *flag; // a later property of the same name replaces an earlier one
        }

        std::size_t numChildren = 0;
        if (! readCount (size, numChildren))
            return false;
        if (numChildren > 0 && depth >= maxDepth)
            return false;
        for (std::size_t i = 0; i < numChildren; ++i)
            if (! readTree (depth + 1))
                return false;
        return true;
    }

    const char* data;
    std::size_t size;
    std::size_t position = 0;
    bool bypass = false;
};

} // namespace zarvo::vst3
