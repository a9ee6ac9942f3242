#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace zarvo
{

/** One node of the parameter-group tree.

    A node holds only the parameters and blocks whose group path is exactly its own, not
    those of the groups below it. Children are allocated one by one so that a node's address
    stays valid for the tree's lifetime: callers and the registry's lookup cache keep plain
    pointers to nodes. */
struct ParameterGroup
{
    ParameterGroup* parent = nullptr;
    /** The full group path of the items on this node; empty on the root and on nodes that
        only hold other groups ("Envelope", "MSEG"). */
    juce::String path;
    /** The node's own path segment ("OSC 2"). */
    juce::String name;
    /** Parameter indices, ascending. */
    std::vector<int> parameters;
    /** Block types, ascending. */
    std::vector<int> blocks;
    /** In the order they were created. */
    std::vector<std::unique_ptr<ParameterGroup>> children;
};

} // namespace zarvo
