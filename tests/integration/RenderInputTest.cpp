// What the render host reads from the command line and from files.

#include "MidiFileLoader.h"
#include "NoteList.h"
#include "StateFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// Turns each event into its sample position and its bytes as two-digit lowercase hex, each
// followed by a space, so a whole buffer compares as one vector; a note-on on channel 1 for key 60
// at velocity 100 becomes "90 3c 64 ".
std::vector<std::pair<int, std::string>> listOf (const juce::MidiBuffer& midi)
{
    std::vector<std::pair<int, std::string>> list;
    for (const auto metadata : midi)
    {
        std::string bytes;
        for (int i = 0; i < metadata.numBytes; ++i)
            bytes += juce::String::toHexString (metadata.data[i]).paddedLeft ('0', 2).toStdString() + " ";
        list.emplace_back (metadata.samplePosition, bytes);
    }
    return list;
}

//==============================================================================
TEST (NoteListTest, NotesBecomeOnsAndOffsAtSamplePositions)
{
    std::vector<NoteList::Note> notes;
    // Every note here ends by 1 s, well inside the 3600 s bound, which the "end by" case below
    // shows is where a note's end is checked.
    ASSERT_EQ (NoteList::parse ("60@0:1, 64@0.5:0.25:90", 3600.0, notes), "");
    ASSERT_EQ (notes.size(), 2u);
    // The end is the latest note end: 0 + 1 = 1 s for key 60, against 0.5 + 0.25 = 0.75 s for key
    // 64.
    EXPECT_DOUBLE_EQ (NoteList::getEndSeconds (notes), 1.0);

    // Key 64 turns off at 0.75 s × 48000 = 36000, ahead of key 60 at 1 s = 48000, so events come
    // in time order, not in note order; hex 64 is 100 and 5a is 90.
    const std::vector<std::pair<int, std::string>> expected {
        { 0, "90 3c 64 " },       // default velocity 100
        { 24000, "90 40 5a " },   // 0.5 s at 48 kHz, velocity 90
        { 36000, "80 40 00 " },
        { 48000, "80 3c 00 " } };
    EXPECT_EQ (listOf (NoteList::toMidi (notes, 48000.0)), expected);
}

TEST (NoteListTest, ARepeatedKeyIsReleasedBeforeItStrikesAgain)
{
    std::vector<NoteList::Note> notes;
    ASSERT_EQ (NoteList::parse ("60@0:0.5,60@0.5:0.5", 3600.0, notes), "");
    const std::vector<std::pair<int, std::string>> expected {
        { 0, "90 3c 64 " }, { 500, "80 3c 00 " }, { 500, "90 3c 64 " }, { 1000, "80 3c 00 " } };
    EXPECT_EQ (listOf (NoteList::toMidi (notes, 1000.0)), expected);
}

TEST (NoteListTest, AVeryShortNoteStillLastsOneSample)
{
    std::vector<NoteList::Note> notes;
    ASSERT_EQ (NoteList::parse ("60@0:0.00001", 3600.0, notes), "");
    // 0.00001 s at 1000 Hz is a hundredth of a sample, yet the off lands one sample after the on,
    // not on the same sample.
    const std::vector<std::pair<int, std::string>> expected { { 0, "90 3c 64 " }, { 1, "80 3c 00 " } };
    EXPECT_EQ (listOf (NoteList::toMidi (notes, 1000.0)), expected);
}

TEST (NoteListTest, MalformedEntriesAreRejectedWithTheirNumber)
{
    struct Case { const char* text; const char* mentions; };
    // Each case names a word the error must contain; the last two show that entries are counted
    // from 1 and that an empty entry, even a trailing one, is counted.
    const Case cases[] = {
        { "", "empty" },
        { "60", "key@start" },
        { "60@0", "key@start" },
        { "60@0:1:100:5", "key@start" },
        { "128@0:1", "key" },
        { "-1@0:1", "key" },
        { "C4@0:1", "key" },
        { "60@-1:1", "start" },
        { "60@x:1", "start" },
        { "60@nan:1", "start" },
        { "60@0:0", "length" },
        { "60@0:inf", "length" },
        { "60@0:1e3", "length" },
        { "60@0:1:0", "velocity" },
        { "60@0:1:128", "velocity" },
        { "60@3599.5:1", "end by" },
        { "60@0:1,,64@0:1", "note 2" },
        { "60@0:1,64@0:1,", "note 3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The list starts with one note so the check below proves a failed parse clears it rather
        // than leaving it alone.
        std::vector<NoteList::Note> notes { NoteList::Note() };
        const auto error = NoteList::parse (c.text, 3600.0, notes);
        EXPECT_TRUE (error.contains (c.mentions)) << error;
        EXPECT_TRUE (notes.empty());
    }
}

TEST (NoteListTest, TheNumberOfNotesIsBounded)
{
    juce::StringArray entries;
    // The loop runs maxNotes + 1 times, one entry over the bound; removing one afterwards leaves
    // exactly maxNotes, which must parse.
    for (int i = 0; i <= NoteList::maxNotes; ++i)
        entries.add ("60@0:1");
    std::vector<NoteList::Note> notes;
    EXPECT_TRUE (NoteList::parse (entries.joinIntoString (","), 3600.0, notes).contains ("too many"));
    entries.remove (0);
    EXPECT_EQ (NoteList::parse (entries.joinIntoString (","), 3600.0, notes), "");
}

//==============================================================================
juce::MemoryBlock writeMidiFile (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    // The second argument writes a type 1 file, with each sequence as its own track.
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

TEST (MidiFileLoaderTest, TheTempoMapOfAnyTrackTimesEveryTrack)
{
    // 480 ticks per quarter. Conductor track: 120 bpm, then 60 bpm from tick 960.
    juce::MidiMessageSequence conductor, notes;
    // 500000 µs a quarter is 120 bpm, so at 480 ticks a quarter one tick is 1/960 s until tick
    // 960, where the quarter becomes 1 s.
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 960);
    // Tick 480 is 0.5 s, or sample 24000 at 48 kHz, and channel 2 gives status 0x91.
    notes.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 480);   // 0.5 s
    notes.addEvent (juce::MidiMessage::noteOff (2, 60), 1440);                      // 1 s + 480 ticks at 1 s a quarter = 2 s
    notes.addEvent (juce::MidiMessage::textMetaEvent (1, "a marker"), 1440);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (conductor);
    file.addTrack (notes);
    const auto data = writeMidiFile (file);

    MidiFileLoader::Result result;
    ASSERT_EQ (MidiFileLoader::loadFromData (data.getData(), data.getSize(), 48000.0, 3600.0, result), "");
    // The text meta event at tick 1440 is not among the expected events, so only channel messages
    // come through.
    const std::vector<std::pair<int, std::string>> expected { { 24000, "91 3c 64 " }, { 96000, "81 3c 00 " } };
    EXPECT_EQ (listOf (result.events), expected);
    EXPECT_DOUBLE_EQ (result.lengthSeconds, 2.0);
}

TEST (MidiFileLoaderTest, SmpteTimeBase)
{
    // 25 frames a second, 40 ticks a frame: one tick is a millisecond. A note on at tick 250.
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian (0);
    out.writeShortBigEndian (1);
    // A negative high byte marks SMPTE timing: 25 frames a second and 40 ticks a frame make 1000
    // ticks a second.
    out.writeByte ((char) -25);
    out.writeByte (40);
    // The delta 0x81 0x7A is a variable-length number, 1 × 128 + 122 = 250 ticks, so the note-on
    // lands at 0.25 s, sample 250 at 1000 Hz; 00 FF 2F 00 ends the track.
    const juce::uint8 track[] = { 0x81, 0x7A, 0x90, 64, 1, 0x00, 0xFF, 0x2F, 0x00 };
    out.write ("MTrk", 4);
    out.writeIntBigEndian ((int) sizeof (track));
    out.write (track, sizeof (track));

    MidiFileLoader::Result result;
    ASSERT_EQ (MidiFileLoader::loadFromData (out.getData(), out.getDataSize(), 1000.0, 3600.0, result), "");
    const std::vector<std::pair<int, std::string>> expected { { 250, "90 40 01 " } };
    EXPECT_EQ (listOf (result.events), expected);
}

TEST (MidiFileLoaderTest, DamagedOrHostileFilesAreRefused)
{
    // Builds a bare header chunk: the tag, length 6, then format, track count and division as
    // big-endian shorts.
    const auto header = [] (int format, int tracks, int division)
    {
        juce::MemoryOutputStream out;
        out.write ("MThd", 4);
        out.writeIntBigEndian (6);
        out.writeShortBigEndian ((short) format);
        out.writeShortBigEndian ((short) tracks);
        out.writeShortBigEndian ((short) division);
        return out.getMemoryBlock();
    };
    // A non-negative declaredSize lets the track claim more bytes than follow it.
    const auto withTrack = [] (juce::MemoryBlock head, std::initializer_list<int> bytes, int declaredSize = -1)
    {
        juce::MemoryOutputStream out;
        out.write (head.getData(), head.getSize());
        out.write ("MTrk", 4);
        out.writeIntBigEndian (declaredSize >= 0 ? declaredSize : (int) bytes.size());
        for (int b : bytes)
            out.writeByte ((char) b);
        return out.getMemoryBlock();
    };

    struct Case { const char* name; juce::MemoryBlock data; const char* mentions; };
    // 0xE700 is SMPTE with 0 ticks a frame, and 0x8028 gives 40 ticks a frame under a frame-rate
    // byte of -128.
    const Case cases[] = {
        { "not MIDI", juce::MemoryBlock ("RIFF....WAVE", 12), "not a readable" },
        { "header only, track missing", header (0, 1, 480), "not a readable" },
        { "track shorter than declared", withTrack (header (0, 1, 480), { 0, 0x90, 60, 100 }, 100), "not a readable" },
        { "zero ticks per quarter", withTrack (header (0, 1, 0), { 0, 0x90, 60, 100 }), "time base" },
        { "SMPTE with no ticks per frame", withTrack (header (0, 1, (short) 0xE700), { 0, 0x90, 60, 100 }), "time base" },
        { "SMPTE with an unknown frame rate", withTrack (header (0, 1, (short) 0x8028), { 0, 0x90, 60, 100 }), "time base" },
        // Four maximal delta times at 480 ticks a quarter and 120 bpm: beyond an hour.
        { "longer than allowed", withTrack (header (0, 1, 480), { 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100,
                                                                  0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0 }), "longer than" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MidiFileLoader::Result result;
        // A stale event placed in the result first shows that a refused file leaves the events
        // empty.
        result.events.addEvent (juce::MidiMessage::noteOn (1, 1, 1.0f), 0);
        const auto error = MidiFileLoader::loadFromData (c.data.getData(), c.data.getSize(), 48000.0, 3600.0, result);
        EXPECT_TRUE (error.contains (c.mentions)) << error;
        EXPECT_TRUE (result.events.isEmpty());
    }
}

TEST (MidiFileLoaderTest, RandomBytesNeverCrashTheReader)
{
    // A fixed seed makes each of the 500 attempts repeat the same bytes on every run.
    juce::Random random (42);
    juce::MemoryOutputStream valid;
    valid.write ("MThd", 4);
    valid.writeIntBigEndian (6);
    valid.writeShortBigEndian (1);
    valid.writeShortBigEndian (2);
    // Format 1 with two tracks at 96 ticks a quarter, so the same random track is appended twice
    // below to fill both.
    valid.writeShortBigEndian (96);
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        // A valid header followed by random track data, so the damage reaches the events.
        juce::MemoryBlock data (valid.getData(), valid.getDataSize());
        const int extra = random.nextInt (200);
        juce::MemoryOutputStream tail;
        tail.write ("MTrk", 4);
        // The declared length matches the random bytes that follow, so the damage is in the events
        // rather than in the chunk sizes.
        tail.writeIntBigEndian (extra);
        for (int i = 0; i < extra; ++i)
            tail.writeByte ((char) random.nextInt (256));
        data.append (tail.getData(), tail.getDataSize());
        data.append (tail.getData(), tail.getDataSize());

        MidiFileLoader::Result result;
        // The result is not checked, as a refusal is fine; what matters is that whatever does come
        // out is well formed.
        MidiFileLoader::loadFromData (data.getData(), data.getSize(), 44100.0, 3600.0, result);
        for (const auto metadata : result.events)
        {
            ASSERT_GE (metadata.samplePosition, 0);
            // Each kept event must start with a channel status from 0x80 to 0xEF and carry only
            // data bytes below 0x80.
            ASSERT_GE (metadata.data[0], 0x80);
            ASSERT_LT (metadata.data[0], 0xF0);
            for (int i = 1; i < metadata.numBytes; ++i)
                ASSERT_LT (metadata.data[i], 0x80);
        }
    }
}

//==============================================================================
juce::MemoryBlock zlibCompress (const juce::MemoryBlock& content)
{
    juce::MemoryOutputStream out;
    {
        // With JUCE's default window bits this writes a zlib stream, and the inner scope ends the
        // compressor so everything is flushed to out before it is read.
        juce::GZIPCompressorOutputStream zip (out, 9);
        zip.write (content.getData(), content.getSize());
    }
    return out.getMemoryBlock();
}

TEST (StateFileTest, APresetIsItsStateChunkCompressed)
{
    const juce::String chunk ("<state a=\"1\"/>");
    // The chunk is taken with its terminating zero byte, and the round trip must keep it.
    const juce::MemoryBlock content (chunk.toRawUTF8(), chunk.getNumBytesAsUTF8() + 1);
    const auto compressed = zlibCompress (content);

    juce::MemoryBlock state;
    ASSERT_EQ (StateFile::decompressPreset (compressed.getData(), compressed.getSize(), state), "");
    EXPECT_EQ (state, content);
}

TEST (StateFileTest, DamagedPresetsAreRefused)
{
    juce::MemoryBlock content (5000);
    // Random content hardly compresses, so the middle of the stream is deflate data and the damage
    // lands there.
    juce::Random (7).fillBitsRandomly (content.getData(), content.getSize());
    const auto good = zlibCompress (content);

    auto truncated = good;
    // Cutting 9 bytes removes the 4-byte Adler-32 trailer and some data before it.
    truncated.setSize (good.getSize() - 9);
    auto flipped = good;
    static_cast<char*> (flipped.getData())[good.getSize() / 2] ^= 0x10;
    auto badChecksum = good;
    // The last byte belongs to the Adler-32 trailer, so the data inflates but the check fails.
    static_cast<char*> (badChecksum.getData())[good.getSize() - 1] ^= 0x01;
    auto gzip = good;
    // Overwriting the first byte breaks the zlib header, as a gzip stream would.
    static_cast<char*> (gzip.getData())[0] = (char) 0x1f;

    struct Case { const char* name; juce::MemoryBlock data; };
    const Case cases[] = {
        { "empty", {} },
        { "not zlib", gzip },
        { "truncated", truncated },
        { "damaged data", flipped },
        { "wrong checksum", badChecksum },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The state starts as "old" so each case proves a refusal clears it.
        juce::MemoryBlock state ("old", 3);
        EXPECT_NE (StateFile::decompressPreset (c.data.getData(), c.data.getSize(), state), "");
        EXPECT_TRUE (state.isEmpty());
    }
}

TEST (StateFileTest, DecompressedSizeIsCapped)
{
    // A small file that inflates to a megabyte: taken at that cap, refused below it.
    constexpr size_t size = 1 << 20;
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip (out, 9);
        juce::HeapBlock<char> zeros (size, true);
        zip.write (zeros, size);
    }
    // A megabyte of zeros compresses to under 10000 bytes, which is the small-input, large-output
    // case the cap guards.
    ASSERT_LT (out.getDataSize(), (size_t) 10000);

    juce::MemoryBlock state;
    EXPECT_EQ (StateFile::decompressPreset (out.getData(), out.getDataSize(), state, size), "");
    EXPECT_EQ (state.getSize(), size);
    // One byte under the cap is refused, and the state from the accepted call above is cleared.
    EXPECT_TRUE (StateFile::decompressPreset (out.getData(), out.getDataSize(), state, size - 1).contains ("too large"));
    EXPECT_TRUE (state.isEmpty());
}

TEST (StateFileTest, WritingReplacesTheFileWhole)
{
    test::TempFolder temp;
    const auto target = temp["state.bin"];
    // The old content is longer than the new, so writing over it in place would leave its tail
    // behind and the read below would differ.
    ASSERT_TRUE (target.replaceWithText ("an older and longer content"));

    const juce::MemoryBlock data ("new", 3);
    ASSERT_EQ (StateFile::write (target, data), "");
    juce::MemoryBlock read;
    ASSERT_EQ (StateFile::readState (target, read), "");
    EXPECT_EQ (read, data);
    // Exactly one file in the folder means the write left nothing beside the target.
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A path under a folder that does not exist must fail rather than create it.
    EXPECT_NE (StateFile::write (temp["missing/state.bin"], data), "");
    // The read fails on a missing file and also clears the buffer, which still held "new".
    EXPECT_NE (StateFile::readState (temp["absent.bin"], read), "");
    EXPECT_TRUE (read.isEmpty());
}

} // namespace
} // namespace zarvo
