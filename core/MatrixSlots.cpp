#include "core/MatrixSlots.h"

#include "core/BaseProcessor.h"

#include <algorithm>

namespace zarvo::MatrixSlot
{

BaseParameter* findTarget (BaseProcessor& processor, int slot)
{
    if (slot < 0 || slot >= count || targetBlock (slot) >= processor.getNumDataBlocks())
        return nullptr;
    const auto* block = processor.getDataBlock (targetBlock (slot));
    // Through the shared copy: a host's thread may be loading a state into the block.
    ParameterUuid uuid {};
    if (block == nullptr || block->readSharedCopy (uuid.data(), uuid.size()) != uuid.size())
        return nullptr;
    if (std::all_of (uuid.begin(), uuid.end(), [] (uint8_t b) { return b == 0; }))
        return nullptr;
    return processor.findParameterById (uuid);
}

} // namespace zarvo::MatrixSlot
