#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace zarvo
{

/** Reads XML that comes from outside (host chunks, presets, MIDI maps, the settings file)
    into an element tree, with expat doing the parsing. The tree is built without recursion
    and within fixed bounds, so no document can exhaust the stack, hang the caller or grow
    without limit; JUCE's own XML parser never sees these bytes.

    It reads every document the program writes, and reads them as JUCE's reader did:
    element and attribute order, attribute values verbatim (line breaks and tabs kept),
    text nodes split at child elements with whitespace-only text dropped, the five named
    entities in any letter case, numeric references in decimal or hexadecimal (also to
    control characters, which XML itself forbids, and "&#0;" as nothing), a leading XML
    declaration skipped whatever its encoding says (the text is always UTF-8), and anything
    after the root element ignored.

    It refuses what the old reader's guard refused (document types, entity declarations,
    comments and CDATA, anything deeper than maxDepth) and, unlike JUCE's reader, any
    document that is not well-formed: mismatched or missing end tags, unknown entities, a
    bare '&', duplicate or unquoted attributes. */
namespace UntrustedXml
{
    /** Elements nested deeper than this are refused; our own documents are three deep. */
    constexpr int maxDepth = 32;

    /** Elements, attributes and text nodes of one document; our largest has about 2,200. */
    constexpr size_t maxNodes = size_t { 1 } << 18;

    /** Attributes of one element (ours have at most five). */
    constexpr size_t maxAttributesPerElement = 256;

    /** Different attribute names in one document (ours use eleven). Attribute names are
        interned process-wide by JUCE, so this bounds what a document leaves behind. */
    constexpr size_t maxAttributeNames = 1024;

    /** The root element of UTF-8 text (up to its first zero byte), or nullptr when it is
        not a document we accept. */
    std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes);
}

} // namespace zarvo
