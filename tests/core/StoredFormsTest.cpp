/*
 * Tests the stored text and byte forms: number texts for state and settings, the XML chunk, its
 * zlib-compressed file form, atomic file replacement, and the settings store that saves registered
 * keys as a chunk file. The XML chunk holds a magic, a declared length, one-line UTF-8 text and a
 * zero byte. Chunks are built either through XmlChunk::write or by hand, so headers and lengths
 * can be made to disagree with their text. File tests run in a fresh temporary folder that each
 * test owns and that teardown removes.
 */
#include "core/ChunkFile.h"
#include "core/DataFolder.h"
#include "core/NumberText.h"
#include "core/SettingsStore.h"
#include "core/XmlChunk.h"

#include "support/ChunkLayout.h"

#include <gtest/gtest.h>

using namespace zarvo;

//==============================================================================
struct NumberCase
{
    // The float under test; each case pairs it with the text expected from the state form and from
    // the settings form.
    float value;
    const char* stateText;
    const char* settingText;
};

class NumberTexts : public ::testing::TestWithParam<NumberCase> {};

// The expected texts match printf's %.20g and %g for these floats: 0.1f gets twenty significant
// digits of its exact value, 441.2345f shows all sixteen digits of 441.2344970703125 because that
// is fewer than twenty, and 1e-7f switches to exponent form in both.
TEST_P (NumberTexts, StateUsesTwentyDigitsAndSettingsSix)
{
    const auto& c = GetParam();
    EXPECT_EQ (formatStateNumber (c.value), c.stateText);
    EXPECT_EQ (formatSettingNumber (c.value), c.settingText);
}

INSTANTIATE_TEST_SUITE_P (
    Values, NumberTexts,
    ::testing::Values (NumberCase { 25.0f, "25", "25" },
                       NumberCase { 0.5f, "0.5", "0.5" },
                       NumberCase { 0.1f, "0.10000000149011611938", "0.1" },
                       NumberCase { 440.0f, "440", "440" },
                       NumberCase { 441.25f, "441.25", "441.25" },
                       NumberCase { 441.2345f, "441.2344970703125", "441.234" },
                       NumberCase { -30.0f, "-30", "-30" },
                       NumberCase { 1.0e-7f, "1.0000000116860974231e-07", "1e-07" }));

TEST (NumberTexts, FixedDecimalsWithTheSignAsPrintfWritesIt)
{
    // Each case gives the number of decimals and whether a plus sign is forced on values that are
    // not negative.
    struct Case { float value; int decimals; bool sign; const char* text; };
    // -0.001 rounds to zero yet keeps its minus sign, while 0.0 gets the forced plus.
    const Case cases[] = {
        { 50.0f, 2, true, "+50.00" },   { -50.0f, 2, true, "-50.00" }, { 0.0f, 2, true, "+0.00" },
        { -0.001f, 2, true, "-0.00" },  { 15.0f, 2, false, "15.00" },  { 2.675f, 2, false, "2.67" }, // 2.67499995...
        { 99.995f, 2, false, "100.00" }, { 0.125f, 2, false, "0.12" }, // 99.995002...; an exact tie goes to even
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatFixedNumber (c.value, c.decimals, c.sign), c.text) << c.value;
}

TEST (NumberTexts, ParsingIsLeadingNumberOrZero)
{
    // parseNumber skips leading spaces, reads the number at the start and ignores what follows;
    // text that starts with no number gives 0.
    EXPECT_EQ (parseNumber ("0.25"), 0.25);
    EXPECT_EQ (parseNumber ("  -3.5abc"), -3.5);
    EXPECT_EQ (parseNumber ("abc"), 0.0);
    EXPECT_EQ (parseNumber (""), 0.0);
    EXPECT_EQ (parseLeadingInt ("1263294030"), 1263294030);
    EXPECT_EQ (parseLeadingInt ("3px"), 3);
    EXPECT_EQ (parseLeadingInt ("x3"), 0);
    // A value beyond int's range is clamped to the largest int rather than wrapping.
    EXPECT_EQ (parseLeadingInt ("99999999999"), std::numeric_limits<int>::max());
}

//==============================================================================
namespace
{
// Builds a fresh root on each call, so one copy can be written and another compared against it.
// The parameter value holds &, < and > to prove they are escaped in the chunk, and the empty
// blocks element checks that childless elements survive.
std::unique_ptr<juce::XmlElement> samplePlugin()
{
    auto root = std::make_unique<juce::XmlElement> ("plugin");
    StateIdentity::write (*root);
    auto* parameters = root->createNewChildElement ("parameters");
    auto* p = parameters->createNewChildElement ("parameter");
    p->setAttribute ("id", "00112233445566778899aabbccddeeff");
    p->setAttribute ("value", "0.5 & <more>");
    root->createNewChildElement ("blocks");
    return root;
}

// Writes a chunk by hand: magic and declared length as little-endian 32-bit ints, the UTF-8 text,
// then a zero byte. Length and magic are arguments, so a test can make the header disagree with
// the text, e.g. chunkOf ("<plugin/>", 0) claims no text bytes while nine follow.
juce::MemoryBlock chunkOf (const juce::String& text, uint32_t declaredLength, uint32_t magic = XmlChunk::magic)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) declaredLength);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (XmlChunkForm, HoldsMagicLengthOneLineTextAndAZeroByte)
{
    juce::MemoryBlock chunk;
    XmlChunk::write (*samplePlugin(), chunk);
    const auto text = test::checkedChunkText (chunk);
    // StateIdentity::write puts vendor, id and version first on the root, in that order.
    EXPECT_TRUE (text.startsWith ("<plugin vendor=\"1263294030\" id=\"1517442671\" version=\"65537\">"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("0.5 &amp; &lt;more&gt;"));

    const auto back = XmlChunk::read (chunk.getData(), chunk.getSize());
    ASSERT_NE (back, nullptr);
    // Passing false to isEquivalentTo makes attribute order count, so the round trip must keep it.
    EXPECT_TRUE (back->isEquivalentTo (samplePlugin().get(), false));
}

TEST (XmlChunkForm, DeclaredLengthBeyondTheDataReadsWhatIsThere)
{
    const juce::String text ("<plugin a=\"1\"/>");
    // A declared length of 100000 against a fifteen-byte text must not fail: read takes the bytes
    // actually present.
    const auto chunk = chunkOf (text, 100000);
    const auto back = XmlChunk::read (chunk.getData(), chunk.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getIntAttribute ("a"), 1);
}

struct RefusedChunk
{
    const char* name;
    juce::MemoryBlock bytes;
};

class XmlChunkRefusals : public ::testing::TestWithParam<RefusedChunk> {};

TEST_P (XmlChunkRefusals, YieldNoElement)
{
    const auto& c = GetParam();
    // Every chunk in the list must come back as null rather than as a partial element.
    EXPECT_EQ (XmlChunk::read (c.bytes.getData(), c.bytes.getSize()), nullptr);
}

// Builds depth opening tags and then as many closing ones, e.g. nested (2) gives "<a><a></a></a>".
static juce::String nested (int depth)
{
    juce::String s;
    for (int i = 0; i < depth; ++i)
        s << "<a>";
    for (int i = 0; i < depth; ++i)
        s << "</a>";
    return s;
}

// Each row is a header or text that read must refuse: no data, a header with no text, a declared
// length of zero, a wrong magic, non-XML text, unclosed elements, a document type declaring an
// entity, and nesting 5000 levels deep.
INSTANTIATE_TEST_SUITE_P (
    Hostile, XmlChunkRefusals,
    ::testing::Values (
        RefusedChunk { "Empty", {} },
        RefusedChunk { "HeaderOnly", juce::MemoryBlock ("VC2!\x01\0\0\0", 8) },
        RefusedChunk { "ZeroLength", chunkOf ("<plugin/>", 0) },
        RefusedChunk { "WrongMagic", chunkOf ("<plugin/>", 9, 0x12345678) },
        RefusedChunk { "NotXml", chunkOf ("hello there", 11) },
        RefusedChunk { "Unclosed", chunkOf ("<plugin><parameters>", 20) },
        RefusedChunk { "DocumentType", chunkOf ("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><plugin v=\"&a;\"/>", 48) },
        RefusedChunk { "DeepNesting", chunkOf (nested (5000), (uint32_t) nested (5000).length()) }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (XmlChunkForm, InvalidUtf8InsideTheTextIsRefused)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) XmlChunk::magic);
    out.writeInt (12);
    // The bytes F0 9F start a four-byte UTF-8 sequence, but only two of its bytes follow. This
    // chunk also has no trailing zero byte, and its declared length equals the text's twelve
    // bytes.
    out.write ("<p a=\"\xf0\x9f\"/>", 12);
    const auto block = out.getMemoryBlock();
    EXPECT_EQ (XmlChunk::read (block.getData(), block.getSize()), nullptr);
}

//==============================================================================
class ChunkFileTest : public ::testing::Test
{
protected:
    // The temporary file's path is used only as a name; SetUp creates a directory there.
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // Write permission is restored recursively first, so a test that leaves the folder
        // read-only does not stop it being removed.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }
};

TEST_F (ChunkFileTest, CompressedFileIsOneZlibStreamOfTheChunkForm)
{
    const auto file = folder.getChildFile ("Warm Pad.zarvo");
    ASSERT_TRUE (ChunkFile::saveCompressed (file, *samplePlugin()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 2u);
    // 0x78 0x9C is the zlib header for default compression, so the file starts directly with the
    // stream.
    EXPECT_EQ ((uint8_t) bytes[0], 0x78);
    EXPECT_EQ ((uint8_t) bytes[1], 0x9C);

    juce::MemoryBlock chunk;
    // The 1 MiB cap is far above this chunk's size.
    ASSERT_TRUE (ChunkFile::decompress (bytes.getData(), bytes.getSize(), chunk, 1 << 20));
    EXPECT_TRUE (test::checkedChunkText (chunk).startsWith ("<plugin "));

    const auto back = ChunkFile::loadCompressed (file);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (samplePlugin().get(), false));

    // Nothing else is left in the folder (the temporary file was moved over the target).
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counting hidden entries too shows that no hidden temporary file was left beside the target.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (ChunkFileTest, FilesThatAreNotCompleteCompressedChunksDoNotLoad)
{
    const auto good = folder.getChildFile ("good.zarvo");
    ASSERT_TRUE (ChunkFile::saveCompressed (good, *samplePlugin()));
    juce::MemoryBlock bytes;
    good.loadFileAsData (bytes);

    // Writes raw bytes to a named file in the folder and returns whatever loadCompressed makes of
    // them.
    auto writeAndLoad = [this] (const juce::String& name, const void* data, size_t size)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithData (data, size);
        return ChunkFile::loadCompressed (f);
    };

    // A missing file, a default-constructed File and a directory must all give null.
    EXPECT_EQ (ChunkFile::loadCompressed (folder.getChildFile ("missing.zarvo")), nullptr);
    EXPECT_EQ (ChunkFile::loadCompressed (juce::File()), nullptr);
    EXPECT_EQ (ChunkFile::loadCompressed (folder), nullptr);
    folder.getChildFile ("empty.zarvo").create();
    EXPECT_EQ (ChunkFile::loadCompressed (folder.getChildFile ("empty.zarvo")), nullptr);
    // Dropping the last six bytes loses the four-byte Adler-32 trailer and the end of the deflate
    // data.
    EXPECT_EQ (writeAndLoad ("truncated.zarvo", bytes.getData(), bytes.getSize() - 6), nullptr);
    EXPECT_EQ (writeAndLoad ("half.zarvo", bytes.getData(), bytes.getSize() / 2), nullptr);

    juce::MemoryBlock plain;
    XmlChunk::write (*samplePlugin(), plain);
    // An uncompressed chunk is refused, because loadCompressed accepts only the zlib form.
    EXPECT_EQ (writeAndLoad ("plain.zarvo", plain.getData(), plain.getSize()), nullptr);

    auto corrupt = bytes;
    // Flipping bits in the middle must be caught by inflate or the checksum rather than yield a
    // changed element.
    corrupt[bytes.getSize() / 2] ^= 0x55;
    EXPECT_EQ (writeAndLoad ("corrupt.zarvo", corrupt.getData(), corrupt.getSize()), nullptr);

    // A compressed stream that is not a chunk.
    const auto text = ChunkFile::compress ("hello", 5);
    EXPECT_EQ (writeAndLoad ("text.zarvo", text.getData(), text.getSize()), nullptr);
}

TEST_F (ChunkFileTest, InflatingStopsAtTheSizeCap)
{
    // One mebibyte of zeros compresses to a small input that inflates far past a 64 KiB cap.
    juce::MemoryBlock zeros (1 << 20, true);
    const auto bomb = ChunkFile::compress (zeros.getData(), zeros.getSize());
    juce::MemoryBlock out;
    // With a 64 KiB cap, inflation stops and returns false.
    EXPECT_FALSE (ChunkFile::decompress (bomb.getData(), bomb.getSize(), out, 1 << 16));
    // A cap equal to the full output size succeeds, so output may reach the cap exactly.
    EXPECT_TRUE (ChunkFile::decompress (bomb.getData(), bomb.getSize(), out, 1 << 20));
    EXPECT_EQ (out.getSize(), (size_t) 1 << 20);
}

TEST_F (ChunkFileTest, ReplacingKeepsTheOldFileWhenTheWriteCannotHappen)
{
    const auto target = folder.getChildFile ("keep.zarvo");
    ASSERT_TRUE (ChunkFile::replaceAtomically (target, "old", 3));
    ASSERT_TRUE (ChunkFile::replaceAtomically (target, "newer", 5));
    EXPECT_EQ (target.loadFileAsString(), "newer");

    // A path whose parent folders do not exist and a target that is itself a directory both fail.
    EXPECT_FALSE (ChunkFile::replaceAtomically (folder.getChildFile ("no/such/folder/x.zarvo"), "x", 1));
    EXPECT_FALSE (ChunkFile::replaceAtomically (folder, "x", 1));

    if (geteuid() != 0) // root ignores file permissions
    {
        // With the folder read-only the replace cannot write beside the target, so it fails and
        // the old text stays.
        folder.setReadOnly (true);
        EXPECT_FALSE (ChunkFile::replaceAtomically (target, "lost", 4));
        // Write access is restored before the check, so the folder is back to normal for the read
        // and for teardown.
        folder.setReadOnly (false);
        EXPECT_EQ (target.loadFileAsString(), "newer");
    }
}

//==============================================================================
class SettingsStoreTest : public ChunkFileTest
{
protected:
    void SetUp() override
    {
        ChunkFileTest::SetUp();
        // The file is set before the keys are registered; only registered keys are ever stored or
        // saved.
        store.setFile (folder.getChildFile ("settings"));
        registerKeys (store);
    }

    // Static, so that a second SettingsStore in a test can be given the same keys. addDefaultBool
    // without a value defaults to true, as the first test shows.
    static void registerKeys (SettingsStore& s)
    {
        s.addDefaultString ("defaultMidimap", "");
        s.addDefaultInt ("guiSize", 1);
        s.addDefaultInt ("guiScale", 100);
        s.addDefaultFloat ("referenceTuningFreq", 440.0f);
        s.addDefaultBool ("polyphonyStealing");
    }

    std::unique_ptr<juce::XmlElement> savedFile() const
    {
        // The settings file is read as a plain, uncompressed chunk.
        return ChunkFile::loadPlain (folder.getChildFile ("settings"));
    }

    SettingsStore store;
};

TEST_F (SettingsStoreTest, FreshFolderUsesDefaultsAndFirstChangeWritesAllKeysDescending)
{
    // Loading with no settings file leaves every key at its default and writes nothing.
    store.load();
    EXPECT_EQ (store.getString ("defaultMidimap"), "");
    EXPECT_EQ (store.getInt ("guiSize"), 1);
    EXPECT_EQ (store.getInt ("guiScale"), 100);
    EXPECT_EQ (store.getFloat ("referenceTuningFreq"), 440.0f);
    EXPECT_TRUE (store.getBool ("polyphonyStealing"));
    EXPECT_FALSE (folder.getChildFile ("settings").exists()); // nothing saved yet

    // The first change saves the whole store, not just the changed key.
    store.setInt ("guiSize", 2);
    const auto root = savedFile();
    ASSERT_NE (root, nullptr);
    // The root carries the same vendor, id and version texts as the plugin state chunk.
    EXPECT_EQ (root->getTagName(), "pluginInfo");
    EXPECT_EQ (root->getStringAttribute ("vendor"), "1263294030");
    EXPECT_EQ (root->getStringAttribute ("id"), "1517442671");
    EXPECT_EQ (root->getStringAttribute ("version"), "65537");

    const auto* properties = root->getChildByName ("properties");
    ASSERT_NE (properties, nullptr);
    juce::StringArray names, values;
    for (auto* p : properties->getChildIterator())
    {
        names.add (p->getStringAttribute ("name"));
        values.add (p->getStringAttribute ("value"));
    }
    // Keys are written in descending name order: guiSize comes before guiScale because 'i' sorts
    // after 'c'.
    EXPECT_EQ (names.joinIntoString (","), "referenceTuningFreq,polyphonyStealing,guiSize,guiScale,defaultMidimap");
    // Values are texts: 440.0f in the settings form is "440", the bool is "true", and the empty
    // string stays empty.
    EXPECT_EQ (values.joinIntoString (","), "440,true,2,100,");
}

TEST_F (SettingsStoreTest, ValuesAreTextsWithTheirOwnForms)
{
    store.setFloat ("referenceTuningFreq", 441.2345f);
    // getString returns the stored text, here the six-significant-digit form of 441.2345f.
    EXPECT_EQ (store.getString ("referenceTuningFreq"), "441.234");
    store.setBool ("polyphonyStealing", false);
    EXPECT_EQ (store.getString ("polyphonyStealing"), "false");
    EXPECT_FALSE (store.getBool ("polyphonyStealing"));
    store.setBool ("polyphonyStealing", true);
    EXPECT_TRUE (store.getBool ("polyphonyStealing"));
    // The text "nan" reads back as 0 from getFloat, not as NaN.
    store.setString ("referenceTuningFreq", "nan");
    EXPECT_EQ (store.getFloat ("referenceTuningFreq"), 0.0f);
}

TEST_F (SettingsStoreTest, AnotherInstanceReadsWhatWasSaved)
{
    store.setString ("defaultMidimap", "/tmp/my map.mmap");
    store.setInt ("guiScale", 150);

    // A second store with the same file and keys sees the values that each set call saved; no
    // explicit save was needed.
    SettingsStore other;
    other.setFile (store.getFile());
    registerKeys (other);
    other.load();
    EXPECT_EQ (other.getString ("defaultMidimap"), "/tmp/my map.mmap");
    EXPECT_EQ (other.getInt ("guiScale"), 150);
}

TEST_F (SettingsStoreTest, UnregisteredKeysAreNeitherStoredNorSaved)
{
    // Setting an unregistered key is ignored: the getters give empty, 0 and false, and no file is
    // written.
    store.setString ("colour", "red");
    EXPECT_EQ (store.getString ("colour"), "");
    EXPECT_EQ (store.getInt ("colour"), 0);
    EXPECT_FALSE (store.getBool ("colour"));
    EXPECT_FALSE (folder.getChildFile ("settings").exists());
}

struct SettingsFileCase
{
    const char* name;
    const char* xml;
    int expectedGuiSize;
};

// Combines the settings fixture with a parameter, so each row loads a different file.
class SettingsFiles : public SettingsStoreTest, public ::testing::WithParamInterface<SettingsFileCase> {};

TEST_P (SettingsFiles, LoadTakesOnlyOurOwnRegisteredProperties)
{
    const auto& c = GetParam();
    juce::MemoryBlock chunk;
    const auto element = juce::parseXML (juce::String (c.xml));
    ASSERT_NE (element, nullptr);
    // The row's XML is written as an uncompressed chunk straight into the store's file, the form
    // savedFile reads.
    XmlChunk::write (*element, chunk);
    store.getFile().replaceWithData (chunk.getData(), chunk.getSize());

    store.load();
    EXPECT_EQ (store.getInt ("guiSize"), c.expectedGuiSize);
    // guiScale stays at its default in every row, because no row sets it.
    EXPECT_EQ (store.getInt ("guiScale"), 100);
}

// The rows show what load accepts. Root and properties tags match ignoring case, and child tag
// names are not checked. Vendor and id must both match, while version may be missing. A wrong root
// is skipped, unregistered names such as colour are dropped, and for a repeated name the first
// value wins.
INSTANTIATE_TEST_SUITE_P (
    Files, SettingsFiles,
    ::testing::Values (
        SettingsFileCase { "Ours", R"(<pluginInfo vendor="1263294030" id="1517442671"><properties><property name="guiSize" value="3"/><property name="colour" value="red"/></properties></pluginInfo>)", 3 },
        SettingsFileCase { "TagCaseIgnored", R"(<PLUGININFO vendor="1263294030" id="1517442671"><Properties><x name="guiSize" value="4"/></Properties></PLUGININFO>)", 4 },
        SettingsFileCase { "ForeignVendor", R"(<pluginInfo vendor="1" id="1517442671"><properties><property name="guiSize" value="3"/></properties></pluginInfo>)", 1 },
        SettingsFileCase { "ForeignProduct", R"(<pluginInfo vendor="1263294030" id="7"><properties><property name="guiSize" value="3"/></properties></pluginInfo>)", 1 },
        SettingsFileCase { "WrongRoot", R"(<plugin vendor="1263294030" id="1517442671"><properties><property name="guiSize" value="3"/></properties></plugin>)", 1 },
        SettingsFileCase { "NoProperties", R"(<pluginInfo vendor="1263294030" id="1517442671"/>)", 1 },
        SettingsFileCase { "FirstOfTwoCounts", R"(<pluginInfo vendor="1263294030" id="1517442671"><properties><property name="guiSize" value="5"/><property name="guiSize" value="2"/></properties></pluginInfo>)", 5 }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (DataFolder, IsKelvaneZarvoInTheDocumentsFolder)
{
    // The data folder sits two levels below the user's documents folder, with both folder names
    // fixed.
    const auto folder = getDataFolder();
    EXPECT_EQ (folder.getFileName(), "Zarvo");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Kelvane");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}
