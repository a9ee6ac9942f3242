#pragma once

#include "core/BaseParameter.h"
#include "core/HostGestureQueue.h"
#include "core/IParameterHost.h"
#include "core/KeptReadCheck.h"

#include <array>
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
    owner: the glides' steps, one per engine tick (one per 32 samples), the host (once reachable) and the undo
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

    /** Audio thread, once per tick: every gliding parameter takes its step, read or not, and
        moves the change stamps of its reads. The glides under way are kept in a list, which
        a stored value joins; a settled one leaves it. True when any of them moved. */
    bool advanceSmoothers() noexcept
    {
        ++ticksStarted;
        // While the count stands where the last pass left it with no glide under way, no value
        // was stored since (every store moves it), and the pass is left out.
        const uint64_t changes = getReadChanges();
        if (changes == allSettledAt)
            return false;
        // A writer marks its new glide before it moves the count: while the count stands
        // where the last look at the marks left it (or one past, by this thread's own glide
        // step alone), no writer has finished a mark since.
        if (changes != marksTakenThrough)
            takeNewGlides();
        marksTakenThrough = changes;
        const uint64_t stepChange = stepGlides();
        if (stepChange == changes + 1)
            marksTakenThrough = stepChange;
        if (glides.empty())
            allSettledAt = changes;
        return stepChange != 0;
    }

    /** Audio thread: how many ticks have begun (each pass of advanceSmoothers is one). */
    uint64_t getTicksStarted() const noexcept { return ticksStarted; }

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

    /** What can change a parameter's reads moves its change stamp: a stored value, a glide
        step, a load's jump, its modulation target set or cleared. Every change moves the
        manager's one count as well, and leaves its mark on the read group of the parameter
        (parameters of one group are read together: their read group's name picks one of 64).
        noteReadChange marks a change of everything (a write of a block's shared copy that
        the engine reads). What the engine keeps (see ReadStamp) holds while the count
        stands, or while nothing it read moved since. Any thread; lock-free. */
    void noteReadChange() noexcept
    {
        raiseTo (everythingChangedAt, nextChange());
    }
    void noteParameterChange (int32_t index) noexcept
    {
        if ((uint32_t) index >= numStamped)
        {
            noteReadChange(); // a parameter added after the list was sorted
            return;
        }
        if (glidesWhenSet[(size_t) index] != 0)
            newGlides[(size_t) index / 64].fetch_or (uint64_t { 1 } << (index % 64), std::memory_order_release);
        stampParameter (index, nextChange());
    }
    uint64_t getReadChanges() const noexcept { return readChanges.load (std::memory_order_acquire); }

    /** How many parameters have change stamps of their own: those of the sorted list. */
    int32_t getNumStampedParameters() const noexcept { return (int32_t) numStamped; }
    /** The same stamp, for an index below getNumStampedParameters(). */
    uint64_t getStampedParameterChanges (int32_t index) const noexcept
    {
        return parameterChangedAt[(size_t) index].load (std::memory_order_acquire);
    }

    /** The stamp of one parameter's reads: it moves with every change of them. */
    uint64_t getParameterChanges (int32_t index) const noexcept
    {
        return (uint32_t) index < numStamped ? parameterChangedAt[(size_t) index].load (std::memory_order_acquire)
                                             : getReadChanges();
    }

    /** The bit of the parameter's read group (every group's until the list is sorted); no
        range check, like the engine's reads. */
    uint64_t getReadGroup (int32_t index) const noexcept { return readGroupBits[(size_t) index]; }

    /** Whether any read of these groups may have changed since the count stood at `since`. */
    bool changedSince (uint64_t since, uint64_t groups) const noexcept
    {
        if (everythingChangedAt.load (std::memory_order_acquire) > since)
            return true;
        for (; groups != 0; groups &= groups - 1)
            if (groupChangedAt[(size_t) __builtin_ctzll (groups)].load (std::memory_order_acquire) > since)
                return true;
        return false;
    }

    /** The same for one group, by its bit's position (0 to 63). */
    bool groupChangedSince (uint64_t since, int group) const noexcept
    {
        return everythingChangedAt.load (std::memory_order_acquire) > since
               || groupChangedAt[(size_t) group].load (std::memory_order_acquire) > since;
    }

    /** The sanitizer build's check of kept reads waits for no writer: a value that differs
        from a kept read while a write on another thread is under way (stored, its stamps not
        yet moved) is that write, not a stale read. Writers bracket their stores with these. */
#if ZARVO_CHECK_KEPT_READS
    void beginWrite() noexcept
    {
        writesUnderWay.fetch_add (1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
    }
    void endWrite() noexcept { writesUnderWay.fetch_sub (1, std::memory_order_release); }
    /** Called after the fresh read: true when no write was under way while it was taken. */
    bool noWriteUnderWay() const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return writesUnderWay.load (std::memory_order_acquire) == 0;
    }
#else
    void beginWrite() noexcept {}
    void endWrite() noexcept {}
#endif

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
    std::atomic<bool> audioThreadChanges { false };
    std::atomic<uint64_t> readChanges { 0 };
    std::atomic<uint64_t> everythingChangedAt { 0 };
    std::array<std::atomic<uint64_t>, 64> groupChangedAt {};
    std::unique_ptr<std::atomic<uint64_t>[]> parameterChangedAt; // by index; sized by sortParameters
    std::vector<uint64_t> readGroupBits;                           // by index
    std::vector<uint8_t> glidesWhenSet;                            // by index: it is smoothed
    uint32_t numStamped = 0;
    // A bit per parameter whose stored value may start a glide; the audio thread takes them.
    std::unique_ptr<std::atomic<uint64_t>[]> newGlides;
    size_t numGlideWords = 0;
    // The glides under way and whether a parameter is among them; audio thread.
    std::vector<BaseParameter*> glides;
    std::vector<uint8_t> inGlides;
#if ZARVO_CHECK_KEPT_READS
    std::atomic<int32_t> writesUnderWay { 0 };
#endif
    uint64_t allSettledAt = ~uint64_t {}; // the count at the last pass that left no glide; audio thread
    uint64_t ticksStarted = 0;             // audio thread
    uint64_t marksTakenThrough = ~uint64_t {}; // the count of the last look at newGlides; audio thread

    uint64_t nextChange() noexcept { return readChanges.fetch_add (1, std::memory_order_acq_rel) + 1; }
    static void raiseTo (std::atomic<uint64_t>& stamp, uint64_t change) noexcept
    {
        // Writers on several threads: the stamp only ever moves forward.
        uint64_t seen = stamp.load (std::memory_order_relaxed);
        while (seen < change && ! stamp.compare_exchange_weak (seen, change, std::memory_order_release, std::memory_order_relaxed)) {}
    }
    void stampParameter (int32_t index, uint64_t change) noexcept
    {
        parameterChangedAt[(size_t) index].store (change, std::memory_order_release);
        raiseTo (groupChangedAt[(size_t) __builtin_ctzll (readGroupBits[(size_t) index])], change);
    }
    void stampReadGroups();
    void takeNewGlides() noexcept;
    /** The count the tick's steps took, or 0 when none moved. */
    uint64_t stepGlides() noexcept;
    HostGestureQueue hostGestures;
    std::unique_ptr<AudioThreadChangePoller> poller;
};

} // namespace zarvo
