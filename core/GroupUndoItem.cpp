#include "core/GroupUndoItem.h"

#include "core/BaseProcessor.h"

namespace zarvo
{

GroupUndoItem::GroupUndoItem (BaseProcessor& o, const juce::String& path)
    : owner (o), groupPath (path), stored (capture())
{
}

// A group holds the parameters and blocks whose path is exactly its own (not those of
// sub-groups), in index and type order.
GroupUndoItem::Snapshot GroupUndoItem::capture() const
{
    Snapshot snapshot;
    if (groupPath.isEmpty())
        return snapshot;

    for (int i = 0; i < owner.getNumParameters(); ++i)
        if (auto* p = owner.getParameter (i); p->getGroup() == groupPath)
            snapshot.values.push_back (p->normalise (p->getCurrentValue()));

    for (int i = 0; i < owner.getNumDataBlocks(); ++i)
        if (auto* b = owner.getDataBlock (i); b->getGroup() == groupPath)
            snapshot.blocks.push_back (b->getData());

    return snapshot;
}

void GroupUndoItem::apply (const Snapshot& snapshot)
{
    // Only onto a group of the same shape as the one captured.
    size_t numParameters = 0, numBlocks = 0;
    for (int i = 0; i < owner.getNumParameters(); ++i)
        numParameters += owner.getParameter (i)->getGroup() == groupPath ? 1u : 0u;
    for (int i = 0; i < owner.getNumDataBlocks(); ++i)
        numBlocks += owner.getDataBlock (i)->getGroup() == groupPath ? 1u : 0u;
    if (numParameters != snapshot.values.size() || numBlocks != snapshot.blocks.size())
        return;

    size_t value = 0, block = 0;
    for (int i = 0; i < owner.getNumParameters() && value < snapshot.values.size(); ++i)
        if (auto* p = owner.getParameter (i); p->getGroup() == groupPath)
            p->setValue (p->denormalise (snapshot.values[value++]));

    for (int i = 0; i < owner.getNumDataBlocks() && block < snapshot.blocks.size(); ++i)
    {
        if (auto* b = owner.getDataBlock (i); b->getGroup() == groupPath)
        {
            const auto& copy = snapshot.blocks[block++];
            // A block that has changed size since is left alone.
            if (copy.getSize() == b->getData().getSize())
            {
                b->getData().copyFrom (copy.getData(), 0, copy.getSize());
                b->triggerAsyncUpdate();
            }
        }
    }
}

void GroupUndoItem::perform()
{
    auto current = capture();
    apply (stored);
    stored = std::move (current);
}

size_t GroupUndoItem::getSizeInBytes() const
{
    size_t total = sizeof (*this) + stored.values.size() * sizeof (float);
    for (auto& b : stored.blocks)
        total += sizeof (b) + b.getSize();
    return total;
}

void pushMsegUndoItem (BaseProcessor& owner, bool secondMsegShown)
{
    if (auto* undo = owner.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (owner, secondMsegShown ? "MSEG/MSEG 2" : "MSEG/MSEG 1"));
}

} // namespace zarvo
