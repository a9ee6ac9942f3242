// Zarvo.aaxdll loaded as a host loads it: dlopen, the exported entry points, the class
// factory's function table, dlclose. Nothing of the library is linked into this test.

#include "ZarvoAcf.h"

#include "../MidiRoundTrip.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr const char* classIdentifier = "com.kelvane.zarvo";
// The only class identifier the tests expect the library to list. getClassFactory must match it
// exactly, so both a longer string and a shorter prefix are refused in
// ListsItsOneClassAndHandsOutItsFactory.
constexpr int stereoStem = 0;
// Stem indices as createInstance takes them. The description lists the stereo stem first with two
// outputs and the mono stem second with one.
constexpr int monoStem = 1;

// Builds a three-byte event. Tests that need an empty or over-long message change size after the
// call.
ZarvoAcfMidiEvent midiEvent (int offset, uint8_t status, uint8_t data1, uint8_t data2)
{
    ZarvoAcfMidiEvent event {};
    event.sampleOffset = offset;
    event.size = 3;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    return event;
}

/** Host-side output channels, filled with a value the plug-in must not leave behind. */
struct OutputBuffers
{
    // Every sample starts at 0.5, so allZero only passes if the plug-in wrote a zero over each
    // one. pointers is filled after every channel vector exists, and data is never resized
    // afterwards, so the pointers stay valid.
    OutputBuffers (int numChannels, int numSamples)
        : data ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.5f))
    {
        for (auto& channel : data)
            pointers.push_back (channel.data());
    }

    // Uses exact comparison, so -0.0f counts as zero but any denormal leftover does not.
    bool allZero() const
    {
        for (const auto& channel : data)
            for (float sample : channel)
                if (sample != 0.0f)
                    return false;
        return true;
    }

    // A single NaN or infinity in any channel makes this false.
    bool allFinite() const
    {
        for (const auto& channel : data)
            for (float sample : channel)
                if (! std::isfinite (sample))
                    return false;
        return true;
    }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Each test opens the library anew, starts it once and fetches the factory. TearDown undoes this
// in reverse: it releases instances still in liveInstances, matches every counted startup with a
// shutdown, expects the library to allow unloading, then calls dlclose.
class AcfEntryPointsTest : public ::testing::Test
{
protected:
    // The plug-in keeps its settings in the user's documents: point it at a scratch home.
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so after the call pattern holds the path
        // of the directory it created.
        char pattern[] = "/tmp/zarvo-aax-home-XXXXXX";
        ASSERT_NE (mkdtemp (pattern), nullptr);
        home = pattern;
        // Overwrites HOME for the whole process before SetUp loads the library for the first test,
        // so the plug-in never sees the real home.
        setenv ("HOME", home.c_str(), 1);
    }

    static void TearDownTestSuite()
    {
        std::error_code error;
        // Uses the error_code overload, so a directory that cannot be removed does not throw out
        // of suite teardown.
        std::filesystem::remove_all (home, error);
    }

    void SetUp() override
    {
        // RTLD_NOW resolves every undefined symbol at load, so a missing dependency fails here
        // rather than mid-test. RTLD_LOCAL keeps the library's symbols out of the global scope, so
        // they are reached only through dlsym.
        library = dlopen (ZARVO_AAX_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();

        load (startup, "ACFStartup");
        load (shutdown, "ACFShutdown");
        load (canUnloadNow, "ACFCanUnloadNow");
        load (getSdkVersion, "ACFGetSDKVersion");
        load (registerPlugin, "ACFRegisterPlugin");
        load (registerComponent, "ACFRegisterComponent");
        load (getClassFactory, "ACFGetClassFactory");
        load (getInstanceCounts, "ZarvoAcfGetInstanceCounts");

        // Counted, so TearDown issues exactly one shutdown per startup that succeeded, including
        // extra ones a test adds.
        ASSERT_EQ (startup(), kZarvoAcfOk);
        ++startups;
        ASSERT_EQ (getClassFactory (classIdentifier, &factory), kZarvoAcfOk);
        ASSERT_NE (factory, nullptr);
        // Tests compare counter differences from this snapshot rather than absolute values.
        baseline = counts();
    }

    void TearDown() override
    {
        // When dlopen failed, the ASSERT in SetUp left library null and there is nothing to undo.
        if (library == nullptr)
            return;
        // Instances go before shutdown, because StartupsAndShutdownsAreCounted shows the last
        // shutdown answers busy while an instance lives.
        for (auto* instance : liveInstances)
            EXPECT_EQ (factory->releaseInstance (instance), kZarvoAcfOk);
        for (; startups > 0; --startups)
            EXPECT_EQ (shutdown(), kZarvoAcfOk);
        // Expected to be Ok only once every instance is released and every startup matched, which
        // the two loops above ensure.
        EXPECT_EQ (canUnloadNow(), kZarvoAcfOk);
        EXPECT_EQ (dlclose (library), 0);
    }

    template <typename Function>
    void load (Function& function, const char* name)
    {
        // dlsym returns void*. Function is deduced from the member passed in, so each pointer is
        // cast to its own procedure type.
        function = reinterpret_cast<Function> (dlsym (library, name));
        ASSERT_NE (function, nullptr) << name << " is not exported";
    }

    ZarvoAcfInstanceCounts counts()
    {
        ZarvoAcfInstanceCounts result {};
        // structSize tells the library which layout the caller built.
        // RejectsDescriptionsOfAnotherLayout shows that a size off by a few bytes either way is
        // refused.
        result.structSize = sizeof (result);
        EXPECT_EQ (getInstanceCounts (&result), kZarvoAcfOk);
        return result;
    }

    ZarvoAcfPluginDescription describe()
    {
        ZarvoAcfPluginDescription description {};
        description.structSize = sizeof (description);
        // Each call makes and deletes a describing instance of its own, counted apart from
        // instancesCreated.
        EXPECT_EQ (registerPlugin (&description), kZarvoAcfOk);
        return description;
    }

    // The handle is recorded so TearDown releases it even when a test never calls release.
    ZarvoAcfInstance* create (int stem = stereoStem)
    {
        ZarvoAcfInstance* instance = nullptr;
        EXPECT_EQ (factory->createInstance (stem, &instance), kZarvoAcfOk);
        EXPECT_NE (instance, nullptr);
        if (instance != nullptr)
            liveInstances.push_back (instance);
        return instance;
    }

    void release (ZarvoAcfInstance* instance)
    {
        EXPECT_EQ (factory->releaseInstance (instance), kZarvoAcfOk);
        // The erase-remove idiom drops the handle, so TearDown does not release it a second time.
        liveInstances.erase (std::remove (liveInstances.begin(), liveInstances.end(), instance), liveInstances.end());
    }

    ZarvoAcfInstance* createPrepared (int stem = stereoStem, int maximumBlockSize = 64)
    {
        auto* instance = create (stem);
        // The rate is fixed at 48 kHz. maximumBlockSize caps later process calls, and one sample
        // more than it is refused (RefusesCallsItCannotServeAndLeavesSilence).
        EXPECT_EQ (factory->prepare (instance, 48000.0, maximumBlockSize), kZarvoAcfOk);
        return instance;
    }

    /** One block; returns the MIDI the plug-in sent out. */
    std::vector<ZarvoAcfMidiEvent> process (ZarvoAcfInstance* instance, OutputBuffers& outputs,
                                            const std::vector<ZarvoAcfMidiEvent>& midiIn,
                                            ZarvoAcfResult expected = kZarvoAcfOk)
    {
        // Room for 64 outgoing events. numOut starts at -1, so a call that never writes it fails
        // the check below.
        std::vector<ZarvoAcfMidiEvent> midiOut (64);
        int32_t numOut = -1;
        // The channel count comes from the pointer array and the sample count from the first
        // channel's length; OutputBuffers gives all channels the same length.
        EXPECT_EQ (factory->process (instance, outputs.pointers.data(), (int32_t) outputs.pointers.size(),
                                     (int32_t) outputs.data[0].size(), midiIn.data(), (int32_t) midiIn.size(),
                                     midiOut.data(), (int32_t) midiOut.size(), &numOut),
                   expected);
        EXPECT_GE (numOut, 0);
        // max keeps the -1 sentinel from turning into a huge size_t when the call left numOut
        // unset.
        midiOut.resize ((size_t) std::max (0, numOut));
        return midiOut;
    }

    std::vector<uint8_t> getState (ZarvoAcfInstance* instance)
    {
        int32_t size = -1;
        // A size query with a null buffer and zero capacity. A non-empty state answers
        // BufferTooSmall with the size it needs; an empty one answers Ok with zero.
        const auto sizeResult = factory->getState (instance, nullptr, 0, &size);
        EXPECT_GE (size, 0);
        EXPECT_EQ (sizeResult, size > 0 ? kZarvoAcfBufferTooSmall : kZarvoAcfOk);

        std::vector<uint8_t> state ((size_t) std::max (0, size));
        int32_t written = -1;
        // The second call gets exactly the queried size and must write all of it.
        EXPECT_EQ (factory->getState (instance, state.data(), (int32_t) state.size(), &written), kZarvoAcfOk);
        EXPECT_EQ (written, size);
        return state;
    }

    std::string wrapperTypeOf (ZarvoAcfInstance* instance)
    {
        // Zero-initialised, so the result is terminated even if the plug-in writes fewer than 32
        // bytes.
        char text[32] {};
        EXPECT_EQ (factory->getWrapperType (instance, text, (int32_t) sizeof (text)), kZarvoAcfOk);
        return text;
    }

    // Inline static, so the suite-level setup and teardown share it without a definition outside
    // the class.
    static inline std::string home;

    void* library = nullptr;
    ZarvoAcfStartupProc startup = nullptr;
    ZarvoAcfShutdownProc shutdown = nullptr;
    ZarvoAcfCanUnloadNowProc canUnloadNow = nullptr;
    ZarvoAcfGetSDKVersionProc getSdkVersion = nullptr;
    ZarvoAcfRegisterPluginProc registerPlugin = nullptr;
    ZarvoAcfRegisterComponentProc registerComponent = nullptr;
    ZarvoAcfGetClassFactoryProc getClassFactory = nullptr;
    ZarvoAcfGetInstanceCountsProc getInstanceCounts = nullptr;

    // Points into the loaded library, so SetUp fetches it again after every dlopen.
    const ZarvoAcfClassFactory* factory = nullptr;
    ZarvoAcfInstanceCounts baseline {};
    std::vector<ZarvoAcfInstance*> liveInstances;
    int startups = 0;
};

//==============================================================================
TEST_F (AcfEntryPointsTest, ReportsItsInterfaceVersion)
{
    // Starts at zero, so a call that does not write the version fails the comparison.
    uint64_t version = 0;
    EXPECT_EQ (getSdkVersion (&version), kZarvoAcfOk);
    EXPECT_EQ (version, ZARVO_ACF_INTERFACE_VERSION);
    EXPECT_EQ (getSdkVersion (nullptr), kZarvoAcfBadArgument);
}

TEST_F (AcfEntryPointsTest, DescribesThePluginFromOneTemporaryInstance)
{
    // Called before any create in this test, so only the describing counters may change.
    const auto description = describe();

    const auto after = counts();
    // Exactly one describing instance was made and destroyed, and none of the ordinary instances
    // counted by instancesCreated.
    EXPECT_EQ (after.describingCreated - baseline.describingCreated, 1);
    EXPECT_EQ (after.describingDestroyed - baseline.describingDestroyed, 1);
    EXPECT_EQ (after.instancesCreated, baseline.instancesCreated);
    EXPECT_EQ (canUnloadNow(), kZarvoAcfBusy); // started, so not yet

    EXPECT_STREQ (description.name, "Zarvo");
    EXPECT_STREQ (description.manufacturer, "Kelvane");
    EXPECT_STREQ (description.identifier, classIdentifier);
    EXPECT_STREQ (description.version, "1.0.1");
    EXPECT_STREQ (description.wrapperType, "AAX");
    EXPECT_EQ (description.manufacturerCode, 0x4B4C564Eu); // 'KLVN'
    EXPECT_EQ (description.productCode, 0x5A72566Fu);      // 'ZrVo'
    EXPECT_EQ (description.versionNumber, 0x10001u);
    EXPECT_EQ (description.isSynth, 1);
    EXPECT_EQ (description.acceptsMidi, 1);
    EXPECT_EQ (description.producesMidi, 1);
    EXPECT_EQ (description.hasEditor, 1);

    // ASSERT, because the stems array is indexed right after; fewer than two stems would read past
    // what was filled.
    ASSERT_EQ (description.numStems, 2);
    EXPECT_STREQ (description.stems[stereoStem].name, "Zarvo Stereo");
    EXPECT_EQ (description.stems[stereoStem].numInputChannels, 0);
    EXPECT_EQ (description.stems[stereoStem].numOutputChannels, 2);
    EXPECT_STREQ (description.stems[monoStem].name, "Zarvo Mono");
    EXPECT_EQ (description.stems[monoStem].numInputChannels, 0);
    EXPECT_EQ (description.stems[monoStem].numOutputChannels, 1);

    // The parameter count is read from the instance, so it matches what every instance shows.
    EXPECT_EQ (description.numParameters, factory->getNumParameters (create()));

    // Every description makes and deletes its own instance.
    describe();
    // The second describe adds one more to both counters, making each difference 2.
    const auto again = counts();
    EXPECT_EQ (again.describingCreated - baseline.describingCreated, 2);
    EXPECT_EQ (again.describingDestroyed - baseline.describingDestroyed, 2);
}

TEST_F (AcfEntryPointsTest, RejectsDescriptionsOfAnotherLayout)
{
    ZarvoAcfPluginDescription description {};
    // Four bytes short here and one byte long below: neither size matches, so both calls are
    // refused. The check at the end of this test shows no describing instance was made for them.
    description.structSize = sizeof (description) - 4;
    EXPECT_EQ (registerPlugin (&description), kZarvoAcfBadArgument);
    EXPECT_EQ (registerPlugin (nullptr), kZarvoAcfBadArgument);

    ZarvoAcfComponentInfo info {};
    info.structSize = sizeof (info) + 1;
    EXPECT_EQ (registerComponent (0, &info), kZarvoAcfBadArgument);

    EXPECT_EQ (counts().describingCreated, baseline.describingCreated);
}

TEST_F (AcfEntryPointsTest, ListsItsOneClassAndHandsOutItsFactory)
{
    ZarvoAcfComponentInfo info {};
    info.structSize = sizeof (info);
    // Index 0 is the library's one class; 1 and -1 both lie outside the list and answer
    // NoMoreComponents.
    ASSERT_EQ (registerComponent (0, &info), kZarvoAcfOk);
    EXPECT_STREQ (info.classIdentifier, classIdentifier);
    EXPECT_STREQ (info.name, "Zarvo");
    EXPECT_EQ (registerComponent (1, &info), kZarvoAcfNoMoreComponents);
    EXPECT_EQ (registerComponent (-1, &info), kZarvoAcfNoMoreComponents);

    const ZarvoAcfClassFactory* other = nullptr;
    EXPECT_EQ (getClassFactory (info.classIdentifier, &other), kZarvoAcfOk);
    // The same identifier hands out the same factory pointer every time.
    EXPECT_EQ (other, factory);
    EXPECT_EQ (factory->structSize, sizeof (ZarvoAcfClassFactory));

    // An extended identifier and a prefix are both unknown, and on refusal the output pointer is
    // set to nullptr.
    EXPECT_EQ (getClassFactory ("com.kelvane.zarvo.other", &other), kZarvoAcfUnknownClass);
    EXPECT_EQ (other, nullptr);
    EXPECT_EQ (getClassFactory ("com.kelvane", &other), kZarvoAcfUnknownClass);
    EXPECT_EQ (getClassFactory (nullptr, &other), kZarvoAcfBadArgument);
    EXPECT_EQ (getClassFactory (classIdentifier, nullptr), kZarvoAcfBadArgument);
}

//==============================================================================
TEST_F (AcfEntryPointsTest, EachCreateMakesOneAaxInstanceAndReleaseDeletesIt)
{
    auto* first = create();
    auto* second = create (monoStem);
    ASSERT_NE (first, second);

    auto after = counts();
    // Two ordinary instances and no describing instance: create does not go through describe.
    EXPECT_EQ (after.instancesCreated - baseline.instancesCreated, 2);
    EXPECT_EQ (after.instancesDestroyed, baseline.instancesDestroyed);
    EXPECT_EQ (after.describingCreated, baseline.describingCreated);

    EXPECT_EQ (wrapperTypeOf (first), "AAX");
    EXPECT_EQ (wrapperTypeOf (second), "AAX");

    // Release destroys at once, so the destroyed count rises by one before the test goes on.
    release (first);
    after = counts();
    EXPECT_EQ (after.instancesDestroyed - baseline.instancesDestroyed, 1);

    // A released handle is refused, not used, by every call that checks it.
    char text[32] {};
    int32_t size = 0;
    // Each call given the released handle is refused, and the destroyed count stays at one
    // afterwards, so the repeated release destroys nothing.
    EXPECT_EQ (factory->releaseInstance (first), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->prepare (first, 48000.0, 64), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->getState (first, nullptr, 0, &size), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->setState (first, nullptr, 0), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->getWrapperType (first, text, (int32_t) sizeof (text)), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->releaseInstance (nullptr), kZarvoAcfBadArgument);
    EXPECT_EQ (counts().instancesDestroyed - baseline.instancesDestroyed, 1);

    release (second);
    EXPECT_EQ (counts().instancesDestroyed - baseline.instancesDestroyed, 2);
}

TEST_F (AcfEntryPointsTest, RefusesStemsItDoesNotOffer)
{
    for (int stem : { -1, 2, 1000 })
    {
        // Pre-set to a non-null address (the loop variable's), so the test can see a refused call
        // clear it to nullptr.
        ZarvoAcfInstance* instance = reinterpret_cast<ZarvoAcfInstance*> (&stem);
        EXPECT_EQ (factory->createInstance (stem, &instance), kZarvoAcfBadArgument) << stem;
        EXPECT_EQ (instance, nullptr);
    }
    // A null output pointer is refused too, and none of these attempts counts as a created
    // instance.
    EXPECT_EQ (factory->createInstance (stereoStem, nullptr), kZarvoAcfBadArgument);
    EXPECT_EQ (counts().instancesCreated, baseline.instancesCreated);
}

//==============================================================================
TEST_F (AcfEntryPointsTest, PlaysNotesAndSendsThemBackAsMidi)
{
    // Prepared for exactly the table's 64-sample block, so every table block is a full block.
    auto* instance = createPrepared (stereoStem, zarvo::test::roundTripBlockSize);
    // The same buffers serve every table block. Only the first block still holds the 0.5 fill, and
    // that is the block that expects silence.
    OutputBuffers outputs (2, zarvo::test::roundTripBlockSize);

    zarvo::test::checkMidiRoundTrip ([&] (const std::vector<zarvo::test::RoundTripMessage>& in) {
        std::vector<ZarvoAcfMidiEvent> events;
        for (const auto& m : in)
            events.push_back (midiEvent (m.offset, m.bytes[0], m.bytes[1], m.bytes[2]));

        zarvo::test::RoundTripResult result;
        for (const auto& event : process (instance, outputs, events))
        {
            // Every message sent back must have three bytes, since the table compares only three.
            EXPECT_EQ (event.size, 3);
            result.sent.push_back ({ event.sampleOffset, { event.data[0], event.data[1], event.data[2] } });
        }
        // Silence and finiteness are judged on what this block left in the shared buffers.
        result.silent = outputs.allZero();
        result.finite = outputs.allFinite();
        return result;
    });
}

TEST_F (AcfEntryPointsTest, KeepsHostMidiWithinTheBlock)
{
    auto* instance = createPrepared();
    OutputBuffers outputs (2, 64);

    struct Case
    {
        int offset;
        int expectedOutput;
    };
    // Offsets outside the block are taken as its first or last sample.
    for (const auto& c : { Case { -50, 32 }, Case { 63, 63 }, Case { 1000, 63 } })
    {
        // The offset is held to the block. For -50 it becomes sample 0, in the first 32-sample
        // sub-block, so the note leaves at 32. For 1000 it becomes 63, in the second sub-block,
        // whose end at 64 lies past the block, so it leaves at 63.
        const auto out = process (instance, outputs, { midiEvent (c.offset, 0x90, 64, 90) });
        ASSERT_EQ (out.size(), 1u) << c.offset;
        EXPECT_EQ (out[0].sampleOffset, c.expectedOutput) << c.offset;
        // The note off ends each case's note before the next one. Its output is not checked.
        process (instance, outputs, { midiEvent (0, 0x80, 64, 0) });
    }

    // Messages of no length or of more than three bytes are not MIDI this interface carries.
    auto empty = midiEvent (0, 0x90, 65, 90);
    // A size of 0 here and 4 below: neither message is carried, so the block sends nothing back.
    empty.size = 0;
    auto tooLong = midiEvent (0, 0x90, 66, 90);
    tooLong.size = 4;
    EXPECT_TRUE (process (instance, outputs, { empty, tooLong }).empty());

    // A host with no room for MIDI gets the audio and is told that messages were dropped.
    const auto noteOn = midiEvent (0, 0x90, 67, 90);
    int32_t numOut = -1;
    // A null MIDI output with zero capacity. The note on would have produced one event, so the
    // call reports truncation, writes numOut as 0 and still renders finite audio.
    EXPECT_EQ (factory->process (instance, outputs.pointers.data(), 2, 64, &noteOn, 1, nullptr, 0, &numOut),
               kZarvoAcfMidiOutputTruncated);
    EXPECT_EQ (numOut, 0);
    EXPECT_TRUE (outputs.allFinite());
}

TEST_F (AcfEntryPointsTest, RendersTheMonoStemIntoOneChannel)
{
    // The mono stem is prepared for 100 samples. A note on at 0 is still sent back once, with its
    // status byte intact.
    auto* instance = createPrepared (monoStem, 100);
    OutputBuffers mono (1, 100);
    const auto out = process (instance, mono, { midiEvent (0, 0x90, 48, 127) });
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].data[0], 0x90);
    EXPECT_TRUE (mono.allFinite());

    OutputBuffers stereo (2, 100);
    // Two channels handed to the mono stem are refused. The check below shows a refused call still
    // writes zeros over the host's 0.5 fill.
    process (instance, stereo, {}, kZarvoAcfBadArgument);
    EXPECT_TRUE (stereo.allZero());
}

TEST_F (AcfEntryPointsTest, RefusesCallsItCannotServeAndLeavesSilence)
{
    // Created but never prepared, so process answers NotPrepared and still leaves zeros behind.
    auto* instance = create();
    OutputBuffers outputs (2, 64);
    process (instance, outputs, { midiEvent (0, 0x90, 60, 100) }, kZarvoAcfNotPrepared);
    EXPECT_TRUE (outputs.allZero());

    // Each pair is refused: a zero, negative, NaN or infinite rate, or a block of zero, -1 or one
    // past 2^16 samples.
    for (const auto& [rate, block] : std::vector<std::pair<double, int32_t>> {
             { 0.0, 64 }, { -44100.0, 64 }, { std::nan (""), 64 }, { INFINITY, 64 },
             { 48000.0, 0 }, { 48000.0, -1 }, { 48000.0, (1 << 16) + 1 } })
        EXPECT_EQ (factory->prepare (instance, rate, block), kZarvoAcfBadArgument) << rate << " " << block;

    // Prepared for at most 32 samples at 44.1 kHz, so the 33-sample buffers below are one sample
    // too many.
    ASSERT_EQ (factory->prepare (instance, 44100.0, 32), kZarvoAcfOk);
    OutputBuffers tooLong (2, 33);
    process (instance, tooLong, {}, kZarvoAcfBadArgument);
    EXPECT_TRUE (tooLong.allZero());

    OutputBuffers fits (2, 32);
    int32_t numOut = -1;
    // In order: one incoming event with a null list, room for five outgoing events with a null
    // list, a null channel array, a null channel, and a null instance. Each is refused.
    EXPECT_EQ (factory->process (instance, fits.pointers.data(), 2, 32, nullptr, 1, nullptr, 0, &numOut), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->process (instance, fits.pointers.data(), 2, 32, nullptr, 0, nullptr, 5, &numOut), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->process (instance, nullptr, 2, 32, nullptr, 0, nullptr, 0, &numOut), kZarvoAcfBadArgument);
    float* missingChannel[2] = { fits.pointers[0], nullptr };
    EXPECT_EQ (factory->process (instance, missingChannel, 2, 32, nullptr, 0, nullptr, 0, &numOut), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->process (nullptr, fits.pointers.data(), 2, 32, nullptr, 0, nullptr, 0, &numOut), kZarvoAcfBadArgument);

    // After all that the instance still plays.
    EXPECT_EQ (process (instance, fits, { midiEvent (0, 0x90, 60, 100) }).size(), 1u);
    EXPECT_TRUE (fits.allFinite());
}

//==============================================================================
TEST_F (AcfEntryPointsTest, StateMovesFromOneInstanceToAnother)
{
    // The last parameter is set to opposite ends on source and target, so a transfer shows up as a
    // changed value.
    auto* source = createPrepared();
    auto* target = createPrepared();
    const int numParameters = factory->getNumParameters (source);

    if (numParameters > 0)
    {
        // Guarded, so an engine without parameters skips straight to the state bytes.
        ASSERT_EQ (factory->setParameter (source, numParameters - 1, 1.0f), kZarvoAcfOk);
        ASSERT_EQ (factory->setParameter (target, numParameters - 1, 0.0f), kZarvoAcfOk);
    }

    const auto state = getState (source);
    ASSERT_EQ (factory->setState (target, state.data(), (int32_t) state.size()), kZarvoAcfOk);
    // The target's state must then read back byte for byte as the source's.
    EXPECT_EQ (getState (target), state);

    // Parameters travel with the state once the engine writes one (an empty state carries none).
    if (numParameters > 0 && ! state.empty())
    {
        float value = -1.0f;
        ASSERT_EQ (factory->getParameter (target, numParameters - 1, &value), kZarvoAcfOk);
        EXPECT_EQ (value, 1.0f);
    }

    // A state buffer that is too small is reported with the size it needs and left untouched.
    if (! state.empty())
    {
        // One byte short and filled with 0xAB, so any write into it shows up in the comparison
        // below.
        std::vector<uint8_t> small (state.size() - 1, 0xAB);
        int32_t size = -1;
        EXPECT_EQ (factory->getState (source, small.data(), (int32_t) small.size(), &size), kZarvoAcfBufferTooSmall);
        EXPECT_EQ (size, (int32_t) state.size());
        EXPECT_EQ (small, std::vector<uint8_t> (state.size() - 1, 0xAB));
    }

    int32_t size = 0;
    // Refused in order: a null size output, a null buffer with nonzero capacity, a negative
    // capacity, setState with null data but size 10, and a negative size.
    EXPECT_EQ (factory->getState (source, nullptr, 0, nullptr), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->getState (source, nullptr, 10, &size), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->getState (source, &size, -1, &size), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->setState (target, nullptr, 10), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->setState (target, state.data(), -1), kZarvoAcfBadArgument);
}

TEST_F (AcfEntryPointsTest, SurvivesStateThatIsNotItsOwn)
{
    auto* instance = createPrepared();
    const std::string notAState = "<plugin vendor=\"someone else\"><parameters>";
    std::vector<uint8_t> noise (777);
    // A fixed arithmetic byte pattern. The cast keeps only the low eight bits of each value.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = (uint8_t) (i * 131u + 7u);

    // Foreign text, patterned bytes and null with zero length each answer Ok; the block afterwards
    // shows the instance still plays.
    EXPECT_EQ (factory->setState (instance, notAState.data(), (int32_t) notAState.size()), kZarvoAcfOk);
    EXPECT_EQ (factory->setState (instance, noise.data(), (int32_t) noise.size()), kZarvoAcfOk);
    EXPECT_EQ (factory->setState (instance, nullptr, 0), kZarvoAcfOk);

    OutputBuffers outputs (2, 64);
    EXPECT_EQ (process (instance, outputs, { midiEvent (0, 0x90, 60, 100) }).size(), 1u);
    EXPECT_TRUE (outputs.allFinite());
}

TEST_F (AcfEntryPointsTest, ParametersAreAddressedByHostIndex)
{
    auto* instance = createPrepared();
    const int count = factory->getNumParameters (instance);
    ASSERT_GE (count, 0);
    // A null instance reports zero parameters rather than an error code.
    EXPECT_EQ (factory->getNumParameters (nullptr), 0);

    float value = 0.0f;
    char name[64] {};
    // Below the range, one past it, and far past it. All three calls refuse each of these indices.
    for (int index : { -1, count, count + 1000 })
    {
        EXPECT_EQ (factory->getParameter (instance, index, &value), kZarvoAcfBadArgument) << index;
        EXPECT_EQ (factory->setParameter (instance, index, 0.5f), kZarvoAcfBadArgument) << index;
        EXPECT_EQ (factory->getParameterName (instance, index, name, (int32_t) sizeof (name)), kZarvoAcfBadArgument) << index;
    }

    // The remaining checks need at least one parameter.
    if (count == 0)
        return;

    const int last = count - 1;
    EXPECT_EQ (factory->getParameter (instance, last, nullptr), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->getParameterName (instance, last, name, (int32_t) sizeof (name)), kZarvoAcfOk);
    EXPECT_GT (std::strlen (name), 0u);

    // The ends of the range come back exactly; values outside it are held to it; a value that
    // is not a number changes nothing.
    struct Case
    {
        float set;
        float expected;
    };
    // Both ends come back exactly. 7 is held to 1 and -3 to 0, and the last case leaves the value
    // at 0.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 0.0f, 0.0f }, Case { 7.0f, 1.0f }, Case { -3.0f, 0.0f } })
    {
        ASSERT_EQ (factory->setParameter (instance, last, c.set), kZarvoAcfOk);
        ASSERT_EQ (factory->getParameter (instance, last, &value), kZarvoAcfOk);
        EXPECT_EQ (value, c.expected) << c.set;
    }
    // NaN and infinity are refused without changing the value, which therefore still reads 0 from
    // the -3 case.
    EXPECT_EQ (factory->setParameter (instance, last, std::nanf ("")), kZarvoAcfBadArgument);
    EXPECT_EQ (factory->setParameter (instance, last, INFINITY), kZarvoAcfBadArgument);
    ASSERT_EQ (factory->getParameter (instance, last, &value), kZarvoAcfOk);
    EXPECT_EQ (value, 0.0f);
}

//==============================================================================
TEST_F (AcfEntryPointsTest, StartupsAndShutdownsAreCounted)
{
    // A second startup, counted, then one shutdown. The first startup from SetUp stays in effect.
    ASSERT_EQ (startup(), kZarvoAcfOk);
    ++startups;
    EXPECT_EQ (shutdown(), kZarvoAcfOk);
    --startups;

    // One startup is still in effect, so the library keeps working.
    auto* instance = createPrepared();

    // The last shutdown waits for the last instance; until then everything goes on.
    EXPECT_EQ (shutdown(), kZarvoAcfBusy);
    EXPECT_EQ (canUnloadNow(), kZarvoAcfBusy);
    OutputBuffers outputs (2, 64);
    EXPECT_EQ (process (instance, outputs, { midiEvent (0, 0x90, 60, 100) }).size(), 1u);
    release (instance);
    EXPECT_EQ (canUnloadNow(), kZarvoAcfBusy);

    // With the instance released, this shutdown succeeds. It balances the SetUp startup, so the
    // counter returns to zero and unloading is allowed.
    ASSERT_EQ (shutdown(), kZarvoAcfOk);
    --startups;
    EXPECT_EQ (canUnloadNow(), kZarvoAcfOk);

    // Shut down, the library refuses work instead of running without JUCE.
    ZarvoAcfPluginDescription description {};
    description.structSize = sizeof (description);
    ZarvoAcfComponentInfo info {};
    info.structSize = sizeof (info);
    ZarvoAcfInstance* refused = nullptr;
    // Already fully shut down, so even shutdown answers NotStarted. The factory pointer stays
    // callable but refuses creation and leaves refused null.
    EXPECT_EQ (shutdown(), kZarvoAcfNotStarted);
    EXPECT_EQ (registerPlugin (&description), kZarvoAcfNotStarted);
    EXPECT_EQ (registerComponent (0, &info), kZarvoAcfNotStarted);
    EXPECT_EQ (factory->createInstance (stereoStem, &refused), kZarvoAcfNotStarted);
    EXPECT_EQ (refused, nullptr);

    // And starts again from scratch.
    ASSERT_EQ (startup(), kZarvoAcfOk);
    // Counted, so TearDown shuts this startup down after releasing again through liveInstances.
    ++startups;
    EXPECT_STREQ (describe().name, "Zarvo");
    auto* again = createPrepared();
    EXPECT_EQ (wrapperTypeOf (again), "AAX");
    // Reuses the 64-sample buffers, which fit the default maximum set by createPrepared.
    EXPECT_EQ (process (again, outputs, { midiEvent (0, 0x90, 60, 100) }).size(), 1u);
}

} // namespace
