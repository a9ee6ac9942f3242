#include "editor/TableBlockLink.h"

#include "core/DataBlock.h"

namespace zarvo
{

bool loadTableFromBlock (HarmonicTable& table, const DataBlock* block)
{
    if (block == nullptr)
        return false;
    const auto& data = block->getData();
    return table.loadFromBytes (data.getData(), data.getSize());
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
