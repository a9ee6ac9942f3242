#pragma once

#include "core/IUndoItem.h"
#include "core/ParameterGroupSnapshot.h"

#include <memory>

namespace zarvo
{

class BaseProcessor;

/** The undo step of an edit of a whole parameter group (matrix, glitch steps, a wavetable,
    MSEG curves, a group preset): the normalised values of the group's parameters and copies
    of its blocks. */
class GroupUndoItem : public IUndoItem
{
public:
    /** Takes the group's current state; made just before the group is changed. */
    GroupUndoItem (BaseProcessor& owner, const juce::String& groupPath);

    void perform() override;
    size_t getSizeInBytes() const override;

    const juce::String& getGroupPath() const noexcept { return groupPath; }

private:
    BaseProcessor& owner;
    juce::String groupPath;
    std::unique_ptr<ParameterGroupSnapshot> stored;
};

/** Records the undo step of an MSEG curve or step edit for the MSEG tab on show. */
void pushMsegUndoItem (BaseProcessor& owner, bool secondMsegShown);

} // namespace zarvo
