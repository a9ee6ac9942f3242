/*
 * Stores an XML element as a byte chunk made of a magic number, a little-endian length,
 * single-line text and a terminating zero, and reads such a chunk back. Reading checks the size,
 * magic and declared length before handing the text to UntrustedXml for parsing.
 */
#include "core/XmlChunk.h"

#include "core/UntrustedXml.h"

#include <algorithm>

namespace zarvo::XmlChunk
{

namespace
{
    // Writes little-endian whatever the host's byte order, matching the littleEndianInt reads in
    // read.
    void putUint32 (uint32_t value, uint8_t* destination)
    {
        for (int i = 0; i < 4; ++i)
            destination[i] = (uint8_t) (value >> (8 * i));
    }
}

juce::String toText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    const auto text = toText (element);
    const auto numBytes = text.getNumBytesAsUTF8();

    // Four bytes of magic, four of length, the text and a zero byte make 9 + n, for example 109
    // bytes for 100 bytes of text; copyToUTF8 gets n + 1 bytes of room for its terminator.
    destination.setSize (numBytes + 9, false);
    auto* bytes = static_cast<uint8_t*> (destination.getData());
    putUint32 (magic, bytes);
    putUint32 ((uint32_t) numBytes, bytes + 4);
    text.copyToUTF8 (reinterpret_cast<char*> (bytes + 8), numBytes + 1);
    bytes[8 + numBytes] = 0;
}

std::unique_ptr<juce::XmlElement> read (const void* data, size_t size)
{
    // A chunk of 8 bytes or fewer holds no text, and one above maxBytes is refused before parsing.
    if (data == nullptr || size <= 8 || size > maxBytes)
        return nullptr;

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto declared = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared == 0)
        return nullptr;

    // The text passed is the shorter of the declared length and the bytes present: 20 bytes with a
    // declared 100 pass 12.
    return UntrustedXml::parse (reinterpret_cast<const char*> (bytes + 8), std::min (size - 8, declared));
}

} // namespace zarvo::XmlChunk
