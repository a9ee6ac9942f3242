#include "core/GroupUndoItem.h"

#include "core/BaseProcessor.h"

namespace zarvo
{

GroupUndoItem::GroupUndoItem (BaseProcessor& o, const juce::String& path)
    : owner (o), groupPath (path), stored (std::make_unique<ParameterGroupSnapshot> (o, path, "empty"))
{
}

void GroupUndoItem::perform()
{
    // The snapshot only applies onto a group still of the captured shape; either way the
    // live state becomes the stored one, so undo and redo alternate.
    auto current = std::make_unique<ParameterGroupSnapshot> (owner, groupPath, "empty");
    stored->applyTo (groupPath);
    stored = std::move (current);
}

size_t GroupUndoItem::getSizeInBytes() const
{
    return sizeof (*this) + stored->getSizeInBytes();
}

void pushMsegUndoItem (BaseProcessor& owner, bool secondMsegShown)
{
    if (auto* undo = owner.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (owner, secondMsegShown ? "MSEG/MSEG 2" : "MSEG/MSEG 1"));
}

} // namespace zarvo
