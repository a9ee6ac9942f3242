#include "controls/PresetScanner.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace zarvo
{

namespace
{
/** A real folder: links to it share its device and inode. */
using FolderIdentity = std::pair<dev_t, ino_t>;

bool identifyFolder (const juce::File& folder, FolderIdentity& identity)
{
    struct stat info {};
    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;
    identity = { info.st_dev, info.st_ino };
    return true;
}

bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto nameA = a.getFileName();
    const auto nameB = b.getFileName();
    if (const int order = nameA.compareIgnoreCase (nameB); order != 0)
        return order < 0;
    return nameA.compare (nameB) < 0;
}

/** Lists and sorts one folder's visible sub-folders and files of the extension. The entry
    types come from the listing itself; only links (and file systems that give no type) cost
    a look at the entry. */
void listFolder (const juce::File& folder, const juce::String& extension,
                 juce::Array<juce::File>& folders, juce::Array<juce::File>& files)
{
    const auto folderPath = folder.getFullPathName();
    DIR* listing = opendir (folderPath.toRawUTF8());
    if (listing == nullptr)
        return; // unreadable or gone: an empty folder

    const auto prefix = folderPath.endsWithChar ('/') ? folderPath : folderPath + "/";
    while (const auto* entry = readdir (listing))
    {
        if (entry->d_name[0] == '.')
            continue; // hidden, the writer's temporary files among them, and "." and ".."

        const auto name = juce::String::fromUTF8 (entry->d_name);
        const auto path = prefix + name;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info {};
            if (::stat (path.toRawUTF8(), &info) != 0)
                continue; // a dangling link
            isFolder = S_ISDIR (info.st_mode);
        }

        if (isFolder)
            folders.add (juce::File (path));
        else if (name.endsWithIgnoreCase (extension) && name.length() > extension.length())
            files.add (juce::File (path));
    }
    closedir (listing);

    std::sort (folders.begin(), folders.end(), comesBefore);
    std::sort (files.begin(), files.end(), comesBefore);
}

class TreeBuilder
{
public:
    TreeBuilder (const juce::String& ext, std::vector<PresetScanner::Node*>& order)
        : extension (ext), inOrder (order) {}

    void scan (PresetScanner::Node& node)
    {
        FolderIdentity identity;
        if (! identifyFolder (node.file, identity) || ! scanned.insert (identity).second)
            return;

        juce::Array<juce::File> folders, files;
        listFolder (node.file, extension, folders, files);

        for (const auto& folder : folders)
        {
            FolderIdentity childIdentity;
            if (! identifyFolder (folder, childIdentity) || scanned.count (childIdentity) != 0)
                continue; // a link to a folder already in the tree
            auto* child = append (node, folder, true);
            scan (*child);
        }
        for (const auto& file : files)
            append (node, file, false);
    }

    PresetScanner::Node* append (PresetScanner::Node& parent, const juce::File& file, bool isFolder)
    {
        auto child = std::make_unique<PresetScanner::Node>();
        child->parent = &parent;
        child->file = file;
        child->folder = isFolder;
        child->order = (int) inOrder.size();
        inOrder.push_back (child.get());
        parent.children.push_back (std::move (child));
        return parent.children.back().get();
    }

private:
    const juce::String& extension;
    std::vector<PresetScanner::Node*>& inOrder;
    std::set<FolderIdentity> scanned;
};

/** Adds a folder's children; returns whether any item was added. */
bool addFolderToMenu (PresetScanner::Node& folder, juce::PopupMenu& menu, int& counter)
{
    bool added = false;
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
        child->menuId = ++counter;
        menu.addItem (child->menuId, child->file.getFileNameWithoutExtension());
        added = true;
    }
    return added;
}

/** Ticks the item of the id and every submenu entry leading to it; unticks the rest. */
bool tickId (juce::PopupMenu& menu, int id)
{
    bool found = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        const bool holds = item.subMenu != nullptr ? tickId (*item.subMenu, id) : item.itemID == id;
        item.isTicked = holds;
        found = found || holds;
    }
    return found;
}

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
    const auto remembered = current != nullptr ? current->file.getFullPathName() : currentPath;

    auto newRoot = std::make_unique<Node>();
    newRoot->file = rootFolder;
    newRoot->folder = true;
    std::vector<Node*> newOrder { newRoot.get() };
    TreeBuilder (extension, newOrder).scan (*newRoot);

    current = nullptr;
    root = std::move (newRoot);
    inOrder = std::move (newOrder);
    selectPath (remembered);
}

void PresetScanner::select (Node* node)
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
    select (current != nullptr ? findNext (current) : firstFileFrom (0));
}

void PresetScanner::selectPrevious()
{
    select (current != nullptr ? findPrevious (current) : lastFileBefore ((int) inOrder.size()));
}

PresetScanner::Node* PresetScanner::firstFileFrom (int order) const
{
    for (size_t i = (size_t) juce::jmax (0, order); i < inOrder.size(); ++i)
        if (! inOrder[i]->folder)
            return inOrder[i];
    return nullptr;
}

PresetScanner::Node* PresetScanner::lastFileBefore (int order) const
{
    for (int i = juce::jmin (order, (int) inOrder.size()) - 1; i >= 0; --i)
        if (! inOrder[(size_t) i]->folder)
            return inOrder[(size_t) i];
    return nullptr;
}

PresetScanner::Node* PresetScanner::findNext (const Node* node) const
{
    if (node != nullptr)
        if (auto* next = firstFileFrom (node->order + 1))
            return next;
    return firstFileFrom (0);
}

PresetScanner::Node* PresetScanner::findPrevious (const Node* node) const
{
    if (node != nullptr)
        if (auto* previous = lastFileBefore (node->order))
            return previous;
    return lastFileBefore ((int) inOrder.size());
}

PresetScanner::Node* PresetScanner::findByPath (const juce::String& path) const
{
    if (path.isEmpty())
        return nullptr;
    for (auto* node : inOrder)
        if (! node->folder && node->file.getFullPathName() == path)
            return node;
    return nullptr;
}

PresetScanner::Node* PresetScanner::findById (int menuId) const
{
    if (menuId <= 0)
        return nullptr; // entries not in a menu yet hold 0
    for (auto* node : inOrder)
        if (node->menuId == menuId)
            return node;
    return nullptr;
}

void PresetScanner::addToMenu (juce::PopupMenu& menu, int firstId)
{
    const int before = countItems (menu);
    int counter = firstId;
    addFolderToMenu (*root, menu, counter);

    if (current != nullptr && current->menuId > 0)
        tickId (menu, current->menuId);

    if (countItems (menu) <= before)
        menu.addItem (firstId, "[No presets...]", false);
}

juce::String PresetScanner::getCurrentPath() const
{
    if (currentPath.isEmpty() || (juce::File::isAbsolutePath (currentPath) && juce::File (currentPath).isDirectory()))
        return {};
    return currentPath;
}

} // namespace zarvo
