#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace zarvo
{

/** One scan of a folder tree holding files of one extension (presets, samples): each
    folder's sub-folders first, then its files, each sorted by name without case (ties by the
    exact name), so menus and stepping stay stable. Hidden entries (the file writer's temporary
    files among them) are left out, the extension is compared without case. Every real folder
    is scanned at most once, so a link back into the tree never loops.

    A tree never changes once made, so every browser of the same folder shares one: asking for
    a folder's tree scans the disk again only when an entry list in it changed since the last
    scan (a folder's change time moves whenever an entry is added, removed or renamed in it).

    Message thread only. */
class PresetFolderTree
{
public:
    /** One entry of the tree. */
    struct Node
    {
        const Node* parent = nullptr;
        juce::File file;
        bool folder = false;
        /** Sub-folders first, then files. */
        std::vector<std::unique_ptr<Node>> children;
        /** Position in depth-first order (the folder before what it holds). */
        int order = 0;
    };

    /** The tree of that folder and extension as the disk holds it now: the one made for an
        earlier request when nothing in the folder has changed since, else a new scan, which
        later requests then share. */
    static std::shared_ptr<const PresetFolderTree> get (const juce::File& rootFolder, const juce::String& extension);

    /** Scans the folder now (a folder that does not exist gives an empty tree). */
    PresetFolderTree (const juce::File& rootFolder, const juce::String& extension);
    ~PresetFolderTree();

    const Node& getRoot() const noexcept { return *root; }
    /** Every node in depth-first order; a node's order is its index. */
    const std::vector<const Node*>& getNodes() const noexcept { return nodes; }

    /** Whether the disk still holds the entries this tree shows. False, too, when a folder
        changed so shortly before the scan that a later change could carry the same time. */
    bool isUpToDate() const;

    /** A folder changed less than this many seconds before a scan may change again with the
        same time stamp (coarse clocks; file systems that keep whole or even seconds), so such
        a scan is read again at the next request. */
    static constexpr int settleSeconds = 2;

private:
    struct EntryStamp;
    friend class PresetFolderTreeBuilder;

    std::unique_ptr<Node> root;
    std::vector<const Node*> nodes;
    std::vector<EntryStamp> stamps;
    bool scannedSettled = true;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderTree)
};

} // namespace zarvo
