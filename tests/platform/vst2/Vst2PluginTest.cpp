// Loads the VST2 deliverable the way a host does: dlopen, the entry point, the dispatcher and
// the processing callbacks, with a small host callback of the test's own.

#include <juce_audio_processors/juce_audio_processors.h>

namespace vst
{
#include <pluginterfaces/vst2.x/aeffectx.h>
#include <pluginterfaces/vst2.x/vstfxstore.h>
}

#include "../MidiRoundTrip.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined (__SANITIZE_ADDRESS__)
// The address sanitizer's allocator replaces malloc; it reports its own count.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{

//==============================================================================
// The interface layer must match the binary layout hosts use on x86-64.
static_assert (sizeof (vst::VstInt32) == 4 && sizeof (vst::VstIntPtr) == sizeof (void*), "");

// Pointers are 8 bytes and VstInt32 is 4. For example, magic takes bytes 0 to 3 and four bytes of
// padding align dispatcher to 8.
static_assert (offsetof (vst::AEffect, dispatcher) == 8, "");
static_assert (offsetof (vst::AEffect, numPrograms) == 40, "");
static_assert (offsetof (vst::AEffect, flags) == 56, "");
static_assert (offsetof (vst::AEffect, resvd1) == 64, "");
static_assert (offsetof (vst::AEffect, initialDelay) == 80, "");
static_assert (offsetof (vst::AEffect, object) == 96, "");
static_assert (offsetof (vst::AEffect, uniqueID) == 112, "");
static_assert (offsetof (vst::AEffect, version) == 116, "");
static_assert (offsetof (vst::AEffect, processReplacing) == 120, "");
static_assert (offsetof (vst::AEffect, processDoubleReplacing) == 128, "");
static_assert (sizeof (vst::AEffect) == 192, "");

// Every event record is 32 bytes, so the MIDI subtype fits where a generic VstEvent is declared.
static_assert (sizeof (vst::VstEvent) == 32 && sizeof (vst::VstMidiEvent) == 32, "");
static_assert (offsetof (vst::VstMidiEvent, midiData) == 24, "");
static_assert (offsetof (vst::VstMidiSysexEvent, sysexDump) == 32 && sizeof (vst::VstMidiSysexEvent) == 48, "");
// numEvents takes 4 bytes, padding aligns the pointer-sized reserved field to 8, so the events
// array starts at 16. sendMidi relies on this offset.
static_assert (offsetof (vst::VstEvents, events) == 16, "");
static_assert (offsetof (vst::VstTimeInfo, timeSigNumerator) == 64 && sizeof (vst::VstTimeInfo) == 88, "");
static_assert (offsetof (vst::VstTimeInfo, flags) == 84, "");
static_assert (sizeof (vst::ERect) == 8, "");
static_assert (offsetof (vst::VstPinProperties, flags) == 64 && sizeof (vst::VstPinProperties) == 128, "");
static_assert (offsetof (vst::VstSpeakerProperties, type) == 80 && sizeof (vst::VstSpeakerProperties) == 112, "");
static_assert (offsetof (vst::VstSpeakerArrangement, speakers) == 8 && sizeof (vst::VstSpeakerArrangement) == 904, "");

// Offsets in the program and bank file layouts, where chunk data follows fixed headers.
static_assert (offsetof (vst::fxProgram, prgName) == 28, "");
static_assert (offsetof (vst::fxProgram, content.data.chunk) == 60, "");
static_assert (offsetof (vst::fxBank, future) == 32, "");
static_assert (offsetof (vst::fxBank, content.data.size) == 156, "");
static_assert (offsetof (vst::fxBank, content.data.chunk) == 160, "");

// Packs four characters with the first in the top byte. Each goes through unsigned char, so a byte
// above 0x7F does not sign-extend.
constexpr vst::VstInt32 fourCharCode (const char (&text)[5])
{
    return (vst::VstInt32) (((unsigned) (unsigned char) text[0] << 24) | ((unsigned) (unsigned char) text[1] << 16)
                            | ((unsigned) (unsigned char) text[2] << 8) | (unsigned) (unsigned char) text[3]);
}

// Ties the helper to the header's magic constants, so the tests' four-character comparisons use
// the same encoding.
static_assert (fourCharCode ("VstP") == vst::kEffectMagic, "");
static_assert (fourCharCode ("CcnK") == vst::cMagic && fourCharCode ("FBCh") == vst::chunkBankMagic, "");

//==============================================================================
/** What the plug-in sent to its host. */
struct SentMidiEvent
{
    // The host's block counter when the event arrived, used to attribute events to the block that
    // produced them.
    int block;
    int deltaFrames;
    unsigned char bytes[3];
};

/** The host side: answers the plug-in's callbacks and records what it was sent. */
class TestHost
{
public:
    // Every read or write of host state takes the mutex, which render and the test body also take.
    static vst::VstIntPtr callback (vst::AEffect*, vst::VstInt32 opcode, vst::VstInt32, vst::VstIntPtr value,
                                    void* ptr, float)
    {
        auto& host = instance();
        std::lock_guard<std::mutex> lock (host.mutex);

        switch (opcode)
        {
            case vst::audioMasterVersion:
                return kVstVersion;

            case vst::audioMasterWantMidi:
                // Counts only requests with a nonzero value, and always answers 1.
                host.wantMidiRequests += value != 0 ? 1 : 0;
                return 1;

            case vst::audioMasterGetTime:
                // The address of the one timeInfo. It lives as long as the static host, so the
                // plug-in may keep the pointer.
                return (vst::VstIntPtr) &host.timeInfo;

            case vst::audioMasterProcessEvents:
            {
                const auto* events = static_cast<const vst::VstEvents*> (ptr);
                // The list really holds numEvents pointers: walk it through a plain pointer.
                const vst::VstEvent* const* list = events != nullptr ? events->events : nullptr;
                for (int i = 0; list != nullptr && i < events->numEvents; ++i)
                {
                    const auto* event = list[i];
                    // Null entries and non-MIDI events such as sysex are skipped, not recorded.
                    if (event == nullptr || event->type != vst::kVstMidiType)
                        continue;
                    const auto* midi = reinterpret_cast<const vst::VstMidiEvent*> (event);
                    // Tagged with the current block. render increments block only after
                    // processReplacing returns, so events sent during processing carry that
                    // block's index.
                    host.sentEvents.push_back ({ host.block, midi->deltaFrames,
                                                 { (unsigned char) midi->midiData[0], (unsigned char) midi->midiData[1],
                                                   (unsigned char) midi->midiData[2] } });
                }
                // Counted even for an empty list. The round-trip test expects no call at all in a
                // block that sends nothing.
                ++host.processEventCalls;
                return 1;
            }

            default:
                return 0;
        }
    }

    static TestHost& instance()
    {
        // A function-local static: one host for the whole process, matching the single callback
        // pointer given to every instance.
        static TestHost host;
        return host;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock (mutex);
        sentEvents.clear();
        // Resetting block to 0 lets each test number its renders from 0.
        wantMidiRequests = processEventCalls = block = 0;
    }

    std::mutex mutex;
    vst::VstTimeInfo timeInfo {};
    std::vector<SentMidiEvent> sentEvents;
    int wantMidiRequests = 0, processEventCalls = 0, block = 0;

private:
    TestHost()
    {
        // A fixed transport of 48 kHz, tempo 120 and 4/4, with flags marking tempo and time
        // signature valid.
        timeInfo.sampleRate = 48000.0;
        timeInfo.tempo = 120.0;
        timeInfo.timeSigNumerator = 4;
        timeInfo.timeSigDenominator = 4;
        timeInfo.flags = vst::kVstTempoValid | vst::kVstTimeSigValid;
    }
};

//==============================================================================
using EntryPoint = vst::AEffect* (*) (vst::audioMasterCallback);

/** The plug-in library, opened once for the whole process as a host keeps it. */
EntryPoint loadEntryPoint()
{
    // The lambda runs once. The library is never closed, and every later PluginInstance reuses
    // this entry point.
    static EntryPoint entry = []
    {
        // Anything the plug-in keeps in the user's folders goes to a scratch home.
        static char home[] = "/tmp/zarvo-vst2-home-XXXXXX";
        // If mkdtemp fails, HOME is left as it was and loading goes on.
        if (mkdtemp (home) != nullptr)
            setenv ("HOME", home, 1);

        void* library = dlopen (ZARVO_VST2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            ADD_FAILURE() << "dlopen failed: " << dlerror();
            // A null entry, from dlopen failing or a missing export, leaves PluginInstance::effect
            // null, which the fixtures assert on.
            return EntryPoint {};
        }
        return reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    }();
    return entry;
}

/** One plug-in instance, closed with effClose like a host does. */
class PluginInstance
{
public:
    PluginInstance()
    {
        // effOpen is sent only when the entry point produced an effect.
        if (auto entry = loadEntryPoint())
            effect = entry (&TestHost::callback);
        if (effect != nullptr)
            dispatch (vst::effOpen);
    }

    ~PluginInstance() { close(); }

    void close()
    {
        if (effect != nullptr)
            dispatch (vst::effClose);
        // Cleared, so the destructor after an explicit close dispatches nothing.
        effect = nullptr;
    }

    vst::VstIntPtr dispatch (vst::VstInt32 opcode, vst::VstInt32 index = 0, vst::VstIntPtr value = 0,
                             void* ptr = nullptr, float opt = 0.0f)
    {
        // Requires a non-null effect; callers check effect first.
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    std::string text (vst::VstInt32 opcode, vst::VstInt32 index = 0)
    {
        char buffer[256];
        // Pre-filled with 0x55, so an untouched buffer is recognisable. strnlen caps the length at
        // 256 when nothing wrote a terminator; ParametersMatchTheWrapper expects exactly that past
        // the last parameter.
        std::memset (buffer, 0x55, sizeof (buffer));
        dispatch (opcode, index, 0, buffer);
        return std::string (buffer, strnlen (buffer, sizeof (buffer)));
    }

    vst::VstIntPtr canDo (const char* capability)
    {
        return dispatch (vst::effCanDo, 0, 0, const_cast<char*> (capability));
    }

    void start (float sampleRate, int blockSize)
    {
        // The rate goes in the float argument and the block size in value. Both are set before
        // effMainsChanged with 1 turns processing on.
        dispatch (vst::effSetSampleRate, 0, 0, nullptr, sampleRate);
        dispatch (vst::effSetBlockSize, 0, blockSize);
        dispatch (vst::effMainsChanged, 0, 1);
    }

    void sendMidi (const std::vector<std::pair<int, std::vector<unsigned char>>>& messages)
    {
        std::vector<vst::VstMidiEvent> midi (messages.size());
        // Sized for the header up to events plus one pointer per message, however many messages
        // there are. midi and storage both outlive the dispatch below.
        std::vector<unsigned char> storage (offsetof (vst::VstEvents, events) + messages.size() * sizeof (vst::VstEvent*));
        auto* list = reinterpret_cast<vst::VstEvents*> (storage.data());
        list->numEvents = (vst::VstInt32) messages.size();
        list->reserved = 0;

        size_t i = 0;
        for (const auto& [frame, bytes] : messages)
        {
            auto& event = midi[i];
            std::memset (&event, 0, sizeof (event));
            event.type = vst::kVstMidiType;
            event.byteSize = sizeof (vst::VstMidiEvent);
            event.deltaFrames = frame;
            // Copies at most three bytes. A shorter message leaves zeros from the memset.
            std::memcpy (event.midiData, bytes.data(), std::min<size_t> (bytes.size(), 3));
            // The slot is computed from the raw storage, so every index stays inside the buffer
            // sized above, whatever array length the header type declares.
            auto* slot = reinterpret_cast<vst::VstEvent**> (storage.data() + offsetof (vst::VstEvents, events)) + i;
            *slot = reinterpret_cast<vst::VstEvent*> (&event);
            ++i;
        }

        EXPECT_EQ (dispatch (vst::effProcessEvents, 0, 0, list), 1);
    }

    /** Renders one block into stereo outputs that start out holding NaN. */
    std::vector<std::vector<float>> render (int numSamples)
    {
        std::vector<std::vector<float>> inputs (2, std::vector<float> ((size_t) numSamples, 0.25f));
        // Outputs start as NaN, so any sample the plug-in leaves unwritten fails the finiteness
        // checks.
        std::vector<std::vector<float>> outputs (2, std::vector<float> ((size_t) numSamples, std::nanf ("")));
        float* in[] = { inputs[0].data(), inputs[1].data() };
        float* out[] = { outputs[0].data(), outputs[1].data() };
        effect->processReplacing (effect, in, out, numSamples);
        {
            std::lock_guard<std::mutex> lock (TestHost::instance().mutex);
            // Advanced after processing and under the mutex, so events tagged during this call
            // keep the old index.
            ++TestHost::instance().block;
        }
        return outputs;
    }

    std::vector<char> chunk()
    {
        void* data = nullptr;
        // The plug-in keeps the memory behind data, so the bytes are copied before any later call.
        const auto size = dispatch (vst::effGetChunk, 0, 0, &data);
        if (size <= 0 || data == nullptr)
            return {};
        return std::vector<char> (static_cast<const char*> (data), static_cast<const char*> (data) + size);
    }

    vst::AEffect* effect = nullptr;
};

std::unique_ptr<juce::AudioProcessor> makeReferenceProcessor()
{
    // A second copy of the processor built into the test itself. It serves as the reference for
    // parameter count, names and default values.
    return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
}

//==============================================================================
class Vst2PluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the instance opens, so callbacks made during effOpen count for this test.
        TestHost::instance().clear();
        plugin = std::make_unique<PluginInstance>();
        ASSERT_NE (plugin->effect, nullptr);
    }

    void TearDown() override { plugin.reset(); }

    std::unique_ptr<PluginInstance> plugin;
};

TEST_F (Vst2PluginTest, EntryPointDescribesTheSynthesizer)
{
    const auto* effect = plugin->effect;
    EXPECT_EQ (effect->magic, fourCharCode ("VstP"));
    EXPECT_EQ (effect->uniqueID, fourCharCode ("ZrVo"));
    EXPECT_EQ (effect->version, 0x10001);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->initialDelay, 0);
    EXPECT_NE (effect->object, nullptr);
    EXPECT_NE (effect->processReplacing, nullptr);

    EXPECT_NE (effect->flags & vst::effFlagsIsSynth, 0);
    EXPECT_NE (effect->flags & vst::effFlagsHasEditor, 0);
    EXPECT_NE (effect->flags & vst::effFlagsCanReplacing, 0);
    EXPECT_NE (effect->flags & vst::effFlagsProgramChunks, 0);

    EXPECT_EQ (plugin->dispatch (vst::effGetPlugCategory), vst::kPlugCategSynth);
    EXPECT_EQ (plugin->dispatch (vst::effGetVstVersion), kVstVersion);
    EXPECT_EQ (plugin->dispatch (vst::effGetVendorVersion), 0x10001);
    EXPECT_EQ (plugin->dispatch (vst::effGetTailSize), 0);
}

TEST_F (Vst2PluginTest, ReportsNamesAndMidiCapabilities)
{
    EXPECT_EQ (plugin->text (vst::effGetEffectName), "Zarvo");
    EXPECT_EQ (plugin->text (vst::effGetProductString), "Zarvo");
    EXPECT_EQ (plugin->text (vst::effGetVendorString), "Kelvane");

    for (const char* capability : { "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent" })
        EXPECT_EQ (plugin->canDo (capability), 1) << capability;
    EXPECT_EQ (plugin->canDo ("noSuchCapability"), 0);

    EXPECT_EQ (plugin->dispatch (vst::effGetNumMidiInputChannels), 16);
    EXPECT_EQ (plugin->dispatch (vst::effGetNumMidiOutputChannels), 16);
}

TEST_F (Vst2PluginTest, ParametersMatchTheWrapper)
{
    auto reference = makeReferenceProcessor();
    const auto& parameters = reference->getParameters();
    const int count = parameters.size();
    // The loaded library must expose exactly as many parameters as the reference processor.
    ASSERT_EQ (plugin->effect->numParams, count);

    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (plugin->text (vst::effGetParamName, i), parameters[i]->getName (32).toStdString()) << i;
        // The reference is fresh, so its values are the defaults a newly opened instance should
        // also report.
        EXPECT_FLOAT_EQ (plugin->effect->getParameter (plugin->effect, i), parameters[i]->getValue()) << i;
        EXPECT_EQ (plugin->dispatch (vst::effCanBeAutomated, i), 1) << i;
    }

    // Past the end the plug-in answers nothing and writes nothing.
    EXPECT_EQ (plugin->text (vst::effGetParamName, count), std::string (256, '\x55'));
    // Out of range, getParameter returns 0 and effCanBeAutomated answers 0.
    EXPECT_EQ (plugin->effect->getParameter (plugin->effect, count), 0.0f);
    EXPECT_EQ (plugin->dispatch (vst::effCanBeAutomated, count), 0);
}

TEST_F (Vst2PluginTest, RendersAndSendsDispatchedNotesBackToTheHost)
{
    plugin->start ((float) zarvo::test::roundTripSampleRate, zarvo::test::roundTripBlockSize);
    // start must have asked the host for MIDI at least once.
    EXPECT_GE (TestHost::instance().wantMidiRequests, 1);

    // Mirrors TestHost's block counter. Both start at 0, because SetUp cleared the host and
    // nothing rendered before.
    int block = 0;
    zarvo::test::checkMidiRoundTrip ([&] (const std::vector<zarvo::test::RoundTripMessage>& in) {
        // Blocks without table messages send no event list at all, not an empty one.
        if (! in.empty())
        {
            std::vector<std::pair<int, std::vector<unsigned char>>> messages;
            for (const auto& m : in)
                messages.push_back ({ m.offset, { m.bytes[0], m.bytes[1], m.bytes[2] } });
            plugin->sendMidi (messages);
        }

        const int callsBefore = TestHost::instance().processEventCalls;
        zarvo::test::RoundTripResult result;
        // Both flags start true, and any sample can only turn them false.
        result.silent = result.finite = true;
        for (const auto& channel : plugin->render (zarvo::test::roundTripBlockSize))
        {
            for (float sample : channel)
            {
                // A loose ceiling on amplitude, checked on every sample of every block.
                EXPECT_LE (std::abs (sample), 4.0f);
                result.finite = result.finite && std::isfinite (sample);
                result.silent = result.silent && sample == 0.0f;
            }
        }

        // Held while reading sentEvents, which the callback appends to under the same mutex.
        std::lock_guard<std::mutex> lock (TestHost::instance().mutex);
        for (const auto& sent : TestHost::instance().sentEvents)
            if (sent.block == block)
                result.sent.push_back ({ sent.deltaFrames, { sent.bytes[0], sent.bytes[1], sent.bytes[2] } });

        // Events go to the host in one call per block, and only when there are any.
        EXPECT_EQ (TestHost::instance().processEventCalls - callsBefore, result.sent.empty() ? 0 : 1);
        ++block;
        return result;
    });

    // Processing is switched off before TearDown closes the instance.
    plugin->dispatch (vst::effMainsChanged, 0, 0);
}

TEST_F (Vst2PluginTest, StateChunkRoundTripsAndRejectsForeignData)
{
    const auto original = plugin->chunk();

    // An empty chunk skips the round trip, but the foreign-data check below still applies.
    if (! original.empty())
    {
        auto copy = original;
        // A copy is passed because dispatch takes a non-const pointer.
        plugin->dispatch (vst::effSetChunk, 0, (vst::VstIntPtr) copy.size(), copy.data());
        EXPECT_EQ (plugin->chunk(), original);
    }

    // Foreign bytes, and a chunk cut short, change nothing.
    std::vector<char> foreign (1000);
    for (size_t i = 0; i < foreign.size(); ++i)
        foreign[i] = (char) (i * 37 + 11);
    plugin->dispatch (vst::effSetChunk, 0, (vst::VstIntPtr) foreign.size(), foreign.data());
    EXPECT_EQ (plugin->chunk(), original);

    if (original.size() > 1)
    {
        // The first half of a real chunk, which must change nothing either.
        auto truncated = std::vector<char> (original.begin(), original.begin() + (std::ptrdiff_t) original.size() / 2);
        plugin->dispatch (vst::effSetChunk, 0, (vst::VstIntPtr) truncated.size(), truncated.data());
        EXPECT_EQ (plugin->chunk(), original);
    }
}

//==============================================================================
size_t allocatedBytes()
{
   #if defined (__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
   #else
    // In glibc, uordblks counts bytes in use in the arenas and hblkhd bytes held in mmapped
    // blocks, so their sum tracks live heap.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
   #endif
}

// One whole lifetime: open, start, a note on, one rendered block, stop, then effClose from the
// destructor.
void runOneInstance()
{
    PluginInstance instance;
    ASSERT_NE (instance.effect, nullptr);
    instance.start (44100.0f, 256);
    instance.sendMidi ({ { 0, { 0x90, 64, 90 } } });
    instance.render (256);
    instance.dispatch (vst::effMainsChanged, 0, 0);
}

TEST (Vst2PluginLifetime, ClosingAnInstanceReleasesItsMemory)
{
    TestHost::instance().clear();

    // The first instances set up what the library keeps for the whole process.
    runOneInstance();
    // A second warm-up, so setup done only on later instances is also excluded from the
    // measurement.
    runOneInstance();

    // Measured after the warm-ups, so the library's one-time allocations are not counted as
    // growth.
    const auto before = allocatedBytes();
    size_t heldByOneInstance = 0;
    {
        PluginInstance instance;
        ASSERT_NE (instance.effect, nullptr);
        instance.start (44100.0f, 256);
        instance.render (256);
        const auto whileOpen = allocatedBytes();
        // Held to 0 if usage fell while the instance was open.
        heldByOneInstance = whileOpen > before ? whileOpen - before : 0;
        instance.dispatch (vst::effMainsChanged, 0, 0);
    }
    // Must be positive, otherwise the bound below would be zero and could never pass.
    ASSERT_GT (heldByOneInstance, 0u);

    // Four more lifetimes. For example, if one open instance held 400000 bytes, total growth must
    // stay under 100000.
    for (int i = 0; i < 4; ++i)
        runOneInstance();

    const auto after = allocatedBytes();
    const auto grown = after > before ? after - before : 0;
    EXPECT_LT (grown, heldByOneInstance / 4) << "held by one instance: " << heldByOneInstance;
}

} // namespace
