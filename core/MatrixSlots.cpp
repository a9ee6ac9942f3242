#include "core/MatrixSlots.h"

#include "core/BaseProcessor.h"

#include <algorithm>
#include <cstring>

namespace zarvo::MatrixSlot
{

BaseParameter* findTarget (BaseProcessor& processor, int slot)
{
    if (slot < 0 || slot >= count || targetBlock (slot) >= processor.getNumDataBlocks())
        return nullptr;
    const auto* block = processor.getDataBlock (targetBlock (slot));
    ParameterUuid uuid {};
    if (block == nullptr || block->getData().getSize() != uuid.size())
        return nullptr;
    std::memcpy (uuid.data(), block->getData().getData(), uuid.size());
    if (std::all_of (uuid.begin(), uuid.end(), [] (uint8_t b) { return b == 0; }))
        return nullptr;
    return processor.findParameterById (uuid);
}

} // namespace zarvo::MatrixSlot
