/*
 * Keeps a current preset inside a shared PresetFolderTree and steps to the next or previous file
 * in depth-first order, wrapping at either end. It also builds popup menus whose ids map back to
 * nodes. The selection is held by path, so it survives a rescan that replaces the tree. menuIds
 * runs parallel to the tree's nodes, indexed by each node's order; its entries hold 0 until
 * addToMenu gives them ids, and they are zeroed whenever the tree changes. Only select informs the
 * listener.
 */
#include "controls/PresetScanner.h"

#include "controls/MenuTicks.h"

namespace zarvo
{

namespace
{
// Counts top-level items only (the iterator does not recurse by default); a submenu counts as one
// item.
int countItems (const juce::PopupMenu& menu)
{
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            ++count;
    return count;
}
} // namespace

//==============================================================================
PresetScanner::PresetScanner (const juce::File& folder, const juce::String& ext)
    : rootFolder (folder), extension (ext)
{
    rescan();
}

void PresetScanner::rescan()
{
    // The path must be read before current is cleared. With no current file, the last remembered
    // path is kept, even one that was not found.
    const auto remembered = current != nullptr ? current->file.getFullPathName() : currentPath;

    auto latest = PresetFolderTree::get (rootFolder, extension);
    current = nullptr;
    // An unchanged shared tree keeps its menu ids, while a new tree starts with none.
    if (latest != tree)
    {
        tree = std::move (latest);
        menuIds.assign (tree->getNodes().size(), 0);
    }
    // Restoring the selection after a rescan does not inform the listener.
    selectPath (remembered);
}

void PresetScanner::select (const Node* node)
{
    current = node;
    currentPath = node != nullptr ? node->file.getFullPathName() : juce::String();
    if (listener != nullptr)
        listener->presetSelected (node);
}

void PresetScanner::selectPath (const juce::String& path)
{
    current = findByPath (path);
    currentPath = current != nullptr ? current->file.getFullPathName() : path;
}

void PresetScanner::selectNext()
{
    // With nothing selected, next gives the first file and previous gives the last.
    select (current != nullptr ? findNext (current) : firstFileFrom (0));
}

void PresetScanner::selectPrevious()
{
    select (current != nullptr ? findPrevious (current) : lastFileBefore ((int) tree->getNodes().size()));
}

const PresetScanner::Node* PresetScanner::firstFileFrom (int order) const
{
    const auto& nodes = tree->getNodes();
    for (size_t i = (size_t) juce::jmax (0, order); i < nodes.size(); ++i)
        if (! nodes[i]->folder)
            return nodes[i];
    return nullptr;
}

const PresetScanner::Node* PresetScanner::lastFileBefore (int order) const
{
    const auto& nodes = tree->getNodes();
    // Order 5 checks nodes 4 down to 0.
    for (int i = juce::jmin (order, (int) nodes.size()) - 1; i >= 0; --i)
        if (! nodes[(size_t) i]->folder)
            return nodes[(size_t) i];
    return nullptr;
}

const PresetScanner::Node* PresetScanner::findNext (const Node* node) const
{
    if (node != nullptr)
        if (auto* next = firstFileFrom (node->order + 1))
            return next;
    // Stepping past the last file wraps to the first; a tree without files gives null.
    return firstFileFrom (0);
}

const PresetScanner::Node* PresetScanner::findPrevious (const Node* node) const
{
    if (node != nullptr)
        if (auto* previous = lastFileBefore (node->order))
            return previous;
    return lastFileBefore ((int) tree->getNodes().size());
}

const PresetScanner::Node* PresetScanner::findByPath (const juce::String& path) const
{
    if (path.isEmpty())
        return nullptr;
    for (auto* node : tree->getNodes())
        if (! node->folder && node->file.getFullPathName() == path)
            return node;
    return nullptr;
}

const PresetScanner::Node* PresetScanner::findById (int menuId) const
{
    if (menuId <= 0)
        return nullptr; // entries not in a menu yet hold 0
    for (size_t i = 0; i < menuIds.size(); ++i)
        if (menuIds[i] == menuId)
            return tree->getNodes()[i];
    return nullptr;
}

bool PresetScanner::addFolderToMenu (const Node& folder, juce::PopupMenu& menu, int& counter)
{
    bool added = false;
    // Sub-folders come first, then files, as in the tree. A folder with no file anywhere below it
    // gets no submenu.
    for (auto& child : folder.children)
    {
        if (! child->folder)
            continue;
        juce::PopupMenu subMenu;
        if (addFolderToMenu (*child, subMenu, counter))
        {
            menu.addSubMenu (child->file.getFileName(), std::move (subMenu));
            added = true;
        }
    }
    for (auto& child : folder.children)
    {
        if (child->folder)
            continue;
        // File ids start at firstId + 1, and each is recorded under the node's order for findById.
        const int id = ++counter;
        menuIds[(size_t) child->order] = id;
        menu.addItem (id, child->file.getFileNameWithoutExtension());
        added = true;
    }
    return added;
}

void PresetScanner::addToMenu (juce::PopupMenu& menu, int firstId)
{
    const int before = countItems (menu);
    int counter = firstId;
    addFolderToMenu (tree->getRoot(), menu, counter);

    // The current file is ticked only if it received an id.
    if (current != nullptr && menuIds[(size_t) current->order] > 0)
        tickId (menu, menuIds[(size_t) current->order]);

    // When no item was added, a disabled placeholder takes firstId, which no file uses.
    if (countItems (menu) <= before)
        menu.addItem (firstId, "[No presets...]", false);
}

juce::String PresetScanner::getCurrentPath() const
{
    // An empty path, or one naming an existing folder, is reported as no preset.
    if (currentPath.isEmpty() || (juce::File::isAbsolutePath (currentPath) && juce::File (currentPath).isDirectory()))
        return {};
    return currentPath;
}

} // namespace zarvo
