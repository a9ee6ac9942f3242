#pragma once

#include "controls/PresetFolderTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zarvo
{

/** A browser's view of one folder tree holding files of one extension (presets, samples):
    the entry that is current, next and previous over the files with wrap-around, and a nested
    popup menu built from the tree. Loading a chosen file is the listener's business.

    The tree is the folder's shared scan (PresetFolderTree): it reflects the disk at the last
    rescan, and a rescan reads the disk again only when the folder changed. Paths are compared
    with case.

    Message thread only. */
class PresetScanner
{
public:
    using Node = PresetFolderTree::Node;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A file was selected (with notification); null: nothing is current any more. */
        virtual void presetSelected (const Node* node) = 0;
    };

    /** The extension includes the dot (".zarvo"). Scans at once. */
    PresetScanner (const juce::File& rootFolder, const juce::String& extension);

    /** Takes up the folder as the disk holds it now and selects the current path again,
        without notification. */
    void rescan();

    /** Makes the entry current (null: none) and tells the listener. */
    void select (const Node* node);
    /** Makes the file of that path current without notification. A path the tree does not
        hold leaves no current entry but is kept, so the owner can still show its name. */
    void selectPath (const juce::String& path);
    /** The file after (before) the current one, wrapping around; the first (last) file when
        nothing is current. With notification. */
    void selectNext();
    void selectPrevious();

    /** The file after the node in tree order, else the first file of the tree; null for an
        empty tree. */
    const Node* findNext (const Node* node) const;
    const Node* findPrevious (const Node* node) const;
    /** The file node of exactly that full path; null for "" or a path not in the tree. */
    const Node* findByPath (const juce::String& path) const;
    /** The first node, depth first, that got this id in the last menu built; null when none. */
    const Node* findById (int menuId) const;

    /** Appends the tree: a submenu per folder that holds a file somewhere below it, and an
        item per file with ids counted from firstId + 1 (the files below a folder's
        sub-folders before its own). The current file and every submenu that leads to it are
        ticked. When nothing was added: the disabled item "[No presets...]" with firstId. */
    void addToMenu (juce::PopupMenu& menu, int firstId);

    /** The current path, or "" when it names an existing folder (or nothing). */
    juce::String getCurrentPath() const;
    const Node* getCurrent() const noexcept { return current; }
    const Node& getRoot() const noexcept { return tree->getRoot(); }
    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    const juce::String& getExtension() const noexcept { return extension; }

    /** One listener, not owned; null clears it. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }
    Listener* getListener() const noexcept { return listener; }

private:
    const Node* firstFileFrom (int order) const;
    const Node* lastFileBefore (int order) const;
    bool addFolderToMenu (const Node& folder, juce::PopupMenu& menu, int& counter);

    juce::File rootFolder;
    juce::String extension;
    juce::String currentPath;
    std::shared_ptr<const PresetFolderTree> tree;
    // The id each node (by its order) got in this browser's last menu, 0 before that.
    std::vector<int> menuIds;
    const Node* current = nullptr;
    Listener* listener = nullptr;
};

} // namespace zarvo
