// The VST3 plug-in stands in for the VST2 one: its class id follows the VST2 unique id, and
// its state is the VST2 bank record around the plug-in's own state, so a host can hand a
// session of either format to the other.

#include "../../support/Vst3MemoryStream.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace vst
{
#include <pluginterfaces/vst2.x/vstfxstore.h>
}

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
// Defines the storage for IComponent's interface id, so that Vst::IComponent::iid, used in
// createInstance below, links into this test binary.
DEF_CLASS_IID (IComponent)
}
} // namespace Steinberg

namespace
{

using namespace Steinberg;

using zarvo::test::StreamKind;
using MemoryStream = zarvo::test::Vst3MemoryStream;

//==============================================================================
using FactoryFunction = IPluginFactory* (*)();

// Loads the plug-in library and asks it for its factory. The function-local static runs the lambda
// only on the first call, so the library is opened once per process and never closed. A failure is
// cached as nullptr, so it is reported once and every later caller just gets nullptr.
IPluginFactory* loadFactory()
{
    static IPluginFactory* factory = []() -> IPluginFactory*
    {
        void* library = dlopen (ZARVO_VST3_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            ADD_FAILURE() << "dlopen failed: " << dlerror();
            return nullptr;
        }
        // ModuleEntry is optional here: it is called before GetPluginFactory when the library
        // exports it, and its result is ignored.
        if (auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (library, "ModuleEntry")))
            entry (library);
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (library, "GetPluginFactory"));
        return getFactory != nullptr ? getFactory() : nullptr;
    }();
    return factory;
}

/** The class id of the plug-in's processor component, found as a host finds it. */
bool findComponentClass (TUID cid)
{
    // Goes through the factory's classes in order and takes the first one whose category is the
    // audio effect class. This is the processor; classes with any other category are skipped. The
    // function returns false when there is no factory or no such class.
    auto* factory = loadFactory();
    if (factory == nullptr)
        return false;
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (cid, info.cid, sizeof (TUID));
            return true;
        }
    }
    return false;
}

/** One initialised processor component. */
class Component
{
public:
    // Leaves component null when no processor class is found or createInstance fails, so every
    // test checks component before using it. initialize gets no host context.
    Component()
    {
        TUID cid;
        if (! findComponentClass (cid))
            return;
        void* object = nullptr;
        if (loadFactory()->createInstance (cid, Vst::IComponent::iid, &object) == kResultOk)
            component = static_cast<Vst::IComponent*> (object);
        if (component != nullptr)
            component->initialize (nullptr);
    }

    // terminate comes before release, undoing initialize before the reference is dropped.
    ~Component()
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    // EXPECT rather than ASSERT, because an ASSERT cannot return a value from here. On failure the
    // test goes on with whatever bytes the stream holds.
    std::vector<char> getState()
    {
        MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.bytes;
    }

    // The bytes are taken by value and moved into the stream. kind selects which of the stream
    // behaviours from the support header the plug-in reads through.
    tresult setState (std::vector<char> bytes, StreamKind kind = StreamKind::plain)
    {
        MemoryStream stream (std::move (bytes), kind);
        return component->setState (&stream);
    }

    Vst::IComponent* component = nullptr;
};

// Reads four bytes with the most significant byte first. For example, 00 00 00 08 gives 8.
// bytes.at throws if the read would pass the end, which is why tests check sizes first.
uint32 bigEndianAt (const std::vector<char>& bytes, size_t offset)
{
    uint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | (uint8) bytes.at (offset + i);
    return value;
}

// Packs the four characters with the first one in the top byte, matching how bigEndianAt reads a
// tag. The fifth array element is the string terminator and is not used.
uint32 fourCharCode (const char (&text)[5])
{
    return ((uint32) (uint8) text[0] << 24) | ((uint32) (uint8) text[1] << 16) | ((uint32) (uint8) text[2] << 8)
           | (uint32) (uint8) text[3];
}

// The inverse of bigEndianAt: i = 0 writes bits 24 to 31, and i = 3 writes bits 0 to 7. The vector
// must already be long enough, or at() throws.
void putBigEndian (std::vector<char>& bytes, size_t offset, uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at (offset + i) = (char) (value >> (24 - 8 * i));
}

// The state a fresh, untouched processor writes. These bytes are expected at the start of every
// chunk the VST3 component writes.
std::vector<char> referenceState()
{
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    juce::MemoryBlock block;
    reference->getStateInformation (block);
    return std::vector<char> (static_cast<const char*> (block.getData()),
                              static_cast<const char*> (block.getData()) + block.getSize());
}

// Four big-endian 32-bit fields, so 16 bytes.
constexpr size_t wrapperHeaderSize = 16; // 'VstW', header size, version, bypass
// Everything in fxBank before the chunk bytes, that is, the bank header including the chunk size
// field.
constexpr size_t bankHeaderSize = offsetof (vst::fxBank, content.data.chunk);
// Where the chunk begins in the component's whole state: after the wrapper header and then the
// bank header.
constexpr size_t chunkStart = wrapperHeaderSize + bankHeaderSize;

// Writes the low byte first, for numBytes bytes. For example, value 1 with numBytes 4 gives 01 00
// 00 00.
void putLittleEndian (std::vector<char>& bytes, size_t offset, uint64 value, size_t numBytes)
{
    for (size_t i = 0; i < numBytes; ++i)
        bytes.at (offset + i) = (char) (value >> (8 * i));
}

void append (std::vector<char>& bytes, const std::vector<char>& more)
{
    bytes.insert (bytes.end(), more.begin(), more.end());
}

/** The plug-in's own state followed by the data the wrapper keeps beside it (the bypass flag):
    a zero, the flag's tree, the tree's size and a closing tag. */
std::vector<char> chunkWithBypass (bool bypassed)
{
    // The eight zero bytes written here are left out of the size written after the tree. The size
    // is data size minus 8, so it counts only the tree's bytes.
    juce::MemoryOutputStream tail;
    tail.writeInt64 (0);
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", bypassed, nullptr);
    tree.writeToStream (tail);
    tail.writeInt64 ((juce::int64) tail.getDataSize() - 8);
    tail << "JUCEPrivateData";

    // The tail goes after the untouched processor state, so this chunk differs from a default one
    // only in the bypass flag.
    auto chunk = referenceState();
    const auto* tailBytes = static_cast<const char*> (tail.getData());
    chunk.insert (chunk.end(), tailBytes, tailBytes + tail.getDataSize());
    return chunk;
}

/** A chunk bank record of this plug-in around a chunk. */
std::vector<char> bankAround (const std::vector<char>& chunk, uint32 version, uint32 numPrograms)
{
    // Starts zeroed, so every fxBank header field not set below stays zero.
    std::vector<char> bank (bankHeaderSize, 0);
    putBigEndian (bank, offsetof (vst::fxBank, chunkMagic), (uint32) vst::cMagic);
    // byteSize excludes the chunkMagic and byteSize fields themselves, hence the 8 subtracted.
    putBigEndian (bank, offsetof (vst::fxBank, byteSize), (uint32) (bankHeaderSize - 8 + chunk.size()));
    putBigEndian (bank, offsetof (vst::fxBank, fxMagic), (uint32) vst::chunkBankMagic);
    putBigEndian (bank, offsetof (vst::fxBank, version), version);
    putBigEndian (bank, offsetof (vst::fxBank, fxID), fourCharCode ("ZrVo"));
    // The same fxVersion value that StateIsABankRecordAroundThePluginState expects the plug-in to
    // write.
    putBigEndian (bank, offsetof (vst::fxBank, fxVersion), 0x10001);
    putBigEndian (bank, offsetof (vst::fxBank, numPrograms), numPrograms);
    putBigEndian (bank, offsetof (vst::fxBank, content.data.size), (uint32) chunk.size());
    append (bank, chunk);
    return bank;
}

/** The whole state as the VST3 plug-in writes it: the 'VstW' header, then the bank. */
std::vector<char> pluginState (bool bypassed)
{
    // The bypass flag appears twice in the result: in the header's last field and in the chunk's
    // tail.
    std::vector<char> state (wrapperHeaderSize, 0);
    putBigEndian (state, 0, fourCharCode ("VstW"));
    // The header length counts the bytes after this field: 8 here, so the header ends at 16. The
    // damaged cases below measure it the same way, from offset 8.
    putBigEndian (state, 4, 8);
    putBigEndian (state, 8, 1);
    putBigEndian (state, 12, bypassed ? 1 : 0);
    // Version 2 with no programs, as the plug-in itself writes the bank.
    append (state, bankAround (chunkWithBypass (bypassed), 2, 0));
    return state;
}

/** A whole VST3 preset file holding a component state: header, the state, then a chunk list
    with one "Comp" entry. */
constexpr size_t presetHeaderSize = 48;

std::vector<char> presetFileAround (const std::vector<char>& componentState)
{
    // The chunk list follows the component state. The file holds the 48-byte header, the state, an
    // 8-byte list header (tag and entry count) and one 20-byte entry (id, offset and size).
    const auto listAt = presetHeaderSize + componentState.size();
    std::vector<char> file (listAt + 8 + 20, 0);
    std::memcpy (file.data(), "VST3", 4);
    // Version 1, four little-endian bytes.
    putLittleEndian (file, 4, 1, 4);
    std::fill (file.begin() + 8, file.begin() + 40, '0'); // the class id, in text
    // The header's last field gives the list's offset in eight little-endian bytes.
    putLittleEndian (file, 40, listAt, 8);
    std::copy (componentState.begin(), componentState.end(), file.begin() + (std::ptrdiff_t) presetHeaderSize);

    std::memcpy (file.data() + listAt, "List", 4);
    putLittleEndian (file, listAt + 4, 1, 4);
    std::memcpy (file.data() + listAt + 8, "Comp", 4);
    // The entry points back at the state: it starts at 48 and runs for the state's size.
    putLittleEndian (file, listAt + 12, presetHeaderSize, 8);
    putLittleEndian (file, listAt + 20, componentState.size(), 8);
    return file;
}

// Offset of the list-offset field in the preset header.
constexpr size_t presetListOffset = 40;
// The single entry is always the last 20 bytes of a file from presetFileAround. From its start,
// the entry count is 4 bytes back, the offset is at +4 and the size is at +12.
size_t presetEntryOffset (const std::vector<char>& file) { return file.size() - 20; }

//==============================================================================
TEST (Vst3CompatibleState, ClassIdFollowsTheVst2UniqueId)
{
    // "VST", the VST2 unique id, then the product name in lower case, padded with zeros.
    const unsigned char expected[16] = { 'V', 'S', 'T', 'Z', 'r', 'V', 'o', 'z', 'a', 'r', 'v', 'o', 0, 0, 0, 0 };
    // memcmp covers all 16 bytes of the TUID, so the zero padding is checked too.
    TUID cid;
    ASSERT_TRUE (findComponentClass (cid));
    EXPECT_EQ (std::memcmp (cid, expected, sizeof (expected)), 0);
}

TEST (Vst3CompatibleState, StateIsABankRecordAroundThePluginState)
{
    Component plugin;
    ASSERT_NE (plugin.component, nullptr);
    const auto state = plugin.getState();
    // Guards the bigEndianAt reads below, which would throw on a shorter state.
    ASSERT_GE (state.size(), wrapperHeaderSize + bankHeaderSize);

    EXPECT_EQ (bigEndianAt (state, 0), fourCharCode ("VstW"));
    EXPECT_EQ (bigEndianAt (state, 4), 8u);
    EXPECT_EQ (bigEndianAt (state, 8), 1u);
    EXPECT_EQ (bigEndianAt (state, 12), 0u); // not bypassed

    const size_t bank = wrapperHeaderSize;
    // Assumes nothing follows the chunk, so all bytes past the two headers count as chunk.
    const size_t chunkSize = state.size() - wrapperHeaderSize - bankHeaderSize;
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, chunkMagic)), (uint32) vst::cMagic);
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, byteSize)), bankHeaderSize - 8 + chunkSize);
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, fxMagic)), (uint32) vst::chunkBankMagic);
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, version)), 2u);
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, fxID)), fourCharCode ("ZrVo"));
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, fxVersion)), 0x10001u);
    EXPECT_EQ (bigEndianAt (state, bank + offsetof (vst::fxBank, content.data.size)), chunkSize);

    // The chunk starts with the plug-in's own state.
    const auto own = referenceState();
    // The processor's own state is only a prefix of the chunk. The rest is the tail that
    // chunkWithBypass reproduces.
    ASSERT_LE (own.size(), chunkSize);
    EXPECT_TRUE (std::equal (own.begin(), own.end(), state.begin() + (std::ptrdiff_t) (wrapperHeaderSize + bankHeaderSize)));
}

TEST (Vst3CompatibleState, StateRoundTripsThroughAnotherInstance)
{
    Component first, second;
    ASSERT_NE (first.component, nullptr);
    ASSERT_NE (second.component, nullptr);

    // Byte equality on the way back shows that the second instance took in everything the first
    // one wrote, including both bypass flags.
    const auto state = first.getState();
    EXPECT_EQ (second.setState (state), kResultTrue);
    EXPECT_EQ (second.getState(), state);
}

// This bank has no 'VstW' header, uses version 1 and one program, and its chunk is the bare
// processor state with no private-data tail.
TEST (Vst3CompatibleState, AcceptsABankWrittenForTheVst2PlugIn)
{
    // A host replacing the VST2 plug-in hands over its chunk inside a bank record.
    const auto own = referenceState();
    std::vector<char> bank (bankHeaderSize + own.size(), 0);
    putBigEndian (bank, offsetof (vst::fxBank, chunkMagic), (uint32) vst::cMagic);
    // Same byteSize rule as in bankAround: the whole record less its first two fields.
    putBigEndian (bank, offsetof (vst::fxBank, byteSize), (uint32) (bank.size() - 8));
    putBigEndian (bank, offsetof (vst::fxBank, fxMagic), (uint32) vst::chunkBankMagic);
    putBigEndian (bank, offsetof (vst::fxBank, version), 1);
    putBigEndian (bank, offsetof (vst::fxBank, fxID), fourCharCode ("ZrVo"));
    putBigEndian (bank, offsetof (vst::fxBank, fxVersion), 0x10001);
    putBigEndian (bank, offsetof (vst::fxBank, numPrograms), 1);
    putBigEndian (bank, offsetof (vst::fxBank, content.data.size), (uint32) own.size());
    std::copy (own.begin(), own.end(), bank.begin() + (std::ptrdiff_t) bankHeaderSize);

    Component plugin;
    ASSERT_NE (plugin.component, nullptr);
    EXPECT_EQ (plugin.setState (bank), kResultTrue);

    const auto state = plugin.getState();
    // The written state must hold at least the two headers plus the loaded chunk before the prefix
    // compare below.
    ASSERT_GE (state.size(), wrapperHeaderSize + bankHeaderSize + own.size());
    EXPECT_TRUE (std::equal (own.begin(), own.end(), state.begin() + (std::ptrdiff_t) (wrapperHeaderSize + bankHeaderSize)));
}

//==============================================================================
std::vector<char> firstBytes (const std::vector<char>& bytes, size_t count)
{
    // count must not exceed the size; nothing here checks it.
    return std::vector<char> (bytes.begin(), bytes.begin() + (std::ptrdiff_t) count);
}

// Works on a copy, so one valid state can seed many damaged cases.
std::vector<char> withBigEndian (std::vector<char> bytes, size_t offset, uint32 value)
{
    putBigEndian (bytes, offset, value);
    return bytes;
}

std::vector<char> withLittleEndian (std::vector<char> bytes, size_t offset, uint64 value, size_t numBytes)
{
    putLittleEndian (bytes, offset, value, numBytes);
    return bytes;
}

struct StateCase
{
    const char* name;
    std::vector<char> bytes;
};

// Every case below is loaded through each of these three stream kinds.
constexpr StreamKind allStreamKinds[] = { StreamKind::plain, StreamKind::sized, StreamKind::sizedInPieces };

const char* nameOf (StreamKind kind)
{
    return kind == StreamKind::plain ? "plain stream" : kind == StreamKind::sized ? "sized stream" : "sized stream in pieces";
}

TEST (Vst3CompatibleState, LoadsWholeStatesInEveryFormAHostHandsOver)
{
    {
        // The cases here and below build on the layout the plug-in writes.
        Component plugin;
        // This comparison runs in its own scope, so that component is gone before the cases start.
        // The exact match shows that the hand-built layouts equal what the plug-in writes.
        ASSERT_NE (plugin.component, nullptr);
        ASSERT_EQ (plugin.getState(), pluginState (false));
    }

    const auto bypassed = pluginState (true);
    // Seven zero bytes are appended after the record while its own size fields are left unchanged,
    // so the padding lies outside what the bank describes.
    auto paddedBank = bankAround (chunkWithBypass (true), 1, 1);
    paddedBank.resize (paddedBank.size() + 7, 0);

    // Every case carries the same bypassed chunk. Once loaded, each must give back the plug-in's
    // own bypassed state byte for byte, whatever wrapping it came in.
    const StateCase cases[] = {
        { "the plug-in's own state", bypassed },
        { "a bank as a host builds it around a chunk", bankAround (chunkWithBypass (true), 1, 1) },
        { "a bank followed by padding", paddedBank },
        { "a VST3 preset file", presetFileAround (bypassed) },
    };

    for (const auto& c : cases)
    {
        for (auto kind : allStreamKinds)
        {
            SCOPED_TRACE (std::string (c.name) + ", " + nameOf (kind));
            Component plugin;
            ASSERT_NE (plugin.component, nullptr);
            EXPECT_EQ (plugin.setState (c.bytes, kind), kResultTrue);
            // A whole-state compare checks both the header flag and the chunk tail.
            EXPECT_TRUE (plugin.getState() == bypassed);
        }
    }
}

TEST (Vst3CompatibleState, HostileStatesChangeNothing)
{
    // Each case is a damaged form of a state that would turn bypass on: loading any part of it
    // shows in the state the plug-in writes afterwards.
    const auto valid = pluginState (true);
    const auto bank = bankAround (chunkWithBypass (true), 1, 1);
    const auto preset = presetFileAround (valid);
    const size_t bankAt = wrapperHeaderSize;
    const size_t chunkSizeAt = bankAt + offsetof (vst::fxBank, content.data.size);
    // The valid state ends with the closing tag, so its 8-byte private size sits just before the
    // tag's characters at the end.
    const size_t privateSizeAt = valid.size() - std::strlen ("JUCEPrivateData") - 8;
    // Derived from the undamaged preset. Every damaged preset keeps the same length, so the offset
    // still holds for them.
    const size_t entryAt = presetEntryOffset (preset);

    const StateCase cases[] = {
        { "no bytes", {} },
        { "the 'VstW' tag alone", firstBytes (valid, 4) },
        { "a 'VstW' header cut short", firstBytes (valid, 10) },
        { "a 'VstW' header with no bank", firstBytes (valid, wrapperHeaderSize) },
        { "a header length beyond a short state", { 'V', 's', 't', 'W', 0, 0, 0x10, 0, 0, 0, 0, 1, 0, 0, 0, 0 } },
        { "a header length one beyond the data", withBigEndian (valid, 4, (uint32) (valid.size() - 8 + 1)) },
        { "a header length reaching the end of the data", withBigEndian (valid, 4, (uint32) (valid.size() - 8)) },
        { "a negative header length", withBigEndian (valid, 4, 0xfffffff0u) },
        { "the most negative header length", withBigEndian (valid, 4, 0x80000000u) },
        { "a header length that misses the bank", withBigEndian (valid, 4, 9) },
        { "a bank cut inside its header", firstBytes (valid, bankAt + 100) },
        { "a bank alone, cut inside its header", firstBytes (bank, 100) },
        { "a bank cut inside its chunk", firstBytes (valid, valid.size() - 1) },
        { "a chunk size one beyond the data", withBigEndian (valid, chunkSizeAt, (uint32) (valid.size() - chunkStart + 1)) },
        { "a chunk size far beyond the data", withBigEndian (valid, chunkSizeAt, 0x7fffffffu) },
        { "a negative chunk size", withBigEndian (valid, chunkSizeAt, 0xffffffffu) },
        { "the most negative chunk size", withBigEndian (valid, chunkSizeAt, 0x80000000u) },
        { "a record that is not a bank", withBigEndian (valid, bankAt + offsetof (vst::fxBank, chunkMagic), fourCharCode ("CcnX")) },
        { "a bank of parameter values", withBigEndian (valid, bankAt + offsetof (vst::fxBank, fxMagic), (uint32) vst::bankMagic) },
        { "a bank of another plug-in", withBigEndian (valid, bankAt + offsetof (vst::fxBank, fxID), fourCharCode ("Othr")) },
        { "a private data size beyond the data", withLittleEndian (valid, privateSizeAt, 0x7fffffff, 8) },
        { "a negative private data size", withLittleEndian (valid, privateSizeAt, ~(uint64) 0, 8) },
        { "a private data size beyond a bare chunk",
          withLittleEndian (chunkWithBypass (true), privateSizeAt - chunkStart, 1u << 20, 8) },
        { "a preset file cut inside its header", firstBytes (preset, 40) },
        { "a preset list offset beyond the data", withLittleEndian (preset, presetListOffset, preset.size() - 7, 8) },
        { "a negative preset list offset", withLittleEndian (preset, presetListOffset, 0xffffffffu, 4) },
        { "more preset entries than the data holds", withLittleEndian (preset, entryAt - 4, 2, 4) },
        { "a component chunk starting beyond the data", withLittleEndian (preset, entryAt + 4, preset.size(), 8) },
        { "a component chunk size beyond the data", withLittleEndian (preset, entryAt + 12, preset.size(), 8) },
        { "a component chunk offset that wraps around",
          withLittleEndian (withLittleEndian (preset, entryAt + 4, ~(uint64) 15, 8), entryAt + 12, 64, 8) },
        { "a component chunk that is a bare bank", presetFileAround (bank) },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh, non-bypassed instance. All three stream kinds are then tried on
        // it, so a partial load through one kind would also show up under the next.
        Component plugin;
        ASSERT_NE (plugin.component, nullptr);
        const auto before = plugin.getState();

        for (auto kind : allStreamKinds)
        {
            SCOPED_TRACE (std::string (c.name) + ", " + nameOf (kind));
            // The return code is not checked. Only whether the written state moved is.
            plugin.setState (c.bytes, kind);
            ASSERT_TRUE (plugin.getState() == before);
        }
    }
}

TEST (Vst3CompatibleState, RandomBytesChangeNothing)
{
    Component plugin;
    ASSERT_NE (plugin.component, nullptr);
    const auto before = plugin.getState();

    // A fixed seed makes every run try the same byte sequences.
    std::mt19937 random (20261213);
    // The non-empty prefixes are tags used elsewhere in this file, so the random bytes after them
    // get past a first tag check.
    for (const std::string prefix : { "", "VstW", "CcnK", "VST3" })
    {
        for (int i = 0; i < 100; ++i)
        {
            std::vector<char> bytes (prefix.begin(), prefix.end());
            // Between 0 and 399 random bytes follow the prefix, and each iteration cycles through
            // the stream kinds.
            const auto extra = random() % 400;
            for (size_t j = 0; j < extra; ++j)
                bytes.push_back ((char) random());

            const auto kind = allStreamKinds[(size_t) i % std::size (allStreamKinds)];
            plugin.setState (bytes, kind);
            ASSERT_TRUE (plugin.getState() == before)
                << "after \"" << prefix << "\" and " << extra << " random bytes, " << nameOf (kind);
        }
    }
}

TEST (Vst3CompatibleState, DamagedRecordHeadersLoadAllOrNothing)
{
    // Whatever the damage to the 'VstW' header and the bank header, the state they carry
    // loads whole or not at all.
    const auto valid = pluginState (true);
    // The component starts unbypassed, so a load that gets through shows up as a difference.
    const auto original = pluginState (false);
    Component plugin;
    ASSERT_NE (plugin.component, nullptr);
    ASSERT_EQ (plugin.getState(), original);

    std::mt19937 random (7);
    for (int i = 0; i < 400; ++i)
    {
        auto bytes = valid;
        // One to four writes land in the first chunkStart bytes, covering both headers and never
        // touching the chunk. A write may repeat an index or leave a byte unchanged.
        for (auto changes = 1 + random() % 4; changes > 0; --changes)
            bytes[random() % chunkStart] = (char) random();

        const auto kind = allStreamKinds[(size_t) i % std::size (allStreamKinds)];
        plugin.setState (bytes, kind);
        const auto after = plugin.getState();
        // Anything other than the untouched state or the full bypassed state means part of a
        // damaged record was taken in.
        ASSERT_TRUE (after == original || after == valid) << "case " << i << ", " << nameOf (kind);

        // After a successful load, resetting to the unbypassed state keeps the next iteration able
        // to see its own effect.
        if (after != original)
            plugin.setState (original);
    }
}

} // namespace
