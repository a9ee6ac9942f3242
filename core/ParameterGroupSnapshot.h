#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zarvo
{

class BaseProcessor;

/** The frozen state of one parameter group: the normalised values of its parameters and
    copies of its blocks, both in group order. Group undo steps and the group clipboard hold
    them; a snapshot can be applied to its own group or to any group of the same shape. */
class ParameterGroupSnapshot
{
public:
    /** Captures the group's current state; a path that names no group gives an empty
        snapshot. */
    ParameterGroupSnapshot (BaseProcessor& owner, const juce::String& groupPath, const juce::String& key);

    /** Writes the captured state into the target group, item by item in group order. Nothing
        happens unless the source and target groups exist with the same numbers of parameters
        and blocks. A target block whose size differs from the stored copy is skipped. Lock
        flags are not consulted; block listeners are told asynchronously. */
    void applyTo (const juce::String& targetPath) const;

    const juce::String& getGroupPath() const noexcept { return groupPath; }
    const juce::String& getKey() const noexcept { return key; }
    const std::vector<float>& getValues() const noexcept { return values; }
    const std::vector<juce::MemoryBlock>& getBlocks() const noexcept { return blocks; }

    size_t getSizeInBytes() const noexcept;

private:
    BaseProcessor& owner;
    juce::String groupPath, key;
    std::vector<float> values;
    std::vector<juce::MemoryBlock> blocks;
};

} // namespace zarvo
