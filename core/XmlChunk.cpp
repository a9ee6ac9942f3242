#include "core/XmlChunk.h"

namespace zarvo::XmlChunk
{

namespace
{
    // Our documents are three levels deep; anything much deeper is hostile and could
    // exhaust the stack of the recursive parser.
    constexpr int maxNesting = 32;

    void putUint32 (uint32_t value, uint8_t* destination)
    {
        for (int i = 0; i < 4; ++i)
            destination[i] = (uint8_t) (value >> (8 * i));
    }

    bool hasSafeShape (const juce::String& text)
    {
        int depth = 0;
        auto p = text.getCharPointer();
        juce::juce_wchar previous = 0;
        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (previous == '<')
            {
                if (c == '!')
                    return false; // document types, entity declarations, comments, CDATA
                if (c == '/')
                    --depth;
                else if (c != '?' && ++depth > maxNesting)
                    return false;
            }
            else if (previous == '/' && c == '>')
            {
                --depth;
            }
            previous = c;
        }
        return true;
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

    destination.setSize (numBytes + 9, false);
    auto* bytes = static_cast<uint8_t*> (destination.getData());
    putUint32 (magic, bytes);
    putUint32 ((uint32_t) numBytes, bytes + 4);
    text.copyToUTF8 (reinterpret_cast<char*> (bytes + 8), numBytes + 1);
    bytes[8 + numBytes] = 0;
}

std::unique_ptr<juce::XmlElement> read (const void* data, size_t size)
{
    if (data == nullptr || size <= 8 || size > maxBytes)
        return nullptr;

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto declared = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared == 0)
        return nullptr;

    const auto length = (int) std::min (size - 8, declared);
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return nullptr;
    return parseUntrusted (juce::String::fromUTF8 (text, length));
}

std::unique_ptr<juce::XmlElement> parseUntrusted (const juce::String& text)
{
    if (text.isEmpty() || ! hasSafeShape (text))
        return nullptr;
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

} // namespace zarvo::XmlChunk
