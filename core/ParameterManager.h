#pragma once

#include "core/BaseParameter.h"

#include <atomic>
#include <memory>
#include <vector>


namespace zarvo
{

class JuceProcessorWrapper;
class UndoStack;

/** Owns every parameter and keeps the host-visible ones in registration order.

    After sortParameters the position in the list equals the parameter's index; the position
    in the host list is its host index. It also supplies what its parameters need from their
    owner: the engine tick that paces smoothing, the host (once reachable) and the undo
    history, and it hands changes made on the audio thread over to the message thread. */
class ParameterManager
{
public:
    ParameterManager();
    virtual ~ParameterManager();

    /** Takes ownership; a host-visible parameter gets the next host index. */
    void addParameter (std::unique_ptr<BaseParameter> parameter, bool hostVisible);

    int32_t getNumParameters() const noexcept { return (int32_t) allParameters.size(); }
    /** No range check: i must be 0 .. getNumParameters() - 1. */
    BaseParameter* getParameter (int32_t i) const noexcept { return allParameters[(size_t) i].get(); }

    int32_t getNumHostParameters() const noexcept { return (int32_t) hostParameters.size(); }
    /** No range check: i must be 0 .. getNumHostParameters() - 1. */
    BaseParameter* getHostParameter (int32_t i) const noexcept { return hostParameters[(size_t) i]; }

    /** The parameter with this identity, or null. */
    BaseParameter* findParameterById (const ParameterUuid& uuid) const noexcept;

    /** Puts the list in index order (once, after the table is built). */
    void sortParameters();

    /** Every parameter's smoothing coefficient for steps of stepLength samples. */
    void updateSmoothing (float sampleRate, int32_t stepLength) noexcept;

    //==============================================================================
    // The engine's reads, by index (no range check).
    float getNormalisedParameter (int32_t index, bool smoothed, bool modulated) noexcept
    {
        return getParameter (index)->getNormalisedValue (smoothed, modulated);
    }
    float getParameterValue (int32_t index, bool smoothed, bool modulated) noexcept
    {
        return getParameter (index)->getValue (smoothed, modulated);
    }
    bool getParameterBool (int32_t index, bool modulated) noexcept
    {
        return getParameter (index)->getValue (false, modulated) > 0.5f;
    }
    int getParameterInt (int32_t index, bool smoothed, bool modulated) noexcept
    {
        return (int) getParameter (index)->getValue (smoothed, modulated);
    }

    //==============================================================================
    /** The block counter; a parameter's smoothed value is computed once per tick. */
    int32_t getTick() const noexcept { return tick.load (std::memory_order_relaxed); }

    /** The host to tell about gestures, or null while it cannot be reached. */
    virtual JuceProcessorWrapper* getReachableHost() const { return nullptr; }
    /** Where gestures record their undo steps, or null. */
    virtual UndoStack* getUndoStack() const { return nullptr; }

    /** Marks that a parameter was set on the audio thread (lock-free, no allocation). */
    void noteAudioThreadChange() noexcept { audioThreadChanges.store (true, std::memory_order_relaxed); }
    /** Message thread: posts the notifications of parameters set on the audio thread. The
        manager's own timer calls this every 20 ms; tests may call it directly. */
    void deliverAudioThreadChanges();

protected:
    void setTick (int32_t newTick) noexcept { tick.store (newTick, std::memory_order_relaxed); }

private:
    class AudioThreadChangePoller;

    std::vector<std::unique_ptr<BaseParameter>> allParameters;
    std::vector<BaseParameter*> hostParameters;
    std::vector<BaseParameter*> byUuid; // sorted by identity; rebuilt by sortParameters
    std::atomic<int32_t> tick { 0 };
    std::atomic<bool> audioThreadChanges { false };
    std::unique_ptr<AudioThreadChangePoller> poller;
};

} // namespace zarvo
