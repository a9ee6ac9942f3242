#pragma once

#include "core/IUndoItem.h"

namespace zarvo
{

class BaseProcessor;

/** The undo step of loading a whole preset: the whole state as the host chunk holds it. */
class MainPresetUndoItem : public IUndoItem
{
public:
    /** Takes the current state; made just before the preset is loaded. */
    explicit MainPresetUndoItem (BaseProcessor& owner);

    void perform() override;
    size_t getSizeInBytes() const override { return sizeof (*this) + state.getSize(); }

    const juce::MemoryBlock& getStoredState() const noexcept { return state; }

private:
    BaseProcessor& owner;
    juce::MemoryBlock state;
};

} // namespace zarvo
