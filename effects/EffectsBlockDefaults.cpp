#include "effects/EffectsBlockDefaults.h"

#include "core/BlockIds.h"
#include "core/DataBlock.h"
#include "effects/EffectOrder.h"

namespace zarvo
{

bool fillEffectsBlockDefault (DataBlock& block)
{
    if (block.getType() != Block::effectOrder)
        return false;

    // A block of another size keeps what it has.
    auto& data = block.getData();
    if (data.getSize() == EffectOrder::numBytes)
        EffectOrder().write (data.getData());
    return true;
}

} // namespace zarvo
