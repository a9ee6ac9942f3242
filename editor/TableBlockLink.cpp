#include "editor/TableBlockLink.h"

#include "core/DataBlock.h"

#include <algorithm>

namespace zarvo
{

bool loadTableFromBlock (HarmonicTable& table, const DataBlock* block)
{
    if (block == nullptr)
        return false;
    // Through the shared copy: a host's thread may be loading a state into the block.
    juce::MemoryBlock content (block->getDefaultData().getSize());
    content.setSize (std::min (block->readSharedCopy (content.getData(), content.getSize()), content.getSize()));
    return table.loadFromBytes (content.getData(), content.getSize());
}

bool writeTableToBlock (const HarmonicTable& table, DataBlock* block)
{
    if (block == nullptr || table.isReleased() || block->getData().getSize() != table.getFlatBytes())
        return false;
    // The flat form is little-endian floats, as is every platform this is built for.
    table.copyTo (static_cast<float*> (block->getData().getData()));
    block->publishSharedCopy();
    block->triggerAsyncUpdate();
    return true;
}

} // namespace zarvo
