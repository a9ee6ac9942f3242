#include "core/UntrustedXml.h"

#include <expat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarvo::UntrustedXml
{

namespace
{
    //==============================================================================
    // Characters that XML forbids but JUCE's reader took (control characters, U+FFFE and
    // U+FFFF, written by JUCE as numeric references) pass through expat as private-use
    // stand-ins, U+F0000 plus the character's low byte, and are put back in the tree.
    constexpr uint32_t standInBase = 0xF0000;

    bool isForbiddenInXml (uint32_t c) noexcept
    {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
    }

    bool isInStandInRange (uint32_t c) noexcept { return c >= standInBase && c <= standInBase + 0xFF; }

    /** In UTF-8 the stand-in range is F3 B0 80 80 to F3 B0 83 BF. */
    bool startsStandInRange (const char* p, size_t remaining) noexcept
    {
        return remaining >= 4 && (uint8_t) p[0] == 0xF3 && (uint8_t) p[1] == 0xB0
               && (uint8_t) p[2] >= 0x80 && (uint8_t) p[2] <= 0x83;
    }

    /** U+FFFE and U+FFFF are EF BF BE and EF BF BF. */
    bool startsForbiddenNonCharacter (const char* p, size_t remaining) noexcept
    {
        return remaining >= 3 && (uint8_t) p[0] == 0xEF && (uint8_t) p[1] == 0xBF
               && ((uint8_t) p[2] == 0xBE || (uint8_t) p[2] == 0xBF);
    }

    void appendUtf8 (std::string& out, uint32_t c)
    {
        char bytes[4];
        const auto n = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c);
        juce::CharPointer_UTF8 (bytes).write ((juce::juce_wchar) c);
        out.append (bytes, n);
    }

    /** Puts the original characters back in place of their stand-ins. */
    void restoreStandIns (std::string& text)
    {
        size_t at = 0;
        while ((at = text.find ('\xF3', at)) != std::string::npos)
        {
            if (! startsStandInRange (text.data() + at, text.size() - at))
            {
                ++at;
                continue;
            }
            const auto low = (uint32_t) (((uint8_t) text[at + 2] & 0x3F) << 6) | ((uint8_t) text[at + 3] & 0x3F);
            std::string original;
            appendUtf8 (original, low < 0x20 ? low : 0xFF00 | low);
            text.replace (at, 4, original);
            at += original.size();
        }
    }

    //==============================================================================
    /** Receives expat's events and builds the element tree with an explicit stack. Children
        are gathered per open element and linked when it closes, in constant time each. */
    class TreeBuilder
    {
    public:
        explicit TreeBuilder (const bool& standInsAreGenuine)
            : parser (XML_ParserCreate ("UTF-8")), genuineStandIns (standInsAreGenuine)
        {
            if (parser == nullptr)
                return;
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characterData);
            XML_SetProcessingInstructionHandler (parser, processingInstruction);
            XML_SetCommentHandler (parser, comment);
            XML_SetStartCdataSectionHandler (parser, cdataSection);
            XML_SetStartDoctypeDeclHandler (parser, documentType);
        }

        ~TreeBuilder()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        TreeBuilder (const TreeBuilder&) = delete;
        TreeBuilder& operator= (const TreeBuilder&) = delete;

        /** True while the document is neither refused nor complete. */
        bool wantsMore() const noexcept { return parser != nullptr && ! refused && root == nullptr; }

        void feed (const char* data, size_t size, bool isFinal)
        {
            if (! wantsMore())
                return;
            if (size > (size_t) std::numeric_limits<int>::max())
            {
                refused = true;
                return;
            }
            if (XML_Parse (parser, data, (int) size, isFinal ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR
                && root == nullptr)
                refused = true;
        }

        std::unique_ptr<juce::XmlElement> takeRoot() { return refused ? nullptr : std::move (root); }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        bool countNode()
        {
            if (++numNodes <= maxNodes)
                return true;
            refuse();
            return false;
        }

        juce::String textOf (const char* utf8, size_t numBytes)
        {
            if (genuineStandIns || std::memchr (utf8, '\xF3', numBytes) == nullptr)
                return juce::String::fromUTF8 (utf8, (int) numBytes);
            std::string restored (utf8, numBytes);
            restoreStandIns (restored);
            return juce::String::fromUTF8 (restored.data(), (int) restored.size());
        }

        /** Ends a run of character data: a text node unless it is only whitespace. */
        void finishText()
        {
            if (pendingText.empty())
                return;
            auto text = textOf (pendingText.data(), pendingText.size());
            pendingText.clear();
            if (text.containsNonWhitespaceChars() && countNode())
                open.back().children.push_back (std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (text)));
        }

        void start (const char* name, const char** attributes)
        {
            if (refused)
                return;
            finishText();
            if ((int) open.size() >= maxDepth || ! countNode())
                return refuse();

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
            size_t numAttributes = 0;
            for (auto** a = attributes; *a != nullptr; a += 2)
            {
                if (++numAttributes > maxAttributesPerElement || ! countNode())
                    return refuse();
                if (attributeNames.emplace (a[0]).second && attributeNames.size() > maxAttributeNames)
                    return refuse();
                element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), textOf (a[1], std::strlen (a[1])));
            }
            open.push_back ({ std::move (element), {} });
        }

        void end()
        {
            if (refused)
                return;
            finishText();
            auto closed = std::move (open.back());
            open.pop_back();
            for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
                closed.element->prependChildElement (child->release());

            if (! open.empty())
            {
                open.back().children.push_back (std::move (closed.element));
                return;
            }
            // Whatever follows the root element is not read, as JUCE's reader did.
            root = std::move (closed.element);
            XML_StopParser (parser, XML_FALSE);
        }

        static void XMLCALL startElement (void* user, const XML_Char* name, const XML_Char** attributes)
        {
            of (user).start (name, attributes);
        }
        static void XMLCALL endElement (void* user, const XML_Char*) { of (user).end(); }
        static void XMLCALL characterData (void* user, const XML_Char* text, int length)
        {
            auto& builder = of (user);
            if (! builder.refused && ! builder.open.empty())
                builder.pendingText.append (text, (size_t) length);
        }
        // A processing instruction is skipped, and ends a run of text as it did for JUCE.
        static void XMLCALL processingInstruction (void* user, const XML_Char*, const XML_Char*)
        {
            auto& builder = of (user);
            if (! builder.refused && ! builder.open.empty())
                builder.finishText();
        }
        static void XMLCALL comment (void* user, const XML_Char*) { of (user).refuse(); }
        static void XMLCALL cdataSection (void* user) { of (user).refuse(); }
        static void XMLCALL documentType (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            of (user).refuse();
        }

        XML_Parser parser;
        const bool& genuineStandIns;
        std::vector<OpenElement> open;
        std::unique_ptr<juce::XmlElement> root;
        std::string pendingText;
        std::unordered_set<std::string> attributeNames;
        size_t numNodes = 0;
        bool refused = false;
    };

    //==============================================================================
    /** Rewrites the text into what expat reads exactly as JUCE's reader read the original:
        - named entities in any letter case become the lower-case ones, numeric references
          the hexadecimal form; references to forbidden characters become stand-ins, "&#0;"
          nothing; any other '&' refuses the document;
        - inside attribute values, literal tabs and line breaks become references (expat
          would turn them into spaces) and '<' becomes "&lt;";
        - literal forbidden characters in text and attribute values become stand-ins.
        The result goes to expat in one piece: expat 2.5 scans an unfinished token again from
        its start with each further piece, so a large attribute value (a noise sample) handed
        over in pieces would cost time growing with the square of its length. */
    class ExpatInput
    {
    public:
        ExpatInput (TreeBuilder& target, bool& standInsAreGenuine) : builder (target), genuineStandIns (standInsAreGenuine) {}

        /** False when the text holds something expat must not be given. */
        bool rewrite (const char* text, size_t numBytes)
        {
            pending.reserve (numBytes + 64);
            size_t i = 0;
            while (i < numBytes)
            {
                // Most of a document is ordinary characters, copied as they are.
                const auto& plain = plainBytes (state);
                size_t run = 0;
                while (i + run < numBytes && plain[(uint8_t) text[i + run]])
                    ++run;
                pending.append (text + i, run);
                i += run;
                if (i == numBytes)
                    break;

                const size_t step = next (text + i, numBytes - i);
                if (step == 0 || pending.size() > numBytes + maxGrowth)
                    return false;
                i += step;
            }
            return true;
        }

        /** True when the text has both stand-ins and characters of their range. */
        bool hasAmbiguousStandIns() const noexcept { return usesStandIns && genuineStandIns; }

        void handOver (bool isFinal)
        {
            builder.feed (pending.data(), pending.size(), isFinal);
            std::string().swap (pending);
        }

    private:
        enum class State { text, tag, quoted, instruction };

        /** How much longer than the original the rewritten text may get. Our own documents
            grow by five bytes for each control character escaped in a value. */
        static constexpr size_t maxGrowth = size_t { 16 } << 20;

        using ByteTable = std::array<bool, 256>;

        /** The bytes that are copied unchanged in a state. */
        static const ByteTable& plainBytes (State s) noexcept
        {
            static const auto tables = []
            {
                std::array<ByteTable, 4> t {};
                for (int c = 0; c < 256; ++c)
                {
                    const bool content = c >= 0x20 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\''
                                         && c != 0xEF && c != 0xF3;
                    t[(size_t) State::text][(size_t) c] = content;
                    t[(size_t) State::quoted][(size_t) c] = content;
                    t[(size_t) State::tag][(size_t) c] = c != '"' && c != '\'' && c != '>';
                    t[(size_t) State::instruction][(size_t) c] = c != '?';
                }
                return t;
            }();
            return tables[(size_t) s];
        }

        /** Consumes one character or reference and returns its length, 0 to refuse. */
        size_t next (const char* p, size_t remaining)
        {
            const auto c = (uint8_t) *p;
            switch (state)
            {
                case State::tag:
                    if (c == '"' || c == '\'')
                    {
                        quote = (char) c;
                        state = State::quoted;
                    }
                    else if (c == '>')
                    {
                        state = State::text;
                    }
                    pending += (char) c;
                    return 1;

                case State::instruction:
                    if (c == '?' && remaining > 1 && p[1] == '>')
                    {
                        pending += "?>";
                        state = State::text;
                        return 2;
                    }
                    pending += (char) c;
                    return 1;

                case State::quoted:
                    if (c == (uint8_t) quote)
                    {
                        state = State::tag;
                        pending += (char) c;
                        return 1;
                    }
                    if (c == '<')
                    {
                        pending += "&lt;";
                        return 1;
                    }
                    if (c == '\t' || c == '\n' || c == '\r')
                    {
                        appendReference (c);
                        return 1;
                    }
                    return characterOfContent (p, remaining);

                case State::text:
                    if (c == '<')
                    {
                        const bool isInstruction = remaining > 1 && p[1] == '?';
                        state = isInstruction ? State::instruction : State::tag;
                        pending += isInstruction ? "<?" : "<";
                        return isInstruction ? 2 : 1;
                    }
                    if (c == '>') // "]]>" is not allowed in XML text
                    {
                        pending += "&gt;";
                        return 1;
                    }
                    return characterOfContent (p, remaining);
            }
            return 0;
        }

        /** A character of text or of an attribute value. */
        size_t characterOfContent (const char* p, size_t remaining)
        {
            const auto c = (uint8_t) *p;
            if (c == '&')
                return reference (p, remaining);
            if (isForbiddenInXml (c))
                return appendCharacter (c) ? 1 : 0;
            if (startsForbiddenNonCharacter (p, remaining))
                return appendCharacter ((uint8_t) p[2] == 0xBE ? 0xFFFE : 0xFFFF) ? 3 : 0;
            if (startsStandInRange (p, remaining))
            {
                if (! noteGenuineStandIn())
                    return 0;
                pending.append (p, 4);
                return 4;
            }
            pending += (char) c;
            return 1;
        }

        /** A reference, decoded as JUCE's reader decoded it. */
        size_t reference (const char* p, size_t remaining)
        {
            // The longest we take is "&#" with twelve decimal digits and ';'.
            const size_t limit = std::min<size_t> (remaining, 16);
            size_t end = 1;
            while (end < limit && p[end] != ';')
                ++end;
            if (end >= limit)
                return 0;

            const std::string_view name (p + 1, end - 1);
            const size_t length = end + 1;
            for (const std::string_view entity : { "amp", "lt", "gt", "quot", "apos" })
                if (equalsIgnoringAsciiCase (name, entity))
                {
                    pending.append ("&").append (entity).append (";");
                    return length;
                }

            if (name.size() < 2 || name[0] != '#')
                return 0;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const auto digits = name.substr (hex ? 2 : 1);
            if (digits.empty() || digits.size() > (hex ? 8u : 12u))
                return 0;
            uint64_t value = 0;
            for (const char d : digits)
            {
                const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) d)
                                      : (d >= '0' && d <= '9' ? d - '0' : -1);
                if (digit < 0)
                    return 0;
                value = value * (hex ? 16 : 10) + (uint64_t) digit;
            }
            if (value == 0)
                return length; // JUCE's reader appended nothing
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return 0;
            return appendCharacter ((uint32_t) value) ? length : 0;
        }

        static bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
        {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) a[i]) != (juce::juce_wchar) b[i])
                    return false;
            return true;
        }

        /** Any character as a reference expat accepts (a stand-in where XML forbids it). */
        bool appendCharacter (uint32_t c)
        {
            if (isForbiddenInXml (c))
            {
                if (genuineStandIns)
                    return false;
                usesStandIns = true;
                c = standInBase + (c & 0xFF);
            }
            else if (isInStandInRange (c) && ! noteGenuineStandIn())
            {
                return false;
            }
            appendReference (c);
            return true;
        }

        void appendReference (uint32_t c)
        {
            char digits[8];
            const auto written = std::to_chars (digits, digits + sizeof (digits), c, 16);
            pending.append ("&#x").append (digits, written.ptr).append (";");
        }

        /** A character of the stand-in range written in the document itself: the tree then
            keeps that range as it is, and stand-ins can no longer be told apart. */
        bool noteGenuineStandIn()
        {
            genuineStandIns = true;
            return ! usesStandIns;
        }

        TreeBuilder& builder;
        bool& genuineStandIns;
        bool usesStandIns = false;
        std::string pending;
        State state = State::text;
        char quote = '"';
    };

    /** The length of the UTF-8 character at p (the text is known to be valid). */
    size_t characterLength (const char* p) noexcept
    {
        const auto c = (uint8_t) *p;
        return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }

    /** Skips whitespace as JUCE's reader did (any character the C library calls a space). */
    size_t skipWhitespace (const char* text, size_t i, size_t numBytes)
    {
        while (i < numBytes)
        {
            const auto length = characterLength (text + i);
            if (i + length > numBytes
                || ! juce::CharacterFunctions::isWhitespace (*juce::CharPointer_UTF8 (const_cast<char*> (text + i))))
                break;
            i += length;
        }
        return i;
    }
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t numBytes)
{
    if (text == nullptr)
        return nullptr;
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, numBytes)))
        numBytes = (size_t) (zero - text);

    // Document types, entity declarations, comments and CDATA have no place in our documents.
    const std::string_view whole (text, numBytes);
    if (numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes)
        || whole.find ("<!") != std::string_view::npos)
        return nullptr;

    // A leading XML declaration is skipped unread, as JUCE's reader did.
    size_t start = skipWhitespace (text, 0, numBytes);
    if (whole.compare (start, 5, "<?xml") == 0)
    {
        const auto end = whole.find ("?>", start + 5);
        if (end == std::string_view::npos)
            return nullptr;
        start = skipWhitespace (text, end + 2, numBytes);
    }
    if (start == numBytes || text[start] != '<')
        return nullptr;

    bool genuineStandIns = false;
    TreeBuilder builder (genuineStandIns);
    ExpatInput input (builder, genuineStandIns);
    const bool rewritten = input.rewrite (text + start, numBytes - start);
    // Text the rewriting refused after a complete root element does not count: what follows
    // the root is never read.
    input.handOver (rewritten);
    if (input.hasAmbiguousStandIns())
        return nullptr;
    return builder.takeRoot();
}

} // namespace zarvo::UntrustedXml
