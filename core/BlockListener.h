#pragma once

namespace zarvo
{

class DataBlock;

/** Told on the message thread after a data block changed. */
class BlockListener
{
public:
    virtual ~BlockListener() = default;
    virtual void blockChanged (DataBlock* block) = 0;
};

} // namespace zarvo
