/*
 * Implements the four state fuzz targets, which the libFuzzer entry and the deterministic driver
 * both call. Each target turns its input into the bytes its path reads (shape), hands them to the
 * plug-in's own reader, either directly or through a file in the temporary folder, and then checks
 * its promises: an input the path cannot read leaves the engine as it was, and any load leaves
 * finite parameters, acceptable blocks and in-range controller slots. Every target shares the one
 * lazily built FuzzHost and the two counters behind inputsLoaded and inputsRefused. The seed
 * builders put the shared engine into a small state and turn what the plug-in writes into inputs,
 * each prefixed with its mode byte.
 */
#include "StateFuzzTargets.h"

#include "core/ChunkFile.h"
#include "core/DataFolder.h"
#include "core/JuceProcessorWrapper.h"
#include "core/SettingsStore.h"
#include "core/StateSerializer.h"
#include "core/XmlChunk.h"
#include "plugin/Processor.h"
#include "support/MessagePump.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace zarvo::fuzz
{

namespace
{
// Totals over every target, raised only by tally, so the driver works out per-target numbers from
// differences.
long numLoaded = 0, numRefused = 0;

// Aborting, rather than returning an error, makes libFuzzer and the sanitizer build report a crash
// and keep the input that caused it.
void fail (const char* what)
{
    std::fprintf (stderr, "State reader broke its promise: %s\n", what);
    std::abort();
}

/** One plug-in instance for the whole run, in a home folder of its own, so nothing reads
    or writes the user's real data folder. Never destroyed: libFuzzer ends the process from
    anywhere. */
class FuzzHost
{
public:
    // Function-local static, so the first call does the whole setup, whether it comes from a
    // target or a seed builder, and nothing reads a home folder before HOME is moved.
    static FuzzHost& get()
    {
        static FuzzHost* host = new FuzzHost();
        return *host;
    }

    JuceProcessorWrapper& wrapper() { return *wrapperPointer; }
    Processor& engine() { return *enginePointer; }
    juce::File file (const char* name) const { return folder.getChildFile (name); }

private:
    FuzzHost()
    {
        // Static because mkdtemp replaces the XXXXXX in place, and because the capture-less atexit
        // lambda can reach the folder only as a static.
        static char home[] = "/tmp/zarvo-fuzz-home-XXXXXX";
        if (mkdtemp (home) == nullptr)
            fail ("no temporary home folder");
        // Done before the JUCE runtime and the plug-in exist, so any folder they look up while
        // being built resolves under the temporary home. XDG_CONFIG_HOME is unset so it cannot
        // point settings somewhere else.
        setenv ("HOME", home, 1);
        unsetenv ("XDG_CONFIG_HOME");
        // A lambda with no captures converts to the plain function pointer that atexit takes.
        std::atexit ([] { std::filesystem::remove_all (home); });

        // The JUCE runtime must be up before the plug-in filter is created.
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        plugin.reset (createPluginFilter());
        // If either cast fails the engine pointer stays null and the run aborts, so wrapper() and
        // engine() never return through a null pointer.
        wrapperPointer = dynamic_cast<JuceProcessorWrapper*> (plugin.get());
        enginePointer = wrapperPointer != nullptr ? dynamic_cast<Processor*> (wrapperPointer->getEngine()) : nullptr;
        if (enginePointer == nullptr)
            fail ("no plug-in instance");
        folder = juce::File (home).getChildFile ("files");
        folder.createDirectory();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    std::unique_ptr<juce::AudioProcessor> plugin;
    JuceProcessorWrapper* wrapperPointer = nullptr;
    Processor* enginePointer = nullptr;
    juce::File folder;
};

//==============================================================================
juce::MemoryBlock chunkAround (const uint8_t* text, size_t size)
{
    // Layout: magic, then the text's length (the trailing zero is not counted), then the text and
    // a zero byte. For example, 5 bytes of text give 4 + 4 + 5 + 1 = 14 bytes.
    juce::MemoryOutputStream out;
    out.writeInt ((int) XmlChunk::magic);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** The bytes the path reads, as the input's first byte asks (see the header). */
juce::MemoryBlock shape (const uint8_t* data, size_t size, bool mayCompress)
{
    // An empty input gives an empty block. A lone mode byte gives an empty block when bit 0 is
    // clear, or a chunk of length 0 when it is set. Mode 3 with mayCompress wraps first and then
    // compresses; for targets passing false, bit 1 is ignored.
    if (size == 0)
        return {};
    const auto mode = data[0];
    auto bytes = (mode & 1) != 0 ? chunkAround (data + 1, size - 1) : juce::MemoryBlock (data + 1, size - 1);
    if (mayCompress && (mode & 2) != 0)
        bytes = ChunkFile::compress (bytes.getData(), bytes.getSize());
    return bytes;
}

Bytes seed (uint8_t mode, const juce::MemoryBlock& bytes)
{
    // Every byte starts as the mode and all but the first are then overwritten, so the mode byte
    // always leads.
    Bytes b (bytes.getSize() + 1, mode);
    if (bytes.getSize() > 0)
        std::memcpy (b.data() + 1, bytes.getData(), bytes.getSize());
    return b;
}

Bytes seed (uint8_t mode, const juce::String& text)
{
    return seed (mode, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

void tally (bool loaded) { ++(loaded ? numLoaded : numRefused); }

/** Everything a load may change, to show that a refused one changed nothing. */
struct Snapshot
{
    std::vector<float> values;
    std::vector<juce::MemoryBlock> blocks;
    std::vector<int> slots;

    // Copies the current parameter values, each block's data and every controller's slot. Later
    // changes to the engine therefore show up as a difference.
    explicit Snapshot (const BaseProcessor& engine)
    {
        for (int i = 0; i < engine.getNumParameters(); ++i)
            values.push_back (engine.getParameter (i)->getCurrentValue());
        for (int i = 0; i < engine.getNumDataBlocks(); ++i)
            blocks.push_back (engine.getDataBlock (i)->getData());
        for (int c = 0; c < MidiMap::numControllers; ++c)
            slots.push_back (engine.getMidiMap().getSlot (c));
    }

    bool operator== (const Snapshot& other) const
    {
        // Floats are compared bitwise, so a NaN that did not change still counts as equal, where
        // == on floats would report a change.
        return std::memcmp (values.data(), other.values.data(), values.size() * sizeof (float)) == 0
               && blocks == other.blocks && slots == other.slots;
    }
};

/** What holds after any load, accepted or not. */
void checkEngine (const BaseProcessor& engine)
{
    for (int i = 0; i < engine.getNumParameters(); ++i)
        if (! std::isfinite (engine.getParameter (i)->getCurrentValue()))
            fail ("a parameter is not finite");
    for (int i = 0; i < engine.getNumDataBlocks(); ++i)
    {
        const auto& block = *engine.getDataBlock (i);
        if (! StateSerializer::isAcceptableBlockData (block, block.getData().getData(), block.getData().getSize()))
            fail ("a block holds content it would refuse");
    }
    for (int c = 0; c < MidiMap::numControllers; ++c)
    {
        const int slot = engine.getMidiMap().getSlot (c);
        // Valid slots run from -1 to numParameters - 1. -1 passes, as does any real parameter
        // index.
        if (slot < -1 || slot >= engine.getNumParameters())
            fail ("a controller maps to no parameter");
    }
}

/** A tree as text without its text nodes (which JUCE's writer may merge or change). */
juce::String structureOf (const juce::XmlElement& e)
{
    // Text nodes give nothing, so only tags, attributes in their order and nesting are compared.
    // The closing "</>" needs no name because the opening tag already carries it.
    if (e.isTextElement())
        return {};
    auto s = "<" + e.getTagName();
    for (int i = 0; i < e.getNumAttributes(); ++i)
        s << " " << e.getAttributeName (i) << "=\"" << e.getAttributeValue (i) << "\"";
    s << ">";
    for (auto* child : e.getChildIterator())
        s << structureOf (*child);
    return s + "</>";
}

bool hasTextNodes (const juce::XmlElement& e)
{
    for (auto* child : e.getChildIterator())
        if (child->isTextElement() || hasTextNodes (*child))
            return true;
    return false;
}

/** Whatever the reader accepts, the writer writes in a form the reader reads back the same.
    Trees with text nodes are left out: our writers never make one, and JUCE's single-line
    writer streams a null line break for an element that follows a text node. */
bool checkReaderAgreesWithWriter (const juce::MemoryBlock& chunk)
{
    const auto element = XmlChunk::read (chunk.getData(), chunk.getSize());
    if (element == nullptr)
        return false;
    // Counted as readable, but the round trip is skipped for the reason given above.
    if (hasTextNodes (*element))
        return true;
    juce::MemoryBlock written;
    XmlChunk::write (*element, written);
    const auto back = XmlChunk::read (written.getData(), written.getSize());
    if (back == nullptr)
        fail ("an accepted document, written again, is refused");
    if (structureOf (*back) != structureOf (*element))
        fail ("an accepted document, written again, reads differently");
    return true;
}

void writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // replaceWithData may fail for empty data without aborting. The file is then deleted, so an
    // empty shaped input means the path finds no file at all.
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()) && bytes.getSize() > 0)
        fail ("cannot write the input file");
    if (bytes.getSize() == 0)
        file.deleteFile();
}

//==============================================================================
/** A small state of our own: a few parameters and blocks (the smallest ones), some mapped
    controllers and the engine's attributes, so mutations reach every part quickly. */
juce::String smallState (bool withMap)
{
    // Sets parameters 0, 37, ..., 407 to normalised values 0, 1/11, ..., 1. It then points
    // controllers 1, 32, 63, 94 and 125 at parameters 3, 96, 189, 282 and 375 by setting a learn
    // target and moving the controller. This changes the shared engine, so later seeds and inputs
    // start from it.
    auto& engine = FuzzHost::get().engine();
    for (int i = 0; i < 12; ++i)
        engine.getParameter (i * 37)->setValue (engine.getParameter (i * 37)->denormalise ((float) i / 11.0f));
    for (int c = 1; c < 128; c += 31)
    {
        engine.getMidiMap().setLearnTarget (c * 3, true);
        engine.getMidiMap().handleController (c, 0.5f);
    }
    juce::MemoryBlock chunk;
    engine.getState (chunk);
    auto state = XmlChunk::read (chunk.getData(), chunk.getSize());

    const auto keep = [] (juce::XmlElement* list, auto&& wanted)
    {
        if (list == nullptr)
            return;
        // Walks backwards so that a removal does not shift the children still to be visited.
        for (int i = list->getNumChildElements(); --i >= 0;)
            if (! wanted (*list->getChildElement (i), i))
                list->removeChildElement (list->getChildElement (i), true);
    };
    // Keeps the elements at positions 0, 37, 74 and so on in the list.
    keep (state->getChildByName ("parameters"), [] (const juce::XmlElement&, int i) { return i % 37 == 0; });
    // An element without a size attribute reads as 0 and is kept.
    keep (state->getChildByName ("blocks"), [] (const juce::XmlElement& e, int) { return e.getIntAttribute ("size") <= 64; });
    keep (state->getChildByName ("midimap"), [] (const juce::XmlElement& e, int) { return e.getStringAttribute ("parameter").isNotEmpty(); });
    if (! withMap)
    {
        state->deleteAllChildElementsWithTagName ("midimap");
        state->removeAttribute ("referenceTuningFreq");
        state->removeAttribute ("polyphonyStealing");
    }
    return XmlChunk::toText (*state);
}

std::vector<Bytes> hostChunkSeeds()
{
    juce::MemoryBlock whole;
    FuzzHost::get().engine().getState (whole);
    // Mode 1 wraps the text into a chunk. Mode 0 passes the engine's whole state as it is, since
    // this target never compresses.
    return { seed (1, smallState (true)),
             seed (1, "<plugin vendor=\"1263294030\" id=\"1517442671\" referenceTuningFreq=\"445\" polyphonyStealing=\"0\"/>"),
             seed (0, whole) };
}

std::vector<Bytes> presetSeeds()
{
    const auto small = smallState (false);
    const auto file = FuzzHost::get().file ("seed.zarvo");
    FuzzHost::get().engine().savePresetFile (file);
    juce::MemoryBlock whole;
    file.loadFileAsData (whole);
    const auto smallChunk = chunkAround ((const uint8_t*) small.toRawUTF8(), small.getNumBytesAsUTF8());
    // Mode 3 wraps and compresses the text; mode 2 compresses a chunk that is already wrapped;
    // mode 0 is the saved preset file unchanged.
    return { seed (3, small), seed (2, smallChunk), seed (0, whole) };
}

std::vector<Bytes> midiMapSeeds()
{
    // Called only for its effect on the engine's MIDI map; the text is dropped.
    smallState (true);
    const auto file = FuzzHost::get().file ("seed.mmap");
    FuzzHost::get().engine().getMidiMap().saveToFile (file);
    juce::MemoryBlock compressed, chunk;
    file.loadFileAsData (compressed);
    ChunkFile::decompress (compressed.getData(), compressed.getSize(), chunk, XmlChunk::maxBytes);
    auto map = XmlChunk::read (chunk.getData(), chunk.getSize());
    auto* controllers = map->getChildByName ("midimap");
    // Keeps each mapped controller and every 16th unmapped one, which shortens the seed while
    // still giving mutations some empty slots.
    for (int i = controllers->getNumChildElements(); --i >= 0;)
        if (controllers->getChildElement (i)->getStringAttribute ("parameter").isEmpty() && i % 16 != 0)
            controllers->removeChildElement (controllers->getChildElement (i), true);
    return { seed (3, XmlChunk::toText (*map)), seed (0, compressed) };
}

void registerSettings (SettingsStore& store)
{
    // These defaults are exactly the values settingsFile expects to find after a refused file.
    store.addDefaultString ("defaultMidimap", "");
    store.addDefaultInt ("guiSize", 1);
    store.addDefaultFloat ("referenceTuningFreq", 440.0f);
    store.addDefaultBool ("polyphonyStealing");
}

std::vector<Bytes> settingsSeeds()
{
    const auto file = FuzzHost::get().file ("seed-settings");
    SettingsStore store;
    store.setFile (file);
    registerSettings (store);
    // A path with non-ASCII text, a control character, quotes, an ampersand and angle brackets, so
    // the writer's escaping ends up in the seed.
    store.setString ("defaultMidimap", juce::String::fromUTF8 ("/home/\xc3\xa9\x01 \"map\" & <more>.mmap"));
    store.setFloat ("referenceTuningFreq", 441.5f);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    if (bytes.getSize() <= 9)
        fail ("the settings were not saved");
    // Drops the 8 leading bytes and the last byte, the parts chunkAround adds back, so the mode 1
    // seed rebuilds the file from its text alone. A file of 9 bytes or fewer has no text, hence
    // the check above.
    return { seed (1, juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + 8, bytes.getSize() - 9)), seed (0, bytes) };
}
} // namespace

//==============================================================================
int hostChunk (const uint8_t* data, size_t size)
{
    auto& host = FuzzHost::get();
    const auto chunk = shape (data, size, false);
    // Readability is judged by the XML reader before the load. A readable chunk the engine still
    // turns down is counted as loaded and only has to keep checkEngine's rules.
    const bool readable = checkReaderAgreesWithWriter (chunk);

    const Snapshot before (host.engine());
    host.wrapper().setStateInformation (chunk.getData(), (int) chunk.getSize());
    if (! readable && ! (Snapshot (host.engine()) == before))
        fail ("an unreadable chunk changed the state");
    checkEngine (host.engine());
    tally (readable);
    // Runs any messages the load posted now, so their effects land inside this input rather than a
    // later one.
    test::dispatchPendingMessages();
    return 0;
}

int presetFile (const uint8_t* data, size_t size)
{
    auto& host = FuzzHost::get();
    const auto file = host.file ("input.zarvo");
    writeFile (file, shape (data, size, true));

    const Snapshot before (host.engine());
    const bool loaded = host.engine().loadPresetFile (file);
    if (! loaded && ! (Snapshot (host.engine()) == before))
        fail ("a preset that did not load changed the state");
    checkEngine (host.engine());
    tally (loaded);
    test::dispatchPendingMessages();
    return 0;
}

int midiMapFile (const uint8_t* data, size_t size)
{
    auto& host = FuzzHost::get();
    const auto file = host.file ("input.mmap");
    writeFile (file, shape (data, size, true));
    // Readability here is whatever the compressed-file reader can open, checked on the same file
    // the map then loads.
    const bool readable = ChunkFile::loadCompressed (file) != nullptr;

    const Snapshot before (host.engine());
    host.engine().getMidiMap().loadFromFile (file);
    if (! readable && ! (Snapshot (host.engine()) == before))
        fail ("an unreadable map file changed the state");
    checkEngine (host.engine());
    tally (readable);
    test::dispatchPendingMessages();
    return 0;
}

int settingsFile (const uint8_t* data, size_t size)
{
    const auto file = FuzzHost::get().file ("settings");
    writeFile (file, shape (data, size, false));

    // A new store for each input, so no setting carries over and defaults stand unless this file
    // sets them.
    SettingsStore store;
    store.setFile (file);
    registerSettings (store);
    store.load();
    const bool readable = ChunkFile::loadPlain (file) != nullptr;
    if (! readable && (store.getString ("defaultMidimap").isNotEmpty() || store.getInt ("guiSize") != 1
                       || store.getFloat ("referenceTuningFreq") != 440.0f || ! store.getBool ("polyphonyStealing")))
        fail ("an unreadable settings file changed a setting");
    if (! std::isfinite (store.getFloat ("referenceTuningFreq")))
        fail ("a setting is not finite");
    tally (readable);
    return 0;
}

const std::vector<Target>& allTargets()
{
    // The driver runs the targets in this order, and --write-seeds looks them up by these names.
    static const std::vector<Target> targets {
        { "host-chunk", hostChunk, hostChunkSeeds },
        { "preset-file", presetFile, presetSeeds },
        { "midimap-file", midiMapFile, midiMapSeeds },
        { "settings-file", settingsFile, settingsSeeds },
    };
    return targets;
}

long inputsLoaded() { return numLoaded; }
long inputsRefused() { return numRefused; }

} // namespace zarvo::fuzz
