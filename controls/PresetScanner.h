#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zarvo
{

/** A snapshot of one folder tree holding files of one extension (presets, samples): the
    entry that is current, next and previous over the files with wrap-around, and a nested
    popup menu built from the tree. Loading a chosen file is the listener's business.

    Each folder's sub-folders come first, then its files, each sorted by name without case
    (ties by the exact name), so menus and stepping stay stable. Hidden entries (the file
    writer's temporary files among them) are left out, the extension is compared without
    case, paths with case. Every real folder is scanned at most once, so a link back into
    the tree never loops. The tree reflects the disk at the last rescan.

    Message thread only. */
class PresetScanner
{
public:
    /** One entry of the tree. */
    struct Node
    {
        Node* parent = nullptr;
        juce::File file;
        bool folder = false;
        /** Sub-folders first, then files. */
        std::vector<std::unique_ptr<Node>> children;
        /** The id the entry got in the last menu built, 0 before that. */
        int menuId = 0;
        /** Position in depth-first order (the folder before what it holds). */
        int order = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A file was selected (with notification); null: nothing is current any more. */
        virtual void presetSelected (Node* node) = 0;
    };

    /** The extension includes the dot (".zarvo"). Scans at once. */
    PresetScanner (const juce::File& rootFolder, const juce::String& extension);

    /** Builds the tree anew and selects the current path again, without notification. */
    void rescan();

    /** Makes the entry current (null: none) and tells the listener. */
    void select (Node* node);
    /** Makes the file of that path current without notification. A path the tree does not
        hold leaves no current entry but is kept, so the owner can still show its name. */
    void selectPath (const juce::String& path);
    /** The file after (before) the current one, wrapping around; the first (last) file when
        nothing is current. With notification. */
    void selectNext();
    void selectPrevious();

    /** The file after the node in tree order, else the first file of the tree; null for an
        empty tree. */
    Node* findNext (const Node* node) const;
    Node* findPrevious (const Node* node) const;
    /** The file node of exactly that full path; null for "" or a path not in the tree. */
    Node* findByPath (const juce::String& path) const;
    /** The first node, depth first, whose menu id equals the id; null when none. */
    Node* findById (int menuId) const;

    /** Appends the tree: a submenu per folder that holds a file somewhere below it, and an
        item per file with ids counted from firstId + 1 (the files below a folder's
        sub-folders before its own). The current file and every submenu that leads to it are
        ticked. When nothing was added: the disabled item "[No presets...]" with firstId. */
    void addToMenu (juce::PopupMenu& menu, int firstId);

    /** The current path, or "" when it names an existing folder (or nothing). */
    juce::String getCurrentPath() const;
    Node* getCurrent() const noexcept { return current; }
    const Node& getRoot() const noexcept { return *root; }
    const juce::File& getRootFolder() const noexcept { return rootFolder; }
    const juce::String& getExtension() const noexcept { return extension; }

    /** One listener, not owned; null clears it. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }
    Listener* getListener() const noexcept { return listener; }

private:
    Node* firstFileFrom (int order) const;
    Node* lastFileBefore (int order) const;

    juce::File rootFolder;
    juce::String extension;
    juce::String currentPath;
    std::unique_ptr<Node> root;
    // Every node in depth-first order; its index is the node's order.
    std::vector<Node*> inOrder;
    Node* current = nullptr;
    Listener* listener = nullptr;
};

} // namespace zarvo
