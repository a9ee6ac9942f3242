#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace zarvo
{

/** One step of the undo history. perform exchanges the state the step holds with the live
    state, so the same call serves undo and redo. */
class IUndoItem
{
public:
    explicit IUndoItem (const juce::String& typeName_ = {}) : typeName (typeName_) {}
    virtual ~IUndoItem() = default;

    virtual void perform() = 0;

    /** Roughly the memory the step holds, for the history's size bound. */
    virtual size_t getSizeInBytes() const = 0;

    const juce::String& getTypeName() const noexcept { return typeName; }

private:
    juce::String typeName;
};

} // namespace zarvo
