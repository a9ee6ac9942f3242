/*
 * Checks how the engine saves and restores itself: the chunk a host stores, compressed preset
 * files, the default preset, start-up settings, and the refusal of broken or hostile input. Each
 * test uses the HostState fixture, which gives a fresh engine inside its wrapper, a temporary
 * folder and a guard on the process-wide tuning. State is captured with EngineStateCopy before a
 * load and compared afterwards. Tests that write into the shared data folder delete what they
 * made, so later instances start from built-in defaults. rawChunk wraps hostile texts in the chunk
 * form so every loader can be fed them.
 */
#include "core/ChunkFile.h"
#include "core/DataFolder.h"
#include "core/StateSerializer.h"
#include "core/XmlChunk.h"
#include "EngineStateSupport.h"

#include "support/ChunkLayout.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

// Counts audioProcessorChanged calls, the notice that makes a host refresh its display; single
// parameter changes are ignored.
struct DisplayLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
    int changes = 0;
};

class HostState : public ::testing::Test
{
protected:
    // Flushes messages queued during the test while the fixture's members still exist.
    void TearDown() override { dispatchPendingMessages(); }

    // Wraps well-formed XML text in the chunk form, so tests can build chunks with chosen
    // attributes.
    static juce::MemoryBlock chunkOf (const juce::String& xml)
    {
        juce::MemoryBlock chunk;
        XmlChunk::write (*juce::parseXML (xml), chunk);
        return chunk;
    }

    static juce::MemoryBlock inflate (const juce::File& file)
    {
        juce::MemoryBlock bytes, inflated;
        file.loadFileAsData (bytes);
        // An expectation rather than an assertion, so a stream that fails to inflate is reported
        // and the caller still gets whatever was produced.
        EXPECT_TRUE (ChunkFile::decompress (bytes.getData(), bytes.getSize(), inflated, 1u << 28));
        return inflated;
    }

    static void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Members are destroyed in reverse order: the instance first, then the tuning is restored,
    // then the temporary folder goes.
    TempFolder temp;
    juce::File folder = temp.get();
    TuningGuard tuning;
    EngineInstance instance;
    Processor& engine = instance.engine;
};

} // namespace

//==============================================================================
TEST_F (HostState, ChunkIsThePlainChunkFormWithMapAndEngineAttributes)
{
    // Stealing is turned off so the attribute reads "0" in the expected header.
    engine.setPolyphonyStealing (false);
    juce::MemoryBlock chunk;
    engine.getState (chunk);

    const auto text = test::checkedChunkText (chunk);
    EXPECT_TRUE (text.startsWith ("<plugin vendor=\"1263294030\" id=\"1517442671\" version=\"65537\" "
                                  "referenceTuningFreq=\"440\" polyphonyStealing=\"0\"><parameters>"))
        << text.substring (0, 200);
    // The whole chunk text is a single line.
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.endsWith ("</midimap></plugin>"));
}

TEST_F (HostState, ChunkRoundTripsIntoANewInstanceWithMapTuningAndStealing)
{
    // A fixed seed makes the random content, and so any failure, repeatable.
    juce::Random random (404);
    randomise (engine, random);
    engine.setPolyphonyStealing (false);
    setReferenceTuning (443.5f);
    const EngineStateCopy before (engine);
    juce::MemoryBlock chunk;
    engine.getState (chunk);

    // Tuning is process-wide, so it goes back to 440 before the fresh instance exists; only the
    // chunk can bring 443.5 back.
    setReferenceTuning (440.0f);
    EngineInstance fresh;
    // The fresh instance starts with stealing on, so reading false after the load proves the chunk
    // set it.
    ASSERT_TRUE (fresh.engine.getPolyphonyStealing());
    fresh.engine.setState (chunk.getData(), (int) chunk.getSize());
    expectSameState (EngineStateCopy (fresh.engine), before);
    EXPECT_FALSE (fresh.engine.getPolyphonyStealing());
    EXPECT_EQ (getReferenceTuning(), 443.5f);

    juce::MemoryBlock again;
    fresh.engine.getState (again);
    // Saving the loaded state gives the same bytes, so the chunk form is fully determined by the
    // state.
    EXPECT_EQ (again, chunk);
}

TEST_F (HostState, EngineAttributesOfTheChunk)
{
    const juce::String head = "<plugin vendor=\"1263294030\" id=\"1517442671\" ";
    // Tuning outside 420..460 or not a number leaves 440, while 420 itself is taken. Stealing
    // reads "0", "no" and an empty value as off, and "true", "yes" and "Y" as on.
    struct Row { juce::String attributes; float tuning; bool stealing; };
    const std::vector<Row> rows {
        { "referenceTuningFreq=\"445\" polyphonyStealing=\"0\"", 445.0f, false },
        { "referenceTuningFreq=\"415\" polyphonyStealing=\"true\"", 440.0f, true },  // outside 420..460
        { "referenceTuningFreq=\"461\" polyphonyStealing=\"yes\"", 440.0f, true },
        { "referenceTuningFreq=\"nan\" polyphonyStealing=\"Y\"", 440.0f, true },
        { "referenceTuningFreq=\"420\" polyphonyStealing=\"no\"", 420.0f, false },
        { "polyphonyStealing=\"\"", 440.0f, false },
        { "", 440.0f, true },                                                         // absent: the setting
    };
    for (const auto& row : rows)
    {
        setReferenceTuning (440.0f);
        // Each row starts with stealing opposite to what it expects, so a row passes only if the
        // load really set it.
        engine.setPolyphonyStealing (! row.stealing);
        const auto chunk = chunkOf (head + row.attributes + "/>");
        engine.setState (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (getReferenceTuning(), row.tuning) << row.attributes;
        EXPECT_EQ (engine.getPolyphonyStealing(), row.stealing) << row.attributes;
    }

    // Without the attribute the setting decides, whichever way it says.
    engine.getSettings().setBool ("polyphonyStealing", false);
    engine.setPolyphonyStealing (true);
    const auto chunk = chunkOf (head + "/>");
    engine.setState (chunk.getData(), (int) chunk.getSize());
    EXPECT_FALSE (engine.getPolyphonyStealing());
    // The settings file lives in the shared data folder; deleting it keeps this false setting from
    // reaching later instances.
    getDataFolder().getChildFile ("settings").deleteFile();
}

TEST_F (HostState, ChunksThatDoNotLoadChangeNothingAndStillRefreshTheHost)
{
    juce::Random random (99);
    randomise (engine, random);
    engine.setPolyphonyStealing (false);
    setReferenceTuning (450.0f);
    // Every refused chunk below must leave parameters, blocks, map, tuning and stealing as
    // captured here.
    const EngineStateCopy before (engine);

    juce::MemoryBlock good;
    engine.getState (good);
    // The chunk is cut in half, so its text ends before the XML closes.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    // Byte 7 is the top byte of the little-endian length that follows the 4-byte magic, as
    // rawChunk lays the form out; 0x7f there declares at least 0x7f000000 bytes while the text
    // stops at two thirds.
    juce::MemoryBlock hugeLength (good.getData(), good.getSize() * 2 / 3);
    static_cast<uint8_t*> (hugeLength.getData())[7] = 0x7f;
    juce::MemoryBlock junk (4096);
    random.fillBitsRandomly (junk.getData(), junk.getSize());

    // The foreign-vendor row carries tuning 430 and stealing on, which must not apply once the
    // chunk is refused. The document-type literal holds zero bytes, so its size is given: 8 header
    // bytes, 32 of text and a closing zero.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> rows {
        { "empty", {} },
        { "random bytes", junk },
        { "truncated", truncated },
        { "hostile length field, text cut", hugeLength },
        { "foreign vendor", chunkOf ("<plugin vendor=\"1\" id=\"1517442671\" referenceTuningFreq=\"430\" polyphonyStealing=\"1\"><parameters/><blocks/></plugin>") },
        { "other root", chunkOf ("<pluginInfo vendor=\"1263294030\" id=\"1517442671\"><parameters/></pluginInfo>") },
        { "document type", juce::MemoryBlock ("VC2!\x20\0\0\0<!DOCTYPE x><plugin vendor=\"1\"/>\0", 41) },
    };
    DisplayLog display;
    instance.wrapper.addListener (&display);
    for (const auto& [name, bytes] : rows)
    {
        display.changes = 0;
        engine.setState (bytes.getData(), (int) bytes.getSize());
        expectSameState (EngineStateCopy (engine), before);
        EXPECT_EQ (getReferenceTuning(), 450.0f) << name;
        EXPECT_FALSE (engine.getPolyphonyStealing()) << name;
        // Each refused chunk still sends exactly one change notice, so the host refreshes its
        // display anyway.
        EXPECT_EQ (display.changes, 1) << name;
    }
    // A null pointer or a negative size is refused as well.
    engine.setState (nullptr, 100);
    engine.setState (good.getData(), -5);
    expectSameState (EngineStateCopy (engine), before);
    instance.wrapper.removeListener (&display);
}

TEST_F (HostState, UnusableEntriesFallBackToDefaultsAndTheRestLoads)
{
    // A chunk whose entries are partly hostile: only those items take their defaults.
    juce::Random random (123);
    randomise (engine, random);
    juce::MemoryBlock chunk;
    engine.getState (chunk);
    const EngineStateCopy saved (engine);
    // The saved chunk is parsed back to XML, edited entry by entry and written again, so only the
    // edited entries differ from a chunk that loads.
    auto xml = XmlChunk::read (chunk.getData(), chunk.getSize());
    auto* parameters = xml->getChildByName ("parameters");
    auto* blocks = xml->getChildByName ("blocks");
    // Blocks are written last type first.
    const auto blockEntry = [blocks] (int type) { return blocks->getChildElement (Block::count - 1 - type); };
    parameters->getChildElement (Param::masterTune)->setAttribute ("value", "nan");
    parameters->getChildElement (Param::masterFineTune)->setAttribute ("value", "inf");
    blockEntry (Block::effectOrder)->setAttribute ("data", "1000000000.AAAA"); // hostile size
    blockEntry (Block::osc1Wavetable)->setAttribute ("data", "16.AAAA");       // wrong size
    blockEntry (Block::noiseSample)->setAttribute ("data", "24.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"); // bad record
    juce::MemoryBlock edited;
    XmlChunk::write (*xml, edited);

    // A fresh instance loads the edited chunk, so any default found there comes from the refusal
    // and not from earlier state.
    EngineInstance fresh;
    fresh.engine.setState (edited.getData(), (int) edited.getSize());
    const EngineStateCopy loaded (fresh.engine);
    for (int i = 0; i < fresh.engine.getNumParameters(); ++i)
    {
        auto* p = fresh.engine.getParameter (i);
        // A value that is not a number or is infinite falls back to the parameter default; every
        // other parameter keeps its saved bits.
        if (i == Param::masterTune || i == Param::masterFineTune)
            EXPECT_EQ (p->getCurrentValue(), p->getDefaultValue()) << i;
        else
            EXPECT_EQ (loaded.valueBits[(size_t) i], saved.valueBits[(size_t) i]) << i;
    }
    // The refused sample takes the reference to its file with it.
    ASSERT_NE (saved.blocks[(size_t) Block::noiseSampleFile], fresh.engine.getDataBlock (Block::noiseSampleFile)->getDefaultData());
    for (int type = 0; type < fresh.engine.getNumDataBlocks(); ++type)
    {
        auto* block = fresh.engine.getDataBlock (type);
        // These four take their defaults: three refused entries, plus the file reference dropped
        // along with the noise sample.
        if (type == Block::effectOrder || type == Block::osc1Wavetable || type == Block::noiseSample
            || type == Block::noiseSampleFile)
            EXPECT_EQ (block->getData(), block->getDefaultData()) << type;
        else
            EXPECT_EQ (block->getData(), saved.blocks[(size_t) type]) << type;
    }
}

//==============================================================================
TEST_F (HostState, PresetFileIsOneZlibStreamOfTheChunkWithoutMapOrEngineAttributes)
{
    const auto file = folder.getChildFile ("Warm Pad.zarvo");
    DisplayLog display;
    instance.wrapper.addListener (&display);
    ASSERT_TRUE (engine.savePresetFile (file));
    // A successful save sends one change notice.
    EXPECT_EQ (display.changes, 1);
    instance.wrapper.removeListener (&display);

    juce::MemoryBlock raw;
    file.loadFileAsData (raw);
    ASSERT_GT (raw.getSize(), 2u);
    // The first two bytes must be the zlib header the test expects; the rest inflates back to the
    // chunk form.
    EXPECT_EQ ((uint8_t) raw[0], 0x78);
    EXPECT_EQ ((uint8_t) raw[1], 0x9c);

    const auto text = test::checkedChunkText (inflate (file));
    EXPECT_TRUE (text.startsWith ("<plugin vendor=\"1263294030\" id=\"1517442671\" version=\"65537\"><parameters>"));
    // A preset carries neither the controller map nor the tuning and stealing attributes, only
    // parameters and blocks.
    EXPECT_FALSE (text.contains ("midimap"));
    EXPECT_FALSE (text.contains ("referenceTuningFreq"));
    EXPECT_TRUE (text.endsWith ("</blocks></plugin>"));
}

TEST_F (HostState, PresetRoundTripsEverythingButTheMap)
{
    juce::Random random (8);
    randomise (engine, random);
    const auto file = folder.getChildFile ("p.zarvo");
    ASSERT_TRUE (engine.savePresetFile (file));
    const EngineStateCopy saved (engine);

    EngineInstance fresh;
    // The fresh instance maps controller 9 before loading; the preset must leave that mapping in
    // place.
    fresh.engine.getMidiMap().setLearnTarget (Param::polyMode, true);
    fresh.engine.getMidiMap().handleController (9, 0.0f);
    ASSERT_TRUE (fresh.engine.loadPresetFile (file));
    const EngineStateCopy loaded (fresh.engine);
    EXPECT_EQ (loaded.valueBits, saved.valueBits);
    EXPECT_TRUE (loaded.blocks == saved.blocks);
    EXPECT_EQ (fresh.engine.getMidiMap().getSlot (9), Param::polyMode); // presets leave the map alone
}

TEST_F (HostState, PresetFilesThatDoNotLoadChangeNothing)
{
    juce::Random random (77);
    randomise (engine, random);
    const EngineStateCopy before (engine);

    juce::MemoryBlock preset;
    {
        const auto good = folder.getChildFile ("good.zarvo");
        ASSERT_TRUE (engine.savePresetFile (good));
        good.loadFileAsData (preset);
    }
    // A plain chunk is refused by the preset loader, which accepts only the compressed form.
    juce::MemoryBlock plainChunk;
    engine.getState (plainChunk);
    const auto compressedXml = [] (const juce::String& text) {
        juce::MemoryBlock chunk;
        XmlChunk::write (*juce::parseXML (text), chunk);
        return ChunkFile::compress (chunk.getData(), chunk.getSize());
    };
    const auto compressedBytes = [] (const juce::MemoryBlock& chunk) { return ChunkFile::compress (chunk.getData(), chunk.getSize()); };
    // The literal holds zero bytes, so its size is given explicitly.
    juce::MemoryBlock brokenXml ("VC2!\x0c\0\0\0<plugin a=\"\0", 21);

    // Each row makes a different bad file; the loop gives each its own name, so a folder or file
    // from one row cannot affect the next.
    struct Row { const char* name; std::function<void (const juce::File&)> make; };
    const std::vector<Row> rows {
        { "missing file", [] (const juce::File&) {} },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); } },
        { "empty file", [] (const juce::File& f) { f.create(); } },
        { "truncated stream", [&] (const juce::File& f) { writeBytes (f, juce::MemoryBlock (preset.getData(), preset.getSize() - 40)); } },
        { "stream without its end", [&] (const juce::File& f) { writeBytes (f, juce::MemoryBlock (preset.getData(), preset.getSize() / 3)); } },
        { "plain uncompressed chunk", [&] (const juce::File& f) { writeBytes (f, plainChunk); } },
        { "foreign vendor", [&] (const juce::File& f) { writeBytes (f, compressedXml ("<plugin vendor=\"1\" id=\"1517442671\"><parameters/><blocks/></plugin>")); } },
        { "foreign product", [&] (const juce::File& f) { writeBytes (f, compressedXml ("<plugin vendor=\"1263294030\" id=\"2\"><parameters/><blocks/></plugin>")); } },
        { "malformed XML", [&] (const juce::File& f) { writeBytes (f, compressedBytes (brokenXml)); } },
        { "chunk with a hostile length", [&] (const juce::File& f) {
              juce::MemoryBlock chunk ("VC2!\xff\xff\xff\x7f<p", 10);
              writeBytes (f, compressedBytes (chunk));
          } },
    };
    int n = 0;
    for (const auto& row : rows)
    {
        const auto file = folder.getChildFile ("case" + juce::String (n++) + ".zarvo");
        row.make (file);
        // Each bad file makes loadPresetFile return false and leaves the captured state untouched.
        EXPECT_FALSE (engine.loadPresetFile (file)) << row.name;
        expectSameState (EngineStateCopy (engine), before);
    }
    // A default-constructed file with no path is refused the same way.
    EXPECT_FALSE (engine.loadPresetFile (juce::File()));
    expectSameState (EngineStateCopy (engine), before);
}

TEST_F (HostState, MapFileLoadedAsAPresetResetsEveryUnlockedItem)
{
    const auto map = folder.getChildFile ("m.mmap");
    // The map is saved before randomise, so its file holds the initial mapping.
    engine.getMidiMap().saveToFile (map);
    juce::Random random (31);
    randomise (engine, random);
    engine.getParameter (Param::osc1SubOsc)->setLocked (true);
    const float locked = engine.getParameter (Param::osc1SubOsc)->getCurrentValue();

    // A map file loaded as a preset succeeds and resets every unlocked parameter and every block
    // to its default, while the locked parameter keeps its randomised value.
    ASSERT_TRUE (engine.loadPresetFile (map));
    for (int i = 0; i < engine.getNumParameters(); ++i)
        if (i != Param::osc1SubOsc)
        {
            EXPECT_EQ (engine.getParameter (i)->getCurrentValue(), engine.getParameter (i)->getDefaultValue()) << i;
        }
    EXPECT_EQ (engine.getParameter (Param::osc1SubOsc)->getCurrentValue(), locked);
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
        EXPECT_EQ (engine.getDataBlock (i)->getData(), engine.getDataBlock (i)->getDefaultData()) << i;
}

TEST_F (HostState, SavingOverAFileReplacesItWholeAndAFailedSaveKeepsIt)
{
    const auto file = folder.getChildFile ("keep.zarvo");
    ASSERT_TRUE (engine.savePresetFile (file));
    juce::MemoryBlock first;
    file.loadFileAsData (first);

    engine.getParameter (Param::masterVolume)->setValue (engine.getParameter (Param::masterVolume)->denormalise (0.123f));
    ASSERT_TRUE (engine.savePresetFile (file));
    juce::MemoryBlock second;
    file.loadFileAsData (second);
    // The second save differs from the first by the volume change, so the file was rewritten.
    EXPECT_NE (first, second);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counting with and without hidden files both give one entry, so no temporary file remains
    // beside the preset.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no temporary left

    // A save into a folder that does not exist fails and writes nothing.
    EXPECT_FALSE (engine.savePresetFile (folder.getChildFile ("nowhere").getChildFile ("x.zarvo")));
    // Saving onto an existing folder fails, and the folder stays a folder.
    EXPECT_FALSE (engine.savePresetFile (folder)); // a folder is not replaced
    EXPECT_TRUE (folder.isDirectory());
}

//==============================================================================
TEST_F (HostState, InitialStateIsTheBuiltInDefaultsWithoutADefaultPreset)
{
    juce::Random random (1);
    randomise (engine, random);
    engine.getMidiMap().setLearnTarget (Param::limiter, true);
    engine.getMidiMap().handleController (2, 0.0f);
    // Without a default preset file, loadInitialState can only fall back to the built-in defaults.
    ASSERT_FALSE (engine.getDefaultPresetPath().exists());

    EXPECT_TRUE (engine.loadInitialState());
    for (int i = 0; i < engine.getNumParameters(); ++i)
        EXPECT_EQ (engine.getParameter (i)->getCurrentValue(), engine.getParameter (i)->getDefaultValue()) << i;
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
        EXPECT_EQ (engine.getDataBlock (i)->getData(), engine.getDataBlock (i)->getDefaultData()) << i;
    // Controller 2, mapped before the reset, stays mapped.
    EXPECT_EQ (engine.getMidiMap().getSlot (2), Param::limiter); // the map is not part of a sound
}

TEST_F (HostState, DefaultPresetIsSavedLoadedByNewInstancesAndReset)
{
    const auto presets = getDataFolder().getChildFile ("Plug-In Presets");
    ASSERT_TRUE (presets.createDirectory());
    // The default preset is the file "Default Preset" inside "Plug-In Presets" in the data folder.
    EXPECT_EQ (engine.getDefaultPresetPath(), presets.getChildFile ("Default Preset"));

    auto* p = engine.getParameter (Param::masterVolume);
    const float chosen = p->denormalise (0.321f);
    p->setValue (chosen);
    ASSERT_TRUE (engine.saveDefaultPreset());
    ASSERT_TRUE (engine.getDefaultPresetPath().existsAsFile());

    {
        EngineInstance next; // starts on the default preset
        EXPECT_EQ (next.engine.getParameter (Param::masterVolume)->getCurrentValue(), chosen);
        next.engine.getParameter (Param::masterVolume)->setValue (p->getDefaultValue());
        // loadInitialState reloads the saved default, bringing back the volume changed just
        // before.
        next.engine.loadInitialState();
        EXPECT_EQ (next.engine.getParameter (Param::masterVolume)->getCurrentValue(), chosen);
    }

    // Reset deletes the file and returns this engine's parameters to their defaults.
    engine.resetDefaultPreset();
    EXPECT_FALSE (engine.getDefaultPresetPath().exists());
    EXPECT_EQ (p->getCurrentValue(), p->getDefaultValue());

    // A damaged default preset leaves the built-in defaults.
    engine.getDefaultPresetPath().replaceWithText ("not a preset");
    {
        EngineInstance next;
        EXPECT_EQ (next.engine.getParameter (Param::masterVolume)->getCurrentValue(), p->getDefaultValue());
    }
    // Removing the data folder keeps this default preset away from instances in later tests.
    getDataFolder().deleteRecursively();
}

TEST_F (HostState, StartUpTakesTuningStealingAndMapFromTheSettings)
{
    const auto data = getDataFolder();
    ASSERT_TRUE (data.createDirectory());
    const auto map = data.getChildFile ("mine.mmap");
    engine.getMidiMap().setLearnTarget (Param::noiseOscPower, true);
    engine.getMidiMap().handleController (33, 0.0f);
    engine.getMidiMap().saveToFile (map);

    {
        // Each SettingsStore lives in its own block, so it is gone before the next instance reads
        // the settings file.
        SettingsStore settings;
        settings.setFile (data.getChildFile ("settings"));
        settings.addDefaultString ("defaultMidimap", {});
        settings.addDefaultFloat ("referenceTuningFreq", 440.0f);
        settings.addDefaultBool ("polyphonyStealing");
        settings.setString ("defaultMidimap", map.getFullPathName());
        settings.setFloat ("referenceTuningFreq", 415.0f);
        settings.setBool ("polyphonyStealing", false);
    }
    {
        EngineInstance next;
        EXPECT_EQ (getReferenceTuning(), 440.0f); // 415 is outside 420..460
        EXPECT_FALSE (next.engine.getPolyphonyStealing());
        // The map named by defaultMidimap is loaded at start-up, so controller 33 is mapped with
        // no learning on this instance.
        EXPECT_EQ (next.engine.getMidiMap().getSlot (33), Param::noiseOscPower);
    }
    {
        SettingsStore settings;
        settings.setFile (data.getChildFile ("settings"));
        settings.addDefaultFloat ("referenceTuningFreq", 440.0f);
        settings.setFloat ("referenceTuningFreq", 432.0f);
    }
    {
        EngineInstance next;
        // 432 lies within 420..460 and is taken.
        EXPECT_EQ (getReferenceTuning(), 432.0f);
    }
    data.deleteRecursively();
}

TEST_F (HostState, FilterLinkFollowsFromTheFirstBlockAfterALoadThatTurnsItOn)
{
    const auto setNormalised = [] (BaseParameter* p, float x) { p->setValue (p->denormalise (x)); };

    EngineInstance source;
    setNormalised (source.engine.getParameter (Param::flt1Cutoff), 0.2f);
    setNormalised (source.engine.getParameter (Param::flt2Cutoff), 0.5f);
    // Normalised cutoffs of 0.2 and 0.5, with the link turned on.
    setNormalised (source.engine.getParameter (Param::fltLink), 1.0f);
    juce::MemoryBlock chunk;
    source.engine.getState (chunk);
    const auto preset = folder.getChildFile ("linked.zarvo");
    ASSERT_TRUE (source.engine.savePresetFile (preset));

    for (const bool fromPreset : { false, true })
    {
        EngineInstance target;
        // Pending messages are flushed first, so only the load and the next tick can turn the link
        // on.
        dispatchPendingMessages();
        ASSERT_FALSE (target.engine.isFilterLinkOn());
        if (fromPreset)
            ASSERT_TRUE (target.engine.loadPresetFile (preset));
        else
            target.engine.setState (chunk.getData(), (int) chunk.getSize());
        target.engine.advanceTick(); // the next host block, with no message loop
        EXPECT_TRUE (target.engine.isFilterLinkOn()) << fromPreset;

        setNormalised (target.engine.getParameter (Param::flt1Cutoff), 0.3f);
        target.engine.advanceTick();
        // The link keeps the 0.3 gap between cutoffs: moving filter 1 from 0.2 to 0.3 brings
        // filter 2 from 0.5 to 0.6.
        EXPECT_NEAR (target.engine.getNormalisedParameter (Param::flt2Cutoff, false, false), 0.6f, 1e-5f) << fromPreset;
    }
}

TEST_F (HostState, PresetLoadAsksTheAudioThreadForThePanic)
{
    const auto file = folder.getChildFile ("panic.zarvo");
    ASSERT_TRUE (engine.savePresetFile (file));
    auto& queue = instance.wrapper.getMidiQueue();
    // Note 60 is held in the wrapper's MIDI queue before the load.
    queue.updateHeldNotes (60, true);

    ASSERT_TRUE (engine.loadPresetFile (file));
    EXPECT_EQ (queue.getNumHeldKeys(), 1); // nothing cleared off the audio thread

    instance.wrapper.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // The first processed block carries out the panic the load asked for, and the held note is
    // released.
    instance.wrapper.processBlock (buffer, midi);
    EXPECT_EQ (queue.getNumHeldKeys(), 0);
}

//==============================================================================
namespace
{
// Joins times copies of piece; used to build nesting 10,000 levels deep.
std::string repeated (const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

/** The chunk form around any text, well-formed or not. */
juce::MemoryBlock rawChunk (const std::string& text)
{
    // writeInt writes little-endian, so the form is the 4-byte magic, the text length, the text
    // and one zero byte: 8 + size + 1 bytes.
    juce::MemoryOutputStream out;
    out.writeInt ((int) XmlChunk::magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

struct HostileText
{
    const char* name;
    std::string text;
    // refused says whether a preset load of the text must fail; a text that loads must still
    // change nothing.
    bool refused;
};

/** Documents with our own root that hung or crashed the host through the XML reader the
    program used before: a processing instruction followed by text never returned, '/>' or
    '</' in values or text hid 10,000 levels of nesting from the guard (and overflowed the
    stack), and "&#x" at the end was read past. */
std::vector<HostileText> hostileTexts (const std::string& root)
{
    const auto open = "<" + root + " vendor=\"1263294030\" id=\"1517442671\">";
    const auto close = "</" + root + ">";
    return {
        { "processing instruction before text", open + "<?a?>x" + close, false },
        { "nesting behind '/>' in values", open + repeated ("<a v=\"/>\">", 10000) + repeated ("</a>", 10000) + close, true },
        { "nesting behind '</' in values", open + repeated ("<a v=\"</\">", 10000) + repeated ("</a>", 10000) + close, true },
        { "nesting behind '/>' in text", open + repeated ("<a>/>", 10000) + repeated ("</a>", 10000) + close, true },
        { "reference cut at the end", open + "<parameters v=\"&#x", true },
    };
}
} // namespace

TEST_F (HostState, HostileXmlInAChunkReturnsAndChangesNothing)
{
    juce::Random random (19);
    randomise (engine, random);
    engine.setPolyphonyStealing (false);
    setReferenceTuning (450.0f);
    const EngineStateCopy before (engine);

    // "<x><?a?>x</x>" has 13 characters, so its chunk is 4 + 4 + 13 + 1 = 22 bytes, and its root
    // is not the plugin's.
    std::vector<std::pair<std::string, juce::MemoryBlock>> chunks { { "22-byte chunk", rawChunk ("<x><?a?>x</x>") } };
    ASSERT_EQ (chunks[0].second.getSize(), 22u);
    for (const auto& hostile : hostileTexts ("plugin"))
        if (hostile.refused)
            chunks.emplace_back (hostile.name, rawChunk (hostile.text));

    for (const auto& [name, chunk] : chunks)
    {
        engine.setState (chunk.getData(), (int) chunk.getSize());
        // The same bytes go through the engine and through the wrapper's host entry point, and
        // neither may change the state.
        instance.wrapper.setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectSameState (EngineStateCopy (engine), before);
        EXPECT_EQ (getReferenceTuning(), 450.0f) << name;
        EXPECT_FALSE (engine.getPolyphonyStealing()) << name;
    }
}

TEST_F (HostState, HostileXmlInPresetAndMapFilesReturnsAndChangesNothing)
{
    juce::Random random (20);
    randomise (engine, random);
    const EngineStateCopy before (engine);

    int n = 0;
    for (const auto& hostile : hostileTexts ("plugin"))
    {
        const auto chunk = rawChunk (hostile.text);
        const auto compressed = ChunkFile::compress (chunk.getData(), chunk.getSize());
        const auto file = folder.getChildFile ("hostile" + juce::String (n++) + ".zarvo");
        writeBytes (file, compressed);

        // Only the processing-instruction text loads as a preset; each refused text is also tried
        // as a controller map file.
        EXPECT_EQ (engine.loadPresetFile (file), ! hostile.refused) << hostile.name;
        if (hostile.refused)
            engine.getMidiMap().loadFromFile (file);
        expectSameState (EngineStateCopy (engine), before);
    }
}

TEST_F (HostState, HostileSettingsOrDefaultPresetLeaveNewInstancesOnTheirDefaults)
{
    const auto data = getDataFolder();
    const auto presets = data.getChildFile ("Plug-In Presets");
    ASSERT_TRUE (presets.createDirectory());
    const auto settingsTexts = hostileTexts ("pluginInfo");
    const auto presetTexts = hostileTexts ("plugin");
    for (size_t i = 0; i < presetTexts.size(); ++i)
    {
        // The settings file is written in plain chunk form with the pluginInfo root, and the
        // default preset is compressed with the plugin root; each pair shares one hostile
        // construction.
        writeBytes (data.getChildFile ("settings"), rawChunk (settingsTexts[i].text));
        const auto preset = rawChunk (presetTexts[i].text);
        writeBytes (engine.getDefaultPresetPath(), ChunkFile::compress (preset.getData(), preset.getSize()));

        setReferenceTuning (440.0f);
        EngineInstance next;
        for (int p = 0; p < next.engine.getNumParameters(); ++p)
            EXPECT_EQ (next.engine.getParameter (p)->getCurrentValue(), next.engine.getParameter (p)->getDefaultValue())
                << presetTexts[i].name << ", parameter " << p;
        // Stealing on and tuning 440 are what a new instance must show when the settings file is
        // refused.
        EXPECT_TRUE (next.engine.getPolyphonyStealing()) << settingsTexts[i].name;
        EXPECT_EQ (getReferenceTuning(), 440.0f) << settingsTexts[i].name;
    }
    // Deleting the data folder keeps both hostile files away from later tests.
    data.deleteRecursively();
}
