/*
 * Holds a block's live and default bytes and passes each change on by two routes.
 * publishSharedCopy, run by replaceData, restoreDefault and keepSharedCopy, rewrites the shared
 * copy between the ParameterManager's beginWrite and endWrite. It then calls the hand-over at once
 * on the writing thread. Listeners are reached only through the AsyncUpdater, whose
 * handleAsyncUpdate passes them to notifyNewestFirst on the message thread.
 */
#include "core/DataBlock.h"

#include "core/ParameterManager.h"

#include "core/NewestFirstNotifier.h"

namespace zarvo
{

DataBlock::DataBlock (int32_t type_, const ParameterUuid& uuid_, size_t size, const juce::String& group_, bool variableSize_)
    : data (size, true), defaultData (size, true), type (type_), uuid (uuid_), group (group_), variableSize (variableSize_)
{
}

DataBlock::~DataBlock()
{
    // No queued update may reach listeners once the block is gone.
    cancelPendingUpdate();
}

bool DataBlock::replaceData (const void* source, size_t size)
{
    // Checked before anything changes, so a rejected call leaves the content and the shared copy
    // as they were.
    if (! variableSize && size != data.getSize())
        return false;
    if (size > 0 && source == nullptr)
        return false;

    // Equal sizes are copied into the existing buffer. Only a variable-size block can reach the
    // replaceAll branch.
    if (size == data.getSize())
    {
        if (size > 0)
            data.copyFrom (source, 0, size);
    }
    else
    {
        data.replaceAll (source, size);
    }
    publishSharedCopy();
    return true;
}

void DataBlock::restoreDefault()
{
    if (data.getSize() == defaultData.getSize())
        data.copyFrom (defaultData.getData(), 0, defaultData.getSize());
    else
        data = defaultData;
    publishSharedCopy();
}

void DataBlock::keepSharedCopy (ParameterManager* readChanges)
{
    jassert (! variableSize); // the copy has the block's fixed size
    // The copy is made once, at the size the content has now.
    if (sharedCopy == nullptr)
        sharedCopy = std::make_unique<SequencedBytes> (data.getSize());
    // A null argument keeps the readers set by an earlier call.
    if (readChanges != nullptr)
        sharedCopyReaders.store (readChanges, std::memory_order_relaxed);
    publishSharedCopy();
}

void DataBlock::publishSharedCopy()
{
    if (sharedCopy != nullptr)
    {
        auto* readers = sharedCopyReaders.load (std::memory_order_relaxed);
        if (readers != nullptr)
            readers->beginWrite();
        sharedCopy->write (data.getData(), data.getSize());
        if (readers != nullptr)
        {
            // The change count moves inside the write bracket, after the copy is whole.
            readers->noteReadChange();
            readers->endWrite();
        }
    }
    // The hand-over runs after the copy is written, and also for a block without a copy.
    if (auto* receiver = handOver.load (std::memory_order_relaxed))
        receiver->blockChanged (this);
}

size_t DataBlock::readSharedCopy (void* destination, size_t destinationSize) const noexcept
{
    return sharedCopy != nullptr ? sharedCopy->read (destination, destinationSize) : 0;
}

bool DataBlock::tryReadSharedCopy (void* destination, size_t destinationSize, size_t& contentSize) const noexcept
{
    return sharedCopy != nullptr && sharedCopy->tryRead (destination, destinationSize, contentSize);
}

void DataBlock::storeAsDefault()
{
    defaultData = data;
}

void DataBlock::addListener (BlockListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void DataBlock::removeListener (BlockListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void DataBlock::handleAsyncUpdate()
{
    notifyNewestFirst (listeners, [this] (auto* listener) { listener->blockChanged (this); });
}

} // namespace zarvo
