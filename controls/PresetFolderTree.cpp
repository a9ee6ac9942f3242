#include "controls/PresetFolderTree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace zarvo
{

/** How a listed folder (or a link in one) stood at the scan. Adding, removing or renaming an
    entry moves the folder's change time, which nothing can set back; a link that points
    elsewhere or comes to life changes its own stamp. */
struct PresetFolderTree::EntryStamp
{
    std::string path;
    bool exists = false;
    struct stat info {};

    static EntryStamp of (const std::string& path)
    {
        EntryStamp stamp;
        stamp.path = path;
        stamp.exists = ::stat (path.c_str(), &stamp.info) == 0;
        return stamp;
    }

    bool matches (const EntryStamp& now) const
    {
        if (exists != now.exists)
            return false;
        if (! exists)
            return true;
        return info.st_dev == now.info.st_dev && info.st_ino == now.info.st_ino && info.st_mode == now.info.st_mode
               && info.st_ctim.tv_sec == now.info.st_ctim.tv_sec && info.st_ctim.tv_nsec == now.info.st_ctim.tv_nsec
               && info.st_mtim.tv_sec == now.info.st_mtim.tv_sec && info.st_mtim.tv_nsec == now.info.st_mtim.tv_nsec;
    }
};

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

bool changedSince (const struct stat& info, const timespec& moment)
{
    return info.st_ctim.tv_sec > moment.tv_sec
           || (info.st_ctim.tv_sec == moment.tv_sec && info.st_ctim.tv_nsec >= moment.tv_nsec);
}
} // namespace

//==============================================================================
/** Builds the tree depth first, stamping every folder it lists before reading its entries, so
    a change made while or after it reads them moves the stamp. */
class PresetFolderTreeBuilder
{
public:
    using Node = PresetFolderTree::Node;
    using EntryStamp = PresetFolderTree::EntryStamp;

    PresetFolderTreeBuilder (const juce::String& ext, std::vector<const Node*>& order, std::vector<EntryStamp>& stampList)
        : extension (ext), nodes (order), stamps (stampList)
    {
    }

    void scan (Node& node)
    {
        const std::string path = node.file.getFullPathName().toStdString();
        DIR* listing = opendir (path.c_str());
        if (listing == nullptr)
        {
            stamps.push_back (EntryStamp::of (path)); // gone, unreadable or a file: its coming back shows
            return;
        }

        EntryStamp stamp;
        stamp.path = path;
        stamp.exists = ::fstat (dirfd (listing), &stamp.info) == 0;
        if (! stamp.exists || ! scanned.insert ({ stamp.info.st_dev, stamp.info.st_ino }).second)
        {
            closedir (listing);
            return;
        }
        stamps.push_back (stamp);

        juce::Array<juce::File> folders, files;
        readEntries (listing, path, folders, files);
        closedir (listing);

        for (const auto& folder : folders)
        {
            FolderIdentity identity;
            if (! identifyFolder (folder, identity) || scanned.count (identity) != 0)
                continue; // a link to a folder already in the tree
            scan (*append (node, folder, true));
        }
        for (const auto& file : files)
            append (node, file, false);
    }

private:
    /** Sorts one folder's visible sub-folders and files of the extension. The entry types come
        from the listing itself; only links (and file systems that give no type) cost a look at
        the entry, and a link is stamped, so where it points is followed too. */
    void readEntries (DIR* listing, const std::string& folderPath, juce::Array<juce::File>& folders,
                      juce::Array<juce::File>& files)
    {
        const auto prefix = juce::String::fromUTF8 (folderPath.c_str()).trimCharactersAtEnd ("/") + "/";
        while (const auto* entry = readdir (listing))
        {
            if (entry->d_name[0] == '.')
                continue; // hidden, the writer's temporary files among them, and "." and ".."

            const auto name = juce::String::fromUTF8 (entry->d_name);
            const auto path = prefix + name;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                auto linkStamp = EntryStamp::of (path.toStdString());
                const bool exists = linkStamp.exists;
                isFolder = exists && S_ISDIR (linkStamp.info.st_mode);
                if (entry->d_type == DT_LNK)
                    stamps.push_back (std::move (linkStamp));
                if (! exists)
                    continue; // a dangling link
            }

            if (isFolder)
                folders.add (juce::File (path));
            else if (name.endsWithIgnoreCase (extension) && name.length() > extension.length())
                files.add (juce::File (path));
        }

        std::sort (folders.begin(), folders.end(), comesBefore);
        std::sort (files.begin(), files.end(), comesBefore);
    }

    Node* append (Node& parent, const juce::File& file, bool isFolder)
    {
        auto child = std::make_unique<Node>();
        child->parent = &parent;
        child->file = file;
        child->folder = isFolder;
        child->order = (int) nodes.size();
        nodes.push_back (child.get());
        parent.children.push_back (std::move (child));
        return parent.children.back().get();
    }

    const juce::String& extension;
    std::vector<const Node*>& nodes;
    std::vector<EntryStamp>& stamps;
    std::set<FolderIdentity> scanned;
};

//==============================================================================
PresetFolderTree::PresetFolderTree (const juce::File& rootFolder, const juce::String& extension)
    : root (std::make_unique<Node>())
{
    timespec started {};
    clock_gettime (CLOCK_REALTIME, &started);

    root->file = rootFolder;
    root->folder = true;
    nodes.push_back (root.get());
    PresetFolderTreeBuilder (extension, nodes, stamps).scan (*root);

    const timespec settled { started.tv_sec - (time_t) settleSeconds, started.tv_nsec };
    scannedSettled = std::none_of (stamps.begin(), stamps.end(),
                                   [&] (const EntryStamp& stamp) { return stamp.exists && changedSince (stamp.info, settled); });
}

PresetFolderTree::~PresetFolderTree() = default;

bool PresetFolderTree::isUpToDate() const
{
    if (! scannedSettled)
        return false;
    return std::all_of (stamps.begin(), stamps.end(),
                        [] (const EntryStamp& stamp) { return stamp.matches (EntryStamp::of (stamp.path)); });
}

std::shared_ptr<const PresetFolderTree> PresetFolderTree::get (const juce::File& rootFolder, const juce::String& extension)
{
    // The browsers of one folder (a dozen in a window, and those of the next window) share
    // one scan. Trees no browser holds any more are dropped once there are more than a few.
    static std::map<juce::String, std::shared_ptr<const PresetFolderTree>> shared;
    constexpr size_t keptWhenUnused = 32;

    const auto key = rootFolder.getFullPathName() + "\n" + extension.toLowerCase();
    auto& tree = shared[key];
    if (tree == nullptr || ! tree->isUpToDate())
        tree = std::make_shared<const PresetFolderTree> (rootFolder, extension);
    auto result = tree;

    if (shared.size() > keptWhenUnused)
        for (auto it = shared.begin(); it != shared.end();)
            it = it->second.use_count() == 1 && it->first != key ? shared.erase (it) : std::next (it);
    return result;
}

} // namespace zarvo
