#pragma once

namespace zarvo
{

class DataBlock;

/** Told after a data block changed: as one of its listeners, on the message thread; as its
    hand-over (DataBlock::setHandOver), at once on the thread that changed it. */
class BlockListener
{
public:
    virtual ~BlockListener() = default;
    virtual void blockChanged (DataBlock* block) = 0;
};

} // namespace zarvo
