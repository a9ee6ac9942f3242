#pragma once

#include "core/ParameterGroup.h"
#include "core/ParameterGroupSnapshot.h"

#include <atomic>
#include <memory>
#include <vector>

namespace zarvo
{

class BaseProcessor;

/** The tree of parameter groups built from the group paths of the engine's parameters and
    blocks, and the group clipboard.

    The tree is built once while the engine is constructed and is read-only afterwards.
    Lookups run on the message thread and on the host's state thread (state and preset
    serializers), so the last-found cache is an atomic pointer: a lookup either sees a node
    whose path it then compares, or none. The clipboard is used on the message thread only. */
class ParameterGroupRegistry
{
public:
    explicit ParameterGroupRegistry (BaseProcessor& processor);
    ~ParameterGroupRegistry();

    /** Registers every parameter and block with a non-empty group path on the node of that
        path, in index and type order. Called once, after the parameters and blocks exist and
        are sorted. */
    void build();

    /** The node of a "/"-separated path, or null. Empty segments are ignored. With create
        true, missing nodes are made on the way (only while building). The root is never
        returned: an empty path gives null. */
    ParameterGroup* findGroup (const juce::String& path, bool create);
    /** The same lookup without creating. */
    const ParameterGroup* findGroup (const juce::String& path, bool create) const;

    const ParameterGroup& getRoot() const noexcept { return root; }

    /** Stores a snapshot of the group under the key. A snapshot with the same key is
        replaced in its place in the clipboard order; otherwise the new one is appended. */
    void copyGroup (const juce::String& key, const juce::String& groupPath);

    /** Applies the snapshot stored under the key to the target group as one undo step.
        Nothing at all (no undo step) when no snapshot has the key. */
    void pasteGroup (const juce::String& key, const juce::String& targetPath);

    /** The clipboard snapshot stored under the key, or null. */
    const ParameterGroupSnapshot* getClipboardEntry (const juce::String& key) const;
    /** The keys of the clipboard, in clipboard order. */
    juce::StringArray getClipboardKeys() const;

private:
    ParameterGroup* lookUp (const juce::String& path, bool create);

    BaseProcessor& processor;
    ParameterGroup root;
    std::atomic<ParameterGroup*> lastFound { nullptr };
    std::vector<std::unique_ptr<ParameterGroupSnapshot>> clipboard;

    JUCE_DECLARE_NON_COPYABLE (ParameterGroupRegistry)
};

} // namespace zarvo
