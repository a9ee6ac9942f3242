/*
 * Drives a NoiseOscMenu over a temporary folder of WAV files and checks three things through the
 * UI harness: the popup rows it builds, what picking an item, stepping with the arrow buttons or
 * importing through a file chooser writes into the engine's sample and file-reference blocks, and
 * the alert it raises when a file fails. The fixture writes the files before the plugin fixture
 * starts, and builds the menu last. The helpers openMenu, choose and importThroughChooser click
 * the menu and then answer the harness's newest menu or chooser, so each answer must follow the
 * click that opened it.
 */
#include "controls/NoiseOscMenu.h"
#include "core/BlockFileRef.h"
#include "core/BlockIds.h"
#include "core/DataFolder.h"
#include "core/SampleLimit.h"
#include "core/WavTestFiles.h"
#include "engine/NoiseSampleRecord.h"
#include "support/PluginFixture.h"
#include "support/TempHome.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zarvo;
using namespace zarvo::test;

namespace
{

/** A 16-bit stereo WAV of n frames at 48 kHz, every sample non-zero. */
wavtest::Bytes stereoWav (int frames)
{
    // Samples are interleaved, two per frame, left then right.
    wavtest::Bytes data;
    // i % 7 runs 0..6, so values cycle 1000, 1100, ... 1600 and none is zero; each is stored as
    // its 16-bit two's complement pattern.
    for (int i = 0; i < 2 * frames; ++i)
        wavtest::put16 (data, (uint32_t) (uint16_t) (int16_t) (1000 + (i % 7) * 100));
    // Only channels and rate are set; the sample size comes from Format's defaults.
    return wavtest::wav (wavtest::Format().withChannels (2).withRate (48000), data);
}

/** An 8-bit mono WAV of n frames (small on disk for long samples). */
wavtest::Bytes longMonoWav (int64_t frames)
{
    // One byte per frame at 8 bits, so even maxSampleFrames + 1 frames stays about that many bytes
    // plus the header.
    wavtest::Bytes data ((size_t) frames);
    // Values alternate every 32 frames between 192 and 64, around the unsigned 8-bit centre 128.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (uint8_t) (128 + 64 * ((i / 32) % 2 == 0 ? 1 : -1));
    // Only the bit depth is set; channels and rate come from Format's defaults.
    return wavtest::wav (wavtest::Format().withBits (8), data);
}

juce::File writeFile (const juce::File& file, const wavtest::Bytes& bytes)
{
    // Creating the parent lets nested paths such as "Bass/Deep.wav" be written; replaceWithData
    // then overwrites any earlier file.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// One popup item flattened into comparable fields, so whole menus can be checked with a single
// EXPECT_EQ and printed on failure.
struct ItemRow
{
    int id;
    juce::String text;
    bool ticked, enabled, submenu;

    bool operator== (const ItemRow& o) const
    {
        return id == o.id && text == o.text && ticked == o.ticked && enabled == o.enabled && submenu == o.submenu;
    }
};

// Flags are printed only where they differ from an enabled, unticked leaf item, keeping failure
// messages short.
std::ostream& operator<< (std::ostream& os, const ItemRow& r)
{
    return os << "{" << r.id << " \"" << r.text << "\"" << (r.ticked ? " ticked" : "") << (r.enabled ? "" : " disabled")
              << (r.submenu ? " submenu" : "") << "}";
}

std::vector<ItemRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<ItemRow> rows;
    // Separators become "--" and count as enabled, so every separator equals separatorRow; submenu
    // only records that one exists, and its items are read separately.
    for (const auto& item : TestUiEnvironment::itemsOf (menu))
        rows.push_back ({ item.itemID, item.isSeparator ? juce::String ("--") : item.text, item.isTicked,
                          item.isSeparator || item.isEnabled, item.subMenu != nullptr });
    return rows;
}

const ItemRow separatorRow { 0, "--", false, true, false };

/** The folder tree "Bass/Deep.wav", "Air.wav", "Zap.WAV" (and a text file, not listed), with
    a different length per file so the imported sample names its file; a sample outside. */
class NoiseOscMenuTest : public PluginFixture
{
protected:
    // Each file has its own length, so sampleFrames alone tells which file was decoded.
    static constexpr int deepFrames = 300, airFrames = 100, zapFrames = 200, outsideFrames = 50;

    void SetUp() override
    {
        samples = getDataFolder().getChildFile ("Noise Samples");
        deep = writeFile (samples.getChildFile ("Bass/Deep.wav"), stereoWav (deepFrames));
        air = writeFile (samples.getChildFile ("Air.wav"), stereoWav (airFrames));
        zap = writeFile (samples.getChildFile ("Zap.WAV"), stereoWav (zapFrames));
        samples.getChildFile ("notes.txt").replaceWithText ("not a sample");
        // outside lies under the temporary home, not in the samples folder, so its stored
        // reference has to climb out with "../".
        outside = writeFile (home.getFolder().getChildFile ("elsewhere/Outside.wav"), stereoWav (outsideFrames));

        // The files exist before the base fixture starts; makeMenu comes after because it
        // dereferences engine.
        PluginFixture::SetUp();
        makeMenu();
    }

    void TearDown() override
    {
        // The menu was built on *engine, so it goes before the base teardown.
        menu.reset();
        PluginFixture::TearDown();
    }

    void makeMenu()
    {
        // The old menu is destroyed before the new one is built; tests use this to stand for a new
        // window that only learns the state from the blocks.
        menu.reset();
        // The same strip serves both arrow buttons.
        menu = std::make_unique<NoiseOscMenu> (*engine, &arrows, &arrows);
    }

    DataBlock& sampleBlock() { return *engine->getDataBlock (Block::noiseSample); }
    DataBlock& referenceBlock() { return *engine->getDataBlock (Block::noiseSampleFile); }

    /** The frames of the sample block's record (0: white noise). */
    int sampleFrames()
    {
        const auto& data = sampleBlock().getData();
        // The block's bytes are copied because readNoiseSampleRecord takes a byte vector; a record
        // of 0 frames means white noise.
        const std::vector<unsigned char> bytes (static_cast<const unsigned char*> (data.getData()),
                                                static_cast<const unsigned char*> (data.getData()) + data.getSize());
        return readNoiseSampleRecord (&bytes).frames;
    }

    juce::String storedReference()
    {
        // Resolved against the samples folder, a file in the tree reads "Bass/Deep.wav" and one
        // outside reads as a "../" path.
        BlockFileRef reference (samples);
        reference.readFromBlock (referenceBlock());
        return reference.getRelativePath();
    }

    /** Clicks the menu; its items. */
    std::vector<ItemRow> openMenu()
    {
        // (80, 15) lies inside the 176 x 30 menu; the harness records the popup that opens in
        // ui.menus.
        menu->mouseDown (mouseAt (*menu, 80, 15));
        EXPECT_FALSE (ui.menus.empty());
        return rowsOf (ui.menus.back().menu);
    }

    void choose (int id)
    {
        openMenu();
        // The harness answers the most recently opened popup with this id.
        ui.answer (id);
    }

    void importThroughChooser (const juce::File& file)
    {
        choose (NoiseOscMenu::importId);
        // The chooser exists only after the import item was chosen, so this order is required.
        ui.answerChooser (file);
    }

    TempHome home;
    TestUiEnvironment ui;
    // 30 x 38 frames, the size the arrow buttons get in the first test.
    FilmStrip arrows = makeColourStrip (2, 30, 38);
    juce::File samples, deep, air, zap, outside;
    std::unique_ptr<NoiseOscMenu> menu;
};

} // namespace

TEST_F (NoiseOscMenuTest, MenuWithoutASampleFromTheTreeAndFromOutside)
{
    // The next button sits at 176 - 30 = 146; y = -4 lets the 38-pixel buttons overhang the
    // 30-pixel menu by 4 above and below.
    EXPECT_EQ (menu->getBounds(), juce::Rectangle<int> (676, 184, 176, 30));
    EXPECT_EQ (menu->getNextButton().getBounds(), juce::Rectangle<int> (146, -4, 30, 38));
    EXPECT_EQ (menu->getPreviousButton().getBounds(), juce::Rectangle<int> (0, -4, 30, 38));

    // Nothing referenced: white noise, and only it ticked.
    EXPECT_EQ (menu->getShownName(), "White Noise");
    // "Bass" is a submenu row with id 0, loose files follow it, "Zap.WAV" is listed despite its
    // upper-case extension and "notes.txt" is absent.
    const std::vector<ItemRow> plain {
        { 200000, "White Noise", true, true, false },
        { 200001, "Import WAV file...", false, true, false },
        separatorRow,
        { 0, "Bass", false, true, true },
        { 200004, "Air", false, true, false },
        { 200005, "Zap", false, true, false },
    };
    EXPECT_EQ (openMenu(), plain);
    const auto items = TestUiEnvironment::itemsOf (ui.menus.back().menu);
    // Index 3 is the Bass row, after white noise, import and the separator.
    const auto* bass = items[3].subMenu.get();
    ASSERT_NE (bass, nullptr);
    EXPECT_EQ (rowsOf (*bass), (std::vector<ItemRow> { { 200003, "Deep", false, true, false } }));

    // A file of the tree: it plays, its item and the folders leading to it are ticked.
    ui.answer (200003);
    EXPECT_EQ (sampleFrames(), deepFrames);
    EXPECT_EQ (storedReference(), "Bass/Deep.wav");
    EXPECT_EQ (menu->getShownName(), "Deep");
    auto rows = openMenu();
    EXPECT_FALSE (rows[0].ticked);
    EXPECT_TRUE (rows[3].ticked); // "Bass"
    EXPECT_FALSE (rows[4].ticked);

    // A file from elsewhere: the ticked, disabled "User sample" line above the tree.
    ui.answer (0);
    importThroughChooser (outside);
    const auto& request = ui.choosers.back().request;
    EXPECT_EQ (request.title, "Import WAV file...");
    EXPECT_EQ (request.start, samples);
    EXPECT_EQ (request.patterns, "*.wav;*.WAV");
    EXPECT_EQ (request.mode, UiEnvironment::FileRequest::Mode::openFile);
    EXPECT_EQ (sampleFrames(), outsideFrames);
    // The path climbs from the samples folder up to the temporary home, then down into
    // "elsewhere".
    EXPECT_EQ (storedReference(), "../../../../elsewhere/Outside.wav");
    EXPECT_EQ (menu->getShownName(), "Outside");
    rows = openMenu();
    ASSERT_GE (rows.size(), 4u);
    EXPECT_FALSE (rows[0].ticked);
    // With a sample from outside, the extra line takes row 2 and pushes the separator to row 3, so
    // nothing in the tree below is ticked.
    EXPECT_EQ (rows[2].text, "User sample : Outside");
    EXPECT_TRUE (rows[2].ticked);
    EXPECT_FALSE (rows[2].enabled);
    EXPECT_EQ (rows[3], separatorRow);
    for (size_t i = 4; i < rows.size(); ++i)
        EXPECT_FALSE (rows[i].ticked) << rows[i];
    EXPECT_TRUE (ui.alerts.empty());
}

TEST_F (NoiseOscMenuTest, ArrowsStepThroughTheTreeWrappingAroundAndImport)
{
    // Tree order: Bass/Deep, Air, Zap. From nothing, next takes the first file.
    struct Step { bool next; int frames; const char* reference; };
    // Three nexts walk the tree, the fourth wraps to Deep, one previous wraps from Deep to Zap,
    // and another steps back to Air.
    const Step steps[] = {
        { true, deepFrames, "Bass/Deep.wav" }, { true, airFrames, "Air.wav" },   { true, zapFrames, "Zap.WAV" },
        { true, deepFrames, "Bass/Deep.wav" }, { false, zapFrames, "Zap.WAV" }, { false, airFrames, "Air.wav" },
    };
    for (const auto& step : steps)
    {
        menu->buttonClicked (step.next ? &menu->getNextButton() : &menu->getPreviousButton());
        EXPECT_EQ (sampleFrames(), step.frames) << step.reference;
        EXPECT_EQ (storedReference(), step.reference);
    }

    // The reference reaches a new menu (a new window) through the block: it shows the name
    // and steps on from there, without decoding the file again.
    makeMenu();
    // The name comes from the reference block alone, and stepping continues from Air's place in
    // the tree.
    EXPECT_EQ (menu->getShownName(), "Air");
    menu->buttonClicked (&menu->getNextButton());
    EXPECT_EQ (storedReference(), "Zap.WAV");
}

TEST_F (NoiseOscMenuTest, WhiteNoiseClearsBothBlocksAtOnce)
{
    // Air is chosen first so there is a sample for white noise to clear.
    choose (200004);
    ASSERT_EQ (sampleFrames(), airFrames);
    choose (NoiseOscMenu::whiteNoiseId);
    EXPECT_EQ (sampleBlock().getData(), sampleBlock().getDefaultData());
    EXPECT_EQ (referenceBlock().getData(), referenceBlock().getDefaultData());
    EXPECT_EQ (menu->getShownName(), "White Noise");
    // Any notifications the two block changes queued are delivered here and must leave the name as
    // it was.
    dispatchPendingMessages(); // the blocks' own notifications change nothing further
    EXPECT_EQ (menu->getShownName(), "White Noise");
    EXPECT_TRUE (openMenu()[0].ticked);
}

TEST_F (NoiseOscMenuTest, FilesThatDoNotImportLeaveBothBlocksAndAreReported)
{
    choose (200004); // Air plays
    const auto sampleBefore = sampleBlock().getData();
    const auto referenceBefore = referenceBlock().getData();

    const auto folder = home.getFolder().getChildFile ("bad");
    folder.createDirectory();
    auto good = stereoWav (10);
    // Each file fails differently: empty, cut to 30 bytes of a valid file, text, one frame over
    // the limit, and absent.
    std::vector<juce::File> files {
        writeFile (folder.getChildFile ("empty.wav"), {}),
        writeFile (folder.getChildFile ("truncated.wav"), wavtest::Bytes (good.begin(), good.begin() + 30)),
        writeFile (folder.getChildFile ("text.wav"), wavtest::text ("RIFF is not enough")),
        writeFile (folder.getChildFile ("toolong.wav"), longMonoWav (maxSampleFrames + 1)),
        folder.getChildFile ("missing.wav"),
    };
    const auto fifo = folder.getChildFile ("fifo.wav");
    // A named pipe; ASSERT stops the test if the system refuses to create it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    files.push_back (fifo);
    const auto zero = folder.getChildFile ("zero.wav");
    // A link to a device that never ends, so reading it has no natural end.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    files.push_back (zero);

    for (const auto& file : files)
    {
        // Counted per file, so each failure must add exactly one alert.
        const auto alerts = ui.alerts.size();
        importThroughChooser (file);
        EXPECT_EQ (sampleBlock().getData(), sampleBefore) << file.getFileName();
        EXPECT_EQ (referenceBlock().getData(), referenceBefore) << file.getFileName();
        EXPECT_EQ (menu->getShownName(), "Air");
        ASSERT_EQ (ui.alerts.size(), alerts + 1) << file.getFileName();
        EXPECT_TRUE (ui.alerts.back().message.contains (file.getFullPathName()));
    }
}

TEST_F (NoiseOscMenuTest, AFileInTheTreeThatFailsIsSteppedPast)
{
    // "Broken.wav" sorts between "Air.wav" and "Zap.WAV" and cannot be decoded.
    const auto broken = samples.getChildFile ("Broken.wav"); // between Air and Zap
    ASSERT_TRUE (broken.replaceWithText ("not audio"));
    // Rebuilt so the menu's listing includes the new file.
    makeMenu();

    choose (200004); // Air
    // Next from Air reaches Broken, which fails with one alert and leaves Air playing.
    menu->buttonClicked (&menu->getNextButton());
    EXPECT_EQ (sampleFrames(), airFrames);
    EXPECT_EQ (storedReference(), "Air.wav");
    EXPECT_EQ (ui.alerts.size(), 1u);
    // This click lands on Zap, not on Broken again, so the menu's place moved past the failed file
    // even though the blocks still name Air.
    menu->buttonClicked (&menu->getNextButton());
    EXPECT_EQ (sampleFrames(), zapFrames);
    EXPECT_EQ (storedReference(), "Zap.WAV");
}

TEST_F (NoiseOscMenuTest, ALoadedReferenceShowsItsNameWithoutDecodingTheFileAgain)
{
    // A state names an existing file outside the folders; the sample came with the state (here: none).
    writeFileRefToBlock ("../../../../elsewhere/Outside.wav", referenceBlock());
    // The change is delivered as an asynchronous block update, the way loaded state arrives.
    referenceBlock().triggerAsyncUpdate();
    dispatchPendingMessages();
    EXPECT_EQ (menu->getShownName(), "Outside");
    // Zero frames shows the file was only named, not decoded.
    EXPECT_EQ (sampleFrames(), 0);
    EXPECT_EQ (openMenu()[2].text, "User sample : Outside");
}

TEST_F (NoiseOscMenuTest, TheLongestSampleSurvivesTheHostChunkIntoANewInstance)
{
    // Exactly maxSampleFrames imports, while one frame more failed above, so the limit is
    // inclusive.
    const auto longest = writeFile (samples.getChildFile ("Longest.wav"), longMonoWav (maxSampleFrames));
    importThroughChooser (longest);
    ASSERT_EQ (sampleFrames(), (int) maxSampleFrames);
    EXPECT_TRUE (ui.alerts.empty());

    juce::MemoryBlock chunk;
    // The whole state goes through a host chunk into a second processor.
    plugin->getStateInformation (chunk);
    std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
    fresh->setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto* freshEngine = dynamic_cast<JuceProcessorWrapper&> (*fresh).getEngine();
    // EXPECT_TRUE with == keeps gtest from printing both large blocks on failure.
    EXPECT_TRUE (freshEngine->getDataBlock (Block::noiseSample)->getData() == sampleBlock().getData());
    EXPECT_EQ (freshEngine->getDataBlock (Block::noiseSampleFile)->getData(), referenceBlock().getData());
}
