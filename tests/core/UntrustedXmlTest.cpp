/*
 * Checks UntrustedXml::parse by turning each parsed tree into a one-line string and comparing it
 * with an expected string, or with "refused" when parse returns null. Documents it accepts are
 * also given to juce::parseXML, which must produce the same string. Refused documents cover byte
 * order marks, document types, comments, CDATA, malformed references, bad UTF-8 and each size
 * limit the parser exposes. A seeded random round trip writes trees with XmlChunk::write and reads
 * them back with XmlChunk::read. A last test checks findChildIgnoringCase on a parsed tree.
 */
#include "core/UntrustedXml.h"
#include "core/XmlChunk.h"
#include "core/XmlLookup.h"

#include <gtest/gtest.h>

#include <string>

using namespace zarvo;

namespace
{
// Passes pointer and length rather than a C string, so a zero byte inside the text reaches the
// parser and the zero-byte test can see where reading stops.
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return UntrustedXml::parse (text.data(), text.size());
}

// Builds the deep-nesting and many-node inputs; a count of zero or less gives an empty string.
std::string repeated (const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

/** The tree as one line: tags, attributes and text nodes, with every character that is not
    printable ASCII as its code point. */
std::string describe (const juce::XmlElement& e)
{
    // Keeps 0x20 to 0x7E as they are and writes every other code point in decimal inside braces,
    // so a newline shows as {10}, a tab as {9} and a character outside ASCII as its number, such
    // as {233}.
    const auto escaped = [] (const juce::String& s)
    {
        std::string out;
        for (auto p = s.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = (uint32_t) p.getAndAdvance();
            out += c >= 0x20 && c < 0x7F ? std::string (1, (char) c) : "{" + std::to_string (c) + "}";
        }
        return out;
    };
    // Text nodes are quoted, so leading or trailing spaces in them stay visible and a dropped
    // whitespace-only node shows as a missing quoted pair.
    if (e.isTextElement())
        return "'" + escaped (e.getText()) + "'";
    // Attributes are listed in stored order as name=value without quotes, and every element ends
    // in "</>", so nesting shows whatever the tag names are.
    std::string out = "<" + escaped (e.getTagName());
    for (int i = 0; i < e.getNumAttributes(); ++i)
        out += " " + escaped (e.getAttributeName (i)) + "=" + escaped (e.getAttributeValue (i));
    out += ">";
    for (auto* child : e.getChildIterator())
        out += describe (*child);
    return out + "</>";
}

// A null tree becomes "refused", so refusal cases compare one plain string just as accepted cases
// do.
std::string describe (const std::unique_ptr<juce::XmlElement>& e) { return e == nullptr ? "refused" : describe (*e); }
} // namespace

//==============================================================================
struct XmlCase
{
    // Becomes the gtest case name through the naming lambda, so each must be unique and a valid
    // identifier.
    const char* name;
    std::string text;
    // Ignored by the refusal suite, which always expects "refused".
    std::string expected;
};

class UntrustedXmlReads : public ::testing::TestWithParam<XmlCase> {};

TEST_P (UntrustedXmlReads, TheTreeJuceReadFromTheSameText)
{
    const auto& c = GetParam();
    // The first check is the parser under test; the second holds the same expectation against
    // JUCE's own reader.
    EXPECT_EQ (describe (parse (c.text)), c.expected);
    // JUCE's own reader gives the same tree for these (none of them is hostile to it).
    EXPECT_EQ (describe (juce::parseXML (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()))), c.expected);
}

// Each case runs under its own name; the last accepted case nests exactly maxDepth elements, one
// fewer than the refused OneLevelTooDeep.
INSTANTIATE_TEST_SUITE_P (
    Documents, UntrustedXmlReads,
    ::testing::Values (
        XmlCase { "OurChunkText", R"(<plugin vendor="1263294030" id="1517442671"><parameters><parameter id="ab" value="0.5"/></parameters><blocks/></plugin>)",
                  "<plugin vendor=1263294030 id=1517442671><parameters><parameter id=ab value=0.5></></><blocks></></>" },
        XmlCase { "DeclarationWhitespaceAndIndents", "  \n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\n  <b x='1'/>\r\n  <c/>\n</a>\n",
                  "<a><b x=1></><c></></>" },
        XmlCase { "LiteralUtf8WhateverTheDeclarationSays", "<?xml version=\"1.0\" encoding=\"latin1\"?><a v=\"\xc3\xa9\xe2\x82\xac\"/>",
                  "<a v={233}{8364}></>" },
        XmlCase { "TextNodesSplitAtChildrenWhitespaceOnlyDropped", "<a>one <b/> \n\t <c/>two &amp; <d/>&#32;</a>",
                  "<a>'one '<b></><c></>'two & '<d></></>" },
        XmlCase { "LineBreaksInTextBecomeNewlines", "<a>x\r\ny\rz\n</a>", "<a>'x{10}y{10}z{10}'</>" },
        XmlCase { "NamedEntitiesInAnyCase", "<a v=\"&AMP;&Lt;&gT;&QUOT;&apos;\">&lt;&Amp;</a>", "<a v=&<>\"'>'<&'</>" },
        XmlCase { "NumericReferences", "<a v=\"&#65;&#x42;&#X43;&#0067;&#233;&#x1F600;&#0;!\"/>", "<a v=ABCC{233}{128512}!></>" },
        XmlCase { "ReferencesToCharactersXmlForbids", "<a v=\"&#1;&#9;&#10;&#13;&#x1f;&#65534;&#xFFFF;\">&#2;&#11;</a>",
                  "<a v={1}{9}{10}{13}{31}{65534}{65535}>'{2}{11}'</>" },
        XmlCase { "LiteralForbiddenCharacters", "<a v=\"\x01\xef\xbf\xbe\">\x02</a>", "<a v={1}{65534}>'{2}'</>" },
        XmlCase { "AttributeValuesKeepTabsAndLineBreaks", "<a v=\"x\ty\nz\r\nw\"/>", "<a v=x{9}y{10}z{13}{10}w></>" },
        XmlCase { "AngleBracketsInValuesAndText", "<a v=\"<b/> >\">]]> /></a>", "<a v=<b/> >>']]> />'</>" },
        XmlCase { "PrivateUseCharactersStayAsTheyAre", "<a v=\"\xf3\xb0\x80\x81&#xF0002;\"/>", "<a v={983041}{983042}></>" },
        XmlCase { "ProcessingInstructionsSkipped", "<?pi one?><a><?pi two?> <b/>text<?pi?> <c/></a>", "<a><b></>'text'<c></></>" },
        XmlCase { "WhateverFollowsTheRootIsNotRead", "<a/>junk & <b> &#x", "<a></>" },
        XmlCase { "ColonsInNames", "<a:b x:y=\"1\"/>", "<a:b x:y=1></>" },
        XmlCase { "NestingUpToTheLimit", repeated ("<a>", UntrustedXml::maxDepth) + repeated ("</a>", UntrustedXml::maxDepth),
                  repeated ("<a>", UntrustedXml::maxDepth) + repeated ("</>", UntrustedXml::maxDepth) }),
    [] (const auto& param) { return std::string (param.param.name); });

//==============================================================================
class UntrustedXmlRefuses : public ::testing::TestWithParam<XmlCase> {};

TEST_P (UntrustedXmlRefuses, Documents)
{
    // Every case here must give a null tree; the expected field is not read.
    EXPECT_EQ (describe (parse (GetParam().text)), "refused");
}

INSTANTIATE_TEST_SUITE_P (
    Documents, UntrustedXmlRefuses,
    ::testing::Values (
        XmlCase { "Empty", "", "" },
        XmlCase { "WhitespaceOnly", " \n ", "" },
        XmlCase { "TextOnly", "hello", "" },
        XmlCase { "DeclarationWithoutEnd", "<?xml version=\"1.0\"<a/>", "" },
        XmlCase { "ByteOrderMark", "\xef\xbb\xbf<a/>", "" },
        XmlCase { "DocumentType", "<!DOCTYPE a [<!ENTITY e \"x\">]><a v=\"&e;\"/>", "" },
        XmlCase { "Comment", "<a><!-- hi --></a>", "" },
        XmlCase { "Cdata", "<a><![CDATA[x]]></a>", "" },
        XmlCase { "Unclosed", "<a><b>", "" },
        XmlCase { "MismatchedEndTag", "<a></b>", "" },
        XmlCase { "UnquotedAttribute", "<a v=1/>", "" },
        XmlCase { "DuplicateAttribute", "<a v=\"1\" v=\"2\"/>", "" },
        XmlCase { "UnknownEntity", "<a v=\"&nbsp;\"/>", "" },
        XmlCase { "BareAmpersand", "<a>fish & chips</a>", "" },
        XmlCase { "ReferenceCutAtTheEnd", "<a v=\"&#x", "" },
        XmlCase { "ReferenceWithoutDigits", "<a v=\"&#x;\"/>", "" },
        XmlCase { "ReferenceWithJunk", "<a v=\"&#12a;\"/>", "" },
        XmlCase { "ReferenceToASurrogate", "<a v=\"&#xD800;\"/>", "" },
        XmlCase { "ReferenceBeyondUnicode", "<a v=\"&#x110000;\"/>", "" },
        XmlCase { "InvalidUtf8", "<a v=\"\xf0\x9f\"/>", "" },
        XmlCase { "PrivateUseNextToForbidden", "<a v=\"&#1;\xf3\xb0\x80\x81\"/>", "" },
        XmlCase { "ForbiddenNextToPrivateUse", "<a v=\"&#xF0001;\">\x01</a>", "" },
        XmlCase { "OneLevelTooDeep", repeated ("<a>", UntrustedXml::maxDepth + 1) + repeated ("</a>", UntrustedXml::maxDepth + 1), "" },
        XmlCase { "DeepNestingBehindSlashesInValues", repeated ("<a v=\"/>\">", 10000) + repeated ("</a>", 10000), "" },
        XmlCase { "DeepNestingBehindSlashesInText", repeated ("<a>/>", 10000) + repeated ("</a>", 10000), "" },
        XmlCase { "TooManyAttributes", [] {
                      // The loop runs from 0 to the limit inclusive, giving
                      // maxAttributesPerElement + 1 distinct attributes, one more than allowed on
                      // a single element.
                      std::string s = "<a";
                      for (size_t i = 0; i <= UntrustedXml::maxAttributesPerElement; ++i)
                          s += " v" + std::to_string (i) + "=\"\"";
                      return s + "/>";
                  }(), "" },
        XmlCase { "TooManyAttributeNames", [] {
                      std::string s = "<a>";
                      // Each child carries one attribute, but every name is new, so
                      // maxAttributeNames + 1 distinct names build up across the document while no
                      // single element comes near the per-element limit.
                      for (size_t i = 0; i <= UntrustedXml::maxAttributeNames; ++i)
                          s += "<b n" + std::to_string (i) + "=\"\"/>";
                      return s + "</a>";
                  }(), "" },
        XmlCase { "TooManyNodes", "<a>" + repeated ("<b/>", (int) UntrustedXml::maxNodes) + "</a>", "" }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (UntrustedXml, TextEndsAtTheFirstZeroByte)
{
    // The explicit length keeps the zero byte and the <b/> after it; the text ends at the zero, so
    // only <a> is read.
    const std::string text ("<a v=\"1\"/>\0<b/>", 15);
    EXPECT_EQ (describe (parse (text)), "<a v=1></>");
    // With the zero first the text is empty and is refused, and a null pointer gives null even
    // with a nonzero length.
    EXPECT_EQ (describe (parse (std::string ("\0<a/>", 5))), "refused");
    EXPECT_EQ (UntrustedXml::parse (nullptr, 10), nullptr);
}

TEST (UntrustedXml, ProcessingInstructionBeforeTextReturns)
{
    // JUCE's reader never returned from this one.
    EXPECT_EQ (describe (parse ("<x><?a?>x</x>")), "<x>'x'</>");
}

TEST (UntrustedXml, ReadsBackAnyValueOurWriterWrites)
{
    // Attribute values and text of every kind of character JUCE's writer may meet: its
    // escapes (named, decimal, control characters) all come back as they were.
    juce::Random random (20261213);
    for (int round = 0; round < 200; ++round)
    {
        // Makes up to 11 characters; forText marks the string that becomes a text node, which gets
        // the line-break substitution and the leading "t".
        const auto randomText = [&random] (bool forText)
        {
            juce::String s;
            const int length = random.nextInt (12);
            for (int i = 0; i < length; ++i)
            {
                juce::juce_wchar c = 0;
                // Four ranges with equal chances: 1 to 0x7F, control characters 1 to 0x1F, 0x80 up
                // to just below the surrogates, and 0xE000 to the end of Unicode. Zero and
                // surrogates are never produced.
                switch (random.nextInt (4))
                {
                    case 0: c = (juce::juce_wchar) (1 + random.nextInt (0x7F)); break;
                    case 1: c = (juce::juce_wchar) (1 + random.nextInt (0x1F)); break;
                    case 2: c = (juce::juce_wchar) (0x80 + random.nextInt (0xD800 - 0x80)); break;
                    default: c = (juce::juce_wchar) (0xE000 + random.nextInt (0x110000 - 0xE000)); break;
                }
                if (c >= 0xF0000 && c <= 0xF00FF)
                    c = 0xF0100; // with control characters beside them these are refused (see above)
                if (forText && c == '\r')
                    c = 'r'; // line breaks in text are read as newlines, by JUCE as well
                s += juce::String::charToString (c);
            }
            return forText ? "t" + s : s; // whitespace-only text is not a node
        };

        // One root attribute, one child attribute, one text node and an empty element cover every
        // place the writer has to escape a value.
        juce::XmlElement root ("plugin");
        root.setAttribute ("value", randomText (false));
        auto* child = root.createNewChildElement ("entry");
        child->setAttribute ("id", randomText (false));
        child->addTextElement (randomText (true));
        child->createNewChildElement ("empty");

        juce::MemoryBlock chunk;
        // The chunk is read back as raw bytes, so any escape the writer emits has to be understood
        // by the reading side.
        XmlChunk::write (root, chunk);
        const auto back = XmlChunk::read (chunk.getData(), chunk.getSize());
        // On a null result, the message shows the tree that failed.
        ASSERT_NE (back, nullptr) << describe (root);
        // Both trees go through describe, so tags, attribute order, values and text must all match
        // character by character.
        EXPECT_EQ (describe (*back), describe (root));
    }
}

TEST (XmlLookup, FindsTheFirstChildOfATagInAnyCase)
{
    // Two children match "b" when case is ignored: "B" with n=2 comes first and "b" with n=3 after
    // it.
    const auto root = parse ("<a><x n=\"1\"/><B n=\"2\"/><b n=\"3\"/></a>");
    ASSERT_NE (root, nullptr);
    // Asserted first so the lookups below never dereference null.
    ASSERT_NE (findChildIgnoringCase (*root, "b"), nullptr);
    // The first match in document order wins, so "B" is found rather than the lowercase "b".
    EXPECT_EQ (findChildIgnoringCase (*root, "b")->getStringAttribute ("n"), "2");
    EXPECT_EQ (findChildIgnoringCase (*root, "X")->getStringAttribute ("n"), "1");
    // A tag that matches no child gives null.
    EXPECT_EQ (findChildIgnoringCase (*root, "c"), nullptr);
}
