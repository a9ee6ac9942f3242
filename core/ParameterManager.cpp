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

    smoothedParameters.clear();
    for (auto& p : allParameters)
        if (p->getSmoothingMs() > 0.0f)
            smoothedParameters.push_back (p.get());

    hostGestures.setNumParameters (getNumHostParameters());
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
