/*
 * Keeps the library-wide state behind the exported functions. A startup count owns the JUCE GUI
 * initialiser and the message thread, a set holds the live plugin instances, and counters record
 * processors made and destroyed, both for describing and for instances. The public methods take
 * the mutex before using this state, and those that create or delete a processor take JUCE's
 * MessageManagerLock after it. describe, getComponent and createInstance need a startup first.
 * shutdown will not drop the last startup while instances live. Handles given to the host are
 * AcfPluginInstance pointers, which findInstance checks against the set.
 */
#include "AcfLibrary.h"

namespace zarvo
{

AcfLibrary& AcfLibrary::getInstance()
{
    // A function-local static: the language makes its first construction thread-safe.
    static AcfLibrary library;
    return library;
}

const char* AcfLibrary::getClassIdentifier() noexcept
{
    // JUCE_STRINGIFY turns the macro's value into a string literal.
    return JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
}

//==============================================================================
ZarvoAcfResult AcfLibrary::startup()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Only the first startup builds JUCE; later ones just count. Example: two startups need two
    // shutdowns, and only the second tears down.
    if (startups == 0)
    {
        juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        messageThread = std::make_unique<AcfMessageThread>();
    }
    ++startups;
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfLibrary::shutdown()
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (startups == 0)
        return kZarvoAcfNotStarted;
    // Tearing JUCE down under live processors would leave the host holding dangling handles.
    if (startups == 1 && ! instances.empty())
        return kZarvoAcfBusy;

    // The message thread is released before the JUCE initialiser, the reverse of the order startup
    // built them.
    if (--startups == 0)
    {
        messageThread.reset();
        juceInitialiser.reset();
    }
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfLibrary::canUnloadNow()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // The library can unload only with no startups left and no instances alive.
    return startups == 0 && instances.empty() ? kZarvoAcfOk : kZarvoAcfBusy;
}

//==============================================================================
std::unique_ptr<juce::AudioProcessor> AcfLibrary::createProcessor()
{
    // This sets the AAX wrapper type before createPluginFilter, so the new processor picks it up.
    // Its destructor resets the next-plugin type to undefined even if creation throws; the
    // host-type field is left set.
    struct WrapperTypeScope
    {
        WrapperTypeScope()
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_AAX;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
        }
        ~WrapperTypeScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    const WrapperTypeScope scope;
    return std::unique_ptr<juce::AudioProcessor> (::createPluginFilter());
}

juce::AudioProcessor::BusesLayout AcfLibrary::layoutFor (const Stem& stem)
{
    // An instrument: the input is never used, so the stems offer none.
    juce::AudioProcessor::BusesLayout layout;
    // There is one disabled input bus and one output bus with the canonical channel set for the
    // stem's output count.
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (stem.numOutputs));
    return layout;
}

juce::String AcfLibrary::stemName (const Stem& stem)
{
    // The processor's name, a space, then the stem's suffix.
    return juce::String (JucePlugin_Name) + " " + stem.suffix;
}

ZarvoAcfResult AcfLibrary::describe (ZarvoAcfPluginDescription& description)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (startups == 0)
        return kZarvoAcfNotStarted;

    const juce::MessageManagerLock messageLock;

    // The description is read from a real instance, made for this and deleted again.
    auto processor = createProcessor();
    if (processor == nullptr)
        return kZarvoAcfFailed;
    // The describing counters pair up around this temporary processor; the early return above
    // creates nothing, so it counts nothing.
    ++describingCreated;

    // Zeroing also wipes the caller's structSize, so it is written back next.
    description = {};
    description.structSize = sizeof (ZarvoAcfPluginDescription);
    copyAcfText (processor->getName(), description.name, sizeof (description.name));
    copyAcfText (JucePlugin_Manufacturer, description.manufacturer, sizeof (description.manufacturer));
    copyAcfText (getClassIdentifier(), description.identifier, sizeof (description.identifier));
    copyAcfText (JucePlugin_VersionString, description.version, sizeof (description.version));
    copyAcfText (juce::AudioProcessor::getWrapperTypeDescription (processor->wrapperType),
                 description.wrapperType, sizeof (description.wrapperType));
    description.manufacturerCode = (uint32_t) JucePlugin_ManufacturerCode;
    description.productCode = (uint32_t) JucePlugin_PluginCode;
    description.versionNumber = (uint32_t) JucePlugin_VersionCode;
    description.numParameters = (int32_t) processor->getParameters().size();
    description.isSynth = JucePlugin_IsSynth ? 1 : 0;
    description.acceptsMidi = processor->acceptsMidi() ? 1 : 0;
    description.producesMidi = processor->producesMidi() ? 1 : 0;
    description.hasEditor = processor->hasEditor() ? 1 : 0;

    for (const auto& stem : stems)
    {
        // A stem is skipped once the table is full or when the processor rejects its layout, so
        // numStems counts only written entries.
        if (description.numStems == ZARVO_ACF_MAX_STEMS || ! processor->checkBusesLayoutSupported (layoutFor (stem)))
            continue;
        auto& entry = description.stems[description.numStems++];
        copyAcfText (stemName (stem), entry.name, sizeof (entry.name));
        entry.numInputChannels = 0;
        entry.numOutputChannels = stem.numOutputs;
    }

    processor.reset();
    ++describingDestroyed;
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfLibrary::getComponent (int32_t index, ZarvoAcfComponentInfo& info)
{
    const std::lock_guard<std::mutex> lock (mutex);
    if (startups == 0)
        return kZarvoAcfNotStarted;
    // There is one component, at index 0; any other index tells the host the list has ended.
    if (index != 0)
        return kZarvoAcfNoMoreComponents;

    info = {};
    info.structSize = sizeof (ZarvoAcfComponentInfo);
    copyAcfText (getClassIdentifier(), info.classIdentifier, sizeof (info.classIdentifier));
    copyAcfText (JucePlugin_Name, info.name, sizeof (info.name));
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfLibrary::getCounts (ZarvoAcfInstanceCounts& counts)
{
    const std::lock_guard<std::mutex> lock (mutex);
    counts = {};
    counts.structSize = sizeof (ZarvoAcfInstanceCounts);
    counts.describingCreated = describingCreated;
    counts.describingDestroyed = describingDestroyed;
    counts.instancesCreated = instancesCreated;
    counts.instancesDestroyed = instancesDestroyed;
    return kZarvoAcfOk;
}

//==============================================================================
ZarvoAcfResult AcfLibrary::createInstance (int32_t stemIndex, ZarvoAcfInstance** handle)
{
    // The handle is nulled first, so every failure below leaves the caller with null.
    if (handle == nullptr)
        return kZarvoAcfBadArgument;
    *handle = nullptr;
    // The stem index is bounded by the stem table before the lock is taken.
    if (stemIndex < 0 || stemIndex >= (int32_t) stems.size())
        return kZarvoAcfBadArgument;

    const std::lock_guard<std::mutex> lock (mutex);
    if (startups == 0)
        return kZarvoAcfNotStarted;

    const juce::MessageManagerLock messageLock;
    const auto& stem = stems[(size_t) stemIndex];

    auto processor = createProcessor();
    if (processor == nullptr)
        return kZarvoAcfFailed;
    // Creation is counted as soon as the processor exists, so a rejected layout below also counts
    // one destruction and the two counters stay balanced.
    ++instancesCreated;

    if (! processor->setBusesLayout (layoutFor (stem)))
    {
        processor.reset();
        ++instancesDestroyed;
        return kZarvoAcfFailed;
    }

    // The instance owns the processor. The set keeps a raw pointer, and release hands ownership to
    // the host's handle until releaseInstance deletes it.
    auto instance = std::make_unique<AcfPluginInstance> (std::move (processor), stem.numOutputs);
    instances.insert (instance.get());
    *handle = reinterpret_cast<ZarvoAcfInstance*> (instance.release());
    return kZarvoAcfOk;
}

ZarvoAcfResult AcfLibrary::releaseInstance (ZarvoAcfInstance* handle)
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Handles not in the set, including ones already released, are refused, so a second release
    // returns kZarvoAcfBadArgument.
    auto* instance = findInstance (handle);
    if (instance == nullptr)
        return kZarvoAcfBadArgument;

    // Deleted under the message-manager lock, so no notification of it is being delivered.
    const juce::MessageManagerLock messageLock;
    // The pointer leaves the set before it is deleted, so no lookup can find it afterwards.
    instances.erase (instance);
    delete instance;
    ++instancesDestroyed;
    return kZarvoAcfOk;
}

AcfPluginInstance* AcfLibrary::findInstance (ZarvoAcfInstance* handle) const
{
    auto* instance = fromHandle (handle);
    // The set is only queried, so a pointer it does not hold comes back as null.
    return instances.count (instance) != 0 ? instance : nullptr;
}

} // namespace zarvo
