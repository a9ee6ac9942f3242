/*
 * Captures one parameter group's state and writes it back to the same group or to another group.
 * The constructor stores each parameter's normalised value and a copy of each block's data, in the
 * node's order. applyTo looks up both groups again by path, checks that their shapes and the
 * stored state match, and then writes the items by position. getSizeInBytes estimates the memory
 * the snapshot holds.
 */
#include "core/ParameterGroupSnapshot.h"

#include "core/BaseProcessor.h"

namespace zarvo
{

ParameterGroupSnapshot::ParameterGroupSnapshot (BaseProcessor& o, const juce::String& path, const juce::String& key_)
    : owner (o), groupPath (path), key (key_)
{
    const auto* group = owner.getGroupRegistry().findGroup (groupPath, false);
    if (group == nullptr)
        return;

    values.reserve (group->parameters.size());
    for (int index : group->parameters)
    {
        auto* parameter = owner.getParameter (index);
        // Values are stored normalised, so a target parameter receives the same normalised
        // position, converted through its own denormalise.
        values.push_back (parameter->normalise (parameter->getCurrentValue()));
    }

    blocks.reserve (group->blocks.size());
    for (int type : group->blocks)
        blocks.push_back (owner.getDataBlock (type)->getData());
}

void ParameterGroupSnapshot::applyTo (const juce::String& targetPath) const
{
    const auto& registry = owner.getGroupRegistry();
    const auto* source = registry.findGroup (groupPath, false);
    const auto* target = registry.findGroup (targetPath, false);
    // The source group is looked up again here because its shape decides whether positions
    // correspond.
    if (source == nullptr || target == nullptr)
        return;

    // Items are matched by position, so both groups must have the same shape, and the stored
    // state must be complete for it.
    if (source->parameters.size() != target->parameters.size()
        || source->blocks.size() != target->blocks.size()
        || values.size() != target->parameters.size()
        || blocks.size() != target->blocks.size())
        return;

    for (size_t i = 0; i < target->parameters.size(); ++i)
    {
        auto* parameter = owner.getParameter (target->parameters[i]);
        parameter->setValue (parameter->denormalise (values[i]));
    }

    for (size_t i = 0; i < target->blocks.size(); ++i)
    {
        auto* block = owner.getDataBlock (target->blocks[i]);
        const auto& copy = blocks[i];
        // A block whose size changed since the capture (the noise sample) is left alone.
        if (copy.getSize() != block->getData().getSize())
            continue;
        // Zero-sized blocks skip the copy but are still published and announced.
        if (copy.getSize() > 0)
            block->getData().copyFrom (copy.getData(), 0, copy.getSize());
        // The shared copy is published before listeners are told, so their asynchronous callback
        // reads the new data.
        block->publishSharedCopy();
        block->triggerAsyncUpdate();
    }
}

size_t ParameterGroupSnapshot::getSizeInBytes() const noexcept
{
    // Each block counts its MemoryBlock object plus its data bytes.
    size_t total = sizeof (*this) + values.size() * sizeof (float);
    for (auto& b : blocks)
        total += sizeof (b) + b.getSize();
    return total;
}

} // namespace zarvo
