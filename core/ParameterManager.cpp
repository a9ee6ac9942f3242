#include "core/ParameterManager.h"

#include <algorithm>

namespace zarvo
{

/** Hands the notifications of audio-thread changes to the message thread. Posting from the
    audio thread would take the message queue's lock and may grow it. */
class ParameterManager::AudioThreadChangePoller : public juce::Timer
{
public:
    explicit AudioThreadChangePoller (ParameterManager& m) : manager (m) { startTimer (20); }
    ~AudioThreadChangePoller() override { stopTimer(); }
    void timerCallback() override { manager.deliverAudioThreadChanges(); }

private:
    ParameterManager& manager;
};

ParameterManager::ParameterManager()
    : poller (std::make_unique<AudioThreadChangePoller> (*this))
{
}

ParameterManager::~ParameterManager()
{
    poller.reset();
    hostParameters.clear();
    byUuid.clear();
    allParameters.clear();
}

void ParameterManager::addParameter (std::unique_ptr<BaseParameter> parameter, bool hostVisible)
{
    if (parameter == nullptr)
        return;
    parameter->owner = this;
    if (hostVisible)
    {
        parameter->hostIndex = (int32_t) hostParameters.size();
        hostParameters.push_back (parameter.get());
    }
    allParameters.push_back (std::move (parameter));
    readGroupBits.push_back (~uint64_t {});
    byUuid.clear();
}

void ParameterManager::sortParameters()
{
    std::sort (allParameters.begin(), allParameters.end(),
                      [] (const auto& a, const auto& b) { return a->getIndex() < b->getIndex(); });

    byUuid.clear();
    for (auto& p : allParameters)
        byUuid.push_back (p.get());
    std::sort (byUuid.begin(), byUuid.end(),
                      [] (const BaseParameter* a, const BaseParameter* b) { return a->getUuid() < b->getUuid(); });

    stampReadGroups();
    hostGestures.setNumParameters (getNumHostParameters());
}

void ParameterManager::stampReadGroups()
{
    // Before the audio thread runs: the stamps start where the count stands.
    numStamped = (uint32_t) allParameters.size();
    parameterChangedAt = std::make_unique<std::atomic<uint64_t>[]> (numStamped);
    const uint64_t now = getReadChanges();
    for (uint32_t i = 0; i < numStamped; ++i)
        parameterChangedAt[i].store (now, std::memory_order_relaxed);
    for (auto& stamp : groupChangedAt)
        stamp.store (now, std::memory_order_relaxed);

    // Groups in the order they first appear, the 65th sharing the first one's bit.
    std::vector<juce::String> groups;
    readGroupBits.assign (numStamped, 0);
    glidesWhenSet.assign (numStamped, 0);
    for (uint32_t i = 0; i < numStamped; ++i)
    {
        const auto& parameter = *allParameters[i];
        auto found = std::find (groups.begin(), groups.end(), parameter.getReadGroup());
        if (found == groups.end())
            found = groups.insert (groups.end(), parameter.getReadGroup());
        readGroupBits[i] = uint64_t { 1 } << ((size_t) (found - groups.begin()) % 64);
        glidesWhenSet[i] = parameter.getSmoothingMs() > 0.0f ? 1 : 0;
    }

    // Every smoothed parameter starts out gliding: each takes its first step, but for those
    // whose smoothed value stands on their value already (a step would change nothing).
    numGlideWords = (numStamped + 63) / 64;
    newGlides = std::make_unique<std::atomic<uint64_t>[]> (numGlideWords);
    for (size_t w = 0; w < numGlideWords; ++w)
        newGlides[w].store (0, std::memory_order_relaxed);
    glides.clear();
    glides.reserve (numStamped);
    inGlides.assign (numStamped, 0);
    for (uint32_t i = 0; i < numStamped; ++i)
        if (glidesWhenSet[i] != 0 && ! allParameters[i]->settleWithoutStep())
        {
            glides.push_back (allParameters[i].get());
            inGlides[i] = 1;
        }
    allSettledAt = ~uint64_t {};
    marksTakenThrough = ~uint64_t {};
}

void ParameterManager::takeNewGlides() noexcept
{
    for (size_t w = 0; w < numGlideWords; ++w)
    {
        if (newGlides[w].load (std::memory_order_relaxed) == 0)
            continue;
        for (uint64_t bits = newGlides[w].exchange (0, std::memory_order_acquire); bits != 0; bits &= bits - 1)
        {
            const size_t index = w * 64 + (size_t) __builtin_ctzll (bits);
            if (inGlides[index] == 0)
            {
                inGlides[index] = 1;
                glides.push_back (allParameters[index].get());
            }
        }
    }
}

uint64_t ParameterManager::stepGlides() noexcept
{
    // One new count for every parameter that moved in this tick; a settled glide leaves.
    uint64_t change = 0;
    for (size_t k = 0; k < glides.size();)
    {
        auto* parameter = glides[k];
        if (parameter->advanceSmoothing())
        {
            if (change == 0)
                change = nextChange();
            stampParameter (parameter->getIndex(), change);
        }
        if (parameter->isGliding())
        {
            ++k;
            continue;
        }
        inGlides[(size_t) parameter->getIndex()] = 0;
        glides[k] = glides.back();
        glides.pop_back();
    }
    return change;
}

BaseParameter* ParameterManager::findParameterById (const ParameterUuid& uuid) const noexcept
{
    if (byUuid.size() == allParameters.size() && ! byUuid.empty())
    {
        // Identities are unique, so the first match in list order is the only one.
        auto it = std::lower_bound (byUuid.begin(), byUuid.end(), uuid,
                                    [] (const BaseParameter* p, const ParameterUuid& id) { return p->getUuid() < id; });
        return it != byUuid.end() && (*it)->getUuid() == uuid ? *it : nullptr;
    }

    for (auto& p : allParameters)
        if (p->getUuid() == uuid)
            return p.get();
    return nullptr;
}

void ParameterManager::updateSmoothing (float sampleRate, int32_t stepLength) noexcept
{
    for (auto& p : allParameters)
        p->updateSmoothing (sampleRate, stepLength);
}

void ParameterManager::deliverAudioThreadChanges()
{
    if (audioThreadChanges.exchange (false, std::memory_order_relaxed))
        for (auto& p : allParameters)
            if (p->takeAudioThreadChange())
                p->triggerAsyncUpdate();

    hostGestures.drain ([this] (const HostGestureQueue::Change& change)
    {
        auto* host = getReachableHost();
        const auto* parameter = getHostParameter (change.hostIndex);
        if (host == nullptr || parameter == nullptr)
            return;
        // A user dragging the same parameter already holds the host's gesture open: the
        // value goes inside it.
        const bool ownGesture = ! parameter->isGestureOpen();
        if (ownGesture)
            host->beginHostGesture (change.hostIndex);
        host->sendHostParameterChange (change.hostIndex, change.value);
        if (ownGesture)
            host->endHostGesture (change.hostIndex);
    });
}

} // namespace zarvo
