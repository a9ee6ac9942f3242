// The exported entry points of Zarvo.aaxdll and the function table of its one class.

#include "AcfLibrary.h"

#include <cstring>

using zarvo::AcfLibrary;

namespace
{
    /** Nothing thrown inside the library crosses into the host. */
    template <typename Call>
    ZarvoAcfResult guarded (Call&& call) noexcept
    {
        // Any exception becomes kZarvoAcfFailed; otherwise the call's own result is passed
        // through.
        try
        {
            return call();
        }
        catch (...)
        {
            return kZarvoAcfFailed;
        }
    }

    // The library is a single shared object, built on first use.
    AcfLibrary& library() { return AcfLibrary::getInstance(); }

    ZarvoAcfResult createInstance (int32_t stemIndex, ZarvoAcfInstance** instance)
    {
        return guarded ([&] { return library().createInstance (stemIndex, instance); });
    }

    ZarvoAcfResult releaseInstance (ZarvoAcfInstance* instance)
    {
        return guarded ([&] { return library().releaseInstance (instance); });
    }

    ZarvoAcfResult prepare (ZarvoAcfInstance* instance, double sampleRate, int32_t maximumBlockSize)
    {
        return guarded ([&] {
            // withInstance reaches the instance through the library rather than converting the
            // handle directly.
            return library().withInstance (instance, [&] (zarvo::AcfPluginInstance& plugin) {
                return plugin.prepare (sampleRate, maximumBlockSize);
            });
        });
    }

    // Unlike prepare, the handle here is only checked for null and then converted straight by
    // fromHandle, with no lookup in the library's set of live instances.
    ZarvoAcfResult process (ZarvoAcfInstance* instance, float* const* outputs, int32_t numOutputChannels,
                            int32_t numSamples, const ZarvoAcfMidiEvent* midiIn, int32_t numMidiIn,
                            ZarvoAcfMidiEvent* midiOut, int32_t midiOutCapacity, int32_t* numMidiOut)
    {
        // A null handle is rejected before anything is called.
        if (instance == nullptr)
            return kZarvoAcfBadArgument;
        return guarded ([&] {
            return AcfLibrary::fromHandle (instance)->process (outputs, numOutputChannels, numSamples, midiIn,
                                                               numMidiIn, midiOut, midiOutCapacity, numMidiOut);
        });
    }

    ZarvoAcfResult getState (ZarvoAcfInstance* instance, void* data, int32_t capacity, int32_t* size)
    {
        return guarded ([&] {
            return library().withInstance (instance, [&] (zarvo::AcfPluginInstance& plugin) {
                return plugin.getState (data, capacity, size);
            });
        });
    }

    ZarvoAcfResult setState (ZarvoAcfInstance* instance, const void* data, int32_t size)
    {
        return guarded ([&] {
            return library().withInstance (instance, [&] (zarvo::AcfPluginInstance& plugin) {
                return plugin.setState (data, size);
            });
        });
    }

    // This returns a count, not a result code, so a null handle and a thrown exception both report
    // 0 parameters.
    int32_t getNumParameters (ZarvoAcfInstance* instance)
    {
        if (instance == nullptr)
            return 0;
        try
        {
            return AcfLibrary::fromHandle (instance)->getNumParameters();
        }
        catch (...)
        {
            return 0;
        }
    }

    ZarvoAcfResult getParameter (ZarvoAcfInstance* instance, int32_t index, float* value)
    {
        if (instance == nullptr)
            return kZarvoAcfBadArgument;
        return guarded ([&] { return AcfLibrary::fromHandle (instance)->getParameter (index, value); });
    }

    ZarvoAcfResult setParameter (ZarvoAcfInstance* instance, int32_t index, float value)
    {
        if (instance == nullptr)
            return kZarvoAcfBadArgument;
        return guarded ([&] { return AcfLibrary::fromHandle (instance)->setParameter (index, value); });
    }

    ZarvoAcfResult getParameterName (ZarvoAcfInstance* instance, int32_t index, char* text, int32_t capacity)
    {
        return guarded ([&] {
            return library().withInstance (instance, [&] (zarvo::AcfPluginInstance& plugin) {
                return plugin.getParameterName (index, text, capacity);
            });
        });
    }

    ZarvoAcfResult getWrapperType (ZarvoAcfInstance* instance, char* text, int32_t capacity)
    {
        return guarded ([&] {
            return library().withInstance (instance, [&] (zarvo::AcfPluginInstance& plugin) {
                return plugin.getWrapperType (text, capacity);
            });
        });
    }

    // The fields are filled in declaration order, so this list must follow ZarvoAcfClassFactory's
    // layout; the leading size lets the caller check which layout it received.
    const ZarvoAcfClassFactory classFactory {
        sizeof (ZarvoAcfClassFactory),
        createInstance,
        releaseInstance,
        prepare,
        process,
        getState,
        setState,
        getNumParameters,
        getParameter,
        setParameter,
        getParameterName,
        getWrapperType
    };
}

// C linkage keeps these names unmangled, so they can be found by name in the library.
extern "C"
{

// Startups are counted: each needs a matching ACFShutdown before the library tears JUCE down.
ZarvoAcfResult ACFStartup()
{
    return guarded ([] { return library().startup(); });
}

ZarvoAcfResult ACFShutdown()
{
    return guarded ([] { return library().shutdown(); });
}

ZarvoAcfResult ACFCanUnloadNow()
{
    return guarded ([] { return library().canUnloadNow(); });
}

// The version is written without touching the library, so this works before startup.
ZarvoAcfResult ACFGetSDKVersion (uint64_t* version)
{
    if (version == nullptr)
        return kZarvoAcfBadArgument;
    *version = ZARVO_ACF_INTERFACE_VERSION;
    return kZarvoAcfOk;
}

ZarvoAcfResult ACFRegisterPlugin (ZarvoAcfPluginDescription* description)
{
    // A size mismatch means the caller's struct layout differs, so nothing is written.
    if (description == nullptr || description->structSize != sizeof (ZarvoAcfPluginDescription))
        return kZarvoAcfBadArgument;
    return guarded ([&] { return library().describe (*description); });
}

ZarvoAcfResult ACFRegisterComponent (int32_t index, ZarvoAcfComponentInfo* info)
{
    if (info == nullptr || info->structSize != sizeof (ZarvoAcfComponentInfo))
        return kZarvoAcfBadArgument;
    return guarded ([&] { return library().getComponent (index, *info); });
}

// The output is cleared before the compare, so an unknown class leaves the caller holding null.
ZarvoAcfResult ACFGetClassFactory (const char* classIdentifier, const ZarvoAcfClassFactory** factory)
{
    if (classIdentifier == nullptr || factory == nullptr)
        return kZarvoAcfBadArgument;
    *factory = nullptr;
    // Only one class identifier is served.
    if (std::strcmp (classIdentifier, AcfLibrary::getClassIdentifier()) != 0)
        return kZarvoAcfUnknownClass;
    *factory = &classFactory;
    return kZarvoAcfOk;
}

// Counts of processors made and destroyed; the library fills them even before startup.
ZarvoAcfResult ZarvoAcfGetInstanceCounts (ZarvoAcfInstanceCounts* counts)
{
    if (counts == nullptr || counts->structSize != sizeof (ZarvoAcfInstanceCounts))
        return kZarvoAcfBadArgument;
    return guarded ([&] { return library().getCounts (*counts); });
}

} // extern "C"
