/*
 * Stores a file reference in a byte block as a run of path-component records, and reads it back
 * against a base folder. writeFileRefToBlock zeroes the block and writes each component as a
 * four-byte little-endian length, its UTF-8 bytes and a zero byte; the DataBlock form then
 * publishes the block's shared copy. readFromData walks those records from offset 0, checks each
 * one, and steps from the base folder through descend. It then turns the folder it reached back
 * into relativePath with makeRelativePath. getFile walks relativePath again with descend, so
 * relativePath is the only state that setFile and the readers change.
 */
#include "core/BlockFileRef.h"

#include "core/DataBlock.h"

#include <cstring>

namespace zarvo
{

namespace
{

constexpr size_t lengthSize = 4;

/** Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF. */
bool isValidUtf8 (const uint8_t* text, size_t size) noexcept
{
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = text[i];
        size_t extra = 0;
        uint32_t codePoint = 0, minimum = 0;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // Leads 0xc0 and 0xc1, which only start overlong forms, and 0xf5 upward, which only lead
        // past U+10FFFF, fall to the else and fail, as do continuation bytes used as leads.
        if (lead >= 0xc2 && lead <= 0xdf)      { extra = 1; codePoint = lead & 0x1fu; minimum = 0x80; }
        else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; codePoint = lead & 0x0fu; minimum = 0x800; }
        else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; codePoint = lead & 0x07u; minimum = 0x10000; }
        else
            return false;

        // A sequence needs extra + 1 bytes from i: lead 0xe2 with two bytes left gives size - i =
        // 2 <= 2 and fails.
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const uint8_t c = text[i + k];
            if ((c & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (c & 0x3fu);
        }
        // The minimum catches overlong forms the lead ranges let through: E0 80 80 decodes to 0,
        // below 0x800, and ED A0 80 decodes to 0xD800, a surrogate.
        if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

/** A component the writer can have produced: UTF-8 without separators or zero bytes. */
bool isStorableComponent (const uint8_t* text, size_t size) noexcept
{
    for (size_t i = 0; i < size; ++i)
        if (text[i] == 0 || text[i] == '/' || text[i] == '\\')
            return false;
    return isValidUtf8 (text, size);
}

juce::StringArray splitPath (const juce::String& text, const char* separators)
{
    juce::StringArray parts;
    parts.addTokens (text, separators, "");
    return parts;
}

/** One step down or up from a folder, as a path component says. */
juce::File descend (const juce::File& folder, const juce::String& component)
{
    if (component == ".")
        return folder;
    if (component == "..")
        return folder.isRoot() ? folder : folder.getParentDirectory();

    // Built by hand rather than with getChildFile, which would read a component starting
    // with "~" as a path of its own.
    auto path = folder.getFullPathName();
    if (! path.endsWithChar (juce::File::getSeparatorChar()))
        path << juce::File::getSeparatorChar();
    return juce::File (path + component);
}

} // namespace

//==============================================================================
void writeFileRefToBlock (const juce::String& relativePath, juce::MemoryBlock& data)
{
    const size_t size = data.getSize();
    if (size == 0)
        return;
    // Zeroing first leaves a zero length after the last record, which is where readFromData stops.
    data.fillWith (0);
    auto* bytes = static_cast<uint8_t*> (data.getData());
    size_t offset = 0;

    for (const auto& component : splitPath (relativePath, "/\\"))
    {
        // An empty component ends the reference; nothing after it could be read back.
        if (component.isEmpty())
            break;

        const auto* utf8 = component.toRawUTF8();
        const size_t n = std::strlen (utf8);
        // Example: a 16-byte block holding "abc" then "defgh". The first record takes 4 + 3 + 1 =
        // 8 bytes; the second needs 10 with 8 left, so only "abc" is stored.
        if (n > size || size - offset < lengthSize + n + 1)
            break;

        for (size_t k = 0; k < lengthSize; ++k)
            bytes[offset + k] = (uint8_t) (n >> (8 * k));
        std::memcpy (bytes + offset + lengthSize, utf8, n);
        bytes[offset + lengthSize + n] = 0;
        offset += lengthSize + n + 1;
    }
}

void writeFileRefToBlock (const juce::String& relativePath, DataBlock& block)
{
    writeFileRefToBlock (relativePath, block.getData());
    block.publishSharedCopy();
}

//==============================================================================
BlockFileRef::BlockFileRef (const juce::File& base) : baseFolder (base)
{
}

void BlockFileRef::setFile (const juce::File& file)
{
    relativePath = makeRelativePath (file, baseFolder);
}

void BlockFileRef::readFromBlock (const DataBlock& block)
{
    readFromData (block.getData().getData(), block.getData().getSize());
}

void BlockFileRef::readFromSharedCopy (const DataBlock& block)
{
    // The buffer is sized from the default content, which for a fixed-size block matches the copy.
    // The min guards against a reported size larger than what was copied, and with no shared copy
    // the size 0 gives the empty reference.
    const auto capacity = block.getDefaultData().getSize();
    juce::HeapBlock<uint8_t> bytes (capacity);
    const auto size = block.readSharedCopy (bytes.get(), capacity);
    readFromData (bytes.get(), std::min (size, capacity));
}

void BlockFileRef::readFromData (const void* data, size_t size)
{
    auto reached = baseFolder;
    const auto* bytes = static_cast<const uint8_t*> (data);

    size_t offset = 0;
    // offset never passes size, because each accepted record ends at or before size, so the
    // subtraction cannot wrap.
    while (bytes != nullptr && size - offset >= lengthSize)
    {
        // A length with the top bit set turns negative and the zero padding reads as 0; both end
        // the walk.
        const auto n = (int32_t) juce::ByteOrder::littleEndianInt (bytes + offset);
        if (n <= 0)
            break;

        const size_t textStart = offset + lengthSize;
        const size_t available = size - textStart;
        // Example: size 10 at offset 0 gives textStart 4 and available 6. n = 5 fits with its zero
        // at byte 9; n = 6 does not.
        if ((size_t) n >= available) // the text and its zero byte must both fit
            break;

        const auto* text = bytes + textStart;
        if (text[n] != 0 || ! isStorableComponent (text, (size_t) n))
            break;

        // "." and ".." pass the component check and are resolved here, so ".." can climb above the
        // base folder.
        reached = descend (reached, juce::String::fromUTF8 (reinterpret_cast<const char*> (text), n));
        offset = textStart + (size_t) n + 1;
    }

    // Rebuilding from the reached folder normalises the path: the records a, .., b give "b".
    relativePath = makeRelativePath (reached, baseFolder);
}

juce::File BlockFileRef::getFile() const
{
    auto file = baseFolder;
    // relativePath is set only from makeRelativePath, which joins with "/", so only "/" splits it
    // here.
    for (const auto& component : splitPath (relativePath, "/"))
        if (component.isNotEmpty())
            file = descend (file, component);
    return file;
}

juce::String BlockFileRef::makeRelativePath (const juce::File& file, const juce::File& folder)
{
    const auto separator = juce::String::charToString (juce::File::getSeparatorChar());
    const auto fileParts = splitPath (file.getFullPathName(), separator.toRawUTF8());
    const auto folderParts = splitPath (folder.getFullPathName(), separator.toRawUTF8());

    juce::StringArray fileComponents, folderComponents;
    for (auto& p : fileParts)
        if (p.isNotEmpty())
            fileComponents.add (p);
    for (auto& p : folderParts)
        if (p.isNotEmpty())
            folderComponents.add (p);

    // Paths are compared with case, as the file system does.
    int common = 0;
    // Example: folder /data/presets and file /data/samples/kick.wav share one component, "data",
    // giving "../samples/kick.wav".
    while (common < fileComponents.size() && common < folderComponents.size()
           && fileComponents[common] == folderComponents[common])
        ++common;

    juce::StringArray result;
    for (int i = common; i < folderComponents.size(); ++i)
        result.add ("..");
    for (int i = common; i < fileComponents.size(); ++i)
        result.add (fileComponents[i]);
    return result.joinIntoString ("/");
}

} // namespace zarvo
