#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

class DataBlock;

/** Writes a file reference into a block: the text is cut at every "/" and "\" into path
    components, stored one after another as records (a little-endian signed 32-bit byte
    count, the component's UTF-8 bytes, a zero byte) from offset 0, the rest of the block
    zero. The block keeps its size; components that no longer fit are left out, and so is
    everything from the first empty component on (a text starting with a separator stores the
    empty reference). The caller notifies the block's listeners. */
void writeFileRefToBlock (const juce::String& relativePath, juce::MemoryBlock& data);
void writeFileRefToBlock (const juce::String& relativePath, DataBlock& block);

/** A file remembered in a data block, as a path relative to a base folder, so that a
    project finds its presets and samples again on a machine whose data folder lies
    elsewhere.

    Blocks arrive from state chunks and files and are not trusted: reading stops at the
    first record that is malformed (a length that is negative or runs past the block, a
    missing zero byte, text that is not UTF-8 or holds a separator or a zero byte) and keeps
    the components before it. ".." components go up, also past the base folder. */
class BlockFileRef
{
public:
    explicit BlockFileRef (const juce::File& baseFolder);

    /** The reference to a file: its path relative to the base folder, with ".." where it
        leaves the base. */
    void setFile (const juce::File& file);

    /** The reference a block describes; a block holding no valid record gives the empty
        reference. */
    void readFromBlock (const DataBlock& block);
    void readFromData (const void* data, size_t size);
    /** The same from the block's shared copy (DataBlock::keepSharedCopy): safe on any thread
        while another rewrites the block. */
    void readFromSharedCopy (const DataBlock& block);

    /** The base folder joined with the relative path: the base folder itself for the empty
        reference. The file need not exist. */
    juce::File getFile() const;

    /** "/"-separated, "" for the empty reference. */
    const juce::String& getRelativePath() const noexcept { return relativePath; }
    const juce::File& getBaseFolder() const noexcept { return baseFolder; }

    /** The path of the file relative to the folder: ".." for each level the file lies
        outside it, then the file's own components; "" when both are the same. */
    static juce::String makeRelativePath (const juce::File& file, const juce::File& folder);

private:
    juce::File baseFolder;
    juce::String relativePath;
};

} // namespace zarvo
