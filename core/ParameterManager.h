#pragma once

#include "core/BaseParameter.h"
#include "core/HostGestureQueue.h"
#include "core/IParameterHost.h"

#include <atomic>
#include <memory>
#include <vector>


namespace zarvo
{

class UndoStack;
class IEditorLink;

/** Owns every parameter and keeps the host-visible ones in registration order.

    After sortParameters the position in the list equals the parameter's index; the position
    in the host list is its host index. It also supplies what its parameters need from their
    owner: the engine tick that paces smoothing, the host (once reachable) and the undo
    history, and it hands changes made on the audio thread over to the message thread: their
    listener notifications, and the host gestures of mapped MIDI controllers. */
class ParameterManager
{
public:
    ParameterManager();
    virtual ~ParameterManager();

    /** Takes ownership; a host-visible parameter gets the next host index. */
    void addParameter (std::unique_ptr<BaseParameter> parameter, bool hostVisible);

    int32_t getNumParameters() const noexcept { return (int32_t) allParameters.size(); }
    /** The parameter with this index, or null outside 0 .. getNumParameters() - 1. */
    BaseParameter* getParameter (int32_t i) const noexcept
    {
        return i >= 0 && i < getNumParameters() ? allParameters[(size_t) i].get() : nullptr;
    }

    int32_t getNumHostParameters() const noexcept { return (int32_t) hostParameters.size(); }
    /** The parameter at this host index, or null outside 0 .. getNumHostParameters() - 1. */
    BaseParameter* getHostParameter (int32_t i) const noexcept
    {
        return i >= 0 && i < getNumHostParameters() ? hostParameters[(size_t) i] : nullptr;
    }

    /** The parameter with this identity, or null. */
    BaseParameter* findParameterById (const ParameterUuid& uuid) const noexcept;

    /** Puts the list in index order and readies the host gesture hand-over (once, after the
        table is built, before the audio thread runs). */
    void sortParameters();

    /** Audio thread, once per tick: every gliding parameter takes its step, read or not.
        True when any of them moved (a settled one reads the same in the new tick). */
    bool advanceSmoothers() noexcept
    {
        // Every stored value moves the change count: while it stands where a pass found every
        // glide settled, none can have started since, and the pass is left out.
        const uint64_t changes = getReadChanges();
        if (changes == allSettledAt)
            return false;
        bool moved = false;
        for (auto* parameter : smoothedParameters)
            moved |= parameter->advanceSmoothing();
        if (! moved)
            allSettledAt = changes;
        return moved;
    }

    /** Every parameter's smoothing coefficient for steps of stepLength samples. */
    void updateSmoothing (float sampleRate, int32_t stepLength) noexcept;

    //==============================================================================
    // The engine's reads, by index: no range check, the indices are the table's own names.
    float getNormalisedParameter (int32_t index, bool smoothed, bool modulated) const noexcept
    {
        return allParameters[(size_t) index]->getNormalisedValue (smoothed, modulated);
    }
    float getParameterValue (int32_t index, bool smoothed, bool modulated) const noexcept
    {
        return allParameters[(size_t) index]->getValue (smoothed, modulated);
    }
    bool getParameterBool (int32_t index, bool modulated) const noexcept
    {
        return allParameters[(size_t) index]->getValue (false, modulated) > 0.5f;
    }
    int getParameterInt (int32_t index, bool smoothed, bool modulated) const noexcept
    {
        return (int) allParameters[(size_t) index]->getValue (smoothed, modulated);
    }

    //==============================================================================
    /** The host to tell about gestures, or null while it cannot be reached. */
    virtual IParameterHost* getReachableHost() const { return nullptr; }
    /** Asks the host to read every parameter again (from whichever thread loaded a state). */
    void refreshHostDisplay() const
    {
        if (auto* host = getReachableHost())
            host->refreshHostDisplay();
    }
    /** Where gestures record their undo steps, or null. */
    virtual UndoStack* getUndoStack() const { return nullptr; }
    /** The window open on this engine, or null. Message thread only. */
    virtual IEditorLink* getOpenEditor() const { return nullptr; }

    /** Counts every change that can alter a parameter read: a tick in which a glide moved, a
        stored value, a glide restarted or skipped, a parameter's modulation target set or
        cleared, a write of a block's shared copy the engine reads. Everything the engine
        keeps (see ReadStamp) holds while this count stays the same. Any thread; lock-free. */
    void noteReadChange() noexcept { readChanges.fetch_add (1, std::memory_order_release); }
    uint64_t getReadChanges() const noexcept { return readChanges.load (std::memory_order_acquire); }

    /** Marks that a parameter was set on the audio thread (lock-free, no allocation). */
    void noteAudioThreadChange() noexcept { audioThreadChanges.store (true, std::memory_order_relaxed); }
    /** Audio thread: a change the host must record as a gesture of its own (a mapped MIDI
        controller moved the parameter). Taken to the host by deliverAudioThreadChanges, as
        hosts ignore gestures from the audio thread. No lock, no allocation, no wait. */
    void handOverHostGesture (int32_t hostIndex, float normalisedValue) noexcept
    {
        hostGestures.push (hostIndex, normalisedValue);
    }

    /** Message thread: posts the notifications of parameters set on the audio thread and
        tells the host about handed-over gestures, one begin / value / end each. The manager's
        own timer calls this every 20 ms; tests may call it directly. */
    void deliverAudioThreadChanges();

private:
    class AudioThreadChangePoller;

    std::vector<std::unique_ptr<BaseParameter>> allParameters;
    std::vector<BaseParameter*> hostParameters;
    std::vector<BaseParameter*> byUuid; // sorted by identity; rebuilt by sortParameters
    std::vector<BaseParameter*> smoothedParameters; // those that glide; rebuilt by sortParameters
    std::atomic<bool> audioThreadChanges { false };
    std::atomic<uint64_t> readChanges { 0 };
    uint64_t allSettledAt = ~uint64_t {}; // the count at the last pass that found no glide; audio thread
    HostGestureQueue hostGestures;
    std::unique_ptr<AudioThreadChangePoller> poller;
};

} // namespace zarvo
