#pragma once

// A host's VST3 state stream over bytes in memory, for tests that hand states to the plug-in's
// component directly. The interface ids come from the VST3 interface sources the test links.

#include <juce_core/juce_core.h>

// The interface header as JUCE's hosting includes it (it does not build warning-free).
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant", "-Wsign-conversion")
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>
#include <cstring>
#include <vector>

namespace zarvo::test
{

/** How a host's stream hands its bytes over. */
enum class StreamKind
{
    plain,         // no size known up front: read until the end
    sized,         // tells its size, as most hosts' memory streams do
    sizedInPieces  // tells its size, but hands the bytes over a few at a time
};

/** A stream over a byte vector, owned by the test and never deleted through the plug-in.
    A plain stream can also claim to have read more than it was asked for, as a broken host
    does. Writing a state of up to 1 MiB never allocates. */
class Vst3MemoryStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    using int32 = Steinberg::int32;
    using int64 = Steinberg::int64;
    using tresult = Steinberg::tresult;

    explicit Vst3MemoryStream (std::vector<char> initial = {}, StreamKind streamKind = StreamKind::plain,
                               int32 overstatedBy = 0)
        : bytes (std::move (initial)), kind (streamKind), overstatement (overstatedBy)
    {
        bytes.reserve (1 << 20);
    }

    virtual ~Vst3MemoryStream() = default;

    tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
    {
        using namespace Steinberg;
        if (FUnknownPrivate::iidEqual (wanted, IBStream::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
        {
            *object = static_cast<IBStream*> (this);
            return kResultOk;
        }
        if (kind != StreamKind::plain && FUnknownPrivate::iidEqual (wanted, ISizeableStream::iid))
        {
            *object = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = (int64) bytes.size() - position;
        const int64 pieceSize = kind == StreamKind::sizedInPieces ? 100 : numBytes;
        const auto count = (int32) std::max<int64> (0, std::min ({ (int64) numBytes, available, pieceSize }));
        if (count > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count > 0 ? count + overstatement : 0;
        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        const auto end = (size_t) position + (size_t) numBytes;
        if (bytes.size() < end)
            bytes.resize (end);
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position = (int64) end;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (int64) bytes.size() : 0;
        if (base + pos < 0)
            return Steinberg::kInvalidArgument;
        position = base + pos;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API setStreamSize (int64) override { return Steinberg::kNotImplemented; }

    std::vector<char> bytes;

private:
    StreamKind kind = StreamKind::plain;
    int32 overstatement = 0;
    int64 position = 0;
};

} // namespace zarvo::test
