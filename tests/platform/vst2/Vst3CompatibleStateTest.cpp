// The VST3 plug-in stands in for the VST2 one: its class id follows the VST2 unique id, and
// its state is the VST2 bank record around the plug-in's own state, so a host can hand a
// session of either format to the other.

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
#include <memory>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
DEF_CLASS_IID (IComponent)
}
} // namespace Steinberg

namespace
{

using namespace Steinberg;

//==============================================================================
/** A host-side stream over a byte vector. */
class MemoryStream : public IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::vector<char> initial) : bytes (std::move (initial)) {}
    virtual ~MemoryStream() = default;

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, IBStream::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
        {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Owned by the test, never deleted through the plug-in.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = (int64) bytes.size() - position;
        const auto count = (int32) std::max<int64> (0, std::min<int64> (numBytes, available));
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        const auto end = (size_t) position + (size_t) numBytes;
        if (bytes.size() < end)
            bytes.resize (end);
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position = (int64) end;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (int64) bytes.size() : 0;
        if (base + pos < 0)
            return kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultTrue;
    }

    std::vector<char> bytes;

private:
    int64 position = 0;
};

//==============================================================================
using FactoryFunction = IPluginFactory* (*)();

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

    ~Component()
    {
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    std::vector<char> getState()
    {
        MemoryStream stream;
        EXPECT_EQ (component->getState (&stream), kResultOk);
        return stream.bytes;
    }

    tresult setState (std::vector<char> bytes)
    {
        MemoryStream stream (std::move (bytes));
        return component->setState (&stream);
    }

    Vst::IComponent* component = nullptr;
};

uint32 bigEndianAt (const std::vector<char>& bytes, size_t offset)
{
    uint32 value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | (uint8) bytes.at (offset + i);
    return value;
}

uint32 fourCharCode (const char (&text)[5])
{
    return ((uint32) (uint8) text[0] << 24) | ((uint32) (uint8) text[1] << 16) | ((uint32) (uint8) text[2] << 8)
           | (uint32) (uint8) text[3];
}

void putBigEndian (std::vector<char>& bytes, size_t offset, uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at (offset + i) = (char) (value >> (24 - 8 * i));
}

std::vector<char> referenceState()
{
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    juce::MemoryBlock block;
    reference->getStateInformation (block);
    return std::vector<char> (static_cast<const char*> (block.getData()),
                              static_cast<const char*> (block.getData()) + block.getSize());
}

constexpr size_t wrapperHeaderSize = 16; // 'VstW', header size, version, bypass
constexpr size_t bankHeaderSize = offsetof (vst::fxBank, content.data.chunk);

//==============================================================================
TEST (Vst3CompatibleState, ClassIdFollowsTheVst2UniqueId)
{
    // "VST", the VST2 unique id, then the product name in lower case, padded with zeros.
    const unsigned char expected[16] = { 'V', 'S', 'T', 'Z', 'r', 'V', 'o', 'z', 'a', 'r', 'v', 'o', 0, 0, 0, 0 };
    TUID cid;
    ASSERT_TRUE (findComponentClass (cid));
    EXPECT_EQ (std::memcmp (cid, expected, sizeof (expected)), 0);
}

TEST (Vst3CompatibleState, StateIsABankRecordAroundThePluginState)
{
    Component plugin;
    ASSERT_NE (plugin.component, nullptr);
    const auto state = plugin.getState();
    ASSERT_GE (state.size(), wrapperHeaderSize + bankHeaderSize);

    EXPECT_EQ (bigEndianAt (state, 0), fourCharCode ("VstW"));
    EXPECT_EQ (bigEndianAt (state, 4), 8u);
    EXPECT_EQ (bigEndianAt (state, 8), 1u);
    EXPECT_EQ (bigEndianAt (state, 12), 0u); // not bypassed

    const size_t bank = wrapperHeaderSize;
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
    ASSERT_LE (own.size(), chunkSize);
    EXPECT_TRUE (std::equal (own.begin(), own.end(), state.begin() + (std::ptrdiff_t) (wrapperHeaderSize + bankHeaderSize)));
}

TEST (Vst3CompatibleState, StateRoundTripsThroughAnotherInstance)
{
    Component first, second;
    ASSERT_NE (first.component, nullptr);
    ASSERT_NE (second.component, nullptr);

    const auto state = first.getState();
    EXPECT_EQ (second.setState (state), kResultTrue);
    EXPECT_EQ (second.getState(), state);
}

TEST (Vst3CompatibleState, AcceptsABankWrittenForTheVst2PlugIn)
{
    // A host replacing the VST2 plug-in hands over its chunk inside a bank record.
    const auto own = referenceState();
    std::vector<char> bank (bankHeaderSize + own.size(), 0);
    putBigEndian (bank, offsetof (vst::fxBank, chunkMagic), (uint32) vst::cMagic);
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
    ASSERT_GE (state.size(), wrapperHeaderSize + bankHeaderSize + own.size());
    EXPECT_TRUE (std::equal (own.begin(), own.end(), state.begin() + (std::ptrdiff_t) (wrapperHeaderSize + bankHeaderSize)));
}

} // namespace
