/*
 * Builds the parameter-group tree from the processor's parameters and blocks, looks nodes up by
 * "/"-separated path, and keeps the group clipboard of keyed snapshots. build fills the tree
 * through findGroup with create true, and every later lookup walks the same tree without creating.
 * lookUp first checks the last node it found, then walks the path one segment at a time from the
 * root. copyGroup captures a ParameterGroupSnapshot, and pasteGroup records an undo step before
 * applying the stored snapshot to a target path.
 */
#include "core/ParameterGroupRegistry.h"

#include "core/BaseProcessor.h"
#include "core/GroupUndoItem.h"

namespace zarvo
{

ParameterGroupRegistry::ParameterGroupRegistry (BaseProcessor& p) : processor (p)
{
}

ParameterGroupRegistry::~ParameterGroupRegistry() = default;

void ParameterGroupRegistry::build()
{
    // Parameters are visited in list order, so each node's parameter indices come out ascending.
    for (int i = 0; i < processor.getNumParameters(); ++i)
    {
        auto* parameter = processor.getParameter (i);
        const auto& path = parameter->getGroup();
        if (path.isEmpty())
            continue;
        if (auto* node = findGroup (path, true))
        {
            // Set on every registration. Different spellings that reach the same node, such as
            // "A/B" and "/A/B", leave the last spelling seen.
            node->path = path;
            node->parameters.push_back (parameter->getIndex());
        }
    }

    // Blocks are registered in a second pass, so a node's blocks never interleave with its
    // parameters.
    for (int i = 0; i < processor.getNumDataBlocks(); ++i)
    {
        auto* block = processor.getDataBlock (i);
        const auto& path = block->getGroup();
        if (path.isEmpty())
            continue;
        if (auto* node = findGroup (path, true))
        {
            node->path = path;
            node->blocks.push_back (block->getType());
        }
    }
}

ParameterGroup* ParameterGroupRegistry::findGroup (const juce::String& path, bool create)
{
    return lookUp (path, create);
}

// The create flag is ignored. A const lookup never adds nodes.
const ParameterGroup* ParameterGroupRegistry::findGroup (const juce::String& path, bool) const
{
    // The tree is never changed through a const registry; only the cache is written.
    return const_cast<ParameterGroupRegistry*> (this)->lookUp (path, false);
}

ParameterGroup* ParameterGroupRegistry::lookUp (const juce::String& path, bool create)
{
    // A node whose own path is empty only holds other groups; it can be reached by walking
    // its name but must never answer a lookup of the empty path from the cache.
    if (auto* cached = lastFound.load (std::memory_order_acquire);
        cached != nullptr && cached->path.isNotEmpty() && cached->path == path)
        return cached;

    ParameterGroup* node = &root;
    // For example, "Envelope/Amp" gives the segments "Envelope" and "Amp", walked as root, then
    // Envelope, then Amp.
    const auto segments = juce::StringArray::fromTokens (path, "/", "");
    for (const auto& segment : segments)
    {
        if (segment.isEmpty())
            continue;

        ParameterGroup* next = nullptr;
        for (auto& child : node->children)
        {
            if (child->name == segment)
            {
                next = child.get();
                break;
            }
        }

        // Without create, the first missing segment ends the lookup with null. Nothing is added
        // for the segments already matched.
        if (next == nullptr)
        {
            if (! create)
                return nullptr;
            auto child = std::make_unique<ParameterGroup>();
            child->parent = node;
            child->name = segment;
            next = child.get();
            node->children.push_back (std::move (child));
        }
        node = next;
    }

    // An empty path, or one made only of separators such as "//", never leaves the root.
    if (node == &root)
        return nullptr;

    // The release store pairs with the acquire load above, so another thread that reads this
    // pointer sees the node's path.
    lastFound.store (node, std::memory_order_release);
    return node;
}

void ParameterGroupRegistry::copyGroup (const juce::String& key, const juce::String& groupPath)
{
    auto snapshot = std::make_unique<ParameterGroupSnapshot> (processor, groupPath, key);
    // Keys are unique in the clipboard: a snapshot with the same key is replaced in place and
    // keeps its position.
    for (auto& entry : clipboard)
    {
        if (entry->getKey() == key)
        {
            entry = std::move (snapshot);
            return;
        }
    }
    clipboard.push_back (std::move (snapshot));
}

void ParameterGroupRegistry::pasteGroup (const juce::String& key, const juce::String& targetPath)
{
    const auto* snapshot = getClipboardEntry (key);
    if (snapshot == nullptr)
        return;

    // The undo step is added before the values change. Without an undo stack the paste still
    // happens.
    if (auto* undo = processor.getUndoStack())
        undo->add (std::make_unique<GroupUndoItem> (processor, targetPath));
    snapshot->applyTo (targetPath);
}

const ParameterGroupSnapshot* ParameterGroupRegistry::getClipboardEntry (const juce::String& key) const
{
    for (auto& entry : clipboard)
        if (entry->getKey() == key)
            return entry.get();
    return nullptr;
}

juce::StringArray ParameterGroupRegistry::getClipboardKeys() const
{
    juce::StringArray keys;
    for (auto& entry : clipboard)
        keys.add (entry->getKey());
    return keys;
}

} // namespace zarvo
