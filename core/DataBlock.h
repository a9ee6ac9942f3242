#pragma once

#include "core/BaseParameter.h"
#include "core/BlockListener.h"
#include "core/SequencedBytes.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace zarvo
{

/** A typed, identified block of state bytes: what the sound needs beyond plain numbers
    (wavetables, curve points, the effect order, file references, matrix targets).

    It keeps a default copy, a lock flag and listeners told asynchronously on the message
    thread. Most blocks have a fixed layout and keep their size for life; only a block made
    with variable size (the noise sample) may change size. */
class DataBlock : public juce::AsyncUpdater
{
public:
    /** Both buffers zero-filled to size bytes. */
    DataBlock (int32_t type, const ParameterUuid& uuid, size_t size, const juce::String& group, bool variableSize = false);
    ~DataBlock() override;

    int32_t getType() const noexcept { return type; }
    const ParameterUuid& getUuid() const noexcept { return uuid; }
    juce::String getUuidText() const { return uuidToText (uuid); }
    const juce::String& getGroup() const noexcept { return group; }
    bool hasVariableSize() const noexcept { return variableSize; }

    /** The live content. Writers change it in place, then call publishSharedCopy and
        triggerAsyncUpdate. */
    juce::MemoryBlock& getData() noexcept { return data; }
    const juce::MemoryBlock& getData() const noexcept { return data; }
    const juce::MemoryBlock& getDefaultData() const noexcept { return defaultData; }

    /** Replaces the content. A fixed-layout block accepts only content of its own size and
        returns false otherwise, leaving the content as it was. Does not notify. */
    bool replaceData (const void* source, size_t size);
    /** Back to the default content and size. Does not notify. */
    void restoreDefault();
    /** Takes the current content as the default (once, after it was first filled). */
    void storeAsDefault();

    /** Keeps a copy of the content that any thread may read while another rewrites the block
        (the plug-in's table gives one to every fixed-layout block, which the audio thread, the
        open window or a host asking for the name may read while a host's thread loads a state).
        replaceData and restoreDefault update it; a writer that changes it in place publishes.
        Each write of the copy moves the change count of readChanges, when given, once it is
        complete: what the audio thread works out from the copy is kept like a parameter read. */
    void keepSharedCopy (ParameterManager* readChanges = nullptr);
    bool hasSharedCopy() const noexcept { return sharedCopy != nullptr; }
    /** Passes the content to the readers on other threads: updates the shared copy, if the
        block keeps one, and tells the hand-over, if it has one. */
    void publishSharedCopy();

    /** The receiver told of every change of the content at once, on the thread that makes
        it (from replaceData, restoreDefault and publishSharedCopy), before that thread's
        call returns: for an owner that hands the content on to the audio thread itself,
        so that the sound takes a change up at its next sub-block, not whenever the message
        thread gets to the listeners. One per block; null removes it. The receiver runs on
        every thread that writes the block (a host's own for a state load). */
    void setHandOver (BlockListener* receiver) noexcept { handOver.store (receiver, std::memory_order_relaxed); }
    /** Any thread, lock-free: the shared copy as last published, copied into destination up
        to destinationSize bytes; returns its size (0 without a shared copy). */
    size_t readSharedCopy (void* destination, size_t destinationSize) const noexcept;
    /** The audio thread's read of the shared copy: one attempt that never waits. False while
        a write is under way or without a shared copy; else the copy and its size. */
    bool tryReadSharedCopy (void* destination, size_t destinationSize, size_t& contentSize) const noexcept;

    bool isLocked() const noexcept { return locked.load (std::memory_order_relaxed); }
    void setLocked (bool shouldBeLocked) noexcept { locked.store (shouldBeLocked, std::memory_order_relaxed); }

    void addListener (BlockListener* listener);
    void removeListener (BlockListener* listener);
    const juce::Array<BlockListener*>& getListeners() const noexcept { return listeners; }

    void handleAsyncUpdate() override;

private:
    juce::MemoryBlock data, defaultData;
    int32_t type;
    ParameterUuid uuid;
    juce::String group;
    bool variableSize;
    std::atomic<bool> locked { false };
    juce::Array<BlockListener*> listeners;
    std::unique_ptr<SequencedBytes> sharedCopy;
    std::atomic<ParameterManager*> sharedCopyReaders { nullptr };
    std::atomic<BlockListener*> handOver { nullptr };

    JUCE_DECLARE_NON_COPYABLE (DataBlock)
};

} // namespace zarvo
