/*
 * Tests how writeFileRefToBlock lays out a relative path in a fixed-size block, and how
 * BlockFileRef reads such a block back against a base folder. It then checks the program name the
 * plugin takes from its main preset file block. The helpers build expected blocks byte by byte:
 * each path component is a four-byte little-endian length, its UTF-8 bytes and a zero byte, and
 * the rest of the block is zero. The read tests feed hand-made, malformed and random blocks
 * through readBack and compare the relative path that results. The ProgramName fixture writes a
 * block into the engine and asks both the engine and the wrapper for the name.
 */
#include "core/BlockFileRef.h"
#include "core/DataFolder.h"
#include "core/JuceProcessorWrapper.h"
#include "plugin/Processor.h"
#include "support/MessagePump.h"
#include "support/PluginFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace zarvo;

namespace
{

using Bytes = std::vector<uint8_t>;

/** One record as stored: little-endian length, the bytes, a zero byte. */
void appendRecord (Bytes& out, const std::string& text)
{
    // The length is the byte size of the std::string, so UTF-8 text is counted in bytes, not
    // characters.
    const auto n = (uint32_t) text.size();
    // Shifting by 0, 8, 16 and 24 and truncating each result gives the lowest byte first, so 10
    // becomes 10, 0, 0, 0.
    for (int k = 0; k < 4; ++k)
        out.push_back ((uint8_t) (n >> (8 * k)));
    out.insert (out.end(), text.begin(), text.end());
    // With this terminator a record of n text bytes takes n + 5 bytes in all: "Pads" takes 9 and
    // "Warm.zarvo" takes 15.
    out.push_back (0);
}

// Writes only a length, with no text, so tests can declare lengths that disagree with the bytes
// that follow; -1 is cast to uint32 first and is stored as four 0xff bytes.
void appendLength (Bytes& out, int32_t n)
{
    for (int k = 0; k < 4; ++k)
        out.push_back ((uint8_t) ((uint32_t) n >> (8 * k)));
}

// Builds the expected block: the records in order, then zero-padded or cut to blockSize, so
// records ({ "Pads" }, 9) is exactly one record with no padding.
Bytes records (std::initializer_list<std::string> texts, size_t blockSize = 1024)
{
    Bytes out;
    for (auto& t : texts)
        appendRecord (out, t);
    out.resize (blockSize, 0);
    return out;
}

// Runs writeFileRefToBlock on a block of blockSize bytes and returns every byte of the block,
// padding included, so a test sees the whole layout.
Bytes written (const juce::String& text, size_t blockSize = 1024)
{
    juce::MemoryBlock block (blockSize, false);
    if (blockSize > 0)
        block.fillWith (0xee); // every byte is rewritten
    writeFileRefToBlock (text, block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}

/** A base folder below the test's temporary home, three levels deep. */
juce::File presetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Data/Zarvo/Plug-In Presets");
}

// Parses bytes against base and returns only the relative path text, which is what most read tests
// compare.
juce::String readBack (const Bytes& bytes, const juce::File& base = presetsFolder())
{
    BlockFileRef ref (base);
    ref.readFromData (bytes.data(), bytes.size());
    return ref.getRelativePath();
}

} // namespace

// Round trip of a file below the base: setFile yields a forward-slash relative path, each
// component becomes one record, and reading the block back restores the same File.
TEST (BlockFileRefLayout, AFileBelowTheBaseIsStoredAsItsComponents)
{
    const auto file = presetsFolder().getChildFile ("Pads/Warm.zarvo");
    BlockFileRef ref (presetsFolder());
    ref.setFile (file);
    EXPECT_EQ (ref.getRelativePath(), "Pads/Warm.zarvo");

    // Length 4, "Pads", zero (9 bytes), then length 10, "Warm.zarvo", zero (15 bytes), 24 bytes in
    // all, then zeros up to 1024.
    Bytes expected { 4, 0, 0, 0, 'P', 'a', 'd', 's', 0,
                     10, 0, 0, 0, 'W', 'a', 'r', 'm', '.', 'z', 'a', 'r', 'v', 'o', 0 };
    expected.resize (1024, 0);
    const auto bytes = written (ref.getRelativePath());
    EXPECT_EQ (bytes, expected);

    BlockFileRef other (presetsFolder());
    other.readFromData (bytes.data(), bytes.size());
    EXPECT_EQ (other.getFile(), file);
    EXPECT_EQ (other.getRelativePath(), "Pads/Warm.zarvo");

    // Either separator cuts the text.
    EXPECT_EQ (written ("Pads\\Warm.zarvo"), expected);
}

// The sibling shares the base's parent and farAway shares only the root; in both cases the path
// must start with ".." and still resolve back to the same file.
TEST (BlockFileRefLayout, FilesOutsideTheBaseGoUpWithDotDot)
{
    const auto base = presetsFolder();
    const auto sibling = base.getSiblingFile ("Noise Samples").getChildFile ("Rain.wav");
    const auto farAway = juce::File ("/var/tmp/elsewhere/Pad.zarvo"); // only the root in common

    for (const auto& file : { sibling, farAway })
    {
        SCOPED_TRACE (file.getFullPathName());
        BlockFileRef ref (base);
        ref.setFile (file);
        EXPECT_TRUE (ref.getRelativePath().startsWith ("../"));
        const auto bytes = written (ref.getRelativePath());

        BlockFileRef other (base);
        other.readFromData (bytes.data(), bytes.size());
        EXPECT_EQ (other.getFile(), file);
    }

    BlockFileRef ref (base);
    ref.setFile (sibling);
    EXPECT_EQ (ref.getRelativePath(), "../Noise Samples/Rain.wav");
    // ".." is stored as an ordinary two-byte record, with no special marker for going up.
    EXPECT_EQ (written (ref.getRelativePath()), records ({ "..", "Noise Samples", "Rain.wav" }));
}

TEST (BlockFileRefLayout, NonAsciiComponentsStoreTheirUtf8ByteCount)
{
    // The juce::String holds the decoded text, so the writer has to encode it as UTF-8 again and
    // store byte counts.
    const auto name = juce::String (juce::CharPointer_UTF8 ("W\xc3\xa4rme \xce\xa9 \xf0\x9f\x8e\xb9.zarvo"));
    const auto folder = juce::String (juce::CharPointer_UTF8 ("Fl\xc3\xa4" "chen"));
    const auto bytes = written (folder + "/" + name);
    // The expected record lengths come from std::string byte sizes, so a length that counted
    // characters would fail here.
    EXPECT_EQ (bytes, records ({ "Fl\xc3\xa4" "chen", "W\xc3\xa4rme \xce\xa9 \xf0\x9f\x8e\xb9.zarvo" }));
    EXPECT_EQ (bytes[0], 8); // "Flächen": seven letters, one of them two bytes

    BlockFileRef ref (presetsFolder());
    ref.readFromData (bytes.data(), bytes.size());
    EXPECT_EQ (ref.getRelativePath(), folder + "/" + name);
    EXPECT_EQ (ref.getFile().getFileName(), name);
}

TEST (BlockFileRefLayout, ComponentsThatDoNotFitAreLeftOut)
{
    // Both records take 9 + 15 = 24 bytes.
    EXPECT_EQ (written ("Pads/Warm.zarvo", 24), records ({ "Pads", "Warm.zarvo" }, 24));
    EXPECT_EQ (readBack (written ("Pads/Warm.zarvo", 24)), "Pads/Warm.zarvo");
    // With 23 bytes the second record, which needs bytes 9 to 23, does not fit, so only "Pads" is
    // stored and the zero tail ends the reading.
    EXPECT_EQ (written ("Pads/Warm.zarvo", 23), records ({ "Pads" }, 23));
    EXPECT_EQ (readBack (written ("Pads/Warm.zarvo", 23)), "Pads");
    // Even the first record needs 9 bytes, so none is stored and the 0xee fill is fully replaced
    // by zeros.
    EXPECT_EQ (written ("Pads/Warm.zarvo", 4), Bytes (4, 0));
    EXPECT_EQ (written ("Pads/Warm.zarvo", 0), Bytes());

    // A component longer than the whole block, and those after it.
    const auto longName = juce::String::repeatedString ("x", 2000);
    // The 2000-byte component is longer than the 1024-byte block, and "Warm.zarvo" after it is
    // dropped as well, although it would fit: writing stops at the first component that does not
    // fit.
    EXPECT_EQ (written ("Pads/" + longName + "/Warm.zarvo"), records ({ "Pads" }));
}

// Writing stops at the first empty component, whether it comes from a leading slash, a doubled
// slash or a trailing slash; with a leading slash the block stays all zero.
TEST (BlockFileRefLayout, AnEmptyComponentEndsTheReference)
{
    EXPECT_EQ (written (""), Bytes (1024, 0));
    EXPECT_EQ (written ("/Pads/Warm.zarvo"), Bytes (1024, 0));
    EXPECT_EQ (written ("Pads//Warm.zarvo"), records ({ "Pads" }));
    EXPECT_EQ (written ("Pads/"), records ({ "Pads" }));
}

// A fresh reference, a block of zeros and a null pointer with size zero all resolve to the base
// folder itself with an empty path; reading also replaces a file set earlier.
TEST (BlockFileRefRead, TheEmptyReferenceIsTheBaseFolder)
{
    BlockFileRef ref (presetsFolder());
    EXPECT_EQ (ref.getRelativePath(), "");
    EXPECT_EQ (ref.getFile(), presetsFolder());

    const Bytes zeros (1024, 0);
    ref.setFile (presetsFolder().getChildFile ("x.zarvo"));
    ref.readFromData (zeros.data(), zeros.size());
    EXPECT_EQ (ref.getRelativePath(), "");
    EXPECT_EQ (ref.getFile(), presetsFolder());

    ref.readFromData (nullptr, 0);
    EXPECT_EQ (ref.getFile(), presetsFolder());
}

// Each row pairs a block with the expected path: reading keeps the records before the first fault
// and drops the faulty record and all that follow it.
TEST (BlockFileRefRead, MalformedBlocksKeepOnlyTheValidRecordsBeforeTheFault)
{
    struct Row
    {
        const char* what;
        Bytes bytes;
        juce::String expected;
    };

    // Appends a raw length and then tail bytes of 'a', so the declared and available sizes
    // disagree on purpose: withLength ({}, 4, 4) has "aaaa" but no room for the zero byte.
    auto withLength = [] (Bytes prefix, int32_t n, size_t tail = 0) {
        appendLength (prefix, n);
        prefix.resize (prefix.size() + tail, 'a');
        return prefix;
    };
    // Wraps any bytes in a correctly framed record padded to 64 bytes, so only the content decides
    // whether the record is valid.
    auto raw = [] (const std::string& text, size_t size = 64) {
        Bytes b;
        appendRecord (b, text);
        b.resize (size, 0);
        return b;
    };
    // Exactly one 9-byte record, so a length appended after it starts at offset 9.
    const auto pads = records ({ "Pads" }, 9);

    // The rows cover cut blocks, bad lengths, and text that is not valid UTF-8 or holds a
    // separator or zero byte; then valid names, where "." drops out, ".." cancels the name before
    // it, and ".." past the base stays in the path.
    const std::vector<Row> rows {
        { "three bytes only", Bytes { 7, 0, 0 }, "" },
        { "length -1", withLength ({}, -1, 100), "" },
        { "most negative length", withLength ({}, INT_MIN, 100), "" },
        { "largest length", withLength ({}, INT_MAX, 100), "" },
        { "length past the block", withLength ({}, 2000, 1020), "" },
        { "text fits but its zero byte does not", withLength ({}, 4, 4), "" },
        { "second record runs past the block", withLength (pads, 100, 20), "Pads" },
        { "second record of negative length", withLength (pads, -5, 20), "Pads" },
        { "zero byte missing", [&] { auto b = raw ("Pads"); b[8] = 'x'; return b; }(), "" },
        { "stray byte 0xff", raw ("Pa\xffs"), "" },
        { "lone continuation byte", raw ("\x80" "abc"), "" },
        { "overlong slash", raw ("a\xc0\xaf" "b"), "" },
        { "overlong three-byte form", raw ("\xe0\x80\xaf"), "" },
        { "encoded surrogate", raw ("\xed\xa0\x80"), "" },
        { "beyond U+10FFFF", raw ("\xf4\x90\x80\x80"), "" },
        { "sequence cut short", raw ("ab\xe2\x82"), "" },
        { "slash inside a component", raw ("a/b"), "" },
        { "backslash inside a component", raw ("a\\b"), "" },
        { "zero byte inside a component", raw (std::string ("a\0b", 3)), "" },
        { "valid, then garbage", [&] { auto b = pads; appendRecord (b, "\xff"); b.resize (64, 0); return b; }(), "Pads" },
        { "home sign is just a name", records ({ "~", "x" }, 64), "~/x" },
        { "dot stays", records ({ ".", "Pads", "." }, 64), "Pads" },
        { "up and back down", records ({ "Pads", "..", "Bass" }, 64), "Bass" },
        { "up past the base", records ({ "..", "..", "Other" }, 64), "../../Other" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (readBack (row.bytes), row.expected) << row.what;
}

// 100 ".." records take 700 bytes, which fits in 1024, and climb far beyond the root; the test
// expects the file to stop at "/".
TEST (BlockFileRefRead, GoingUpStopsAtTheRoot)
{
    Bytes bytes;
    for (int i = 0; i < 100; ++i)
        appendRecord (bytes, "..");
    bytes.resize (1024, 0);

    BlockFileRef ref (presetsFolder());
    ref.readFromData (bytes.data(), bytes.size());
    EXPECT_TRUE (ref.getFile().isRoot());
    EXPECT_EQ (ref.getFile(), juce::File ("/"));
}

TEST (BlockFileRefRead, AnyBlockReadsWithinBoundsAndWritesBackTheSame)
{
    // Random blocks, some made of plausible records: whatever a block reads as, writing that
    // path and reading it again gives the same path.
    juce::Random random (1234);
    // The seed is fixed, so a failing round number always reproduces.
    for (int round = 0; round < 3000; ++round)
    {
        // Sizes run from 0 to 79 bytes, so many blocks end partway through a record and some are
        // empty.
        Bytes bytes ((size_t) random.nextInt (80), 0);
        // Even rounds are pure noise; odd rounds are records drawn from "..", ".", plain names, a
        // two-byte UTF-8 name and an invalid byte, cut to size and sometimes with one byte
        // overwritten.
        if (round % 2 == 0)
        {
            for (auto& b : bytes)
                b = (uint8_t) random.nextInt (256);
        }
        else
        {
            Bytes built;
            const char* names[] = { "..", ".", "Pads", "x", "\xc3\xa4", "\xff" };
            // The last record may overshoot the size; the resize below cuts it.
            while (built.size() < bytes.size())
                appendRecord (built, names[random.nextInt (6)]);
            built.resize (bytes.size());
            if (! built.empty() && random.nextBool())
                built[(size_t) random.nextInt ((int) built.size())] = (uint8_t) random.nextInt (256);
            bytes = built;
        }

        const auto path = readBack (bytes);
        // Whatever path the reader produces, the writer must store it so that it reads back
        // unchanged.
        EXPECT_EQ (readBack (written (path, 1024)), path) << "round " << round;
    }
}

//==============================================================================
namespace
{
// PluginFixture supplies engine and plugin; nameFor puts a block into the main preset file slot
// and returns the engine's program name.
class ProgramName : public zarvo::test::PluginFixture
{
protected:
    juce::String nameFor (const Bytes& bytes)
    {
        // Every block passed in is 1024 bytes, the slot's fixed size checked below, so replaceData
        // accepts it.
        engine->getDataBlock (Block::mainPresetFile)->replaceData (bytes.data(), bytes.size());
        return engine->getProgramName();
    }
};
} // namespace

// The name is the last component without its final extension ("Bass.v2.zarvo" gives "Bass.v2"); an
// empty reference or one starting with a slash leaves the block all zero and gives "Default
// Preset".
TEST_F (ProgramName, IsTheMainPresetsFileNameWithoutExtension)
{
    EXPECT_EQ (engine->getDataBlock (Block::mainPresetFile)->getData().getSize(), 1024u);
    EXPECT_EQ (engine->getProgramName(), "Default Preset");
    EXPECT_EQ (plugin->getProgramName (0), "Default Preset");

    struct Row
    {
        juce::String reference, expected;
    };
    const std::vector<Row> rows {
        { "Warm Pad.zarvo", "Warm Pad" },
        { "Pads/Warm Pad.zarvo", "Warm Pad" },
        { "Plug-In Presets/Pads/Soft/Warm Pad.zarvo", "Warm Pad" },
        { "Bass.v2.zarvo", "Bass.v2" },
        { "No Extension", "No Extension" },
        { "", "Default Preset" },
        { "/absolute/Warm Pad.zarvo", "Default Preset" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (nameFor (written (row.reference)), row.expected) << row.reference;

    // The host asks through the wrapper.
    nameFor (written ("Pads/Warm Pad.zarvo"));
    // The wrapper's getProgramName for program 0 must match the engine's name after the block
    // changes.
    EXPECT_EQ (plugin->getProgramName (0), "Warm Pad");
}

// A negative first length gives the default name; 200 ".." records need 1400 bytes, so they are
// cut at 1024 after 146 whole records, and the test asks only that some name results.
TEST_F (ProgramName, AMalformedReferenceGivesTheDefaultName)
{
    Bytes bytes;
    appendLength (bytes, -4);
    bytes.resize (1024, 'z');
    EXPECT_EQ (nameFor (bytes), "Default Preset");

    // The name stays readable however the reference climbs.
    bytes.clear();
    for (int i = 0; i < 200; ++i)
        appendRecord (bytes, "..");
    bytes.resize (1024, 0);
    EXPECT_FALSE (nameFor (bytes).isEmpty());
}
