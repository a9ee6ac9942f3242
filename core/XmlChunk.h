#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zarvo
{

/** The XML chunk form every stored state uses: the magic "VC2!", the text length n as an
    unsigned 32-bit little-endian number, the XML text on one line without a declaration,
    and one zero byte. */
namespace XmlChunk
{
    constexpr uint32_t magic = 0x21324356;

    /** The largest chunk we accept from outside (a host, a file). */
    constexpr size_t maxBytes = 128u * 1024u * 1024u;

    /** The XML text exactly as a chunk holds it. */
    juce::String toText (const juce::XmlElement& element);

    void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

    /** The element a chunk holds, or nullptr for anything that is not a well-formed chunk of
        plain XML (see UntrustedXml: no document type, no entity declarations, no deep
        nesting, valid UTF-8). The text ends at the declared length, the end of the data or
        the first zero byte, whichever comes first. */
    std::unique_ptr<juce::XmlElement> read (const void* data, size_t size);
}

} // namespace zarvo
