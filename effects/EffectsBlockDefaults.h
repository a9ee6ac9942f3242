#pragma once

namespace zarvo
{

class DataBlock;

/** The default content of the blocks the effect rack reads: the effect chain in kind order.
    Returns false, leaving the block alone, for any other type. */
bool fillEffectsBlockDefault (DataBlock& block);

} // namespace zarvo
