#pragma once

#include "AcfMessageThread.h"
#include "AcfPluginInstance.h"
#include "ZarvoAcf.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <mutex>
#include <set>

namespace zarvo
{

/** The library-wide side of Zarvo.aaxdll: JUCE's lifetime, the message thread, the plug-in's
    description and the live instances.

    Startups are counted: JUCE is initialised and the message thread started by the first, and
    both are torn down by the matching last shutdown, which is refused while instances live.
    Every call except the real-time ones of an instance holds the library lock, and those that
    reach a processor also hold the message-manager lock, so they never overlap one another or
    a notification being delivered on the message thread. */
class AcfLibrary
{
public:
    static AcfLibrary& getInstance();

    ZarvoAcfResult startup();
    ZarvoAcfResult shutdown();
    ZarvoAcfResult canUnloadNow();

    ZarvoAcfResult describe (ZarvoAcfPluginDescription& description);
    ZarvoAcfResult getComponent (int32_t index, ZarvoAcfComponentInfo& info);
    ZarvoAcfResult getCounts (ZarvoAcfInstanceCounts& counts);

    ZarvoAcfResult createInstance (int32_t stemIndex, ZarvoAcfInstance** instance);
    ZarvoAcfResult releaseInstance (ZarvoAcfInstance* instance);

    /** Runs a non-real-time call on a live instance under both locks; an unknown handle or a
        library that is not started is reported without calling it. */
    template <typename Call>
    ZarvoAcfResult withInstance (ZarvoAcfInstance* handle, Call&& call)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (startups == 0)
            return kZarvoAcfNotStarted;
        auto* instance = findInstance (handle);
        if (instance == nullptr)
            return kZarvoAcfBadArgument;
        const juce::MessageManagerLock messageLock;
        return call (*instance);
    }

    static AcfPluginInstance* fromHandle (ZarvoAcfInstance* handle) noexcept
    {
        return reinterpret_cast<AcfPluginInstance*> (handle);
    }

    /** The class identifier: a reverse-domain name of maker and product. */
    static const char* getClassIdentifier() noexcept;

private:
    struct Stem
    {
        const char* suffix;
        int numOutputs;
    };

    /** The layouts instances can be created with: no audio input, stereo or mono output. */
    static constexpr std::array<Stem, 2> stems { { { "Stereo", 2 }, { "Mono", 1 } } };

    AcfLibrary() = default;

    std::unique_ptr<juce::AudioProcessor> createProcessor();
    static juce::AudioProcessor::BusesLayout layoutFor (const Stem& stem);
    static juce::String stemName (const Stem& stem);
    AcfPluginInstance* findInstance (ZarvoAcfInstance* handle) const;

    std::mutex mutex;
    int startups = 0;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<AcfMessageThread> messageThread;
    std::set<AcfPluginInstance*> instances;
    int64_t describingCreated = 0, describingDestroyed = 0;
    int64_t instancesCreated = 0, instancesDestroyed = 0;
};

} // namespace zarvo
