/*
 * Tests StateSerializer, which writes an engine's parameters and data blocks as XML under a
 * "plugin" root and reads such XML back, either for the whole engine or for one group. The
 * StateXml fixture owns an engine and builds root, parameter and block entries from the engine's
 * own identities. Each test can therefore hand-craft input, call readXml, and compare the engine
 * afterwards, often against an EngineStateCopy taken beforehand. Together the tests cover the
 * written layout and number text, block text decoding, the MIDI map, refused roots, per-entry
 * rules, locking, the noise sample's record checks, and group enumeration with exclusions and
 * remaps.
 */
#include "core/BlockFileRef.h"
#include "core/BlockListener.h"
#include "core/DataFolder.h"
#include "core/NumberText.h"
#include "core/StateSerializer.h"
#include "EngineStateSupport.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

class StateXml : public ::testing::Test
{
protected:
    // This runs before the members are destroyed, so messages posted during a test are handled
    // while the engine still exists.
    void TearDown() override { dispatchPendingMessages(); }

    // Each call writes into a fresh root. An empty group enumerates the whole engine, as the
    // layout test's full counts show.
    std::unique_ptr<juce::XmlElement> write (bool withMidiMap = false, const juce::String& group = {})
    {
        auto element = std::make_unique<juce::XmlElement> ("plugin");
        StateSerializer (engine, group).writeXml (element.get(), withMidiMap);
        return element;
    }

    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return juce::parseXML (text);
    }

    /** A root element of ours with the given children. */
    static std::unique_ptr<juce::XmlElement> ownElement (const juce::String& children)
    {
        // These attributes match what write() produces, so readXml accepts the root. The refusal
        // test shows that changing vendor or id makes readXml fail.
        return parse ("<plugin vendor=\"1263294030\" id=\"1517442671\" version=\"65537\">" + children + "</plugin>");
    }

    juce::String parameterEntry (int index, const juce::String& value) const
    {
        return "<parameter id=\"" + engine.getParameter (index)->getUuidText() + "\" value=\"" + value + "\"/>";
    }

    /** Where a block's entry is in the written list: blocks are written last type first. */
    static int blockPosition (int type) { return Block::count - 1 - type; }

    juce::String blockEntry (int type, const juce::String& data) const
    {
        return "<block id=\"" + engine.getDataBlock (type)->getUuidText() + "\" data=\"" + data + "\"/>";
    }

    /** The noise sample's entry with data, beside the name of its file: the two load as a pair. */
    juce::String noiseSampleEntries (const juce::String& data) const
    {
        // The file-name buffer is zero-filled and takes the file block's current size, so its
        // entry's byte count matches that block.
        juce::MemoryBlock name (engine.getDataBlock (Block::noiseSampleFile)->getData().getSize(), true);
        writeFileRefToBlock ("sample.wav", name);
        // Both entries go into the same blocks list, with the sample's entry first.
        return blockEntry (Block::noiseSample, data) + blockEntry (Block::noiseSampleFile, name.toBase64Encoding());
    }

    /** The first linear parameter: it stores any number as it is given. */
    BaseParameter* linearParameter() const
    {
        // Searches in index order and returns nullptr if there is no linear parameter. Some tests
        // assert on the result and others use it directly.
        for (int i = 0; i < engine.getNumParameters(); ++i)
            if (engine.getParameter (i)->getCurve() == ParameterCurve::Linear)
                return engine.getParameter (i);
        return nullptr;
    }

    // Declared before engine, so the reference binds to a member that is already constructed.
    EngineInstance instance;
    Processor& engine = instance.engine;
};

struct CountingBlockListener : BlockListener
{
    // Counts every notification; BlockEntriesAndWhatTheyDo zeroes it before each row.
    void blockChanged (DataBlock*) override { ++calls; }
    int calls = 0;
};

} // namespace

//==============================================================================
TEST_F (StateXml, WholeStateHoldsEveryParameterAscendingAndEveryBlockDescending)
{
    const auto xml = write();
    EXPECT_EQ (xml->getTagName(), "plugin");
    // Exactly three root attributes, in the order vendor, id, version.
    ASSERT_EQ (xml->getNumAttributes(), 3);
    EXPECT_EQ (xml->getAttributeName (0), "vendor");
    EXPECT_EQ (xml->getAttributeValue (0), "1263294030");
    EXPECT_EQ (xml->getAttributeName (1), "id");
    EXPECT_EQ (xml->getAttributeValue (1), "1517442671");
    EXPECT_EQ (xml->getAttributeName (2), "version");
    EXPECT_EQ (xml->getAttributeValue (2), "65537");

    ASSERT_EQ (xml->getNumChildElements(), 2);
    const auto* parameters = xml->getChildElement (0);
    const auto* blocks = xml->getChildElement (1);
    EXPECT_EQ (parameters->getTagName(), "parameters");
    EXPECT_EQ (blocks->getTagName(), "blocks");

    // One entry per parameter in ascending index order: entry i carries parameter i's identity.
    ASSERT_EQ (parameters->getNumChildElements(), 529);
    for (int i = 0; i < Param::count; ++i)
    {
        const auto* entry = parameters->getChildElement (i);
        EXPECT_EQ (entry->getTagName(), "parameter");
        EXPECT_EQ (entry->getStringAttribute ("id"), engine.getParameter (i)->getUuidText()) << i;
    }

    ASSERT_EQ (blocks->getNumChildElements(), 57);
    for (int i = 0; i < Block::count; ++i)
    {
        const auto* entry = blocks->getChildElement (i);
        // Blocks run in reverse, so entry i belongs to type Block::count - 1 - i, matching
        // blockPosition.
        const auto* block = engine.getDataBlock (Block::count - 1 - i);
        EXPECT_EQ (entry->getTagName(), "block");
        EXPECT_EQ (entry->getAttributeName (0), "id");
        EXPECT_EQ (entry->getAttributeName (1), "size");
        EXPECT_EQ (entry->getAttributeName (2), "data");
        EXPECT_EQ (entry->getStringAttribute ("id"), block->getUuidText());
        // The size attribute is the block's current byte count written as decimal text.
        EXPECT_EQ (entry->getStringAttribute ("size"), juce::String ((int) block->getData().getSize()));
    }

    // The identities are 32 lower-case hexadecimal digits.
    EXPECT_EQ (parameters->getChildElement (0)->getStringAttribute ("id"), "c31a25da191611e793ae92361f002671");
    EXPECT_EQ (blocks->getChildElement (blockPosition (Block::effectOrder))->getStringAttribute ("id"), "2628348758c5464cbd41b64ebede5b3b");
}

TEST_F (StateXml, ValuesAreTwentySignificantDigitsOfTheFloat)
{
    auto* p = linearParameter();
    ASSERT_NE (p, nullptr);
    const auto valueText = [&] {
        return write()->getChildElement (0)->getChildElement (p->getIndex())->getStringAttribute ("value");
    };

    p->setValue (25.0f);
    EXPECT_EQ (valueText(), "25");
    p->setValue (0.5f);
    EXPECT_EQ (valueText(), "0.5");
    p->setValue (0.1f);
    // 0.1f is not exact in binary, so twenty significant digits show the stored float rather than
    // the typed decimal. Exact values such as 25 and 0.5 print without trailing zeros.
    EXPECT_EQ (valueText(), "0.10000000149011611938");
    p->setValue (-3.25e-7f);
    // Small magnitudes switch to exponent notation, with a sign and a two-digit exponent.
    EXPECT_EQ (valueText(), "-3.250000020216248231e-07");
}

TEST_F (StateXml, BlockDataIsTheFrameworksSixBitText)
{
    juce::MemoryBlock abc ("abc", 3), zeros (4, true), result;
    // The text is the byte count, a full stop, then the six-bit characters. Three bytes are 24
    // bits, which take four characters.
    EXPECT_EQ (abc.toBase64Encoding(), "3.gI1X");
    EXPECT_EQ (zeros.toBase64Encoding(), "4.......");

    // The current-content argument matters only for bytes the text leaves out. Here the full text
    // replaces all of abc with four zero bytes.
    ASSERT_TRUE (StateSerializer::decodeBlockText ("3.gI1X", {}, result, 100));
    EXPECT_EQ (result, abc);
    ASSERT_TRUE (StateSerializer::decodeBlockText ("4.......", abc, result, 100));
    EXPECT_EQ (result, zeros);

    // Every byte value survives the round trip at every alignment.
    juce::MemoryBlock all (259, false);
    for (size_t i = 0; i < all.getSize(); ++i)
        all[i] = (char) (i * 7 + 3);
    // The limit of 1000 is above 259, so only the round trip itself is being tested.
    ASSERT_TRUE (StateSerializer::decodeBlockText (all.toBase64Encoding(), {}, result, 1000));
    EXPECT_EQ (result, all);
}

TEST_F (StateXml, BlockTextDecodingRules)
{
    const juce::MemoryBlock current ("wxyz", 4);
    juce::MemoryBlock result;

    // Fewer characters than bytes: the rest of the current content stays.
    ASSERT_TRUE (StateSerializer::decodeBlockText ("4.gI", current, result, 100));
    EXPECT_EQ (result[0], 'a');
    EXPECT_EQ (result[2], 'y');
    EXPECT_EQ (result[3], 'z');

    // Growing: the new bytes start as zero.
    ASSERT_TRUE (StateSerializer::decodeBlockText ("6.gI1X", current, result, 100));
    EXPECT_EQ (result.getSize(), 6u);
    EXPECT_EQ (result[2], 'c');
    EXPECT_EQ (result[3], 'z');
    EXPECT_EQ (result[4], 0);
    EXPECT_EQ (result[5], 0);

    // Refused byte counts: none, not a number, negative, beyond the limit, beyond the text.
    for (auto* text : { "abc", "x.gI1X", "-3.gI1X", "101.", "4294967299.gI1X", ".gI1X" })
        EXPECT_FALSE (StateSerializer::decodeBlockText (text, current, result, 100)) << text;
    // 90000000 is under the 2^30 limit, but no characters follow the full stop, so the count goes
    // beyond the text and is refused.
    EXPECT_FALSE (StateSerializer::decodeBlockText ("90000000.", current, result, 1u << 30));
}

TEST_F (StateXml, MidiMapChildOnlyWhenAskedWith128Controllers)
{
    // Learning is armed for smoothAttack, so the next controller, 7, becomes bound to it.
    engine.getMidiMap().setLearnTarget (Param::smoothAttack, true);
    engine.getMidiMap().handleController (7, 0.0f);

    EXPECT_EQ (write (false)->getChildByName ("midimap"), nullptr);
    // The MIDI map is the third child and lists all 128 controllers. Unbound ones have an empty
    // parameter attribute.
    const auto xml = write (true);
    ASSERT_EQ (xml->getNumChildElements(), 3);
    const auto* map = xml->getChildElement (2);
    EXPECT_EQ (map->getTagName(), "midimap");
    ASSERT_EQ (map->getNumChildElements(), 128);
    for (int c = 0; c < 128; ++c)
    {
        const auto* entry = map->getChildElement (c);
        EXPECT_EQ (entry->getTagName(), "controller");
        EXPECT_EQ (entry->getStringAttribute ("cc"), juce::String (c));
        EXPECT_EQ (entry->getStringAttribute ("parameter"), c == 7 ? engine.getParameter (Param::smoothAttack)->getUuidText() : juce::String());
    }
}

TEST_F (StateXml, WritingAddsToWhatTheElementHasAndNothingForNull)
{
    juce::XmlElement element ("plugin");
    element.setAttribute ("version", "old");
    element.createNewChildElement ("first");
    StateSerializer serializer (engine, {});
    // The version attribute is overwritten in place and the two lists are appended after "first",
    // giving three children. The null call adds nothing.
    serializer.writeXml (&element, false);
    serializer.writeXml (nullptr, true);

    EXPECT_EQ (element.getAttributeName (0), "version");
    EXPECT_EQ (element.getAttributeValue (0), "65537");
    ASSERT_EQ (element.getNumChildElements(), 3);
    EXPECT_EQ (element.getChildElement (0)->getTagName(), "first");
}

//==============================================================================
TEST_F (StateXml, WholeStateRoundTripsBitForBitIntoAFreshEngine)
{
    // A fixed seed makes the randomised state the same on every run.
    juce::Random random (20261213);
    randomise (engine, random);
    const EngineStateCopy before (engine);
    // Written with the MIDI map so that the fresh engine's map is compared as well.
    const auto xml = write (true);

    EngineInstance fresh;
    ASSERT_TRUE (StateSerializer (fresh.engine, {}).readXml (xml.get(), true));
    expectSameState (EngineStateCopy (fresh.engine), before);
}

TEST_F (StateXml, RefusedElementsChangeNothingTheMidiMapIncluded)
{
    engine.getMidiMap().setLearnTarget (Param::masterTune, true);
    engine.getMidiMap().handleController (1, 0.25f);
    linearParameter()->setValue (1.0f);
    const EngineStateCopy before (engine);

    const juce::String body = "<parameters/><blocks/><midimap/>";
    // The cases are a wrong tag, vendor off by one, id off by one, an upper-case ID attribute, a
    // missing vendor, and letters instead of numbers.
    for (auto* text : { "<state vendor=\"1263294030\" id=\"1517442671\">",
                        "<plugin vendor=\"1263294031\" id=\"1517442671\">",
                        "<plugin vendor=\"1263294030\" id=\"1517442672\">",
                        "<plugin vendor=\"1263294030\" ID=\"1517442671\">",
                        "<plugin id=\"1517442671\">",
                        "<plugin vendor=\"KLVN\" id=\"ZrVo\">" })
    {
        // The closing tag is taken from the opening tag's name, so every case parses and only
        // readXml does the refusing.
        const auto xml = parse (juce::String (text) + body + "</" + juce::String (text).fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (" ", false, false) + ">");
        ASSERT_NE (xml, nullptr) << text;
        EXPECT_FALSE (StateSerializer (engine, {}).readXml (xml.get(), true)) << text;
        // Each refusal leaves every parameter, block and the MIDI map as they were.
        expectSameState (EngineStateCopy (engine), before);
    }
    EXPECT_FALSE (StateSerializer (engine, {}).readXml (nullptr, true));

    // The tag is compared ignoring case.
    const auto upper = parse ("<PLUGIN vendor=\"1263294030\" id=\"1517442671\"/>");
    // Only the tag differs in case, and with no lists the read is accepted without changing
    // anything.
    EXPECT_TRUE (StateSerializer (engine, {}).readXml (upper.get(), false));
}

TEST_F (StateXml, MissingListsLeaveTheirKindAndEmptyListsGiveDefaults)
{
    juce::Random random (7);
    randomise (engine, random);
    const EngineStateCopy before (engine);

    // With neither list present, readXml accepts the root and changes nothing.
    auto xml = ownElement ("");
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
    expectSameState (EngineStateCopy (engine), before);

    // The list tag also matches regardless of case. An empty parameters list returns every
    // parameter to its default and leaves the blocks alone.
    xml = ownElement ("<PARAMETERS/>");
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
    for (int i = 0; i < engine.getNumParameters(); ++i)
        EXPECT_EQ (engine.getParameter (i)->getCurrentValue(), engine.getParameter (i)->getDefaultValue()) << i;
    EXPECT_TRUE (EngineStateCopy (engine).blocks == before.blocks);

    // An empty blocks list returns every block to its default data.
    xml = ownElement ("<blocks/>");
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
        EXPECT_EQ (engine.getDataBlock (i)->getData(), engine.getDataBlock (i)->getDefaultData()) << i;
}

TEST_F (StateXml, ParameterEntriesAndTheirValues)
{
    auto* p = linearParameter();
    const int i = p->getIndex();
    p->setValue (p->getDefaultValue() + 1.0f);
    const float def = p->getDefaultValue();

    struct Row { juce::String entries; float expected; };
    const std::vector<Row> rows {
        { parameterEntry (i, "0.75"), 0.75f },
        { "<parameter id=\"" + p->getUuidText() + "\"/>", 0.0f },                         // no value: 0
        { parameterEntry (i, "abc"), 0.0f },                                               // not a number: 0
        { parameterEntry (i, "nan"), def },                                                // not finite: default
        { parameterEntry (i, "-inf"), def },
        { parameterEntry (i, "1e300"), def },                                              // infinite as a float
        { parameterEntry (i, "0.25") + parameterEntry (i, "0.5"), 0.25f },                 // the first counts
        { "<other id=\"" + p->getUuidText() + "\" value=\"2\"/>", 2.0f },                  // any tag
        { "<parameter id=\"" + p->getUuidText().toUpperCase() + "\" value=\"2\"/>", def }, // identity is exact
    };
    for (const auto& row : rows)
    {
        // 123 differs from every expected value, so a row that left the parameter untouched would
        // show up.
        p->setValue (123.0f);
        const auto xml = ownElement ("<parameters>" + row.entries + "</parameters>");
        ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false)) << row.entries;
        EXPECT_EQ (p->getCurrentValue(), row.expected) << row.entries;
    }
}

TEST_F (StateXml, LoadedValuesJumpWithoutAGlideAndSteppedValuesRound)
{
    // A sample rate is set so the smoother has a time base to glide over.
    engine.setSampleRate (48000.0f);
    BaseParameter* smoothed = nullptr;
    BaseParameter* stepped = nullptr;
    for (int i = 0; i < engine.getNumParameters(); ++i)
    {
        auto* p = engine.getParameter (i);
        if (smoothed == nullptr && p->getSmoothingMs() > 0.0f && p->getCurve() == ParameterCurve::Linear)
            smoothed = p;
        // A range of at least 3 guarantees that the minimum + 1.5 lies inside the parameter's
        // range.
        if (stepped == nullptr && p->getCurve() == ParameterCurve::Stepped && p->getMaximum() - p->getMinimum() >= 3.0f)
            stepped = p;
    }
    ASSERT_NE (smoothed, nullptr);
    ASSERT_NE (stepped, nullptr);

    // 0.8 of the normalised range, sent in the same number text the writer uses.
    const float target = smoothed->denormalise (0.8f);
    const auto xml = ownElement ("<parameters>" + parameterEntry (smoothed->getIndex(), formatStateNumber (target))
                                 + parameterEntry (stepped->getIndex(), formatStateNumber (stepped->getMinimum() + 1.5f))
                                 + "</parameters>");
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));

    // The smoother's state already equals the target, so there is no glide from the previous
    // value.
    EXPECT_FLOAT_EQ (smoothed->getSmoother().state, smoothed->normalise (target));
    engine.advanceTick();
    EXPECT_FLOAT_EQ (smoothed->getNormalisedValue (true, false), smoothed->normalise (target));
    // The stored value is the given value rounded by nearbyint, not truncated.
    EXPECT_EQ (stepped->getCurrentValue(), std::nearbyint (stepped->getMinimum() + 1.5f));
}

TEST_F (StateXml, LockedItemsAreWrittenButNeitherReadNorReset)
{
    auto* p = linearParameter();
    auto* block = engine.getDataBlock (Block::effectOrder);
    p->setValue (0.75f);
    block->getData()[0] = 5;
    p->setLocked (true);
    block->setLocked (true);

    const auto xml = write();
    EXPECT_EQ (xml->getChildElement (0)->getChildElement (p->getIndex())->getStringAttribute ("value"), "0.75");
    // Locked items are still written, with their current values.
    EXPECT_EQ (xml->getChildElement (1)->getChildElement (blockPosition (Block::effectOrder))->getStringAttribute ("data"), block->getData().toBase64Encoding());

    const auto empty = ownElement ("<parameters/><blocks/>");
    // Empty lists would reset everything. The locked pair keeps its values through readXml and
    // resetToDefaults, while the unlocked mseg2Steps ends at its default.
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (empty.get(), false));
    StateSerializer (engine, {}).resetToDefaults();
    EXPECT_EQ (p->getCurrentValue(), 0.75f);
    EXPECT_EQ (block->getData()[0], 5);
    EXPECT_EQ (engine.getDataBlock (Block::mseg2Steps)->getData(), engine.getDataBlock (Block::mseg2Steps)->getDefaultData());
}

TEST_F (StateXml, BlockEntriesAndWhatTheyDo)
{
    auto* order = engine.getDataBlock (Block::effectOrder); // 36 bytes
    const juce::MemoryBlock custom (order->getDefaultData().getData(), 36);
    juce::MemoryBlock changed (custom);
    // changed differs from the default only at byte 0, so it can be told apart from both the
    // default and the marker.
    changed[0] = 8;
    const auto changedText = changed.toBase64Encoding();

    CountingBlockListener listener;
    order->addListener (&listener);

    struct Row { juce::String entries; bool expectChanged; bool expectDefault; };
    const auto orderEntry = [this] (const juce::String& data) { return blockEntry (Block::effectOrder, data); };
    // A bad entry gives two different results. With no data or no full stop the block stays as it
    // was; any refused or wrong byte count returns the block to its default.
    const std::vector<Row> rows {
        { orderEntry (changedText), true, false },
        { "<block id=\"" + order->getUuidText() + "\"/>", false, false },                            // no data: as it was
        { orderEntry ("abc"), false, false },                                                        // no full stop: as it was
        { orderEntry ("37." + changedText.fromFirstOccurrenceOf (".", false, false)), false, true }, // wrong size
        { orderEntry ("4.gI1X"), false, true },
        { orderEntry ("-36." + changedText.fromFirstOccurrenceOf (".", false, false)), false, true },
        { orderEntry ("99999999999999999999.AAAA"), false, true },
        { orderEntry (changedText) + orderEntry ("36."), true, false },                              // the first counts
    };
    for (const auto& row : rows)
    {
        order->getData()[1] = 77; // a marker the default does not have
        listener.calls = 0;
        const auto xml = ownElement ("<blocks>" + row.entries + "</blocks>");
        ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false)) << row.entries;
        // Notifications arrive through the message queue, so they are dispatched before counting.
        dispatchPendingMessages();
        EXPECT_EQ (listener.calls, 1) << row.entries; // notified whatever happened
        EXPECT_EQ (order->getData().getSize(), 36u);
        if (row.expectChanged)
            EXPECT_EQ (order->getData(), changed) << row.entries;
        else if (row.expectDefault)
            EXPECT_EQ (order->getData(), order->getDefaultData()) << row.entries;
        else
            EXPECT_EQ (order->getData()[1], 77) << row.entries;
    }
    order->removeListener (&listener);
}

TEST_F (StateXml, NoiseSampleChangesSizeOnlyAsAConsistentRecord)
{
    auto* noise = engine.getDataBlock (Block::noiseSample);
    const auto grown = noiseSample (3, 48000.0f, 0.125f);

    auto xml = ownElement ("<blocks>" + noiseSampleEntries (grown.toBase64Encoding()) + "</blocks>");
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
    EXPECT_EQ (noise->getData(), grown);
    // The written size of 32 shows that the 3-frame record resized the block.
    EXPECT_EQ (write()->getChildElement (1)->getChildElement (blockPosition (Block::noiseSample))->getStringAttribute ("size"), "32");

    auto mismatched = noiseSample (3, 48000.0f, 0.125f);
    writeFloat (mismatched, 1, 4.0f); // claims four frames in a three-frame record
    auto notFinite = noiseSample (3, 48000.0f, 0.125f);
    writeFloat (notFinite, 5, std::numeric_limits<float>::quiet_NaN());
    auto fractional = noiseSample (3, 48000.0f, 0.125f);
    writeFloat (fractional, 1, 2.5f);
    juce::MemoryBlock hugeCount (8, true);
    writeFloat (hugeCount, 0, 44100.0f);
    writeFloat (hugeCount, 1, 1.0e9f);

    // Each record is inconsistent in one way: a frame count that disagrees with its length, a NaN
    // sample, a fractional frame count, or a huge count in an 8-byte record.
    for (const auto& bad : { mismatched, notFinite, fractional, hugeCount })
    {
        // Grown is reloaded before each case, so a reset to the default is visible as a change.
        noise->replaceData (grown.getData(), grown.getSize());
        xml = ownElement ("<blocks>" + noiseSampleEntries (bad.toBase64Encoding()) + "</blocks>");
        ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
        // A bad record returns the block to its default rather than keeping what it held before.
        EXPECT_EQ (noise->getData(), noise->getDefaultData());
    }

    // An empty record (no sample) is a record too.
    noise->replaceData (grown.getData(), grown.getSize());
    // "0." means zero bytes, which is accepted and empties the block.
    xml = ownElement ("<blocks>" + noiseSampleEntries ("0.") + "</blocks>");
    ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
    EXPECT_EQ (noise->getData().getSize(), 0u);
}

TEST_F (StateXml, NoiseSampleLoadsOnlyWithinAPeakOfOneAndARoundingMargin)
{
    // The WAV import scales every file to a peak of exactly 1; a margin of 1/1024 above it
    // allows for rounding, and anything louder is refused like any other bad record.
    auto* noise = engine.getDataBlock (Block::noiseSample);
    const auto previous = noiseSample (2, 44100.0f, 0.25f);
    struct Row
    {
        float value;
        bool loads;
    };
    // 1.0009765625 is exactly 1 + 1/1024, the edge of the margin, and loads. 1.001 is just above
    // it and is refused.
    for (const auto& row : { Row { 1.0f, true }, Row { -1.0f, true }, Row { 1.0009765625f, true }, Row { -1.0009765625f, true },
                             Row { 1.001f, false }, Row { -1.5f, false }, Row { 65536.0f, false }, Row { -65536.0f, false } })
    {
        // previous differs from both the record and the default, so either outcome can be seen.
        noise->replaceData (previous.getData(), previous.getSize());
        auto record = noiseSample (3, 48000.0f, 0.125f);
        writeFloat (record, 6, row.value);
        const auto xml = ownElement ("<blocks>" + noiseSampleEntries (record.toBase64Encoding()) + "</blocks>");
        ASSERT_TRUE (StateSerializer (engine, {}).readXml (xml.get(), false));
        EXPECT_EQ (noise->getData(), row.loads ? record : noise->getDefaultData()) << row.value;
    }
}

//==============================================================================
TEST_F (StateXml, GroupSerializerEnumeratesOnlyItsOwnItemsWithExclusionsAndRemaps)
{
    // The same setting of two instances of a repeated group.
    const juce::String group = engine.getParameter (Param::mseg2Mode)->getGroup();
    // The two MSEG modes belong to different groups, so the group serializer enumerates mseg2Mode
    // but not mseg1Mode.
    ASSERT_NE (engine.getParameter (Param::mseg1Mode)->getGroup(), group);

    StateSerializer serializer (engine, group);
    std::vector<int> expected;
    for (int i = 0; i < engine.getNumParameters(); ++i)
        if (engine.getParameter (i)->getGroup() == group)
            expected.push_back (i);
    ASSERT_EQ (serializer.getParameterCount(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
        EXPECT_EQ (serializer.getParameter (i)->getIndex(), expected[(size_t) i]);
    // Indices outside 0 to count - 1, at either end, give nullptr.
    EXPECT_EQ (serializer.getParameter ((int) expected.size()), nullptr);
    EXPECT_EQ (serializer.getParameter (-1), nullptr);

    // Remap: MSEG 2's mode travels under MSEG 1's identity, both ways; an excluded one not at all.
    const int excluded = expected.front() != Param::mseg2Mode ? expected.front() : expected.back();
    serializer.addExcludedParameter (excluded);
    serializer.setParameterRemap (Param::mseg2Mode, Param::mseg1Mode);
    engine.getParameter (Param::mseg2Mode)->setValue (engine.getParameter (Param::mseg2Mode)->denormalise (0.3f));
    const float written = engine.getParameter (Param::mseg2Mode)->getCurrentValue();

    juce::XmlElement xml ("plugin");
    serializer.writeXml (&xml, false);
    const auto* entries = xml.getChildByName ("parameters");
    // One entry fewer because of the exclusion. mseg2Mode is still written, but under mseg1Mode's
    // identity.
    ASSERT_EQ (entries->getNumChildElements(), (int) expected.size() - 1);
    const auto* moved = entries->getChildByAttribute ("id", engine.getParameter (Param::mseg1Mode)->getUuidText());
    ASSERT_NE (moved, nullptr);
    EXPECT_EQ (moved->getStringAttribute ("value"), formatStateNumber (written));

    EXPECT_EQ (entries->getChildByAttribute ("id", engine.getParameter (Param::mseg2Mode)->getUuidText()), nullptr);
    EXPECT_EQ (entries->getChildByAttribute ("id", engine.getParameter (excluded)->getUuidText()), nullptr);

    // mseg2Mode is reset first, so only the remapped entry can bring back the written value.
    engine.getParameter (Param::mseg2Mode)->setValue (engine.getParameter (Param::mseg2Mode)->getDefaultValue());
    auto* other = engine.getParameter (excluded);
    other->setValue (other->denormalise (0.9f));
    const float before = other->getCurrentValue();
    // On reading, mseg1Mode's identity is mapped back to mseg2Mode, and the excluded parameter
    // keeps its value even though the list is present.
    ASSERT_TRUE (serializer.readXml (&xml, false));
    EXPECT_EQ (engine.getParameter (Param::mseg2Mode)->getCurrentValue(), written);
    EXPECT_EQ (other->getCurrentValue(), before);
}

TEST_F (StateXml, UnknownGroupEnumeratesNothingAndFlagsSilenceAKind)
{
    StateSerializer nowhere (engine, "No/Such Group");
    EXPECT_EQ (nowhere.getParameterCount(), 0);
    EXPECT_EQ (nowhere.getBlockCount(), 0);
    juce::XmlElement xml ("plugin");
    // Both lists are still written, just empty.
    nowhere.writeXml (&xml, false);
    EXPECT_EQ (xml.getChildByName ("parameters")->getNumChildElements(), 0);
    EXPECT_EQ (xml.getChildByName ("blocks")->getNumChildElements(), 0);

    juce::Random random (3);
    randomise (engine, random);
    const EngineStateCopy before (engine);
    const auto empty = ownElement ("<parameters/><blocks/>");
    // Nothing is enumerated, so even empty lists reset nothing.
    EXPECT_TRUE (nowhere.readXml (empty.get(), false));
    expectSameState (EngineStateCopy (engine), before);

    StateSerializer none (engine, {});
    // With an empty group everything would be enumerated; these flags reduce both counts to zero.
    none.setNoParameters (true);
    none.setNoBlocks (true);
    EXPECT_EQ (none.getParameterCount(), 0);
    EXPECT_EQ (none.getBlock (0), nullptr);
    EXPECT_TRUE (none.readXml (empty.get(), false));
    expectSameState (EngineStateCopy (engine), before);
}

TEST_F (StateXml, ResetToDefaultsTouchesTheEnumeratedUnlockedItemsOnly)
{
    juce::Random random (11);
    randomise (engine, random);
    // The group of MSEG 1's points block.
    const juce::String group = engine.getDataBlock (Block::mseg1Points)->getGroup(); // one MSEG
    // Only that group's parameters and blocks return to their defaults.
    StateSerializer (engine, group).resetToDefaults();

    for (int i = 0; i < engine.getNumParameters(); ++i)
    {
        auto* p = engine.getParameter (i);
        if (p->getGroup() == group)
        {
            EXPECT_EQ (p->getCurrentValue(), p->getDefaultValue()) << i;
        }
    }
    EXPECT_EQ (engine.getDataBlock (Block::mseg1Points)->getData(), engine.getDataBlock (Block::mseg1Points)->getDefaultData());
    // MSEG 2's points keep their randomised content, so the reset stayed inside the group.
    EXPECT_NE (engine.getDataBlock (Block::mseg2Points)->getData(), engine.getDataBlock (Block::mseg2Points)->getDefaultData());
}
